// The present/following worker passes over a repetition of the section last taken into a
// slot: the store stays exactly as a parse would leave it, a changed section is stored, and
// once the purge or an emptying has touched the slots the same section fills them again.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "epg_fixture.h"

namespace {

const u32 kPresentStart = EpgUtc(2024, 3, 10, 20, 15);
const u32 kFollowingStart = EpgUtc(2024, 3, 10, 21, 0);

class PfRepetitionTest : public EpgTest {
public:
    const u16 sid_ = ProgNo(1, 0);

    Bytes Present(u8 version, u16 eventId, const char* name, const char* text) const {
        return EpgSection(0x4E, sid_, TsId(1), version, 0, 1, {Ev(eventId, kPresentStart, 2700, name, text)});
    }
    Bytes News(u8 version = 1) const { return Present(version, 10, "News", "Headlines"); }
    Bytes Following() const {
        return EpgSection(0x4E, sid_, TsId(1), 1, 1, 1, {Ev(11, kFollowingStart, 1800, "Film", "Drama")});
    }
    const ORXEIT_ServiceEpg* R() { return Record(1, 0); }
};

// A section that repeats unchanged leaves every byte of the record and the pool as they
// were; whatever differs (version, content, the local offset the times take, a damaged
// copy before it) is stored as its parse stores it.
TEST_F(PfRepetitionTest, OnlyAnUnchangedRepetitionIsPassedOver) {
    struct Case {
        const char* what;
        std::function<void(PfRepetitionTest*)> before;   // what happens before the second delivery
        std::function<Bytes(PfRepetitionTest*)> second;
        bool unchanged;
        u16 eventId;
        u8 version;
        u32 startUtc;
        i32 offset;
    };
    const Case cases[] = {
        {"the same section", nullptr, [](PfRepetitionTest* t) { return t->News(); }, true, 10, 1, kPresentStart,
         kEpgTestOffset},
        {"a new version", nullptr, [](PfRepetitionTest* t) { return t->News(2); }, false, 10, 2, kPresentStart,
         kEpgTestOffset},
        {"the same version with another event (another CRC)", nullptr,
         [](PfRepetitionTest* t) { return t->Present(1, 12, "Sport", "Live"); }, false, 12, 1, kPresentStart,
         kEpgTestOffset},
        {"the same section under another local offset",
         [](PfRepetitionTest*) { ORXTOTMGR_SetDefaultOffset(kEpgTestOffset + 3600); },
         [](PfRepetitionTest* t) { return t->News(); }, false, 10, 1, kPresentStart, kEpgTestOffset + 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXEIT_FreeAllEpgInfoInDB(0);
        ORXTOTMGR_SetDefaultOffset(kEpgTestOffset);
        PresentFollowing(News());
        PresentFollowing(Following());
        ASSERT_EQ(R()->stPresent.ui2EventId, 10);
        if (c.before) c.before(this);
        ORXEIT_ServiceEpg was;
        memcpy(&was, R(), sizeof(was));
        u32 used = EpgPoolUsed();

        PresentFollowing(c.second(this));
        EXPECT_EQ(memcmp(&was, R(), sizeof(was)) == 0, c.unchanged);
        if (c.unchanged) {
            EXPECT_EQ(EpgPoolUsed(), used);
        }
        EXPECT_EQ(R()->stPresent.ui2EventId, c.eventId);
        EXPECT_EQ(R()->ui1PresentVersion, c.version);
        EXPECT_EQ(R()->ui1PresentValid, 1);
        EXPECT_EQ(R()->stPresent.ui4Start, c.startUtc + (u32)c.offset);
        EXPECT_EQ(R()->stFollowing.ui2EventId, 11) << "the other slot keeps its event";
    }
    ORXTOTMGR_SetDefaultOffset(kEpgTestOffset);
}

// A copy whose bytes were damaged on the way (its CRC field intact) is dropped and not
// remembered: the good copy after it is stored.
TEST_F(PfRepetitionTest, ADamagedCopyIsNotTaken) {
    Bytes damaged = News();
    damaged[30] ^= 0x01;
    PresentFollowing(damaged);
    EXPECT_EQ(R()->ui1PresentValid, 0);
    PresentFollowing(News());
    EXPECT_EQ(R()->ui1PresentValid, 1);
    EXPECT_EQ(R()->stPresent.ui2EventId, 10);
}

// The purge moves the pair on from the schedule; the unchanged sections that come after it
// put the broadcast's pair back, as their parse does.
TEST_F(PfRepetitionTest, AfterThePurgeTheSameSectionsFillTheSlotsAgain) {
    Schedule(EpgSection(0x50, sid_, TsId(1), 1, 0, 0,
                        {Ev(10, kPresentStart, 2700, "News"), Ev(11, kFollowingStart, 1800, "Film"),
                         Ev(12, kFollowingStart + 1800, 1800, "Late")}));
    PresentFollowing(News());
    PresentFollowing(Following());
    ORXEIT_PurgePass(0, Local(kPresentStart + 2700 + 60));
    ASSERT_EQ(R()->stPresent.ui2EventId, 11);
    ASSERT_EQ(R()->stFollowing.ui2EventId, 12);

    PresentFollowing(News());
    PresentFollowing(Following());
    EXPECT_EQ(R()->stPresent.ui2EventId, 10);
    EXPECT_STREQ(R()->stPresent.acName, "News");
    EXPECT_EQ(R()->stFollowing.ui2EventId, 11);
    ASSERT_EQ(R()->stFollowing.ui1ShortLength, 5);
    EXPECT_EQ(memcmp(R()->stFollowing.pu1ShortText, "Drama", 5), 0);
}

// Every emptying of a record (the stop of collection, the records of other carriers when
// the pool runs out) forgets what was taken for it: the next unchanged section fills it.
TEST_F(PfRepetitionTest, AfterAnEmptyingTheSameSectionFillsTheSlotAgain) {
    struct Case {
        const char* what;
        std::function<void()> empty;
    };
    const Case cases[] = {
        {"every record", [] { ORXEIT_FreeAllEpgInfoInDB(0); }},
        {"the records of other carriers", [] {
             ORXDBMGR_GetInstance(0)->ui2MonTpIndex = 0;
             ORXEIT_FreeOtherCarrierEpgInDB(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresentFollowing(News());
        ASSERT_EQ(R()->ui1PresentValid, 1);
        c.empty();
        ASSERT_EQ(R()->ui1PresentValid, 0);
        ASSERT_EQ(R()->ui2ServiceId, 0);

        PresentFollowing(News());
        EXPECT_EQ(R()->ui1PresentValid, 1);
        EXPECT_EQ(R()->ui1PresentVersion, 1);
        EXPECT_EQ(R()->ui2ServiceId, sid_);
        EXPECT_EQ(R()->stPresent.ui2EventId, 10);
        ASSERT_EQ(R()->stPresent.ui1ShortLength, 9);
        EXPECT_EQ(memcmp(R()->stPresent.pu1ShortText, "Headlines", 9), 0);
    }
}

}  // namespace
