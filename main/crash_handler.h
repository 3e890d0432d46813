// The crash report of orvexapp: banner, process id and signal, a backtrace of at most ten
// frames, then a reboot request (SIGSEGV, SIGABRT, SIGBUS) and exit status 1.
#ifndef ORX_MAIN_CRASH_HANDLER_H
#define ORX_MAIN_CRASH_HANDLER_H

// Installs the handler for SIGSEGV, SIGINT and SIGABRT. Call after the first start-up step.
void ORXAPP_InstallCrashHandler(void);

// The handler itself (exposed so that tests can run the report in a child process).
extern "C" void sighandler(int signo);

#endif
