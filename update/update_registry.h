// Fills the software-update layer's entries in the boundary tables below it: the start-up
// steps' loader defaults, OTA set-up and check, the loader identity trace; the checked
// download entry's request to the loader; the table manager's DSM-CC filter bytes.
#ifndef ORX_UPDATE_UPDATE_REGISTRY_H
#define ORX_UPDATE_UPDATE_REGISTRY_H

#ifdef __cplusplus
extern "C" {
#endif

// Start-up thread, after ORXSCR_RegisterScreens (each table is read and added to).
void ORXUPD_RegisterUpdateLayer(void);

#ifdef __cplusplus
}
#endif

#endif
