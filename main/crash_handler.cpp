// The crash report. It runs on the thread that received the signal while the other threads go
// on, so it uses only async-signal-safe calls: write() to standard output and to the log
// (opened and closed like every trace line), backtrace_symbols_fd, and the sandbox's reboot
// request. The order and texts are those of the trace output.
#include "main/crash_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/chipsim/sandbox.h"

namespace {

constexpr int kMaxFrames = 10;
char gacLogPath[512];

const char kBanner[] =
    "\n*********************************************************************************************";
const char kCaught[] =
    "\n*********************************** EXCEPTION CAUGHT ****************************************";
const char kEnd[] =
    "\n*********************************** END *****************************************************";

void WriteAll(int fd, const char* text, size_t len) {
    while (len > 0) {
        ssize_t n = write(fd, text, len);
        if (n <= 0) return;
        text += n;
        len -= (size_t)n;
    }
}

// One trace line: the text on standard output, the text and a newline in the log.
void CrashPrint(const char* text) {
    size_t len = strlen(text);
    WriteAll(STDOUT_FILENO, text, len);
    int fd = gacLogPath[0] ? open(gacLogPath, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    if (fd < 0) return;
    WriteAll(fd, text, len);
    WriteAll(fd, "\n", 1);
    close(fd);
}

// Decimal text of a value, without the C library's formatter.
const char* FormatInt(long value, char* buf, size_t size) {
    char* p = buf + size - 1;
    *p = '\0';
    bool negative = value < 0;
    unsigned long v = negative ? 0ul - (unsigned long)value : (unsigned long)value;
    do {
        *--p = (char)('0' + v % 10);
        v /= 10;
    } while (v && p > buf + 1);
    if (negative) *--p = '-';
    return p;
}

void PrintJoined(const char* a, const char* b, const char* c, const char* d) {
    char line[160];
    line[0] = '\0';
    for (const char* part : {a, b, c, d}) {
        if (part) strncat(line, part, sizeof(line) - strlen(line) - 1);
    }
    CrashPrint(line);
}

void PrintBacktrace() {
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    char num[24];
    CrashPrint("\n\n####################");
    PrintJoined("\nSTACK\t", FormatInt(count, num, sizeof(num)), ":", nullptr);
    CrashPrint("\n####################\n\n");
    backtrace_symbols_fd(frames, count, STDOUT_FILENO);
    int fd = gacLogPath[0] ? open(gacLogPath, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    if (fd >= 0) {
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
}

bool RequestsReboot(int signo) { return signo == SIGABRT || signo == SIGBUS || signo == SIGSEGV; }

}  // namespace

extern "C" void sighandler(int signo) {
    char pid[24], sig[24];
    for (int i = 0; i < 3; ++i) CrashPrint(kBanner);
    CrashPrint(kCaught);
    PrintJoined("\nProcess Id:\t\t", FormatInt((long)getpid(), pid, sizeof(pid)), "\tSignal:\t \t",
                FormatInt(signo, sig, sizeof(sig)));
    PrintBacktrace();
    CrashPrint(kEnd);
    for (int i = 0; i < 3; ++i) CrashPrint(kBanner);
    if (RequestsReboot(signo)) ORXSBX_RequestReboot();
    _exit(1);
}

void ORXAPP_InstallCrashHandler(void) {
    ORXSBX_MapPath("/tmp/orvexlog.txt", gacLogPath, sizeof(gacLogPath));
    // The first backtrace loads the unwinder; do it now, not inside the handler.
    void* warmup[1];
    backtrace(warmup, 1);
    // Lines reach a pipe or file whole even when the process ends in the handler.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    signal(SIGSEGV, sighandler);
    signal(SIGINT, sighandler);
    signal(SIGABRT, sighandler);
}
