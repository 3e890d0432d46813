// The simulated cable network behind the tuner: a folder with "network.conf", one carrier a
// line: frequency kHz (47000 to 862000), symbol rate kS/s (1000 to 7200), QAM order
// (16/32/64/128/256), TS file (relative to the folder), then optional figures as key=value:
// level=<dBuV, 0 to 120> snr=<dB, 0 to 60> ber=<x.yyyye-n, n up to 15> rate=<bit/s, 1000 to
// 200000000, for files without PCR>. '#' starts a comment. Lines may be of any length.
// Also the controls by which tests steer the tuner (faults) and read what was asked of it.
// Not part of the vendor's interface: the product never calls these.
#ifndef ORX_PLATFORM_CHIPSIM_NETWORK_H
#define ORX_PLATFORM_CHIPSIM_NETWORK_H

#include <stdint.h>

#define ORXSIM_MAX_CARRIERS 64
#define ORXSIM_PATH_MAX 512

struct ORXSIM_Carrier {
    uint32_t ui4FreqKhz;
    uint32_t ui4SymbolRateKs;
    uint32_t ui4Qam;            // 16, 32, 64, 128 or 256
    char acTsPath[ORXSIM_PATH_MAX];
    uint32_t ui4LevelDbuv;
    uint32_t ui4SnrDb;
    uint32_t aui4Ber[3];        // {integer, four fractional digits, negative power of ten}
    uint32_t ui4BitRate;        // 0: taken from the PCR of the file
};

struct ORXSIM_TunerConnect {
    uint32_t ui4FreqKhz;
    uint32_t ui4SymbolRate;     // symbols per second, as the front end asked
    uint32_t ui4ModType;        // the vendor's modulation value
};

#ifdef __cplusplus
extern "C" {
#endif

// Loads the network of a folder (a host path of the simulator's, not one of the box).
// 0 loaded; -1 no readable network.conf. A line with a bad field is reported on stderr with
// its line number and skipped; a carrier whose TS file cannot be read is kept (it locks and
// carries nothing) with a warning.
// Without an explicit load the folder comes from ORX_NETWORK, else "network" beside the
// working directory, on the tuner's first initialisation. Loading again while a carrier is
// locked makes the replay start the new file of that carrier.
int ORXSIM_NetworkLoad(const char* folder);
// Counts the loads of a network: the stream source re-reads the locked carrier's file when it
// changes, as a head end that starts sending another stream on the same frequency.
uint32_t ORXSIM_NetworkGeneration(void);
int ORXSIM_NetworkCarrierCount(void);
// A copy of carrier `index`, taken under the network's lock: a load or a change of its figures
// may come at any time from another thread. 0 when there is no such carrier.
int ORXSIM_NetworkCarrier(int index, ORXSIM_Carrier* out);
// Index of the carrier that a connection reaches, or -1.
int ORXSIM_NetworkFind(uint32_t freqKhz, uint32_t symbolRate, uint32_t modType);

// Tuner faults and timing. The lock comes lockDelayMs after a connect that reaches a carrier
// (default 150 ms), and again that long after the signal comes back.
void ORXSIM_TunerSetLockDelayMs(uint32_t ms);
void ORXSIM_TunerSetSignalPresent(int present);   // 0 drops the signal of every carrier
void ORXSIM_TunerSetNeverLock(int neverLock);     // 1: no connect ever locks
void ORXSIM_TunerRefuseConnects(uint32_t count);  // the next `count` connects fail
// New signal figures of carrier `index` on the running box, within network.conf's limits
// (level 0 to 120 dBuV, SNR 0 to 60 dB, BER {digit, four digits, power up to 15}): 0, or -1
// with nothing changed.
int ORXSIM_TunerSetCarrierFigures(int index, uint32_t levelDbuv, uint32_t snrDb, const uint32_t ber[3]);

// What was asked: number of connects, and the last one (0 when there was none).
uint32_t ORXSIM_TunerConnectCount(void);
int ORXSIM_TunerLastConnect(ORXSIM_TunerConnect* out);
// The carrier the tuner holds locked now, or -1. Read by the demux's stream source.
int ORXSIM_TunerLockedCarrier(void);

// Back to the state of a fresh box: network unloaded, tuner closed, faults cleared.
void ORXSIM_TunerReset(void);
// A test of the tuner itself keeps the state the driver of the other tests set up (open, the
// connection, faults) and hands it back afterwards; the network is reloaded by its owner.
void ORXSIM_TunerSave(void);
void ORXSIM_TunerRestore(void);

#ifdef __cplusplus
}
#endif

#endif
