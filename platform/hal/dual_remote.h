// The rewrite of a second remote's key values: a remote that sends custom code 39816 (0x9B88)
// has its 16-bit key values turned into those of the box's own remote through a list of
// pairs, so that both remotes give the same keys. The list's values are the remote maker's and
// are not known here: the list is empty until one is installed, and nothing calls the rewrite
// in this configuration.
#ifndef ORX_PLATFORM_HAL_DUAL_REMOTE_H
#define ORX_PLATFORM_HAL_DUAL_REMOTE_H

#include "platform/os/os_types.h"

#define ORXIRRX_DUAL_REMOTE_CUSTOM 39816u
#define ORXIRRX_NO_KEY_VALUE 65535u

// One pair of the list: the second remote's key value and the value it stands for.
struct ORXIRRX_KeyValuePair {
    u16 ui2From;
    u16 ui2To;
};

#ifdef __cplusplus
extern "C" {
#endif

// Installs the list (kept by reference; the caller keeps it alive), or none with null or 0.
// Start-up thread or a test.
void ORXIRRX_SetDualRemoteTable(const ORXIRRX_KeyValuePair* pairs, u32 count);
// For custom code 39816: the first pair whose value equals *code rewrites it and gives 1; a
// value not in the list becomes 65535 and gives 0. Any other custom code gives 1 with *code
// unchanged. A missing record gives 0. Any task.
int ORXIRRX_CheckToSupportDualRemote(u32* code, u32 customCode);

#ifdef __cplusplus
}
#endif

#endif
