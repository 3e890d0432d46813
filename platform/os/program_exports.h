// Functions that the program orvexapp exports and the library calls back (the program is
// linked -rdynamic). Declared here, below every layer of the library, because every layer traces.
#ifndef ORX_PLATFORM_OS_PROGRAM_EXPORTS_H
#define ORX_PLATFORM_OS_PROGRAM_EXPORTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Formats into 256 bytes (longer text is cut to 255 characters), appends the text and a
// newline to the log "/tmp/orvexlog.txt" and prints the text on standard output.
// Returns the number of characters written to standard output. Callable from any thread.
int TRACE_Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The value in decimal in a new heap string that the caller frees; the radix is not read.
char* itoa(int32_t value, int radix);

// Stops the video and shows the still picture "iframe.mpg" behind a radio service.
// 0 on success, -1 when the picture is missing or cannot be decoded.
int32_t Orvex_Radio_iframe(uint32_t unused);

#ifdef __cplusplus
}
#endif

#endif
