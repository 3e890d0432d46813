// Recording of the whole transport stream (every packet of the tuned carrier) into
// "/tmp/rec_ts_00.ts" on the USB disk, started and stopped by the RED and GREEN remote keys.
#ifndef ORX_PVR_TS_RECORDING_H
#define ORX_PVR_TS_RECORDING_H

#ifdef __cplusplus
extern "C" {
#endif

// Starts the recording; 0, or the failing call's code (printed). Called by "IRRX_Task" for
// every RED key, also while remote keys are refused; must not block for long.
int z5_startTsRecording(void);
// Stops and destroys the recording when one runs, else does nothing. Called for GREEN.
int z5_stopTsRecording(void);

#ifdef __cplusplus
}
#endif

#endif
