// Trace output of the whole system, with its log-file mirror, and the number formatter that
// the library calls back.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/os/program_exports.h"
#include "main/trace.h"
#include "platform/chipsim/sandbox.h"

namespace {
constexpr size_t kTraceBytes = 256;
constexpr const char* kLogFile = "/tmp/orvexlog.txt";
}  // namespace

extern "C" {

// Appends one trace text and a newline to the log. The file is opened and closed for every
// line, so that it lands on whatever USB disk is mounted at /tmp at that moment.
void ORXAPP_PrintRoutingUSBDevice(const char* text) {
    char path[512];
    if (!ORXSBX_MapPath(kLogFile, path, sizeof(path))) return;
    FILE* fpDebugFileHandle = fopen(path, "a+");
    if (!fpDebugFileHandle) return;
    fwrite(text, 1, strlen(text), fpDebugFileHandle);
    fwrite("\n", 1, 1, fpDebugFileHandle);
    fclose(fpDebugFileHandle);
}

int TRACE_Print(const char* format, ...) {
    char text[kTraceBytes];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    ORXAPP_PrintRoutingUSBDevice(text);
    return printf("%s", text);
}

// 12 bytes hold every 32-bit value ("-2147483648" and its terminator).
char* itoa(int32_t value, int /*radix*/) {
    char* text = (char*)malloc(12);
    if (text) snprintf(text, 12, "%d", (int)value);
    return text;
}

}  // extern "C"
