// Basic types and result codes of the chip vendor's unified interface, as the host stand-in
// provides them. Every HI_UNF_ call returns HI_SUCCESS or a negative error code.
#ifndef ORX_PLATFORM_CHIPSIM_HI_TYPE_H
#define ORX_PLATFORM_CHIPSIM_HI_TYPE_H

#include <stdint.h>

typedef uint8_t HI_U8;
typedef uint16_t HI_U16;
typedef uint32_t HI_U32;
typedef int32_t HI_S32;
typedef uint64_t HI_U64;
typedef uint32_t HI_HANDLE;
typedef void HI_VOID;
typedef char HI_CHAR;

typedef enum { HI_FALSE = 0, HI_TRUE = 1 } HI_BOOL;

#define HI_SUCCESS 0
#define HI_FAILURE (-1)
#define HI_INVALID_HANDLE 0xFFFFFFFFu

// Error codes shared by the modules of the stand-in.
#define HI_ERR_NOT_INIT ((HI_S32)0x80150001)
#define HI_ERR_INVALID_PARA ((HI_S32)0x80150002)
#define HI_ERR_NULL_PTR ((HI_S32)0x80150003)
#define HI_ERR_NO_RESOURCE ((HI_S32)0x80150004)
#define HI_ERR_TIMEOUT ((HI_S32)0x80150005)
#define HI_ERR_NOT_OPEN ((HI_S32)0x80150006)
#define HI_ERR_NO_DATA ((HI_S32)0x80150007)
#define HI_ERR_REFUSED ((HI_S32)0x80150008)

#endif
