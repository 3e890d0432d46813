// The second remote's key-value rewrite.
#include "platform/hal/dual_remote.h"

#include "platform/os/ops_table.h"

namespace {

struct DualRemoteList {
    const ORXIRRX_KeyValuePair* pstPairs;
    u32 ui4Count;
};

ORXOS_OpsTable<DualRemoteList> gstDualRemoteList;

}  // namespace

extern "C" void ORXIRRX_SetDualRemoteTable(const ORXIRRX_KeyValuePair* pairs, u32 count) {
    // A null list forces the count to 0, so the search loop never reaches the null pointer.
    const DualRemoteList list = {pairs, pairs ? count : 0u};
    ORXOS_PublishOps(&gstDualRemoteList, &list);
}

extern "C" int ORXIRRX_CheckToSupportDualRemote(u32* code, u32 customCode) {
    if (!code) return 0;
    if (customCode != ORXIRRX_DUAL_REMOTE_CUSTOM) return 1;
    const DualRemoteList& list = ORXOS_CurrentOps(gstDualRemoteList);
    for (u32 i = 0; i < list.ui4Count; ++i) {
        // The search is linear and the first match wins, so later duplicates have no effect. The
        // stored value has 16 bits: a code above 65535 matches no pair.
        if (list.pstPairs[i].ui2From == *code) {
            *code = list.pstPairs[i].ui2To;
            return 1;
        }
    }
    *code = ORXIRRX_NO_KEY_VALUE;
    return 0;
}
