// The SHA-1 call of the flash lists' digests, over mbed TLS.
#ifndef ORX_PLATFORM_HAL_SHA1_H
#define ORX_PLATFORM_HAL_SHA1_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Writes the 20-byte SHA-1 digest of `length` bytes at `input` to `output`. Any task; no state.
void sha1(const unsigned char* input, size_t length, unsigned char output[20]);

#ifdef __cplusplus
}
#endif

#endif
