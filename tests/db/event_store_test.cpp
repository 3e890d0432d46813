// The event store: present/following slots, sorted schedule lists, the collection rules of
// the schedule worker (a section that would store nothing new passed over when a complete
// table is collected afresh), the purge, texts and memory exhaustion.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "epg_fixture.h"

namespace {

const u32 k2037 = EpgUtc(2024, 3, 10, 20, 37);

}  // namespace

// Ordering and duplicates over several arrivals: the list stays sorted by start, equal
// starts keep their arrival order, the same start and event id is stored once.
TEST_F(EpgTest, ScheduleListsStaySortedAndDropDuplicates) {
    const u32 t0 = EpgUtc(2024, 3, 10, 21, 0);
    struct Case {
        const char* what;
        std::vector<std::vector<EpgEvent>> arrivals;
        std::vector<u16> expected;
    } cases[] = {
        {"reverse order", {{Ev(3, t0 + 7200, 3600)}, {Ev(2, t0 + 3600, 3600)}, {Ev(1, t0, 3600)}}, {1, 2, 3}},
        {"interleaved", {{Ev(1, t0, 600), Ev(3, t0 + 1200, 600)}, {Ev(2, t0 + 600, 600)}}, {1, 2, 3}},
        {"duplicate", {{Ev(1, t0, 600), Ev(2, t0 + 600, 600)}, {Ev(1, t0, 600)}}, {1, 2}},
        {"equal starts", {{Ev(5, t0, 600)}, {Ev(4, t0, 600)}, {Ev(6, t0, 600)}}, {5, 4, 6}},
        {"same id other start", {{Ev(7, t0, 600)}, {Ev(7, t0 + 600, 600)}}, {7, 7}},
        {"ended", {{Ev(1, k2037 - 7200, 3600), Ev(2, t0, 600)}}, {2}},
    };
    for (const Case& c : cases) {
        ORXEIT_FreeAllEpgInfoInDB(0);
        u8 section = 0;
        for (const auto& events : c.arrivals) {
            ASSERT_EQ(Store({EpgSection(0x50, ProgNo(0, 0), TsId(0), 1, section, 9, events)}, 0, 0), 0u);
            ++section;
        }
        EXPECT_EQ(ScheduleIds(Record(0, 0), 0), c.expected) << c.what;
        EXPECT_EQ(Record(0, 0)->ui2ScheduleCount, c.expected.size()) << c.what;
    }
}

TEST_F(EpgTest, EventTimesAreLocalAndTheRecordTakesTheTableKeys) {
    const u32 start = EpgUtc(2024, 3, 10, 21, 30);
    ASSERT_EQ(Store({EpgSection(0x51, ProgNo(0, 1), TsId(0), 1, 0, 0, {Ev(9, start, 5400)})}, 0, 1), 0u);
    const ORXEIT_ServiceEpg* r = Record(0, 1);
    ASSERT_NE(r->apstSchedule[1], nullptr);
    EXPECT_EQ(r->apstSchedule[1]->stEvent.ui4Start, Local(start));
    EXPECT_EQ(r->apstSchedule[1]->stEvent.ui4End, Local(start) + 5400);
    EXPECT_EQ(r->ui2ServiceId, ProgNo(0, 1));
    EXPECT_EQ(r->ui2TsId, TsId(0));
    EXPECT_EQ(r->ui2OrigNetworkId, 1);
}

// The schedule worker: a table index beyond the kept tables, a section seen twice, version
// changes and the refresh after a complete table.
TEST_F(EpgTest, ScheduleWorkerCollectionRules) {
    const u32 t0 = EpgUtc(2024, 3, 10, 22, 0);
    const u16 sid = ProgNo(0, 0);
    ORXEIT_ServiceEpg* r = Record(0, 0);

    Schedule(EpgSection(0x52, sid, TsId(0), 1, 0, 0, {Ev(1, t0, 600)}));
    EXPECT_EQ(r->apstSchedule[0], nullptr);
    EXPECT_EQ(r->ui2ScheduleCount, 0);

    // Section 0 of two; the same section again (with other content) is not decoded twice.
    Schedule(EpgSection(0x50, sid, TsId(0), 1, 0, 1, {Ev(1, t0, 600)}));
    Schedule(EpgSection(0x50, sid, TsId(0), 1, 0, 1, {Ev(2, t0 + 600, 600)}));
    EXPECT_EQ(ScheduleIds(r, 0), (std::vector<u16>{1}));
    EXPECT_EQ(r->aui1ScheduleComplete[0], 0);
    // Section 1 completes the table.
    Schedule(EpgSection(0x50, sid, TsId(0), 1, 1, 1, {Ev(3, t0 + 1200, 600)}));
    EXPECT_EQ(ScheduleIds(r, 0), (std::vector<u16>{1, 3}));
    EXPECT_EQ(r->aui1ScheduleComplete[0], 1);
    EXPECT_EQ(r->aui1ScheduleVersion[0], 1);
    // The next delivery of that version only resets version and complete mark ...
    Schedule(EpgSection(0x50, sid, TsId(0), 1, 0, 1, {Ev(4, t0 + 1800, 600)}));
    EXPECT_EQ(r->aui1ScheduleVersion[0], ORXEIT_NO_VERSION);
    EXPECT_EQ(r->aui1ScheduleComplete[0], 0);
    EXPECT_EQ(ScheduleIds(r, 0), (std::vector<u16>{1, 3}));
    // ... and the one after it collects afresh (masks cleared by the version change).
    Schedule(EpgSection(0x50, sid, TsId(0), 1, 0, 1, {Ev(4, t0 + 1800, 600)}));
    EXPECT_EQ(ScheduleIds(r, 0), (std::vector<u16>{1, 3, 4}));
    EXPECT_EQ(r->aui1ScheduleVersion[0], 1);

    // A new version is decoded even for a section number seen before.
    Schedule(EpgSection(0x50, sid, TsId(0), 2, 1, 1, {Ev(5, t0 + 2400, 600)}));
    EXPECT_EQ(ScheduleIds(r, 0), (std::vector<u16>{1, 3, 4, 5}));
    EXPECT_EQ(r->aui1ScheduleVersion[0], 2);

    // A service that is not stored, and a stopped collection: freed, nothing stored.
    Schedule(EpgSection(0x50, 999, TsId(0), 1, 0, 0, {Ev(1, t0, 600)}));
    SetEitState(ORXDB_STATE_STOPPED);
    Schedule(EpgSection(0x50, ProgNo(0, 2), TsId(0), 1, 0, 0, {Ev(1, t0, 600)}));
    EXPECT_EQ(Record(0, 2)->apstSchedule[0], nullptr);
}

namespace {

const u32 kScheduleStart = EpgUtc(2024, 3, 10, 21, 0);

class ScheduleRepetitionTest : public EpgTest {
public:
    const u16 sid_ = ProgNo(0, 1);

    Bytes Table(std::vector<EpgEvent> events) const {
        return EpgSection(0x50, sid_, TsId(0), 1, 0, 0, events);
    }
    Bytes Unchanged() const {
        return Table({Ev(1, kScheduleStart, 600, "One", "First"), Ev(2, kScheduleStart + 600, 600, "Two")});
    }
    ORXEIT_ServiceEpg* R() { return Record(0, 1); }
    u16 N() const { return IndexOf(0, 1); }
};

}  // namespace

// A complete table is collected afresh from its second repetition on. A section that would
// store nothing new is passed over (every event in its list or ended, or the check drops it);
// whatever the parse would add (an event more, times under another offset, a record emptied
// meanwhile) is stored.
TEST_F(ScheduleRepetitionTest, OnlyASectionThatStoresNothingNewIsPassedOver) {
    struct Case {
        const char* what;
        std::function<void(ScheduleRepetitionTest*)> before;   // after the table was reset
        std::function<Bytes(ScheduleRepetitionTest*)> again;
        bool passedOver;
        std::vector<u16> ids;
    };
    const Case cases[] = {
        {"the same section", nullptr, [](ScheduleRepetitionTest* t) { return t->Unchanged(); }, true, {1, 2}},
        {"the same version with an event more", nullptr,
         [](ScheduleRepetitionTest* t) {
             return t->Table({Ev(1, kScheduleStart, 600, "One", "First"), Ev(2, kScheduleStart + 600, 600, "Two"),
                              Ev(3, kScheduleStart + 1200, 600, "Three")});
         },
         false, {1, 2, 3}},
        {"an event ended and purged",
         [](ScheduleRepetitionTest* t) {
             t->SetNowUtc(kScheduleStart + 660);
             ORXEIT_PurgePass(0, Local(kScheduleStart + 660));
         },
         [](ScheduleRepetitionTest* t) { return t->Unchanged(); }, true, {2}},
        {"the record emptied",
         [](ScheduleRepetitionTest*) { ORXEIT_FreeAllEpgInfoInDB(0); },
         [](ScheduleRepetitionTest* t) { return t->Unchanged(); }, false, {1, 2}},
        {"another local offset",
         [](ScheduleRepetitionTest*) { ORXTOTMGR_SetDefaultOffset(kEpgTestOffset + 3600); },
         [](ScheduleRepetitionTest* t) { return t->Unchanged(); }, false, {1, 2, 1, 2}},
        {"a damaged copy (its CRC field intact)", nullptr,
         [](ScheduleRepetitionTest* t) {
             Bytes damaged = t->Unchanged();
             damaged[30] ^= 0x01;
             return damaged;
         },
         true, {1, 2}},
        {"an event loop running past the section", nullptr,
         [](ScheduleRepetitionTest* t) {
             Bytes runs = t->Unchanged();
             runs[14 + 11] = 0xFF;   // the first event's descriptor loop length
             SiFixCrc(runs);
             return runs;
         },
         false, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXEIT_FreeAllEpgInfoInDB(0);
        ORXTOTMGR_SetDefaultOffset(kEpgTestOffset);
        SetNowUtc(EpgUtc(2024, 3, 10, 20, 37));
        Schedule(Unchanged());
        ASSERT_EQ(R()->aui1ScheduleComplete[0], 1);
        Schedule(Unchanged());
        ASSERT_EQ(R()->aui1ScheduleVersion[0], ORXEIT_NO_VERSION) << "the table is collected afresh";
        if (c.before) c.before(this);
        Bytes again = c.again(this);
        ORXEIT_ServiceEpg was;
        memcpy(&was, R(), sizeof(was));
        u32 used = EpgPoolUsed();

        EXPECT_EQ(ORXEIT_SkipStoredScheduleSection(N(), again.data()), c.passedOver);
        if (c.passedOver) {
            EXPECT_EQ(memcmp(&was, R(), sizeof(was)), 0) << "the record's keys are the ones it holds";
            EXPECT_EQ(EpgPoolUsed(), used);
        }
        Schedule(again);
        EXPECT_EQ(ScheduleIds(R(), 0), c.ids);
        EXPECT_EQ(R()->ui2ScheduleCount, c.ids.size());
        EXPECT_EQ(R()->ui2ServiceId, sid_);
        EXPECT_EQ(R()->aui1ScheduleVersion[0], 1);
        EXPECT_EQ(R()->aui1ScheduleComplete[0], 1);
    }
    ORXTOTMGR_SetDefaultOffset(kEpgTestOffset);
}

// A segmented schedule table: each segment of eight section numbers sends only its sections up
// to its segment_last_section_number, and the table is complete once every segment is in.
TEST_F(EpgTest, SegmentedScheduleTableCompletes) {
    struct Sent {
        u8 number;
        u8 segmentLast;
    };
    struct Case {
        const char* what;
        u8 last;
        std::vector<Sent> sections;
        bool complete;
    } cases[] = {
        {"one section a segment, all in", 24, {{0, 0}, {8, 8}, {16, 16}, {24, 24}}, true},
        {"one section a segment, any order", 24, {{16, 16}, {0, 0}, {24, 24}, {8, 8}}, true},
        {"the last segment missing", 24, {{0, 0}, {8, 8}, {16, 16}}, false},
        {"a segment in the middle missing", 24, {{0, 0}, {16, 16}, {24, 24}}, false},
        {"a segment of two sections, both in", 9, {{0, 0}, {8, 9}, {9, 9}}, true},
        {"a segment of two sections, its second missing", 9, {{0, 0}, {8, 9}}, false},
        {"a segment end before its own section says nothing", 9, {{0, 0}, {8, 3}}, false},
        {"full segments", 15, {{0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7},
                               {8, 15}, {9, 15}, {10, 15}, {11, 15}, {12, 15}, {13, 15}, {14, 15}, {15, 15}}, true},
    };
    const u32 t0 = EpgUtc(2024, 3, 10, 22, 0);
    const u16 sid = ProgNo(0, 1);
    ORXEIT_ServiceEpg* r = Record(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXEIT_EmptyServiceEpg(r);
        u16 id = 1;
        for (const Sent& s : c.sections) {
            Schedule(EpgSection(0x50, sid, TsId(0), 3, s.number, c.last, {Ev(id, t0 + 600u * id, 600)}, s.segmentLast));
            ++id;
        }
        EXPECT_EQ(r->aui1ScheduleComplete[0], c.complete ? 1 : 0);
        EXPECT_EQ(ScheduleIds(r, 0).size(), c.sections.size());
    }
}

// A broadcast section numbered past its table's last_section_number belongs to no table: its
// events are not stored, and its number never stands in for a missing section of the table.
TEST_F(EpgTest, SectionPastItsTablesLastNumberIsDroppedAndCompletesNothing) {
    struct Case {
        const char* what;
        u8 tableId;
        u8 number, last;
    } cases[] = {
        {"schedule section 5 of a table of two", 0x50, 5, 1},
        {"schedule section 2 of a table of two", 0x50, 2, 1},
        {"present/following section 2", 0x4E, 2, 1},
    };
    const u32 t0 = EpgUtc(2024, 3, 10, 22, 0);
    const u16 sid = ProgNo(0, 1);
    ORXEIT_ServiceEpg* r = Record(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXEIT_EmptyServiceEpg(r);
        if (c.tableId == 0x4E) {
            PresentFollowing(EpgSection(0x4E, sid, TsId(0), 3, c.number, c.last, {Ev(7, t0, 600, "Stray")}));
            EXPECT_EQ(r->ui1PresentValid, 0);
            EXPECT_EQ(r->ui1FollowingValid, 0);
            continue;
        }
        Schedule(EpgSection(0x50, sid, TsId(0), 3, 0, c.last, {Ev(1, t0, 600)}, c.last));
        Schedule(EpgSection(0x50, sid, TsId(0), 3, c.number, c.last, {Ev(2, t0 + 600, 600)}, c.number));
        EXPECT_EQ(r->aui1ScheduleComplete[0], 0) << "section 1 never came";
        EXPECT_EQ(ScheduleIds(r, 0), (std::vector<u16>{1}));
    }
}

TEST_F(EpgTest, PresentFollowingSlotsBySectionNumber) {
    const u32 p = EpgUtc(2024, 3, 10, 20, 15), f = EpgUtc(2024, 3, 10, 21, 0);
    const u16 sid = ProgNo(1, 0);
    ASSERT_EQ(Store({EpgSection(0x4E, sid, TsId(1), 3, 0, 1, {Ev(10, p, 2700, "News", "Headlines")})}, 1, 0), 0u);
    const ORXEIT_ServiceEpg* r = Record(1, 0);
    EXPECT_EQ(r->ui1PresentValid, 1);
    EXPECT_EQ(r->ui1FollowingValid, 0);
    EXPECT_EQ(r->ui1PresentVersion, 3);
    EXPECT_STREQ(r->stPresent.acName, "News");
    ASSERT_EQ(r->stPresent.ui1ShortLength, 9);
    EXPECT_EQ(memcmp(r->stPresent.pu1ShortText, "Headlines", 9), 0);
    const u8* text = r->stPresent.pu1ShortText;

    ASSERT_EQ(Store({EpgSection(0x4E, sid, TsId(1), 3, 1, 1, {Ev(11, f, 1800, "Film")})}, 1, 0), 0u);
    EXPECT_EQ(r->ui1FollowingValid, 1);
    EXPECT_EQ(r->stFollowing.ui2EventId, 11);

    // The same event again with a new version: only version and valid mark change.
    ASSERT_EQ(Store({EpgSection(0x4E, sid, TsId(1), 4, 0, 1, {Ev(10, p, 2700, "News", "Headlines")})}, 1, 0), 0u);
    EXPECT_EQ(r->stPresent.pu1ShortText, text);
    EXPECT_EQ(r->ui1PresentVersion, 4);
    // Another event replaces the slot and its texts.
    ASSERT_EQ(Store({EpgSection(0x4E, sid, TsId(1), 4, 0, 1, {Ev(12, f, 1800, "Other", "")})}, 1, 0), 0u);
    EXPECT_EQ(r->stPresent.ui2EventId, 12);
    EXPECT_EQ(r->stPresent.pu1ShortText, nullptr);
    EXPECT_EQ(r->stPresent.ui1ShortLength, 0);
}

// A text equal to the name is not stored; names are cut to 63 bytes and terminated; the
// extended text of several descriptors is joined in descriptor_number order.
TEST_F(EpgTest, NamesAndTextsAreCutJoinedAndTerminated) {
    const u32 start = EpgUtc(2024, 3, 10, 22, 0);
    std::string longName(100, 'N');
    EpgEvent e = Ev(1, start, 600, longName.c_str(), longName.c_str());
    e.extended = {{1, "\x05second part."}, {0, "\x05" "First part, "}, {2, "\x05third."}};
    ASSERT_EQ(Store({EpgSection(0x50, ProgNo(0, 0), TsId(0), 1, 0, 0, {e})}, 0, 0), 0u);
    const ORXEIT_EventSlot& s = Record(0, 0)->apstSchedule[0]->stEvent;
    EXPECT_EQ(std::string(s.acName), std::string(63, 'N'));
    EXPECT_EQ(s.pu1ShortText, nullptr);
    EXPECT_EQ(std::string((const char*)s.pu1ExtText, s.ui2ExtLength), "\x05" "First part, second part.third.");

    // A long description is cut at the store's limit, never past it.
    EpgEvent big = Ev(2, start + 600, 600);
    for (u8 k = 0; k < 16; ++k) big.extended.push_back({k, std::string(240, (char)('a' + k))});
    SiSectionSet set;
    Bytes section = EpgSection(0x50, ProgNo(0, 0), TsId(0), 1, 1, 1, {big});
    ASSERT_LE(section.size(), ORXDVBPSI_MAX_SECTION);
    ASSERT_EQ(Store({section}, 0, 0), 0u);
    const ORXEIT_EventSlot& b = Record(0, 0)->apstSchedule[0]->pstNext->stEvent;
    EXPECT_EQ(b.ui2ExtLength, 16 * 240 < (int)ORXEIT_EXT_TEXT_MAX ? 16 * 240 : ORXEIT_EXT_TEXT_MAX);
    EXPECT_EQ(b.pu1ExtText[0], 'a');
    EXPECT_EQ(b.pu1ExtText[b.ui2ExtLength - 1], 'p');
}

TEST_F(EpgTest, DamagedSectionsAreDroppedWithoutHarm) {
    Bytes good = EpgSection(0x50, ProgNo(0, 0), TsId(0), 1, 0, 0, {Ev(1, EpgUtc(2024, 3, 10, 22, 0), 600)});
    Bytes badCrc = good;
    badCrc[badCrc.size() - 1] ^= 0xFF;
    Bytes shortDescriptor = good;
    shortDescriptor[27] = 0xFF;   // the short event descriptor's length runs past the loop
    SiFixCrc(shortDescriptor);
    Bytes tiny = {0x50, 0xF0, 0x02, 0, 0};
    EXPECT_EQ(Store({badCrc}, 0, 0), 0u);
    EXPECT_EQ(Store({shortDescriptor}, 0, 0), 0u);
    EXPECT_EQ(Store({tiny}, 0, 0), 2u);
    EXPECT_EQ(Record(0, 0)->apstSchedule[0], nullptr);
    EXPECT_EQ(Store({good}, 0, 0), 0u);
    EXPECT_NE(Record(0, 0)->apstSchedule[0], nullptr);
}

// The purge: one ended event per schedule list and pass; an ended present event gives way
// to the following one, the schedule supplies the new following event, and the watched
// service hears of it.
TEST_F(EpgTest, PurgeRotatesPresentAndFollowing) {
    const u32 a = EpgUtc(2024, 3, 10, 20, 0), b = a + 3600, c = b + 3600;
    const u16 sid = ProgNo(0, 0);
    ASSERT_EQ(Store({EpgSection(0x4E, sid, TsId(0), 1, 0, 1, {Ev(1, a, 3600, "A")}),
                     EpgSection(0x4E, sid, TsId(0), 1, 1, 1, {Ev(2, b, 3600, "B")})},
                    0, 0),
              0u);
    ASSERT_EQ(Store({EpgSection(0x50, sid, TsId(0), 1, 0, 0,
                                {Ev(1, a, 3600, "A"), Ev(2, b, 3600, "B"), Ev(3, c, 3600, "C")})},
                    0, 0),
              0u);
    ORXDB_SetCurrentProgNo(sid);
    const ORXEIT_ServiceEpg* r = Record(0, 0);

    ORXEIT_PurgePass(0, Local(a + 1800));   // nothing has ended
    EXPECT_EQ(r->stPresent.ui2EventId, 1);
    EXPECT_TRUE(epgEvents().empty());

    ORXEIT_PurgePass(0, Local(b + 60));
    EXPECT_EQ(ScheduleIds(r, 0), (std::vector<u16>{2, 3}));
    EXPECT_EQ(r->ui2ScheduleCount, 2);
    EXPECT_EQ(r->stPresent.ui2EventId, 2);
    EXPECT_STREQ(r->stPresent.acName, "B");
    EXPECT_EQ(r->stFollowing.ui2EventId, 3);
    EXPECT_EQ(r->ui1PresentValid, 1);
    EXPECT_EQ(r->ui1FollowingValid, 1);
    ASSERT_EQ(epgEvents().size(), 1u);
    EXPECT_EQ(epgEvents()[0].event, ORXEIT_EPG_PF_MOVED);
    EXPECT_EQ(epgEvents()[0].serviceId, sid);

    // Both ended (the box was off): the schedule's first two events become the pair.
    ORXEIT_PurgePass(0, Local(c + 7200));
    EXPECT_EQ(ScheduleIds(r, 0), (std::vector<u16>{3}));
    EXPECT_EQ(r->stPresent.ui2EventId, 3);
    EXPECT_EQ(r->ui1FollowingValid, 0);
    ORXEIT_PurgePass(0, Local(c + 7200));
    EXPECT_TRUE(ScheduleIds(r, 0).empty());
}

// Without room for a node the records of other carriers are emptied, the rest of the table
// is skipped, nothing crashes and nothing leaks.
TEST_F(EpgTest, ExhaustedPoolEmptiesOtherCarriers) {
    const u32 t0 = EpgUtc(2024, 3, 10, 22, 0);
    ORXDBMGR_GetInstance(0)->ui2MonTpIndex = 0;
    ASSERT_EQ(Store({EpgSection(0x50, ProgNo(1, 0), TsId(1), 1, 0, 0, {Ev(1, t0, 600, "Other")})}, 1, 0), 0u);
    ASSERT_NE(Record(1, 0)->apstSchedule[0], nullptr);
    std::vector<void*> hogs;
    for (u32 size = 1u << 20; size >= 16; size /= 2) {
        while (void* p = ORXDB_IF_EpgMemAlloc(0, size)) hogs.push_back(p);
    }
    // Two events in one section: the first finds no memory, the second is skipped.
    EXPECT_EQ(Store({EpgSection(0x50, ProgNo(0, 0), TsId(0), 1, 0, 0, {Ev(1, t0, 600), Ev(2, t0 + 600, 600)})}, 0, 0),
              0u);
    EXPECT_EQ(Record(1, 0)->apstSchedule[0], nullptr);
    EXPECT_EQ(Record(1, 0)->ui2ServiceId, 0);
    EXPECT_EQ(Record(0, 0)->ui2ScheduleCount, 0);
    for (void* p : hogs) ORXDB_IF_EpgMemFree(0, p);
    EXPECT_EQ(Store({EpgSection(0x50, ProgNo(0, 0), TsId(0), 1, 0, 0, {Ev(1, t0, 600)})}, 0, 0), 0u);
    EXPECT_EQ(Record(0, 0)->ui2ScheduleCount, 1);
}

TEST_F(EpgTest, PresentFollowingWorkerReportsTheWatchedService) {
    const u32 p = EpgUtc(2024, 3, 10, 20, 15);
    const u16 sid = ProgNo(0, 1);
    ORXDB_SetCurrentProgNo(sid);
    PresentFollowing(EpgSection(0x4E, sid, TsId(0), 1, 0, 1, {Ev(1, p, 2700)}));
    PresentFollowing(EpgSection(0x4E, sid, TsId(0), 1, 1, 1, {Ev(2, p + 2700, 1800)}));
    PresentFollowing(EpgSection(0x4E, sid, TsId(0), 1, 0, 1, {Ev(1, p, 2700)}));
    // Reported until both events are known, then no more.
    ASSERT_EQ(epgEvents().size(), 2u);
    EXPECT_EQ(epgEvents()[0].event, ORXEIT_EPG_PF_STORED);
    EXPECT_EQ(ORXDB_GetFirstEventCollectionPost(), 1u);
    // Another service is stored without a report.
    PresentFollowing(EpgSection(0x4E, ProgNo(0, 2), TsId(0), 1, 0, 1, {Ev(5, p, 2700)}));
    EXPECT_EQ(Record(0, 2)->ui1PresentValid, 1);
    EXPECT_EQ(epgEvents().size(), 2u);
}
