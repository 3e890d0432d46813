// One monitoring pass of database instance 0 that found a single service on its carrier as
// given, with its audio tracks (stream type 3, the service's own PIDs), so that a test sees
// what the box does once the carrier's tables have come in.
#ifndef ORX_TESTS_SUPPORT_MONITOR_PASS_H
#define ORX_TESTS_SUPPORT_MONITOR_PASS_H

#include <gtest/gtest.h>
#include <string.h>

#include "db/db_manager.h"
#include "db/monitoring.h"
#include "db/si_parse.h"

// The caller keeps the instance's in-use word and frees the shadows and the RAM records after.
// `codes` gives each track's language, or nullptr for tracks without one.
inline void ORXTEST_MonitorPassFound(const ORXDB_TransponderInfo& carrier, const ORXDB_ServiceInfo& svc,
                                     const char* const* codes) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(0);
    inst->ui4InUse = 1;
    inst->ui2MonTpIndex = 0;
    ASSERT_EQ(ORXDB_CreateMemoryForRAMServiceStruct(0, 1), 0);
    ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(0);
    *tp = carrier;
    tp->ui2StoredServices = 1;
    ORXDB_RamServiceStruct* rec = ORXDB_GetRamServiceStruct(0);
    rec->stService = svc;
    rec->ui2TsId = tp->ui2TsId;
    rec->ui4PmtState = ORXDB_PMT_RECEIVED;
    rec->ui1AudioCount = (u8)svc.ui2AudioCount;
    for (u8 t = 0; t < rec->ui1AudioCount; ++t) {
        rec->astAudio[t].ui4PidWord = svc.aui2AudioPids[t];
        rec->astAudio[t].ui2StreamType = 3;
        if (!codes) continue;
        rec->astAudio[t].ui1LanguageCount = 1;
        memcpy(rec->astAudio[t].astLanguages[0].acCode, codes[t], 3);
    }
    u32 replaced = 0;
    ASSERT_EQ(ORXDBMGR_MonitorAndNotify(0, &replaced, 0), 0u);
}

#endif
