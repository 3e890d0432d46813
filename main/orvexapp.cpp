// The program the box starts at power-up: it runs the library's five start-up steps and then
// only sleeps; all work happens in the library's tasks.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "app/bootprocess.h"
#include "main/crash_handler.h"
#include "platform/os/program_exports.h"
#include "platform/chipsim/control_socket.h"
#include "platform/chipsim/host_hooks.h"
#include "platform/chipsim/sandbox.h"
#include "platform/os/memory.h"
#include "platform/os/task.h"
#include "screens/screen_registry.h"
#include "update/update_registry.h"

namespace {

// One box per box folder: a second start on the same flash files would take over the first
// one's control socket and write the same partitions. It refuses before it touches anything,
// the log included, so the message goes to standard error only.
bool ClaimBoxRoot() {
    long holder = ORXSBX_LockRoot();
    if (holder == 0) return true;
    if (holder > 0) {
        fprintf(stderr, "orvexapp: the box in %s is already running (process %ld); not started\n", ORXSBX_Root(),
                holder);
    } else {
        fprintf(stderr, "orvexapp: cannot lock the box folder %s: %s; not started\n", ORXSBX_Root(), strerror(errno));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv, char** envp) {
    if (!ClaimBoxRoot()) return ORXSBX_ROOT_BUSY_EXIT_CODE;
    // The simulated box's remote and test port, once, for the root this box holds.
    ORXSIM_ControlStart();
    BOOTPROCESS_Init_1(argc, argv, envp);
    ORXSCR_RegisterScreens();
    ORXUPD_RegisterUpdateLayer();
    // The module pools exist from the first step on; the leak tests count their blocks.
    ORXSIM_SetPoolsHook(ORXCOM_FormatPoolsLine);
    ORXAPP_InstallCrashHandler();
    BOOTPROCESS_Init_2();
    BOOTPROCESS_Init_3();
    BOOTPROCESS_Init_4();
    BOOTPROCESS_Init_5();
    // The one sign that the whole start-up ran, for people and for the box tests.
    TRACE_Print("%s %d> start-up done\n", "main", __LINE__);
    for (;;) ORXOS_TaskDelay(5000000);
}
