/*
 * Keeps one atomic flag that HI_SYS_Init raises unless a fault is injected for it, that
 * ORXSIM_SysIsInit reports as 1 or 0, and that the registered reset lowers.
 */
#include "platform/chipsim/hi_sys.h"

#include <atomic>

#include "platform/chipsim/hi_type.h"
#include "platform/chipsim/sim_record.h"

namespace {

std::atomic<bool> gbSysInit{false};

void ResetSys() { gbSysInit.store(false); }

const bool kResetRegistered = ORXSIM_RegisterReset(ResetSys);

}  // namespace

extern "C" int32_t HI_SYS_Init(void) {
    ORXSIM_Record("HI_SYS_Init", "%s", "");
    if (uint32_t fault = ORXSIM_TakeFault("HI_SYS_Init")) return (int32_t)fault;
    gbSysInit.store(true);
    return HI_SUCCESS;
}

extern "C" int ORXSIM_SysIsInit(void) { return gbSysInit.load() ? 1 : 0; }
