// The application's entries in the boundary tables of the layers below it (database,
// graphics, platform adaptation, service information): one place that hands them over.
#ifndef ORX_APP_LAYER_SERVICES_H
#define ORX_APP_LAYER_SERVICES_H

#ifdef __cplusplus
extern "C" {
#endif

// Registers every entry the application serves; the first start-up step calls it before
// anything is read from flash. Start-up thread (or a test); may be called again.
void ORXAPP_RegisterLayerServices(void);

#ifdef __cplusplus
}
#endif

#endif
