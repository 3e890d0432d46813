// The application's calls up into the PVR layer.
#include "app/pvr_services.h"

#include <string.h>

namespace {

// Holds the one table of calls into the PVR layer and the media player, and answers the
// application's yes-or-no questions through it, with a fixed answer where an entry is null.
ORXAPP_PvrServices gstPvrServices = {};

// Only an answer of exactly 1 counts as yes: 2 gives 0, as does a null query.
u32 Ask(u32 (*query)(void)) { return query && query() == 1 ? 1u : 0u; }

}  // namespace

extern "C" {

void ORXAPP_RegisterPvrServices(const ORXAPP_PvrServices* services) {
    // The whole table is replaced, so an entry left null here also unsets an earlier one.
    if (services) gstPvrServices = *services;
    else memset(&gstPvrServices, 0, sizeof gstPvrServices);
}

const ORXAPP_PvrServices* ORXAPP_GetPvrServices(void) { return &gstPvrServices; }

u32 ORXAPP_PvrSwitchAllowed(u16 watched, u16 target) {
    // Unlike in Ask, a null entry means yes here.
    if (!gstPvrServices.pfServiceSwitchAllowed) return 1;
    return gstPvrServices.pfServiceSwitchAllowed(watched, target, 1) == ORXAPP_PVR_SWITCH_ALLOWED;
}

u32 ORXAPP_PvrIsRecording(void) { return Ask(gstPvrServices.pfGetRecModeStatus); }
u32 ORXAPP_PvrIsPlaying(void) { return Ask(gstPvrServices.pfIsPlaybackInProgress); }
u32 ORXAPP_PvrIsTimeshifting(void) { return Ask(gstPvrServices.pfIsTSRInProgress); }
u32 ORXAPP_PvrIsVideoFilePlaying(void) { return Ask(gstPvrServices.pfIsVideoMediaPlaying); }
u32 ORXAPP_PvrIsDiskReady(void) {
    return Ask(gstPvrServices.pfIsDeviceDetected) && Ask(gstPvrServices.pfIsDeviceMounted) ? 1u : 0u;
}

}  // extern "C"
