// What every tool does with its command line: -h/--help prints the usage on standard output
// and exits 0; a wrong argument or an input the tool does not read gets one line on standard
// error saying what is wrong, and exit status 2, before any work.
#ifndef ORX_TOOLS_TOOL_ARGS_H
#define ORX_TOOLS_TOOL_ARGS_H

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace orxtool {

const int kExitWrongUse = 2;

// True when any argument is -h or --help.
inline bool AsksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) return true;
    }
    return false;
}

inline int PrintUsage(const char* usage) {
    fputs(usage, stdout);
    return 0;
}

// "TOOL: what is wrong" on one line; returns kExitWrongUse.
inline int __attribute__((format(printf, 2, 3))) Refuse(const char* tool, const char* format, ...) {
    va_list args;
    va_start(args, format);
    fprintf(stderr, "%s: ", tool);
    vfprintf(stderr, format, args);
    fprintf(stderr, " (%s --help tells more)\n", tool);
    va_end(args);
    return kExitWrongUse;
}

// A whole number (decimal, or hex with 0x) of at most `max`; nothing else in the text.
inline bool ParseNumber(const char* text, unsigned long max, unsigned long* value) {
    if (!text || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    unsigned long long number = strtoull(text, &end, 0);
    if (*end != '\0' || number > max) return false;
    *value = (unsigned long)number;
    return true;
}

// A number above 0 and at most `max` (a factor, a duration); nothing else in the text.
inline bool ParsePositive(const char* text, double max, double* value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    double number = strtod(text, &end);
    if (*end != '\0' || !(number > 0) || number > max) return false;
    *value = number;
    return true;
}

}  // namespace orxtool

#endif
