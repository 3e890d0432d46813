// The event store over a small database: two carriers (transport streams 100 and 101) with
// three services each, a clock set to a chosen local time, and crafted EIT sections.
#ifndef ORX_TESTS_DB_EPG_FIXTURE_H
#define ORX_TESTS_DB_EPG_FIXTURE_H

#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "db/db_manager.h"
#include "db/eit_collection.h"
#include "db/event_query.h"
#include "db/event_store.h"
#include "db/user_db.h"
#include "support/si_sections.h"
#include "tools/ts_mux.h"
#include "db_fixture.h"

// Local time = UTC + this offset in the tests.
const i32 kEpgTestOffset = 3600;

// UTC seconds of a calendar date and time.
inline u32 EpgUtc(int year, int month, int day, int hour, int minute, int second = 0) {
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return (u32)timegm(&tm);
}


// One event of a crafted EIT section; `extended` holds the texts of 0x4E descriptors in
// the order they are written, each with its descriptor_number.
struct EpgEvent {
    u16 id;
    u32 startUtc;
    u32 duration;
    std::string name;
    std::string text;
    std::vector<std::pair<u8, std::string>> extended;
};

// An event with a name and a short text only.
inline EpgEvent Ev(u16 id, u32 startUtc, u32 duration, const char* name = "Name", const char* text = "") {
    return {id, startUtc, duration, name, text, {}};
}

inline Bytes EpgEventBytes(const EpgEvent& e) {
    Bytes descriptors;
    if (!e.name.empty() || !e.text.empty()) {
        Bytes d = {'e', 'n', 'g', (u8)e.name.size()};
        d.insert(d.end(), e.name.begin(), e.name.end());
        d.push_back((u8)e.text.size());
        d.insert(d.end(), e.text.begin(), e.text.end());
        descriptors = descriptors + SiDescriptor(0x4D, d);
    }
    u8 last = e.extended.empty() ? 0 : (u8)(e.extended.size() - 1);
    for (const auto& part : e.extended) {
        Bytes d = {(u8)((part.first << 4) | last), 'e', 'n', 'g', 0, (u8)part.second.size()};
        d.insert(d.end(), part.second.begin(), part.second.end());
        descriptors = descriptors + SiDescriptor(0x4E, d);
    }
    u32 mjd = orxts::MjdOf(e.startUtc), secs = e.startUtc % 86400;
    Bytes b = SiU16(e.id) + SiU16((u16)mjd) +
              Bytes{orxts::BcdByte(secs / 3600), orxts::BcdByte(secs / 60 % 60), orxts::BcdByte(secs % 60),
                    orxts::BcdByte(e.duration / 3600), orxts::BcdByte(e.duration / 60 % 60),
                    orxts::BcdByte(e.duration % 60)};
    b.push_back((u8)(0x80 | (descriptors.size() >> 8)));
    b.push_back((u8)descriptors.size());
    return b + descriptors;
}

// An EIT section of table `tableId` for service `serviceId` of transport stream `tsId`.
// segmentLast: the segment_last_section_number, by default the table's last section.
inline Bytes EpgSection(u8 tableId, u16 serviceId, u16 tsId, u8 version, u8 number, u8 last,
                        const std::vector<EpgEvent>& events, int segmentLast = -1) {
    Bytes body = SiU16(tsId) + SiU16(1) + Bytes{(u8)(segmentLast < 0 ? last : segmentLast), tableId};
    for (const EpgEvent& e : events) body = body + EpgEventBytes(e);
    return SiSection(tableId, serviceId, version, number, last, body);
}

class EpgTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        StoreChannels({3, 3});
        // The database of the scan tests in this program runs on the same shared record: what
        // this test changes goes back when it ends.
        savedSwitches_ = gstCntlStruct.stShared.ui1Switches;
        savedEitState_ = __atomic_load_n(&gstCntlStruct.stShared.ui4EitState, __ATOMIC_ACQUIRE);
        savedEpgCallback_ = gstCntlStruct.stShared.pfEpgCallback;
        gstCntlStruct.stShared.ui1Switches = 2 << 1;   // two schedule tables (7 EPG days)
        ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(0);
        if (!inst->pstEpgMutex) inst->pstEpgMutex = ORXOS_CreateMutex(0);
        u32 r = ORXEIT_InitStore(ORXDB_SERVICE_CAPACITY);
        ASSERT_TRUE(r == 0 || r == 1) << r;   // 1: no table manager in this program
        ORXEIT_FreeAllEpgInfoInDB(0);
        ORXTOTMGR_SetDefaultOffset(kEpgTestOffset);
        SetNowUtc(EpgUtc(2024, 3, 10, 20, 37));
        ORXDB_SetCurrentProgNo(0);
        ORXDB_SetFirstEventCollectionPost(0);
        SetEitState(ORXDB_STATE_COLLECTING);
        gstCntlStruct.stShared.pfEpgCallback = &EpgTest::RecordEpgEvent;
        epgEvents().clear();
        epgUsedBefore_ = EpgPoolUsed();
    }
    void TearDown() override {
        ORXEIT_FreeAllEpgInfoInDB(0);
        EXPECT_EQ(EpgPoolUsed(), epgUsedBefore_) << "the EPG pool leaks";
        gstCntlStruct.stShared.pfEpgCallback = savedEpgCallback_;
        SetEitState(savedEitState_);
        gstCntlStruct.stShared.ui1Switches = savedSwitches_;
        DbTest::TearDown();
    }
    u8 savedSwitches_ = 0;
    u32 savedEitState_ = 0;
    ORXDB_EpgCallback savedEpgCallback_ = nullptr;

    static void SetNowUtc(u32 utc) { __atomic_store_n(&giSysTime, utc, __ATOMIC_RELAXED); }
    // The EIT tasks of the scan tests' database read the state while this test runs.
    static void SetEitState(u32 state) {
        __atomic_store_n(&gstCntlStruct.stShared.ui4EitState, state, __ATOMIC_RELEASE);
    }
    static u32 Local(u32 utc) { return utc + (u32)kEpgTestOffset; }
    static u32 EpgPoolUsed() {
        ORXOS_PartitionStatus st = {};
        ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_EPG, &st);
        return st.ui4Used;
    }

    // Programme numbers of the stored services: carrier t, service n.
    static u16 ProgNo(u32 t, u32 n) { return (u16)(1000 * (t + 1) + n); }
    static u16 TsId(u32 t) { return (u16)(100 + t); }
    static u16 IndexOf(u32 t, u32 n) { return (u16)(t * 3 + n); }
    ORXEIT_ServiceEpg* Record(u32 t, u32 n) { return ORXEIT_GetServiceEpg(IndexOf(t, n)); }

    // Decodes sections straight into the store, as the workers do under the EPG mutex.
    u32 Store(const std::vector<Bytes>& sections, u32 t, u32 n) {
        SiSectionSet set;
        set.sections = sections;
        ORXDVBPSI_SectionList list = set.list();
        return ORXDB_ParseEITData(0, &list, IndexOf(t, n), 1);
    }

    // A delivery as the table manager hands it over (module pool 4), owned by the receiver.
    static ORXTABLE_SectionArray* Delivery(const std::vector<Bytes>& sections) {
        auto* array = static_cast<ORXTABLE_SectionArray*>(ORXCOM_MemAlloc(ORXCOM_MODULE_DMXMGR, sizeof(ORXTABLE_SectionArray)));
        array->ui4Count = (u32)sections.size();
        array->ppu1Sections = static_cast<u8**>(ORXCOM_MemAlloc(ORXCOM_MODULE_DMXMGR, sizeof(u8*) * sections.size()));
        for (size_t i = 0; i < sections.size(); ++i) {
            array->ppu1Sections[i] = static_cast<u8*>(ORXCOM_MemAlloc(ORXCOM_MODULE_DMXMGR, (u32)sections[i].size()));
            memcpy(array->ppu1Sections[i], sections[i].data(), sections[i].size());
        }
        return array;
    }
    void Schedule(const Bytes& section) {
        ORXEIT_WorkerMessage m = {0, 0, ORXEIT_WORK_SECTIONS, 0, Delivery({section}), 0};
        ORXEIT_HandleScheduleMessage(0, &m);
    }
    void PresentFollowing(const Bytes& section) {
        ORXEIT_WorkerMessage m = {0, 0, ORXEIT_WORK_SECTIONS, 0, Delivery({section}), 0};
        ORXEIT_HandlePfMessage(0, &m);
    }

    static std::vector<u16> ScheduleIds(const ORXEIT_ServiceEpg* record, u32 table) {
        std::vector<u16> ids;
        for (const ORXEIT_EventNode* n = record->apstSchedule[table]; n; n = n->pstNext) {
            ids.push_back(n->stEvent.ui2EventId);
        }
        return ids;
    }

    struct EpgNotice {
        u32 event;
        u32 serviceId;
    };
    static std::vector<EpgNotice>& epgEvents() {
        static std::vector<EpgNotice> events;
        return events;
    }
    static int RecordEpgEvent(u32, u32 event, u32 serviceId, u32, u32, const void*) {
        epgEvents().push_back({event, serviceId});
        return 0;
    }

    u32 epgUsedBefore_ = 0;
};

#endif
