// The screens' entries in the tables through which the layers below them open a screen or
// draw on one (the user-process dispatch, the shared screen operations, the graphics
// framework). Each table keeps what another layer registered in it; a screen that has not
// landed leaves its entry unset, which gives the plain behaviour noted at the table.
#ifndef ORX_SCREENS_SCREEN_REGISTRY_H
#define ORX_SCREENS_SCREEN_REGISTRY_H

#ifdef __cplusplus
extern "C" {
#endif

// Start-up thread, after the first start-up step and before the UI task takes messages; may
// be called again.
void ORXSCR_RegisterScreens(void);

#ifdef __cplusplus
}
#endif

#endif
