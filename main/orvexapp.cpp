// The program the box starts at power-up: it runs the library's five start-up steps and then
// only sleeps; all work happens in the library's tasks.
#include "app/bootprocess.h"
#include "main/crash_handler.h"
#include "platform/os/task.h"

int main(int argc, char** argv, char** envp) {
    BOOTPROCESS_Init_1(argc, argv, envp);
    ORXAPP_InstallCrashHandler();
    BOOTPROCESS_Init_2();
    BOOTPROCESS_Init_3();
    BOOTPROCESS_Init_4();
    BOOTPROCESS_Init_5();
    for (;;) ORXOS_TaskDelay(5000000);
}
