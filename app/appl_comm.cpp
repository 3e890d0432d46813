#include "app/appl_comm.h"

#include <atomic>

namespace {
// Written once at start-up while the key tasks may already read it.
std::atomic<ORXOS_TaskHandle> gUserControlTaskID{nullptr};
}  // namespace

extern "C" ORXOS_TaskHandle APPLCOM_GetControlTaskID(void) {
    return gUserControlTaskID.load();
}

extern "C" void APPLCOM_SetControlTaskID(ORXOS_TaskHandle task) {
    gUserControlTaskID.store(task);
}
