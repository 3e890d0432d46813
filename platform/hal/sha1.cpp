// SHA-1 through mbed TLS.
#include "platform/hal/sha1.h"

#include <mbedtls/sha1.h>

extern "C" void sha1(const unsigned char* input, size_t length, unsigned char output[20]) {
    // mbedtls_sha1_ret fails only on a null context, which it never gets here.
    (void)mbedtls_sha1_ret(input, length, output);
}
