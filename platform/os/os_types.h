// Basic types, result codes and trace helpers shared by every layer of the library.
#ifndef ORX_PLATFORM_OS_OS_TYPES_H
#define ORX_PLATFORM_OS_OS_TYPES_H

#include <stddef.h>
#include <stdint.h>

#include "platform/os/program_exports.h"

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t i8;
typedef int16_t i16;
typedef int32_t i32;

// Result codes of the whole system: 0 success, small positive codes for failures. One number
// means different things in different modules; each meaning has its own name here.
enum ORX_Result {
    ORX_OK = 0,
    ORX_FAIL = 1,            // failure, or nothing there
    ORX_BAD_PARAM = 2,       // bad parameter or refused request
    ORX_NO_SLOT = 3,         // no free slot or no memory
    ORX_EXISTS = 4,          // already existing or full
    ORX_NO_MEMORY = 4,       // graphics and SI parsing: an allocation failed
    ORX_NO_LIST_NODE = 5,    // kernel: no memory for a list node
    ORX_EMPTY_LIST = 6,      // kernel: empty list
    ORX_NOT_DELETED = 6,     // kernel: a timer's semaphore could not be deleted
    ORX_NOT_FOUND = 6,       // database: the record asked for is absent
    ORX_NO_MUTEX = 6,        // database: a mutex could not be created
    ORX_NOT_INIT = 7,        // not initialised
    ORX_ALREADY_OPEN = 7,    // opened already
    ORX_DESTROY_FAILED = 8,  // a kernel object the thread layer fails to destroy
    ORX_PID_IN_USE = 11,     // a PID already carried by another demux channel
    ORX_DATA_CORRUPT = 11,   // stored data corrupt
    ORX_TIMER_STATE = 12,    // a software timer not in the state the operation needs
    ORX_DB_EMPTY = 12,       // database: no services stored, or none the request asks for
    ORX_LOCKED = 13          // service locked or not presentable
};

#define ORX_NO_INDEX16 0xFFFFu
#define ORX_NO_INDEX8 0xFFu

// Clock time in microseconds since the epoch (1,000,000 ticks a second).
typedef u64 ORXOS_Ticks;

// Every waiting call takes an ORXOS_Timeout: null waits for ever, ORXOS_POLL tries once,
// anything else points to an absolute deadline on the ORXOS clock.
typedef const ORXOS_Ticks* ORXOS_Timeout;
#define ORXOS_WAIT_FOREVER ((ORXOS_Timeout)0)
#define ORXOS_POLL ((ORXOS_Timeout)(uintptr_t)-1)

// Size checks of in-memory records hold for the 32-bit product build only; stored records
// use static_assert directly, in every build.
#if UINTPTR_MAX == 0xFFFFFFFFu
#define ORX_ASSERT_SIZE32(type, size) static_assert(sizeof(type) == (size), #type " size")
#else
#define ORX_ASSERT_SIZE32(type, size) static_assert(sizeof(type) >= (size), #type " size")
#endif

// Trace lines start with the source file's name without extension and the line:
// "os_task 123>-E> ...". All trace output goes through TRACE_Print (exported by orvexapp).
constexpr const char* ORXTRC_Stem(const char* path) {
    const char* stem = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/') stem = p + 1;
    }
    return stem;
}
constexpr int ORXTRC_StemLen(const char* path) {
    const char* stem = ORXTRC_Stem(path);
    int len = 0;
    while (stem[len] && stem[len] != '.') ++len;
    return len;
}
#define ORX_TRACE(fmt, ...) \
    TRACE_Print("%.*s %d>" fmt, ORXTRC_StemLen(__FILE__), ORXTRC_Stem(__FILE__), __LINE__, ##__VA_ARGS__)
#define ORX_TRACE_ERR(fmt, ...) ORX_TRACE("-E> " fmt, ##__VA_ARGS__)
#define ORX_TRACE_INFO(fmt, ...) ORX_TRACE("-I> " fmt, ##__VA_ARGS__)
// Traces whose stem is the old module's fixed name, not the file's ("flashif 12>falsh Read Err"):
// the stem, a space and the line, then the rest as given.
#define ORX_TRACE_FIXED(stem, fmt, ...) TRACE_Print(stem " %d" fmt, __LINE__, ##__VA_ARGS__)
// A failed chip-library call: its name and code.
#define ORX_TRACE_CALL_FAILED(call, code) \
    ORX_TRACE("-E> %s failed Err[0x%x]\n", call, (unsigned)(code))

#endif
