// A database over a fresh "adb" partition: the store and BAT partition exist, every list
// in memory is empty, and helpers build small channel lists and simulate restarts.
#ifndef ORX_TESTS_DB_DB_FIXTURE_H
#define ORX_TESTS_DB_DB_FIXTURE_H

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/layer_services.h"
#include "app/wakeup_timers.h"
#include "db/bouquets.h"
#include "db/flash_lists.h"
#include "db/manager_ops.h"
#include "db/si_parse.h"
#include "db/records.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "platform/hal/flash.h"
#include "support/orx_test_env.h"

class DbTest : public OrxSandboxTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Forgets everything in memory, as a power cycle does (the flash file stays).
    void ForgetMemory();
    // Stores `transponders` carriers, carrier t with services[t] services named "Svc t.n".
    void StoreChannels(const std::vector<u32>& services);
    std::string AdbFile() const { return BoxPath("/flash/adb"); }
    std::vector<u8> ReadAdb() const;
    void WriteAdb(const std::vector<u8>& image) const;
    u16 StoredServices() const { return gpstUserDBInfoStruct->ui2StoredServices; }
    // The manager operations the program had before this test: a database opened by an earlier
    // test registered its own, which this test neither sees nor takes away.
    ORXDB_ManagerOps savedManagerOps_ = {};
    // The parsers' configuration, which the database's start set and a test may change.
    ORXDB_ParserConfig savedParserConfig_ = {};
};
inline void DbTest::SetUp() {
    OrxSandboxTest::SetUp();
    savedManagerOps_ = *ORXDB_GetManagerOps();
    ORXDB_RegisterManagerOps(nullptr);
    ORXDB_GetParserConfig(&savedParserConfig_);
    ORXAPP_RegisterLayerServices();
    ORXSIM_FlashReset();
    ASSERT_EQ(ORXDB_InitStore(ORXDB_SERVICE_CAPACITY), 0);
    ASSERT_EQ(ORXDB_InitBATPartition(), 0);
    ORX_CDI_Flash_Close(ORXDBIF_GetFlashPartitionHandle());
    ASSERT_EQ(ORXDBIF_FlashPartitionOpen(), 0);
    ForgetMemory();
}

inline void DbTest::TearDown() {
    ORXDB_SetParserConfig(&savedParserConfig_);
    ORXDB_RegisterManagerOps(&savedManagerOps_);
    ORXSIM_FlashReset();
    OrxSandboxTest::TearDown();
}

inline void DbTest::ForgetMemory() {
    ORXDBMGF_ResetUserDB();
    clear_tsdb();
    memset(ORXDB_GetAudioSelectionTable(), 0, sizeof(ORXDB_AudioSelection) * ORXDB_GetServiceCapacity());
    memset(gpui1BATDataPartionArray, 0, ORXDB_BAT_PARTITION_SIZE);
    memset(ORXAPP_GetUserboxInfo(), 0, ORXAPP_GetUserboxInfoSize());
    ORXWKTMR_DeleteAllWkTmr();
}

// Carrier t of the test networks: 306000 + 8000 t kHz, 6875 kS/s, 64-QAM, transport stream
// 100 + t of network 1.
inline ORXDB_TransponderInfo DbTestCarrier(u32 t) {
    ORXDB_TransponderInfo tp = {};
    tp.ui4Frequency = 306000 + 8000 * t;
    tp.ui4SymbolRate = 6875;
    tp.ui1Modulation = 7;
    tp.ui2TsId = (u16)(100 + t);
    tp.ui2OrigNetworkId = 1;
    tp.ui4DeliverySystem = 2;
    snprintf(tp.acNetworkName, sizeof(tp.acNetworkName), "Net");
    return tp;
}

inline void DbTest::StoreChannels(const std::vector<u32>& services) {
    for (u32 t = 0; t < services.size(); ++t) {
        ORXDB_TransponderInfo tp = DbTestCarrier(t);
        std::vector<ORXDB_ServiceInfo> list(services[t]);
        for (u32 n = 0; n < services[t]; ++n) {
            ORXDB_ServiceInfo& svc = list[n];
            svc = ORXDB_ServiceInfo{};
            snprintf(svc.acName, sizeof(svc.acName), "Svc %u.%u", (unsigned)t, (unsigned)n);
            svc.ui2ProgNo = (u16)(1000 * (t + 1) + n);
            svc.ui1ServiceClass = (u8)(n % 2);
            svc.ui2Lcn = (u16)(0x8000 | (t * 10 + n + 1));
            svc.ui2AudioCount = 1;
        }
        ASSERT_EQ(ORXDB_AppendTransponder(&tp, list.data(), (u32)list.size()), 0);
    }
}

inline std::vector<u8> DbTest::ReadAdb() const {
    std::ifstream in(AdbFile(), std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void DbTest::WriteAdb(const std::vector<u8>& image) const {
    std::fstream out(AdbFile(), std::ios::binary | std::ios::in | std::ios::out);
    out.write(reinterpret_cast<const char*>(image.data()), (std::streamsize)image.size());
}

#endif
