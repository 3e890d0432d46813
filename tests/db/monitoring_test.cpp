// A monitoring pass against a stored carrier: which services it reports added, removed and
// changed, and which of the user's marks each stored service has afterwards. Services are the
// same service only by id within the carrier's network and transport stream. Last, the same
// over the whole acquisition path after a scan of the bundled sample network.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "db/audio_tracks.h"
#include "db/collection.h"
#include "db/db_manager.h"
#include "db/manager_ops.h"
#include "db/monitoring.h"
#include "db/service_lists.h"
#include "db/switching.h"
#include "db/si_parse.h"
#include "db/user_db.h"
#include "db_fixture.h"
#include "support/si_sections.h"
#include "tests/db/scan_fixture.h"

namespace {

// One callback call, reduced to the three values the tests compare. In the expected lists extra
// carries the service id, or 0 for event 10, and flag is 1 where the change concerns the watched
// programme.
struct Reported {
    u32 event;
    u32 extra;
    u32 flag;
    bool operator==(const Reported& o) const { return event == o.event && extra == o.extra && flag == o.flag; }
    // Orders by the same three fields that operator== compares, so two sorted lists are equal
    // exactly when they hold the same events the same number of times. The tests rely on this
    // because reports may come in any order.
    bool operator<(const Reported& o) const {
        return std::tie(event, extra, flag) < std::tie(o.event, o.extra, o.flag);
    }
};
// gtest prints a Reported through this operator when a comparison fails. It has to stay in the
// namespace of Reported for argument-dependent lookup to find it.
std::ostream& operator<<(std::ostream& os, const Reported& r) {
    return os << "{event " << r.event << ", extra " << r.extra << ", flag " << r.flag << "}";
}

// Global because the callback is a plain function pointer with no object to write to. It keeps
// arrival order and grows until cleared, so a test that runs a second pass must clear it in
// between.
std::vector<Reported> gReported;
// Has the signature of the manager's database callback. The first, third and fifth arguments are
// dropped, so nothing in these tests checks them.
u32 RecordEvent(u32, u32 event, uintptr_t, u32 extra, u32, u32 flag) {
    gReported.push_back({event, extra, flag});
    return 0;
}

// One collected service: id, name, video PID (0 none), audio PIDs of its tracks.
struct Collected {
    u16 id;
    const char* name;
    u16 videoPid;
    std::vector<u16> audioPids;
};

// The stored carrier: transport stream 100 of network 1 with services 1 ("One", two audio
// tracks), 2 ("Two") and 3 ("Three").
const std::vector<Collected> kStored = {
    {1, "One", 0x201, {0x301, 0x302}},
    {2, "Two", 0x202, {0x303}},
    {3, "Three", 0x203, {0x304}},
};

// The user's marks, different for every stored service.
struct Marks {
    u8 flags;        // lock and skip bits
    u32 fav;
    u32 genre;
    // Index into the service's audioPids, so it must stay below the number of its tracks. Of the
    // stored services only 1 has two tracks, which is why it alone is given index 1.
    u8 audioIndex;
    u8 audioMode;
    u8 volume;
};
// The default branch is meant for service 3 but answers for any other id as well. Callers
// therefore have to decide first whether an id was stored, and use kNoMarks if it was not.
Marks MarksOf(u16 id) {
    switch (id) {
    case 1: return {0x20 | 0x80, 0x5, 0x10, 1, 2, 14};
    case 2: return {0x20, 0x3, 0x20, 0, 1, 3};
    default: return {0x80, 0x8, 0x40, 0, 0, 20};
    }
}
// What a newly added service is expected to have. The volume is 9 and not 0, and no stored service
// is marked with 9, so an inherited volume would show. The genre is not compared for new services.
const Marks kNoMarks = {0, 0, 0, 0, 0, 9};

// Builds both the stored and the collected records, so an entry that is the same in both lists
// gives identical records and must not be reported. The other PIDs follow from the entry: service
// 2 gets PMT PID 0x102 and its video PID 0x202 as PCR PID, so moving the video PID moves the PCR
// PID too.
ORXDB_ServiceInfo ServiceRecord(const Collected& c) {
    ORXDB_ServiceInfo svc = {};
    snprintf(svc.acName, sizeof(svc.acName), "%s", c.name);
    svc.ui2ProgNo = c.id;
    svc.ui2PmtPid = (u16)(0x100 + c.id);
    svc.ui2PcrPid = c.videoPid;
    svc.ui2VideoPid = c.videoPid;
    svc.ui2VideoType = 0x02;
    // Only the first track goes into the service record. The full track list is put into the
    // working records by Collect.
    svc.ui4AudioWord = c.audioPids.empty() ? ORXDB_NO_PID : c.audioPids[0];
    svc.ui2AudioType = 0x03;
    svc.ui2AudioCount = (u16)c.audioPids.size();
    svc.ui2Lcn = (u16)(0x8000 | c.id);
    return svc;
}

class MonitoringTest : public DbTest {
protected:
    // The base fixture has to be up before the carrier is stored. A fatal failure in StoreCarrier
    // leaves only that helper, but gtest then skips the test body.
    void SetUp() override {
        DbTest::SetUp();
        gReported.clear();
        ORXDB_ManagerOps ops = {};
        ops.pfnDataBaseCallback = RecordEvent;
        ORXDB_RegisterManagerOps(&ops);
        savedSdtMonitoring_ = gstCntlStruct.stShared.ui4SdtMonitoring;   // the scan tests' database keeps its own
        gstCntlStruct.stShared.ui4SdtMonitoring = 1;
        // No programme is watched unless a test sets one, so by default changes are expected with
        // flag 0.
        ORXDB_SetCurrentProgNo(0);
        StoreCarrier();
    }
    // Shadows, working records, the callback and the monitoring switch are held outside the
    // fixture object and would otherwise reach the next test. They are released before the base
    // fixture is taken down.
    void TearDown() override {
        ORXDBMGR_FreeShadows(0);
        ORXDB_FreeRAMServiceStruct(0);
        ORXDB_RegisterManagerOps(nullptr);
        gstCntlStruct.stShared.ui4SdtMonitoring = savedSdtMonitoring_;
        DbTest::TearDown();
    }
    u32 savedSdtMonitoring_ = 0;

    // Stores the carrier first and then puts the marks on each service by reading its record,
    // changing it and writing it back. The SDT-other test calls it again for each case to get back
    // to the same starting point.
    void StoreCarrier() {
        ORXDB_TransponderInfo tp = DbTestCarrier(0);
        tp.ui2SdtServices = tp.ui2SdtServices2 = (u16)kStored.size();
        std::vector<ORXDB_ServiceInfo> services;
        for (const Collected& c : kStored) services.push_back(ServiceRecord(c));
        u16 index = 0;
        ASSERT_EQ(ORXDB_StoreTransponder(&tp, services.data(), (u32)services.size(), 0, &index), 0);
        for (u16 n = 0; n < services.size(); ++n) {
            ORXDB_ServiceInfo svc;
            ASSERT_EQ(ORXDB_GetServiceInfo(0, n, &svc), 0);
            Marks m = MarksOf(svc.ui2ProgNo);
            // Clears bits 0x20 and 0x80 and puts in those of the marks, leaving the other bits of
            // the byte as stored.
            svc.ui1Flags62 = (u8)((svc.ui1Flags62 & ~0xA0) | m.flags);
            svc.ui4FavBits = m.fav;
            svc.ui4GenreBits = m.genre;
            svc.ui1AudioIndex = m.audioIndex;
            svc.ui1AudioMode = m.audioMode;
            // The chosen index and the PID in the service record must agree. For service 1 the
            // index is 1, so the word becomes 0x302. Looking up kStored by n requires that
            // services are stored in the order of kStored, while the marks above are found by id.
            if (m.audioIndex) svc.ui4AudioWord = kStored[n].audioPids[m.audioIndex];
            ASSERT_EQ(ORXDB_UpdateServiceDataInTSDB(0, n, &svc), 0);
            // The volume is set through the audio selection and not through the service record. It
            // is read first so that its other fields go back as they were.
            ORXDB_AudioSelection audio;
            ASSERT_EQ(ORXDB_GetServiceAudioInfo(0, n, &audio), 0);
            audio.ui1Volume = m.volume;
            ASSERT_EQ(ORXDB_SetServiceAudioInfo(0, n, &audio), 0);
        }
        // Pass hands over no carrier, so the instance has to name the stored one to compare with.
        // The carrier stored above is the one at index 0.
        ORXDBMGR_GetInstance(0)->ui2MonTpIndex = 0;
    }

    // The working records of a pass that collected `services` on transport stream `tsId`.
    void Collect(const std::vector<Collected>& services, u16 tsId = 100) {
        // The allocation must match the size of the list, because the loop below writes one record
        // for each entry without a further check.
        ASSERT_EQ(ORXDB_CreateMemoryForRAMServiceStruct(0, (u32)services.size()), 0);
        ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(0);
        tp->ui2TsId = tsId;
        tp->ui2OrigNetworkId = 1;
        tp->ui2SdtServices = tp->ui2SdtServices2 = (u16)services.size();
        for (size_t i = 0; i < services.size(); ++i) {
            ORXDB_RamServiceStruct* rec = &ORXDB_GetRamServiceStruct(0)[i];
            rec->stService = ServiceRecord(services[i]);
            rec->ui2TsId = tsId;
            // Marks the PMT as arrived, since the PIDs and tracks filled in here stand for what a
            // PMT would have delivered.
            rec->ui4PmtState = ORXDB_PMT_RECEIVED;
            rec->ui1AudioCount = (u8)services[i].audioPids.size();
            for (size_t t = 0; t < services[i].audioPids.size(); ++t) {
                rec->astAudio[t].ui4PidWord = services[i].audioPids[t];
                rec->astAudio[t].ui2StreamType = 0x03;
            }
        }
    }

    // The stored service of (transport stream, id) and its volume; false when not stored.
    bool Stored(u16 tsId, u16 id, ORXDB_ServiceInfo* out, u8* volume) {
        u16 total = 0;
        ORXDB_GetTotalNoOfDigitalServices(&total);
        for (u16 n = 0; n < total; ++n) {
            ORXDB_ServiceInfo svc;
            ORXDB_TransponderInfo tp;
            ORXDB_AudioSelection audio;
            if (ORXDB_GetServiceInfo(0, n, &svc) != 0 || ORXDB_GetTransponderInfo(0, svc.ui2TpIndex, &tp) != 0) continue;
            if (tp.ui2TsId != tsId || svc.ui2ProgNo != id) continue;
            ORXDB_GetServiceAudioInfo(0, n, &audio);
            *out = svc;
            *volume = audio.ui1Volume;
            return true;
        }
        return false;
    }

    u32 Pass() {
        // Starts at 7, which no case expects, so a pass that leaves the value unwritten fails the
        // comparison.
        u32 replaced = 7;
        EXPECT_EQ(ORXDBMGR_MonitorAndNotify(0, &replaced, 0), 0u);
        return replaced;
    }
};

// One row of the table: what was collected, what the pass must report and whether it must replace
// the stored list. The text in what also becomes the test name, so it must stay unique once
// everything but letters and digits is removed.
struct PassCase {
    const char* what;
    u16 tsId;
    std::vector<Collected> collected;
    std::vector<Reported> reported;   // any order
    // 1 when the pass adds or removes an id and so stores the list again, 0 when services changed
    // only in content or not at all.
    u32 replaced;
    u16 watched;                      // the programme being watched, 0 none
};

// Copies kStored during static initialisation, which runs from top to bottom within a source file.
// It and kPasses must therefore stay below kStored.
const std::vector<Collected> kUnchanged = kStored;

// Reports are {event, service id, flag}: 5 is added, 6 removed, 9 changed, and one 10 with id 0
// follows where there was a 9. If service 1 is watched and its video PID goes from 0x201 to 0x211,
// the pass gives {9, 1, 1} and {10, 0, 1} and replaces nothing. If service 2 goes missing
// unwatched, it gives {6, 2, 0} alone and replaces the list.
const std::vector<PassCase> kPasses = {
    {"nothing changed", 100, kUnchanged, {}, 0, 0},
    {"added only", 100, {kStored[0], kStored[1], kStored[2], {4, "Four", 0x204, {0x305}}}, {{5, 4, 0}}, 1, 0},
    {"removed only", 100, {kStored[0], kStored[2]}, {{6, 2, 0}}, 1, 0},
    {"removed the watched one", 100, {kStored[0], kStored[2]}, {{6, 2, 1}}, 1, 2},
    {"renamed only", 100, {kStored[0], {2, "Two HD", 0x202, {0x303}}, kStored[2]}, {{9, 2, 0}, {10, 0, 0}}, 0, 0},
    // Same count as stored: the new id must not inherit the marks of the id that went.
    {"added, removed and renamed", 100, {kStored[0], {3, "Three+", 0x203, {0x304}}, {4, "Four", 0x204, {0x305}}},
     {{6, 2, 0}, {5, 4, 0}, {9, 3, 0}, {10, 0, 0}}, 1, 0},
    {"video PID of the watched one moved", 100, {{1, "One", 0x211, {0x301, 0x302}}, kStored[1], kStored[2]},
     {{9, 1, 1}, {10, 0, 1}}, 0, 1},
    {"chosen audio track moved", 100, {{1, "One", 0x201, {0x301, 0x312}}, kStored[1], kStored[2]},
     {{9, 1, 0}, {10, 0, 0}}, 0, 0},
    // A new carrier of its own: its services start without marks, the stored one keeps its own.
    {"another transport stream with the same ids", 101, kUnchanged, {{5, 1, 0}, {5, 2, 0}, {5, 3, 0}}, 1, 0},
};

class MonitoringPassTest : public MonitoringTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(MonitoringPassTest, ReportsExactlyTheChangesAndKeepsMarksById) {
    const PassCase& pc = GetParam();
    // Must come before the pass, because the flag of the reports depends on which programme is
    // watched at that time.
    ORXDB_SetCurrentProgNo(pc.watched);
    Collect(pc.collected, pc.tsId);
    EXPECT_EQ(Pass(), pc.replaced);

    // Sorts copies, because the check on the last event below still needs gReported in arrival
    // order.
    std::vector<Reported> got = gReported, want = pc.reported;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // Event 10 ends the pass's reports.
    if (!gReported.empty() && std::count_if(want.begin(), want.end(), [](const Reported& r) { return r.event == 10; })) {
        EXPECT_EQ(gReported.back().event, 10u);
    }

    for (const Collected& c : pc.collected) {
        ORXDB_ServiceInfo svc;
        u8 volume = 0;
        ASSERT_TRUE(Stored(pc.tsId, c.id, &svc, &volume)) << c.id;
        // The stored name is read with a length limit, so a name that fills the whole field
        // without a terminating zero is still compared correctly.
        EXPECT_STREQ(std::string(svc.acName, strnlen(svc.acName, ORXDB_NAME_LEN)).c_str(), c.name);
        EXPECT_EQ(svc.ui2VideoPid, c.videoPid) << c.id;
        // An id counts as known only on transport stream 100. In the case with stream 101 the same
        // ids are new services and must come out with kNoMarks.
        bool wasStored = pc.tsId == 100 && std::any_of(kStored.begin(), kStored.end(), [&](const Collected& s) {
            return s.id == c.id;
        });
        Marks m = wasStored ? MarksOf(c.id) : kNoMarks;
        EXPECT_EQ(svc.ui1Flags62 & 0xA0, m.flags) << c.id << ": lock and skip";
        EXPECT_EQ(svc.ui4FavBits, m.fav) << c.id;
        if (wasStored) {
            EXPECT_EQ(svc.ui4GenreBits, m.genre) << c.id;
        }
        EXPECT_EQ(svc.ui1AudioIndex, m.audioIndex) << c.id;
        // The mask keeps the 13 bits of the PID. The user's choice is kept as an index and the PID
        // follows the new list: when the second track of service 1 moves from 0x302 to 0x312,
        // index 1 stays and the word must hold 0x312.
        EXPECT_EQ(svc.ui4AudioWord & 0x1FFF, c.audioPids[m.audioIndex]) << c.id << ": the chosen track plays";
        EXPECT_EQ(svc.ui1AudioMode, m.audioMode) << c.id;
        EXPECT_EQ(volume, m.volume) << c.id;
    }
    // The other direction: a stored id missing from the collection must be gone, and the rest must
    // still have their marks. A pass on another transport stream must leave all three in place.
    for (const Collected& s : kStored) {
        bool kept = pc.tsId != 100 ||
                    std::any_of(pc.collected.begin(), pc.collected.end(), [&](const Collected& c) { return c.id == s.id; });
        ORXDB_ServiceInfo svc;
        u8 volume = 0;
        ASSERT_EQ(Stored(100, s.id, &svc, &volume), kept) << s.id;
        if (kept) {
            EXPECT_EQ(svc.ui4FavBits, MarksOf(s.id).fav) << s.id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, MonitoringPassTest, ::testing::ValuesIn(kPasses),
                         [](const ::testing::TestParamInfo<PassCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p) {
                                 // gtest accepts only letters, digits and underscores in such
                                 // names, so "added, removed and renamed" becomes
                                 // "addedremovedandrenamed".
                                 if (isalnum((unsigned char)*p)) name += *p;
                             }
                             return name;
                         });

// The pass after a list change compares with the carrier as stored then: nothing more.
TEST_F(MonitoringTest, NextPassAfterAListChangeReportsNothing) {
    // Removes 2, renames 3 and adds 4 in one step, so the count stays at three and only the ids
    // show that the list changed.
    std::vector<Collected> variant = {kStored[0], {3, "Three+", 0x203, {0x304}}, {4, "Four", 0x204, {0x305}}};
    Collect(variant);
    EXPECT_EQ(Pass(), 1u);
    gReported.clear();
    // The same services are collected afresh for the second pass, so a report now could come only
    // from a stale copy of the old list.
    Collect(variant);
    EXPECT_EQ(Pass(), 0u);
    // The text after the check is evaluated only when the check fails. The list is then not empty,
    // so reading its first element is valid.
    EXPECT_TRUE(gReported.empty()) << gReported.size() << " events, first " << gReported[0];
}

// With SDT monitoring off, a new or vanished id is not stored, and no other service takes
// the vanished one's place or marks.
TEST_F(MonitoringTest, WithoutSdtMonitoringIdsNeverTradePlaces) {
    gstCntlStruct.stShared.ui4SdtMonitoring = 0;
    // Again three services as stored, but id 2 is missing and id 4 is new. A comparison by
    // position or by count would put one in the place of the other.
    Collect({kStored[0], kStored[2], {4, "Four", 0x214, {0x305}}});
    EXPECT_EQ(Pass(), 0u);
    EXPECT_TRUE(gReported.empty());
    ORXDB_ServiceInfo svc;
    u8 volume = 0;
    ASSERT_TRUE(Stored(100, 2, &svc, &volume));
    EXPECT_EQ(svc.ui4FavBits, MarksOf(2).fav);
    EXPECT_FALSE(Stored(100, 4, &svc, &volume));
}

// The audio tracks of a monitored service, as the PMT listed them: counted and listed, and the
// switch to another track or stereo mode is remembered in the stored record.
TEST_F(MonitoringTest, AudioTracksOfAMonitoredServiceAreListedAndSwitched) {
    // Sets the in-use mark for the length of the test and puts the old value back in the
    // destructor, which also runs when an ASSERT leaves early. The member inst must stay declared
    // before inUse, because the second is initialised through the first.
    struct OpenInstance {   // the track calls answer an opened database only
        ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(0);
        u32 inUse = inst->ui4InUse;
        OpenInstance() { inst->ui4InUse = 1; }
        ~OpenInstance() { inst->ui4InUse = inUse; }
    } open;
    Collect(kUnchanged);
    ASSERT_EQ(Pass(), 0u);
    ORXDB_RamServiceStruct* one = ORXDB_GetServiceShadowByProgCarId(0, 0, 1);
    ASSERT_NE(one, nullptr) << "the pass keeps the carrier's track records";
    u8 count = 0, current = 9;
    ASSERT_EQ(ORXESINFO_GetNoOfAudios(0, 0, 1, &count), 0u);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(ORXESINFO_GetCurrentAudIndx(0, 0, 1, &current), 0u);
    EXPECT_EQ(current, MarksOf(1).audioIndex);
    ORXDB_RamAudioTrack tracks[10] = {};
    ASSERT_EQ(ORXESINFO_GetMultiAudDetails(0, 0, 1, tracks), 0u);
    EXPECT_EQ(tracks[0].ui4PidWord & 0x1FFF, 0x301u);
    EXPECT_EQ(tracks[1].ui4PidWord & 0x1FFF, 0x302u);
    u32 languages = 9;
    ASSERT_EQ(ORXESINFO_IsMultiAudioLangAvail(0, 0, 1, &languages), 0u);
    EXPECT_EQ(languages, 0u);
    // Written straight into the kept track record, since Collect fills in no languages. A single
    // track with a language entry, here the second, is enough to turn the answer from 0 to 1.
    one->astAudio[1].ui1LanguageCount = 1;
    ASSERT_EQ(ORXESINFO_IsMultiAudioLangAvail(0, 0, 1, &languages), 0u);
    EXPECT_EQ(languages, 1u);

    // Service 1 starts with track 1 and mode 2 from its marks, so switching to track 0 and mode 1
    // changes both values, and the stored record must show it.
    ASSERT_EQ(ORXESINFO_SwitchBtwMultiAudio(0, 0, 1, 0), 0u);
    ASSERT_EQ(ORXESINFO_SwitchBtwAudioMode(0, 0, 1, 1), 0u);
    ORXDB_ServiceInfo svc;
    u8 volume = 0;
    ASSERT_TRUE(Stored(100, 1, &svc, &volume));
    EXPECT_EQ(svc.ui1AudioIndex, 0);
    EXPECT_EQ(svc.ui4AudioWord & 0x1FFF, 0x301u) << "the chosen track plays";
    EXPECT_EQ(svc.ui1AudioMode, 1);
    ASSERT_EQ(ORXESINFO_GetCurrentAudIndx(0, 0, 1, &current), 0u);
    EXPECT_EQ(current, 0);

    // The calls run while the array is being filled, from top to bottom, and the loop below only
    // compares their results. Service 1 has tracks 0 and 1, so track 2 is the first one beyond the
    // count.
    struct Refused {
        const char* what;
        u32 result;
        u32 expected;
    } refused[] = {
        {"a track beyond the count", ORXESINFO_SwitchBtwMultiAudio(0, 0, 1, 2), ORX_BAD_PARAM},
        {"a track of a service without records", ORXESINFO_SwitchBtwMultiAudio(0, 0, 77, 0), ORXESINFO_NO_RECORD},
        {"a track on another instance", ORXESINFO_SwitchBtwMultiAudio(9, 0, 1, 1), ORX_BAD_PARAM},
        {"a count without an answer", ORXESINFO_GetNoOfAudios(0, 0, 1, nullptr), ORX_BAD_PARAM},
        {"a count of a service without records", ORXESINFO_GetNoOfAudios(0, 0, 77, &count), ORXESINFO_NO_RECORD},
        {"a mode of a service without records", ORXESINFO_SwitchBtwAudioMode(0, 0, 77, 2), ORX_BAD_PARAM},
        {"a mode on another instance", ORXESINFO_SwitchBtwAudioMode(9, 0, 1, 2), ORX_OK},
    };
    for (const Refused& r : refused) EXPECT_EQ(r.result, r.expected) << r.what;
    // Read again after the refused calls. The mode call on another instance answers ORX_OK, so
    // only the stored record can show that it had no effect.
    ASSERT_TRUE(Stored(100, 1, &svc, &volume));
    EXPECT_EQ(svc.ui1AudioIndex, 0) << "refused switches change nothing";
    EXPECT_EQ(svc.ui1AudioMode, 1);
}

// The language of a track of the service at a list index: only what the monitored track
// record holds, and an empty text for everything else.
TEST_F(MonitoringTest, LanguageCodeOfATrackOfTheServiceAtAListIndex) {
    Collect(kUnchanged);
    ASSERT_EQ(Pass(), 0u);
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    ASSERT_EQ(ORXDB_SetCurrentServiceMode(ORXDB_MODE_TV), 0);
    u16 two = ORX_NO_INDEX16;
    // The language call takes an index into the service list and not a service id, so the position
    // of service 2 is looked up in the list just built.
    ASSERT_EQ(ORXDB_GetASLIndexByProgramNumber(&two, 2, ORXDB_MODE_TV), 0);
    ORXDB_RamServiceStruct* shadow = ORXDB_GetServiceShadowByProgCarId(0, 0, 2);
    ASSERT_NE(shadow, nullptr);
    shadow->astAudio[0].ui1LanguageCount = 1;
    // Copies three letters without a terminating zero, so the zero expected in the answer has to
    // come from the call itself.
    memcpy(shadow->astAudio[0].astLanguages[0].acCode, "deu", 3);
    struct Case {
        const char* what;
        u32 track;
        u16 index;
        const char* code;
    };
    const Case cases[] = {
        {"the track's first language", 0, two, "deu"},
        {"a track beyond the service's count", 1, two, ""},
        {"an index without a service", 0, (u16)(two + 5), ""},
    };
    for (const Case& c : cases) {
        // Filled with x so that the checks can tell an empty text and a terminating zero written
        // by the call from bytes that were there before.
        char code[4] = {'x', 'x', 'x', 'x'};
        ORXDB_GetCurrentLanguageCode(0, c.track, c.index, code);
        EXPECT_EQ(std::string(code, strnlen(code, 4)), c.code) << c.what;
        EXPECT_EQ(code[3], 0) << c.what;
    }
    // The letters "deu" stay in the record and only the count goes to 0, which shows that the
    // count decides whether a language is given.
    shadow->astAudio[0].ui1LanguageCount = 0;
    char code[4] = {'x', 'x', 'x', 'x'};
    ORXDB_GetCurrentLanguageCode(0, 0, two, code);
    EXPECT_EQ(code[0], 0) << "a track without a language entry";
}

// An SDT other of the stored carrier (no PMTs come with it): its services are compared by id
// and name with a pair of shadows of their own; a changed list is stored again, and every
// event has flag 0, also for the watched service.
Bytes SdtOtherSection(const std::vector<std::pair<u16, std::string>>& services) {
    Bytes loop;
    for (const auto& [id, name] : services) {
        // A service descriptor with service type 1, an empty provider name and the service name.
        // Lengths are cut to one byte, so names must stay short.
        Bytes dr = SiDescriptor(0x48, Bytes{1, 0, (u8)name.size()} + Bytes(name.begin(), name.end()));
        // The descriptor length is split over the low bits of one byte and the whole of the next.
        // For "One" the descriptor takes 8 bytes, which gives 0x80 and 0x08.
        loop = loop + SiU16(id) + Bytes{0xFC, (u8)(0x80 | (dr.size() >> 8)), (u8)dr.size()} + dr;
    }
    return SiSection(0x46, 100, 1, 0, 0, SiU16(1) + Bytes{0xFF} + loop);
}

TEST_F(MonitoringTest, SdtOtherPassComparesNamesWithItsOwnShadows) {
    ORXDB_ManagerOps ops = {};
    ops.pfnDataBaseCallback = RecordEvent;
    ops.pfnSdtOtherRecords = ORXDB_GetRamSDTServiceStruct;   // the stored records the SDT parse starts from
    ORXDB_RegisterManagerOps(&ops);
    struct Case {
        const char* what;
        std::vector<std::pair<u16, std::string>> services;
        std::vector<Reported> reported;
        u32 replaced;
        std::vector<std::pair<u16, std::string>> stored;   // afterwards, in order
    } cases[] = {
        {"nothing changed", {{1, "One"}, {2, "Two"}, {3, "Three"}}, {}, 0, {{1, "One"}, {2, "Two"}, {3, "Three"}}},
        {"renamed", {{1, "One"}, {2, "Two HD"}, {3, "Three"}}, {{9, 2, 0}, {10, 0, 0}}, 0,
         {{1, "One"}, {2, "Two HD"}, {3, "Three"}}},
        {"the watched one removed", {{1, "One"}, {3, "Three"}}, {{6, 2, 0}}, 1, {{1, "One"}, {3, "Three"}}},
        {"added", {{1, "One"}, {2, "Two"}, {3, "Three"}, {4, "Four"}}, {{5, 4, 0}}, 1,
         {{1, "One"}, {2, "Two"}, {3, "Three"}, {4, "Four"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts again from the original carrier with its marks, so the order of the
        // cases does not matter. The shadows are freed as well, because the end of each case
        // expects the actual pair to be absent.
        ForgetMemory();
        StoreCarrier();
        ORXDBMGR_FreeShadows(0);
        // Service 2 is watched in all cases, and the events about it are still expected with flag
        // 0.
        ORXDB_SetCurrentProgNo(2);
        SiSectionSet set;
        set.sections = {SdtOtherSection(c.services)};
        ORXDVBPSI_SectionList list = set.list();
        ASSERT_EQ(ORXDB_ParseSDTData(0, &list), 0);
        // The parse has to match the section to the stored carrier at index 0 before the pass can
        // compare anything.
        ASSERT_EQ(ORXDB_GetSDTOtherTpIndex(0), 0u);
        gReported.clear();
        u32 replaced = 7;
        // The last argument 1 selects the SDT-other comparison, while Pass uses 0 for the carrier
        // being received.
        EXPECT_EQ(ORXDBMGR_MonitorAndNotify(0, &replaced, 1), 0u);
        EXPECT_EQ(replaced, c.replaced);
        std::vector<Reported> got = gReported, want = c.reported;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        ORXDB_TransponderInfo tp;
        ASSERT_EQ(ORXDB_GetTransponderInfo(0, 0, &tp), 0);
        ASSERT_EQ(tp.ui2StoredServices, c.stored.size());
        EXPECT_EQ(tp.ui4Frequency, DbTestCarrier(0).ui4Frequency) << "the carrier keeps its own tuning";
        for (const auto& [id, name] : c.stored) {
            ORXDB_ServiceInfo svc;
            u8 volume = 0;
            ASSERT_TRUE(Stored(100, id, &svc, &volume)) << id;
            EXPECT_EQ(std::string(svc.acName, strnlen(svc.acName, ORXDB_NAME_LEN)), name);
            // Holds because the stored ids are exactly 1 to 3, which also makes id - 1 the right
            // index into kStored. Service 4 is known from the SDT alone, so it has no marks and no
            // video PID.
            bool wasStored = id <= 3;
            EXPECT_EQ(svc.ui4FavBits, wasStored ? MarksOf(id).fav : 0u) << id << ": marks follow the id";
            EXPECT_EQ(svc.ui2VideoPid, wasStored ? kStored[id - 1].videoPid : ORXDB_NO_PID) << id;
        }
        EXPECT_EQ(ORXDB_GetRamServiceStruct(0), nullptr) << "the actual pair is not touched";
        EXPECT_EQ(ORXDBMGR_GetInstance(0)->pstServiceShadow, nullptr);
    }
}

// The SDT-other table lists every stored transponder, none done, and follows a rescan.
TEST_F(MonitoringTest, TransportStreamTableForSdtOtherMonitoring) {
    u32 count = 9;
    ASSERT_EQ(ORXDB_ReloadTSInfoForSDTOthersMonitoring(0), 0u);
    const ORXDB_TSInfo* table = ORXDB_GetTSInfoBase(0, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(table[0].ui2TpIndex, 0u);
    EXPECT_EQ(table[0].ui2TsId, DbTestCarrier(0).ui2TsId);
    EXPECT_EQ(table[0].ui4Done, 0u);

    ORXDB_TransponderInfo tp = DbTestCarrier(1);
    ORXDB_ServiceInfo svc = ServiceRecord({7, "Seven", 0x207, {0x307}});
    ASSERT_EQ(ORXDB_AppendTransponder(&tp, &svc, 1), 0);
    ASSERT_EQ(ORXDB_ReloadTSInfoForSDTOthersMonitoring(0), 0u);
    // Fetched again because a reload replaces the table, so the pointer taken before must not be
    // used any more.
    table = ORXDB_GetTSInfoBase(0, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(table[1].ui2TpIndex, 1u);
    EXPECT_EQ(table[1].ui2TsId, DbTestCarrier(1).ui2TsId);

    // Each carrier is taken once in a rotation; the reset starts the next one.
    u16 tsId = 0;
    // The answer 0 means the carrier was still open: the call marks it done and gives its
    // transport stream id. The answer 1 means there is nothing to do, either because it was
    // already taken or because no such entry exists.
    EXPECT_EQ(ORXDB_CheckSDTOtherMonitoringAlreadyDone(0, 1, &tsId), 0u);
    EXPECT_EQ(tsId, DbTestCarrier(1).ui2TsId);
    EXPECT_EQ(table[1].ui4Done, 1u);
    EXPECT_EQ(ORXDB_CheckSDTOtherMonitoringAlreadyDone(0, 1, &tsId), 1u);
    EXPECT_EQ(ORXDB_CheckSDTOtherMonitoringAlreadyDone(0, 2, &tsId), 1u) << "no entry 2";
    ORXDB_ResetSDTOtherMonitoringStatus(0);
    // Marks entry 1 as done once more, so that the check after stopping all collection has a mark
    // to see cleared.
    EXPECT_EQ(ORXDB_CheckSDTOtherMonitoringAlreadyDone(0, 1, &tsId), 0u);
    ORXDBMGR_StopAllCollectRequest(0);
    EXPECT_EQ(table[1].ui4Done, 0u) << "stopping all collection clears the marks";

    ForgetMemory();
    ASSERT_EQ(ORXDB_ReloadTSInfoForSDTOthersMonitoring(0), 0u);
    EXPECT_EQ(ORXDB_GetTSInfoBase(0, &count), nullptr);
    EXPECT_EQ(ORXDB_CheckSDTOtherMonitoringAlreadyDone(0, 0, &tsId), 1u) << "no table";
    EXPECT_EQ(count, 0u);
    // ORXDBMGR_INSTANCES is the count, and so the first instance number out of range.
    EXPECT_EQ(ORXDB_ReloadTSInfoForSDTOthersMonitoring(ORXDBMGR_INSTANCES), (u32)ORX_BAD_PARAM);

    // The allocation itself: a table of zeroed entries replaces the one before, none for 0.
    ASSERT_EQ(ORXDB_AllocateMemoryForTSInfo(0, 3), 0u);
    table = ORXDB_GetTSInfoBase(0, &count);
    ASSERT_EQ(count, 3u);
    // The two fields are combined with a bitwise or, so the result is 0 only if both are 0.
    for (u32 n = 0; n < count; ++n) EXPECT_EQ(table[n].ui4Done | table[n].ui2TsId, 0u) << n;
    EXPECT_EQ(ORXDB_AllocateMemoryForTSInfo(0, 0), 0u);
    EXPECT_EQ(ORXDB_GetTSInfoBase(0, &count), nullptr);
    EXPECT_EQ(ORXDB_AllocateMemoryForTSInfo(ORXDBMGR_INSTANCES, 3), (u32)ORX_BAD_PARAM);
}

}  // namespace

// ---- after a scan through the real demux path ----

namespace orxtest_scan {
namespace {

// The user's marks on a service, different for every service id.
struct UserMarks {
    u8 ui1Flags;    // lock and skip
    u32 ui4Fav;
    u32 ui4Genre;
    u8 ui1AudioMode;
    u8 ui1Volume;
};
// Derives marks from the id, as the network's ids are not listed here. Id 5 gives flags 0x20,
// favourites 6, genre 0x40, mode 2 and volume 15. Favourites run from 1 to 7 and volumes from 10
// to 20, so neither can be taken for the 0 and 9 expected of a new service.
UserMarks MarksOf(u16 id) {
    return {(u8)((id & 1 ? 0x20 : 0) | (id & 2 ? 0x80 : 0)), (u32)(id % 7 + 1), (u32)(0x10 << (id % 3)), (u8)(id % 3),
            (u8)(10 + id % 11)};
}

// Looks on one transponder, given by its index in the database. Every record read goes straight
// into *out, so after false it may hold some other service and must not be used.
bool FindStored(u16 tpIndex, u16 id, ORXDB_ServiceInfo* out, u8* volume) {
    u16 total = 0;
    ORXDB_GetTotalNoOfDigitalServices(&total);
    for (u16 n = 0; n < total; ++n) {
        ORXDB_AudioSelection audio;
        if (ORXDB_GetServiceInfo(0, n, out) != 0 || out->ui2TpIndex != tpIndex || out->ui2ProgNo != id) continue;
        ORXDB_GetServiceAudioInfo(0, n, &audio);
        *volume = audio.ui1Volume;
        return true;
    }
    return false;
}

// The generated "changed-services" network sends another stream on the second carrier: the
// next monitoring pass of that carrier reports exactly the services added, removed and
// renamed, and every service still there keeps the user's marks.
TEST_F(ScanTest, MonitoringReportsTheChangesOfASwappedCarrierAndKeepsTheMarks) {
    const std::string variantDir = ORXTEST_SampleNetworkDir() + "/changed-services";
    Description before = ReadDescription(), after = ReadDescription(variantDir);
    ASSERT_EQ(after.carriers.size(), 3u) << "no description of the variant";
    const unsigned tsId = 2;
    const std::vector<unsigned>& home = before.carriers.at(1);
    const std::vector<unsigned>& carrier = before.carriers.at(tsId);
    ASSERT_TRUE(ORXTEST_Tune(home[0], home[1], ModulationCode(home[2])));
    ASSERT_EQ(CollectCarrier(1).ui4Event, ORXDB_EVENT_CARRIER_STORED);
    ASSERT_TRUE(ORXTEST_Tune(carrier[0], carrier[1], ModulationCode(carrier[2])));
    DbEvent stored = CollectCarrier(0);
    ASSERT_EQ(stored.ui4Event, ORXDB_EVENT_CARRIER_STORED);
    // The index comes from the stored event and is not assumed, because another carrier was stored
    // before this one.
    u16 tpIndex = (u16)stored.ui4Value;

    u16 total = 0;
    ORXDB_GetTotalNoOfDigitalServices(&total);
    u32 pmtPid = ORXDB_NO_PID;
    for (u16 n = 0; n < total; ++n) {
        ORXDB_ServiceInfo svc;
        ASSERT_EQ(ORXDB_GetServiceInfo(0, n, &svc), 0);
        if (svc.ui2TpIndex != tpIndex) continue;
        UserMarks m = MarksOf(svc.ui2ProgNo);
        svc.ui1Flags62 = (u8)((svc.ui1Flags62 & ~0xA0) | m.ui1Flags);
        svc.ui4FavBits = m.ui4Fav;
        svc.ui4GenreBits = m.ui4Genre;
        svc.ui1AudioMode = m.ui1AudioMode;
        // Ends up as the PMT PID of the last service found on the carrier. Starting the monitoring
        // below needs a PMT PID of that carrier.
        pmtPid = svc.ui2PmtPid;
        ASSERT_EQ(ORXDB_UpdateServiceDataInTSDB(0, n, &svc), 0);
        ORXDB_AudioSelection audio;
        ASSERT_EQ(ORXDB_GetServiceAudioInfo(0, n, &audio), 0);
        audio.ui1Volume = m.ui1Volume;
        ASSERT_EQ(ORXDB_SetServiceAudioInfo(0, n, &audio), 0);
    }

    // What the descriptions say changed on the carrier.
    std::multiset<std::pair<u32, u32>> expected;
    for (const auto& [key, d] : before.services) {
        if (key.first != tsId) continue;
        auto now = after.services.find(key);
        if (now == after.services.end()) expected.insert({6, key.second});
        else if (now->second.name != d.name) expected.insert({9, key.second});
    }
    for (const auto& [key, d] : after.services) {
        if (key.first == tsId && !before.services.count(key)) expected.insert({5, key.second});
    }
    ASSERT_EQ(expected.size(), 3u) << "the variant adds, removes and renames one service each";

    // Switched only after the scan and the marks are done, so that the stored state is that of the
    // first network.
    ASSERT_EQ(ORXSIM_NetworkLoad(variantDir.c_str()), 0);
    {
        // Events are shared with the code that delivers them, hence the lock. Those of the scan
        // are dropped so that the wait below sees the monitoring pass only.
        std::lock_guard<std::mutex> lock(gMutex);
        gEvents.clear();
    }
    ASSERT_EQ(ORXDBIF_StartTsMonitoring(gHandle, pmtPid, tpIndex), 0u);
    std::vector<DbEvent> pass = WaitEventsUntil(10);
    // Monitoring is stopped and the sample network loaded again before the next assertion, so a
    // failure there does not leave the variant in place for later tests.
    ORXDBIF_StopTsMonitoring(gHandle);
    ORXSIM_NetworkLoad(ORXTEST_SampleNetworkDir().c_str());
    ASSERT_FALSE(pass.empty()) << "no monitoring pass reported changes";
    std::multiset<std::pair<u32, u32>> reported;
    for (const DbEvent& e : pass) {
        // Event 10 ends the pass; bouquet changes of the variant's BAT may come meanwhile,
        // from the bouquet monitoring.
        if (e.ui4Event == 10 || e.ui4Event == ORXDB_EVENT_BOUQUETS_CHANGED || e.ui4Event == ORXDB_EVENT_BOUQUETS_DELETED) {
            continue;
        }
        reported.insert({e.ui4Event, e.ui4Extra});
        EXPECT_EQ(e.ui4Value, tpIndex);
    }
    EXPECT_EQ(reported, expected);

    for (const auto& [key, d] : after.services) {
        if (key.first != tsId) continue;
        ORXDB_ServiceInfo svc;
        u8 volume = 0;
        ASSERT_TRUE(FindStored(tpIndex, (u16)key.second, &svc, &volume)) << d.name;
        EXPECT_EQ(std::string(svc.acName, strnlen(svc.acName, ORXDB_NAME_LEN)), d.name);
        bool stays = before.services.count(key) != 0;
        // A service that is only in the variant must start without marks and with volume 9, like
        // kNoMarks above.
        UserMarks m = stays ? MarksOf((u16)key.second) : UserMarks{0, 0, 0, 0, 9};
        EXPECT_EQ(svc.ui1Flags62 & 0xA0, m.ui1Flags) << d.name << ": lock and skip";
        EXPECT_EQ(svc.ui4FavBits, m.ui4Fav) << d.name;
        if (stays) {
            EXPECT_EQ(svc.ui4GenreBits, m.ui4Genre) << d.name;
        }
        EXPECT_EQ(svc.ui1AudioMode, m.ui1AudioMode) << d.name;
        EXPECT_EQ(volume, m.ui1Volume) << d.name;
    }
    // Services that the variant no longer has must be gone from this transponder. Those of the
    // other carriers are left out of the check.
    for (const auto& [key, d] : before.services) {
        ORXDB_ServiceInfo svc;
        u8 volume = 0;
        if (key.first == tsId && !after.services.count(key)) {
            EXPECT_FALSE(FindStored(tpIndex, (u16)key.second, &svc, &volume)) << d.name << " is gone";
        }
    }
}

}  // namespace
}  // namespace orxtest_scan
