// A NIT scan of the bundled sample network through the real demux path: the home carrier's
// collection reads the NIT, every other carrier it lists is tuned and collected, and the
// store then holds exactly the carriers and services the generator describes, and the
// bouquets of its BAT.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/bouquet_nav.h"
#include "db/bouquets.h"
#include "db/collection.h"
#include "db/monitoring.h"
#include "platform/os/queue.h"
#include "si/demux_interface.h"
#include "si/table_internal.h"
#include "db/records.h"
#include "platform/chipsim/network.h"
#include "si/table_requests.h"
#include "support/acquisition_env.h"
#include "support/wait_until.h"
#include "tests/db/scan_fixture.h"

namespace orxtest_scan {
namespace {

TEST_F(ScanTest, NitScanStoresExactlyTheGeneratedNetwork) {
    Description expected = ReadDescription();
    ASSERT_EQ(expected.carriers.size(), 3u) << "no network description";
    ASSERT_NO_FATAL_FAILURE(ScanSampleNetwork(expected));

    u16 transponders = 0, services = 0;
    ORXDB_GetTotalNoOfDigitalTransponder(&transponders);
    ORXDB_GetTotalNoOfDigitalServices(&services);
    ASSERT_EQ(transponders, expected.carriers.size());
    ASSERT_EQ(services, expected.services.size());
    for (u16 t = 0; t < transponders; ++t) {
        ORXDB_TransponderInfo tp;
        ASSERT_EQ(ORXDB_GetTransponderInfo(0, t, &tp), 0);
        ASSERT_EQ(expected.carriers.count(tp.ui2TsId), 1u) << tp.ui2TsId;
        const std::vector<unsigned>& c = expected.carriers.at(tp.ui2TsId);
        EXPECT_EQ(tp.ui4Frequency, c[0]);
        EXPECT_EQ(tp.ui4SymbolRate, c[1]);
        EXPECT_EQ(tp.ui1Modulation, ModulationCode(c[2]));
        EXPECT_EQ(tp.ui2OrigNetworkId, c[3]);
        EXPECT_EQ(tp.ui2OwnIndex, t);
    }
    std::map<std::pair<unsigned, unsigned>, bool> seen;
    for (u16 n = 0; n < services; ++n) {
        ORXDB_ServiceInfo svc;
        ORXDB_TransponderInfo tp;
        ASSERT_EQ(ORXDB_GetServiceInfo(0, n, &svc), 0);
        ASSERT_EQ(ORXDB_GetTransponderInfo(0, svc.ui2TpIndex, &tp), 0);
        auto key = std::make_pair((unsigned)tp.ui2TsId, (unsigned)svc.ui2ProgNo);
        ASSERT_EQ(expected.services.count(key), 1u) << tp.ui2TsId << "/" << svc.ui2ProgNo;
        EXPECT_FALSE(seen[key]) << "stored twice";
        seen[key] = true;
        const Described& d = expected.services.at(key);
        EXPECT_EQ(std::string(svc.acName, strnlen(svc.acName, ORXDB_NAME_LEN)), d.name);
        EXPECT_EQ(svc.ui1ServiceClass, d.cls == "radio" ? 1 : 0) << d.name;
        EXPECT_EQ(svc.ui2PmtPid, d.pmtPid) << d.name;
        // The PMT parse leaves the video PID of a service without video at 0.
        EXPECT_EQ(svc.ui2VideoPid == 0 ? ORXDB_NO_PID : svc.ui2VideoPid, d.videoPid) << d.name;
        EXPECT_EQ(svc.ui4AudioWord & 0x1FFF, d.audioPid) << d.name;
        EXPECT_EQ(svc.ui2Lcn, 0x8000 | svc.ui2ProgNo) << "numbers come from the service ids";
        EXPECT_EQ(svc.ui1Flags62 & 0x40, 0) << d.name << " is not scrambled";
    }

    // The lists built at the end of the scan: every TV and every radio service in its part of
    // the active list, each part in network-number order.
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    size_t tvExpected = 0;
    for (const auto& entry : expected.services) tvExpected += entry.second.cls == "radio" ? 0 : 1;
    const struct {
        u32 mode;
        size_t count;
        u8 serviceClass;
    } parts[] = {{0, tvExpected, 0}, {1, expected.services.size() - tvExpected, 1}};
    for (const auto& part : parts) {
        u16 listed = 0;
        if (part.mode == 0) ORXDB_GetNoOfASLTvServices(&listed);
        else ORXDB_GetNoOfASLRadioServices(&listed);
        ASSERT_EQ(listed, part.count) << "mode " << part.mode;
        u16 previous = 0;
        for (u16 k = 0; k < listed; ++k) {
            ORXDB_ServiceInfo svc;
            ASSERT_EQ(ORXDB_GetSpecificServiceInfoByASL(&svc, k, part.mode), 0) << k;
            EXPECT_EQ(svc.ui1ServiceClass, part.serviceClass) << svc.acName;
            u16 number = svc.ui2Lcn & ORXDB_LCN_MASK;
            EXPECT_GT(number, previous) << svc.acName << " out of number order";
            previous = number;
        }
    }
}

// The bouquets a scan leaves are those of the generator's BAT: once the scan stops, the BAT
// task reports them, the UI task's store puts them into the BAT partition in id order with
// their services in BAT order, and the navigation lists each as a main genre.
TEST_F(ScanTest, ScanStoresTheBouquetsOfTheGeneratedBat) {
    ORXDB_TermAllBATInDB();
    ORXDBMGF_ResetBATInfoDB();
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gChangedBouquets.clear();
    }
    Description expected = ReadDescription();
    ASSERT_EQ(expected.carriers.size(), 3u) << "no network description";
    ASSERT_NO_FATAL_FAILURE(ScanSampleNetwork(expected));
    ORXDBIF_DBStop(gHandle, 0);

    std::set<u16> ids;
    for (const orxnet::Bouquet& b : orxnet::kBouquets) ids.insert(b.id);
    {
        std::unique_lock<std::mutex> lock(gMutex);
        gCv.wait_for(lock, std::chrono::milliseconds(kEventWaitMs), [&] { return gChangedBouquets == ids; });
        ASSERT_EQ(gChangedBouquets, ids) << "the bouquets-changed events";
    }
    ORXDB_UpdateGenreinTSDB();

    std::vector<orxnet::Bouquet> byId = orxnet::kBouquets;
    std::sort(byId.begin(), byId.end(), [](const orxnet::Bouquet& a, const orxnet::Bouquet& b) { return a.id < b.id; });
    ORXDB_BouquetRecord rec;
    EXPECT_NE(ORXDB_GetSpecificIndexBATInformation((u16)byId.size(), &rec), 0) << "more bouquets stored";
    ASSERT_EQ(ORXDB_GetNoOfMainBouquets(), byId.size());
    for (u16 n = 0; n < byId.size(); ++n) {
        const orxnet::Bouquet& b = byId[n];
        ASSERT_EQ(ORXDB_GetSpecificIndexBATInformation(n, &rec), 0) << n;
        EXPECT_EQ(rec.ui2BouquetId, b.id);
        EXPECT_EQ(std::string(rec.acName, strnlen(rec.acName, sizeof(rec.acName))), b.name);
        EXPECT_EQ(rec.ui1SubBouquetCount, 0u) << b.name;
        EXPECT_EQ(rec.ui1MainFlag, 1u) << b.name;
        std::vector<std::vector<unsigned>> wanted, stored;
        for (const orxnet::Carrier& c : orxnet::kCarriers) {
            for (size_t i = 0; i < c.services.size(); ++i) {
                if (orxnet::InBouquet(b, i)) wanted.push_back({orxnet::kOnid, c.tsid, c.services[i].id});
            }
        }
        for (u16 k = 0; k < rec.ui2EntryCount; ++k) {
            ORXDB_BouquetServiceEntry e;
            ASSERT_EQ(ORXDB_GetBATSpecificServiceInformation((u16)(rec.ui2FirstEntry + k), &e), 0) << b.name << " " << k;
            stored.push_back({e.ui2OrigNetworkId, e.ui2TsId, e.ui2ServiceId});
        }
        EXPECT_EQ(stored, wanted) << b.name << ": (onid, tsid, service id) in BAT order";

        EXPECT_EQ(ORXDB_GetBouquetIndexNAll(n, ORXDB_BOUQUET_TABLE_MAIN), n) << b.name << " in the main genres";
        char name[ORXDB_BAT_NAME_LEN + 1] = {};
        ORXDB_GetBouquetNameNMain(n, name);
        EXPECT_STREQ(name, b.name);
        EXPECT_EQ(ORXDB_BrowseSubGenreAuxInfo(n), 0u) << b.name << " has no sub-genres";
    }
}

// A network whose second carrier locks but sends nothing (null packets only): its collection
// fails once its tables time out, and the scan goes on to the next carrier. The table
// time-outs are shortened by a tenth of the stream's speed-up, so that every table of a sending
// carrier still comes well within them on a loaded checked build, and the failure comes in seconds.
class FailedCarrierTest : public ScanTest {
protected:
    void SetUp() override {
        ScanTest::SetUp();
        char pattern[] = "/tmp/orxscan-failed-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ofstream empty(dir_ + "/silent.ts", std::ios::binary);
        std::string null(188, '\xff');
        null[0] = 0x47;
        null[1] = 0x1F;
        null[2] = (char)0xFF;
        null[3] = 0x10;
        for (int i = 0; i < 2000; ++i) empty << null;
        empty.close();
        std::string base = ORXTEST_SampleNetworkDir();
        std::ofstream conf(dir_ + "/network.conf");
        conf << "306000 6875 64 " << base << "/home.ts\n"
             << "314000 6875 64 silent.ts rate=2000000\n"
             << "322000 6900 256 " << base << "/c322000.ts\n";
        conf.close();
        ASSERT_EQ(ORXSIM_NetworkLoad(dir_.c_str()), 0);
        ORXTABLE_SetTimeoutDivisor((u32)kSpeed / 10);
    }
    void TearDown() override {
        ScanTest::TearDown();
        ORXTABLE_SetTimeoutDivisor(1);
        ORXSIM_NetworkLoad(ORXTEST_SampleNetworkDir().c_str());
        unlink((dir_ + "/silent.ts").c_str());
        unlink((dir_ + "/network.conf").c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_;
};

TEST_F(FailedCarrierTest, RaisesCarrierFailedOnceAndTheScanGoesOn) {
    Description expected = ReadDescription();
    ASSERT_TRUE(ORXTEST_Tune(306000, 6875, ModulationCode(64)));
    ASSERT_EQ(CollectCarrier(1).ui4Event, ORXDB_EVENT_CARRIER_STORED);
    int failedBefore;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        failedBefore = gFailedCarriers;
    }
    ASSERT_TRUE(ORXTEST_Tune(314000, 6875, ModulationCode(64)));
    EXPECT_EQ(CollectCarrier(0).ui4Event, ORXDB_EVENT_CARRIER_FAILED);
    ASSERT_TRUE(ORXTEST_Tune(322000, 6900, ModulationCode(256)));
    EXPECT_EQ(CollectCarrier(0).ui4Event, ORXDB_EVENT_CARRIER_STORED);
    // Time for any late delivery of the failed collection to report it again: none may.
    ORXTEST_LetTimePass(std::chrono::milliseconds(300));
    {
        std::lock_guard<std::mutex> lock(gMutex);
        EXPECT_EQ(gFailedCarriers - failedBefore, 1);
    }
    u16 transponders = 0, services = 0;
    ORXDB_GetTotalNoOfDigitalTransponder(&transponders);
    ORXDB_GetTotalNoOfDigitalServices(&services);
    EXPECT_EQ(transponders, 2u);
    size_t wanted = 0;
    for (const auto& [key, d] : expected.services) wanted += key.first != 2;
    EXPECT_EQ(services, wanted);
}

// ---- the named request builders and the dormant operations ----

// The instance's tasks held off (its collection mutex taken once a stop is through), so the
// test alone makes and deletes the instance's requests and working records.
class CollectionRequestTest : public ScanTest {
protected:
    void SetUp() override {
        ScanTest::SetUp();
        index_ = (u32)ORXDBMGR_GetIndexFromInstanceHndl(gHandle);
        inst_ = ORXDBMGR_GetInstance(index_);
        ASSERT_NE(inst_, nullptr);
        ASSERT_TRUE(ORXTEST_WaitUntil(
            [&] {
                ORXOS_MutexGuard lock(inst_->pstCollMutex);
                return inst_->ui4State == ORXDB_STATE_STOPPED;
            },
            std::chrono::seconds(10)));
        ORXOS_MutexLock(inst_->pstCollMutex);
        locked_ = true;
        // What an earlier collection of this program left running goes, as its stop would.
        ORXDBMGR_StopAllCollectRequest(index_);
    }
    void TearDown() override {
        ORXDB_FreeRAMServiceStruct(index_);
        if (locked_) ORXOS_MutexUnLock(inst_->pstCollMutex);
    }
    const ORXTABLE_Request* Request(u32 id) {
        ORXTABLE_ClientRecord* client = nullptr;
        ORXTABLE_Request* r = nullptr;
        return ORXTABLE_RecoverClientAndRequest(ORXTABLE_LOOKUP_BY_ID, id, 0, 0, nullptr, 0, &client, &r) == 0 ? r : nullptr;
    }
    void Delete(u32* id) {
        EXPECT_EQ(ORXDMXIF_TableRequestDelete(inst_->ui4TableClient, *id), 0u);
        *id = ORXDBMGR_NO_REQUEST;
    }
    // Working records with these PMT PIDs, all pending.
    ORXDB_RamServiceStruct* Records(const std::vector<u16>& pids) {
        EXPECT_EQ(ORXDB_CreateMemoryForRAMServiceStruct(index_, (u32)pids.size()), 0);
        ORXDB_RamServiceStruct* recs = ORXDB_GetRamServiceStruct(index_);
        for (size_t i = 0; i < pids.size(); ++i) {
            recs[i].stService.ui2PmtPid = pids[i];
            recs[i].stService.ui2ProgNo = (u16)(i + 1);
            recs[i].ui4PmtState = ORXDB_PMT_PENDING;
        }
        return recs;
    }
    u32 index_ = 0;
    ORXDBMGR_Instance* inst_ = nullptr;
    bool locked_ = false;
};

TEST_F(CollectionRequestTest, EachBuilderMakesAndStartsTheRequestOfItsTable) {
    struct Case {
        const char* what;
        u32 (*build)(u32);
        u32 ORXDBMGR_Instance::*id;
        i32 kind;
        u32 timeoutMs;
        u32 mode;
    } cases[] = {
        {"SDT actual", ORXDBMGR_SDTActualCollectionRequestToDmx, &ORXDBMGR_Instance::ui4SdtRequest, ORXTABLE_SDT_ACTUAL,
         10000, ORXTABLE_MODE_WHOLE_ONCE},
        {"PAT", ORXDBMGR_PATCollectionRequestToDmx, &ORXDBMGR_Instance::ui4PatRequest, ORXTABLE_PAT, 10000,
         ORXTABLE_MODE_WHOLE_ONCE},
        {"NIT actual", ORXDBMGR_NITActualCollectionRequestToDmx, &ORXDBMGR_Instance::ui4NitRequest,
         ORXTABLE_NIT_ACTUAL, 5000, ORXTABLE_MODE_WHOLE_ONCE},
        {"NIT other", ORXDBMGR_NITOthersCollectionRequestToDmx, &ORXDBMGR_Instance::ui4NitRequest, ORXTABLE_NIT_OTHER,
         5000, ORXTABLE_MODE_WHOLE_ONCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.build(index_), 0u);
        u32* id = &(inst_->*c.id);
        const u32 first = *id;
        const ORXTABLE_Request* r = Request(first);
        ASSERT_NE(r, nullptr) << "the id kept names the request";
        EXPECT_EQ(r->stParams.i4Kind, c.kind);
        EXPECT_EQ(r->stParams.ui4TimeoutMs, c.timeoutMs);
        EXPECT_EQ(r->stParams.ui4Mode, c.mode);
        EXPECT_EQ(r->i1Started, 1);
        ASSERT_EQ(c.build(index_), 0u);
        EXPECT_EQ(Request(first), nullptr) << "again: the first is replaced, not left running";
        const u32 second = *id;
        ASSERT_NE(Request(second), nullptr);
        Delete(id);
        EXPECT_EQ(Request(second), nullptr);
    }
    const u32 client = inst_->ui4TableClient;
    inst_->ui4TableClient = ORXDBMGR_NO_CLIENT;
    EXPECT_EQ(ORXDBMGR_PATCollectionRequestToDmx(index_), 0u) << "no client: nothing to request";
    inst_->ui4TableClient = client;
    EXPECT_EQ(inst_->ui4PatRequest, ORXDBMGR_NO_REQUEST);
    EXPECT_EQ(ORXDBMGR_PATCollectionRequestToDmx(ORXDBMGR_INSTANCES), 1u);
}

// Three stored carriers, the middle one monitored: the SDT other goes to the first and then the
// third carrier, each once; then every carrier had its turn (9, no request) and the turns
// start over.
TEST_F(CollectionRequestTest, SdtOtherTakesEachOtherCarrierInTurn) {
    for (u16 ts : {0x11, 0x12, 0x13}) {
        ORXDB_TransponderInfo tp = {};
        tp.ui4Frequency = 300000u + ts;
        tp.ui2TsId = ts;
        tp.ui2OrigNetworkId = 1;
        ORXDB_ServiceInfo svc = {};
        svc.ui2ProgNo = ts;
        ASSERT_EQ(ORXDB_AppendTransponder(&tp, &svc, 1), 0);
    }
    ASSERT_EQ(ORXDB_ReloadTSInfoForSDTOthersMonitoring(index_), 0u);
    const u16 monitored = inst_->ui2MonTpIndex;
    inst_->ui2MonTpIndex = 1;
    struct Turn {
        u32 rc;
        u32 extension;
        std::vector<u32> done;
    } turns[] = {{0, 0x11, {1, 0, 0}}, {0, 0x13, {1, 0, 1}}, {9, 0x13, {0, 0, 0}}};
    for (const Turn& t : turns) {
        EXPECT_EQ(ORXDBMGR_SDTOthersCollectionRequestToDmx(index_), t.rc);
        const ORXTABLE_Request* r = Request(inst_->ui4SdtOtherRequest);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->stParams.i4Kind, ORXTABLE_SDT_OTHER);
        EXPECT_EQ(r->stParams.ui4ExtensionFilter, 1u);
        EXPECT_EQ(r->stParams.ui4Extension, t.extension);
        u32 count = 0;
        const ORXDB_TSInfo* info = ORXDB_GetTSInfoBase(index_, &count);
        ASSERT_EQ(count, 3u);
        for (u32 n = 0; n < count; ++n) EXPECT_EQ(info[n].ui4Done, t.done[n]) << n;
    }
    Delete(&inst_->ui4SdtOtherRequest);
    inst_->ui2MonTpIndex = monitored;
    ORXDB_AllocateMemoryForTSInfo(index_, 0);
}

TEST_F(CollectionRequestTest, PmtRequestsRunTenAtATime) {
    std::vector<u16> pids;
    for (u16 i = 0; i < 12; ++i) pids.push_back((u16)(0x100 + i));
    ORXDB_RamServiceStruct* recs = Records(pids);
    ASSERT_EQ(ORXDBMGR_PMTCollReqToDmxInPart(index_), 0u);
    for (u32 i = 0; i < 12; ++i) EXPECT_EQ(Request(recs[i].ui4PmtRequestId) != nullptr, i < 10) << i;
    EXPECT_EQ(inst_->ui2PmtCursor, 10u);
    ASSERT_EQ(ORXDBMGR_PMTCollReqToDmxAdd(index_), 0u);
    EXPECT_EQ(recs[10].ui4PmtState, ORXDB_PMT_REQUESTED);
    const ORXTABLE_Request* r = Request(recs[10].ui4PmtRequestId);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->stParams.i2Pid, 0x10A);
    EXPECT_EQ(r->stParams.ui4ExtensionFilter, 1u);
    EXPECT_EQ(r->stParams.ui4Extension, 11u) << "the programme number";
    EXPECT_EQ(recs[11].ui4PmtState, ORXDB_PMT_PENDING);

    u32 request = recs[3].ui4PmtRequestId;
    Delete(&recs[3].ui4PmtRequestId);
    recs[3].ui4PmtRequestId = request;
    EXPECT_EQ(ORXDBMGR_SetPmtReqId(index_, request, ORXDB_PMT_RECEIVED), 0u);
    EXPECT_EQ(recs[3].ui4PmtState, ORXDB_PMT_RECEIVED);
    EXPECT_EQ(recs[3].ui4PmtRequestId, ORXDBMGR_NO_REQUEST);
    EXPECT_EQ(ORXDBMGR_SetPmtReqId(index_, request, ORXDB_PMT_RECEIVED), 9u) << "no record has it now";
    for (u32 i = 0; i < 11; ++i) {
        if (recs[i].ui4PmtRequestId != ORXDBMGR_NO_REQUEST) Delete(&recs[i].ui4PmtRequestId);
    }
    ORXDB_FreeRAMServiceStruct(index_);
    EXPECT_EQ(ORXDBMGR_SetPmtReqId(index_, request, ORXDB_PMT_RECEIVED), 2u);
    EXPECT_EQ(ORXDBMGR_PMTCollReqToDmxAdd(index_), 9u);
}

TEST_F(CollectionRequestTest, DormantPmtRequestForEveryProgrammeAtOnce) {
    ORXDB_RamServiceStruct* recs = Records({0x100, ORXDB_NO_PID, 0x102});
    inst_->ui1Reserved = 0;
    EXPECT_EQ(ORXDBMGR_PMTCollectionRequestToDmx(index_), 0u);
    EXPECT_EQ(inst_->ui1Reserved, 255u);
    EXPECT_EQ(recs[1].ui4PmtRequestId, ORXDBMGR_NO_REQUEST) << "no PMT PID, no request";
    for (u32 i : {0u, 2u}) {
        const ORXTABLE_Request* r = Request(recs[i].ui4PmtRequestId);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->stParams.i2Pid, recs[i].stService.ui2PmtPid);
        EXPECT_EQ(r->stParams.ui4ExtensionFilter, 0u);
        Delete(&recs[i].ui4PmtRequestId);
    }
}

TEST_F(CollectionRequestTest, DormantQueriesOfTheWorkingRecords) {
    EXPECT_EQ(ORXDB_IsPmtScanCompleted(index_), 0u) << "no working records";
    EXPECT_EQ(ORXDBMGR_GetPmtIndexForMonPid(index_), ORX_NO_INDEX16);
    struct Case {
        std::vector<u32> states;
        u32 completed;
    } scans[] = {{{ORXDB_PMT_RECEIVED, ORXDB_PMT_TIMED_OUT}, 1},
                 {{ORXDB_PMT_RECEIVED, ORXDB_PMT_REQUESTED}, 0},
                 {{ORXDB_PMT_PENDING}, 0},
                 {{}, 1}};
    for (const Case& c : scans) {
        ORXDB_RamServiceStruct* recs = Records(std::vector<u16>(c.states.size(), 0x100));
        for (size_t i = 0; i < c.states.size(); ++i) recs[i].ui4PmtState = c.states[i];
        EXPECT_EQ(ORXDB_IsPmtScanCompleted(index_), c.completed) << c.states.size();
    }
    const u32 pmtPid = inst_->ui4PmtPid;
    struct Monitored {
        u32 pid;
        u16 position;
    } monitored[] = {{0x200, 0}, {0x202, 2}, {0x300, ORX_NO_INDEX16}};
    Records({0x200, 0x201, 0x202});
    for (const Monitored& m : monitored) {
        inst_->ui4PmtPid = m.pid;
        EXPECT_EQ(ORXDBMGR_GetPmtIndexForMonPid(index_), m.position) << m.pid;
    }
    inst_->ui4PmtPid = pmtPid;
}

TEST(DormantCollectionTest, NitSectionLength) {
    const u8 nit[] = {0x40, 0xF1, 0x23, 0};
    const u8 other[] = {0x41, 0xF1, 0x23, 0};
    EXPECT_EQ(ORXDB_GetNitSecLen(nit), 0x123u);
    EXPECT_EQ(ORXDB_GetNitSecLen(other), 0u);
    EXPECT_EQ(ORXDB_GetNitSecLen(nullptr), 0u);
}

TEST_F(CollectionRequestTest, DormantBatWaitEndsOnceEnoughBouquetsCame) {
    ORXDBMGR_Instance* first = ORXDBMGR_GetInstance(0);
    const u8 count = first->ui1NewBouquetCount;
    first->ui1NewBouquetCount = ORXDB_BAT_WAIT_BOUQUETS + 1;
    EXPECT_EQ(ORXDB_WaitForBatCollect(), 0u);
    first->ui1NewBouquetCount = count;
}

// The SDT-other start asks the application first; one that wants it gets the request of the
// next carrier, and its time-out ends the SDT other.
TEST_F(ScanTest, SdtOtherStartAsksTheApplicationFirst) {
    u32 index = (u32)ORXDBMGR_GetIndexFromInstanceHndl(gHandle);
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    for (u16 ts : {0x20, 0x21}) {
        ORXDB_TransponderInfo tp = {};
        tp.ui2TsId = ts;
        ORXDB_ServiceInfo svc = {};
        ASSERT_EQ(ORXDB_AppendTransponder(&tp, &svc, 1), 0);
    }
    ASSERT_EQ(ORXDB_ReloadTSInfoForSDTOthersMonitoring(index), 0u);
    {
        ORXOS_MutexGuard lock(inst->pstCollMutex);
        inst->ui2MonTpIndex = 0;   // the other carrier is transport stream 0x21
    }
    static std::atomic<u32> asked{0};
    static std::atomic<u8> answer{0};
    asked = 0;
    answer = 0;
    ORXDBMGR_Shared& shared = gstCntlStruct.stShared;
    const ORXDB_QueryCallback query = shared.pfQueryCallback;
    shared.pfQueryCallback = [](u32, u32 kind, uintptr_t, u8* out) -> u32 {
        if (kind == ORXDB_QUERY_SDT_OTHER_WANTED) {
            ++asked;
            *out = answer;
        }
        return 0;
    };
    auto post = [&] {
        ORXDB_CollectMessage start = {};
        start.ui4Event = ORXDB_EVT_START;
        start.ui4Kind = ORXDB_KIND_SDT_OTHER;
        start.ui4Instance = index;
        ASSERT_EQ(ORXOS_TaskMessageSendTimeOut(inst->hSdtNitTask, &start, ORXOS_POLL), 0);
    };
    auto status = [&] {
        ORXOS_MutexGuard lock(inst->pstCollMutex);
        return inst->ui4Status;
    };
    post();
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return asked.load() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(status() & ORXDBMGR_ST_SDT_OTHER_REQUESTED, 0u) << "not wanted: nothing requested";
    answer = 1;
    post();
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return (status() & ORXDBMGR_ST_SDT_OTHER_REQUESTED) != 0; },
                                  std::chrono::seconds(10)));
    {
        ORXOS_MutexGuard lock(inst->pstCollMutex);
        ORXTABLE_ClientRecord* client = nullptr;
        ORXTABLE_Request* r = nullptr;
        ASSERT_EQ(ORXTABLE_RecoverClientAndRequest(ORXTABLE_LOOKUP_BY_ID, inst->ui4SdtOtherRequest, 0, 0, nullptr, 0,
                                                   &client, &r),
                  0u);
        EXPECT_EQ(r->stParams.ui4Extension, 0x21u);
    }
    shared.pfQueryCallback = query;
    ORXDBIF_DBStop(gHandle, 0);
    EXPECT_TRUE(ORXTEST_WaitUntil(
        [&] {
            ORXOS_MutexGuard lock(inst->pstCollMutex);
            return inst->ui4SdtOtherRequest == ORXDBMGR_NO_REQUEST;
        },
        std::chrono::seconds(10)))
        << "a stop deletes the SDT-other request";
    ORXDB_AllocateMemoryForTSInfo(index, 0);
}

// A delivery of a request long gone: the task takes the collection mutex for it and drops it.
void PostStaleDelivery(ORXOS_TaskHandle task, u32 index, u32 kind) {
    ORXDB_CollectMessage msg = {};
    msg.ui4Event = ORXDB_EVT_TIMEOUT;
    msg.ui4Kind = kind;
    msg.ui4Request = ORXDBMGR_NO_REQUEST - 1;
    msg.ui4Instance = index;
    ASSERT_EQ(ORXOS_TaskMessageSendTimeOut(task, &msg, ORXOS_POLL), 0);
}

bool TaskIn(ORXOS_TaskHandle task, u16 state) {
    if (__atomic_load_n(&task->ui2TraceState, __ATOMIC_ACQUIRE) != state) return false;
    return state != ORXOS_STATE_MSGQ || ORXOS_MessageCount(ORXOS_GetMsgQId(task)) == 0;
}

// A scan's start goes to the SDT/NIT task and its stop to the collection task, so the two may
// be handled in the other order than they were posted. The later post must win all the same:
// a stop posted just before the next carrier's start never ends that start's collection (the
// scan would wait on a carrier that makes no progress), and a start posted just before a stop
// leaves no request running. Each round makes the task of the first post busy with a stale
// delivery at the collection mutex, so that the later post is handled first.
TEST_F(ScanTest, StartAndStopPostedBackToBackActInTheirPostedOrderWhicheverTaskGoesFirst) {
    ASSERT_TRUE(ORXTEST_StopReplay()) << "no deliveries may come between the rounds";
    const u32 index = (u32)ORXDBMGR_GetIndexFromInstanceHndl(gHandle);
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    auto idle = [&] { return TaskIn(inst->hCollTask, ORXOS_STATE_MSGQ) && TaskIn(inst->hSdtNitTask, ORXOS_STATE_MSGQ); };
    auto start = [&] { ORXDBMGR_StartTsCollectRequest(index, 1, 0, 0); };
    auto stop = [&] { ORXDBMGR_Stop(index); };
    const struct {
        const char* order;
        bool stopFirst;
        ORXOS_TaskHandle firstTask;
        u32 staleKind;
    } cases[] = {{"a stop, then a start", true, inst->hCollTask, ORXDB_KIND_PAT},
                 {"a start, then a stop", false, inst->hSdtNitTask, ORXDB_KIND_SDT_ACTUAL}};
    for (const auto& c : cases) {
        int wrong = 0;
        for (int round = 0; round < 50; ++round) {
            ASSERT_TRUE(ORXTEST_WaitUntil(idle, std::chrono::seconds(10)));
            ORXOS_MutexLock(inst->pstCollMutex);
            PostStaleDelivery(c.firstTask, index, c.staleKind);
            bool held = ORXTEST_WaitUntil([&] { return TaskIn(c.firstTask, ORXOS_STATE_MUTEX); }, std::chrono::seconds(10));
            if (held) {
                c.stopFirst ? stop() : start();
                c.stopFirst ? start() : stop();
                held = ORXTEST_WaitUntil([&] { return TaskIn(inst->hCollTask, ORXOS_STATE_MUTEX) &&
                                                      TaskIn(inst->hSdtNitTask, ORXOS_STATE_MUTEX); },
                                         std::chrono::seconds(10));
            }
            ORXOS_MutexUnLock(inst->pstCollMutex);
            ASSERT_TRUE(held) << "both tasks wait at the mutex";
            ASSERT_TRUE(ORXTEST_WaitUntil(idle, std::chrono::seconds(10)));
            ORXOS_MutexGuard lock(inst->pstCollMutex);
            const bool running = inst->ui4State == ORXDB_STATE_COLLECTING;
            const bool requested = inst->ui4SdtRequest != ORXDBMGR_NO_REQUEST;
            if (running != c.stopFirst || requested != c.stopFirst) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << c.order << ": rounds of 50 that ended the other way";
    }
}

// The scan's end reloads the table of carriers for the SDT-other monitoring in the UI task,
// while the collection task resets that table's marks at every stop: the reload frees and
// replaces the table, so both take the collection mutex, and no stop reads a freed table.
TEST_F(ScanTest, CarrierTableReloadedWhileStopsResetItIsNeverReadFreed) {
    ASSERT_TRUE(ORXTEST_StopReplay());
    const u32 index = (u32)ORXDBMGR_GetIndexFromInstanceHndl(gHandle);
    for (u16 ts : {0x20, 0x21, 0x22}) {
        ORXDB_TransponderInfo tp = {};
        tp.ui2TsId = ts;
        ORXDB_ServiceInfo svc = {};
        ASSERT_EQ(ORXDB_AppendTransponder(&tp, &svc, 1), 0);
    }
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!done) {
            ORXDBMGR_Stop(index);
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 2000; ++round) ASSERT_EQ(ORXDB_ReloadTSInfoForSDTOthersMonitoring(index), 0u);
    done = true;
    stopper.join();
    u32 count = 0;
    ASSERT_NE(ORXDB_GetTSInfoBase(index, &count), nullptr);
    EXPECT_EQ(count, 3u);
    ORXDB_AllocateMemoryForTSInfo(index, 0);
}

}  // namespace
}  // namespace orxtest_scan
