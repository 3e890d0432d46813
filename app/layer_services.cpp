// The application's entries in the boundary tables below it.
#include "app/layer_services.h"

#include "app/wakeup_timers.h"
#include "db/app_services.h"

namespace {

ORXDB_AppServices DatabaseServices() {
    ORXDB_AppServices s = {};
    s.pfCopyTimerTableOut = ORXWKTMR_CopyTableOut;
    s.pfCopyTimerTableIn = ORXWKTMR_CopyTableIn;
    s.pfDeleteAllWkTmr = ORXWKTMR_DeleteAllWkTmr;
    return s;
}

}  // namespace

extern "C" void ORXAPP_RegisterLayerServices(void) {
    const ORXDB_AppServices db = DatabaseServices();
    ORXDB_RegisterAppServices(&db);
}
