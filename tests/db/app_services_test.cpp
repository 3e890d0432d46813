// The database's calls up into the application: what each helper does without its entry, and
// that a registered entry is reached with the helper's rule (volume only when it changes and
// the sound is on).
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "db/app_services.h"
#include "db/timer_record.h"

namespace {

// Inputs and results of the fake entries below: a test sets applied and soundOn before a call, and
// the vectors and flashMarks show afterwards what was called. The entries are bare function
// pointers with no context argument, so they can share this state only through a global.
struct Recorded {
    u32 applied = 0;
    u32 soundOn = 1;
    std::vector<u32> setVolumes;
    std::vector<u32> audioModes;
    u32 flashMarks = 0;
};
Recorded gRec;

u32 AppliedLevel() { return gRec.applied; }
u32 SoundOn() { return gRec.soundOn; }
// Keeping the levels in a list shows an unwanted call or a repeated one, which a single stored
// value would hide.
u32 SetVolume(u32, u32 level) {
    gRec.setVolumes.push_back(level);
    return 0;
}
u32 SetAudioMode(u32, u32 mode) {
    gRec.audioModes.push_back(mode);
    return 0;
}
// Adds the flag instead of counting calls, so the total of 1 expected later fails both for a
// second call with 1 and for a single call with 0.
void MarkFlash(u32 flag) { gRec.flashMarks += flag; }
u32 IsHome(const void*) { return 1; }

class DbAppServicesTest : public ::testing::Test {
protected:
    void SetUp() override { gRec = Recorded{}; }
    // The registration outlives the fixture object, so it is dropped here; otherwise the next test
    // would still reach these fakes.
    void TearDown() override { ORXDB_RegisterAppServices(nullptr); }
};

TEST_F(DbAppServicesTest, UnsetEntriesGiveThePlainBehaviour) {
    ORXDB_RegisterAppServices(nullptr);
    ORXDBAPP_StopFlashWriteTimer();
    ORXDBAPP_StartFlashWriteTimer();
    ORXDBAPP_MarkServiceChange();
    ORXDBAPP_ApplyVolume(0, 30);
    ORXDBAPP_SetAudioMode(0, 2);
    ORXDBAPP_ResetTimeshift();
    EXPECT_EQ(ORXDBAPP_IsHomeFrequency(nullptr), 0u);
    // No timer table: the list stores every slot free and restores into nothing.
    std::vector<u8> timers(ORXWKTMR_TABLE_SIZE, 0xA5);
    // The buffer starts as 0xA5 in each byte, so the zeros compared below must have been written
    // by this call.
    ORXDBAPP_CopyTimerTableOut(timers.data());
    EXPECT_EQ(std::vector<u8>(ORXWKTMR_TABLE_SIZE, 0), timers);
    ORXDBAPP_CopyTimerTableIn(timers.data());
    ORXDBAPP_DeleteAllWkTmr();
}

TEST_F(DbAppServicesTest, VolumeIsAppliedOnlyWhenItChangesAndTheSoundIsOn) {
    struct Case {
        const char* what;
        bool withMuteState;
        u32 soundOn;
        u32 applied;
        u32 level;
        bool expectSet;
    } cases[] = {
        {"new level, sound on", true, 1, 20, 30, true},
        {"same level", true, 1, 30, 30, false},
        {"muted", true, 0, 20, 30, false},
        {"no mute state: sound taken as on", false, 0, 20, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gRec = Recorded{};
        gRec.applied = c.applied;
        gRec.soundOn = c.soundOn;
        // Value-initialised, so each entry not set below is null and the case runs with just the
        // level, mute and setter functions.
        ORXDB_AppServices s = {};
        s.pfGetVolumeLevel = AppliedLevel;
        s.pfGetMuteState = c.withMuteState ? SoundOn : nullptr;
        s.pfSetVolume = SetVolume;
        ORXDB_RegisterAppServices(&s);
        ORXDBAPP_ApplyVolume(0, c.level);
        // Compares the whole list: 20 to 30 with sound on gives {30}, while 30 to 30 gives an
        // empty list.
        EXPECT_EQ(gRec.setVolumes, c.expectSet ? std::vector<u32>{c.level} : std::vector<u32>{});
    }
    // Without the level read back nothing is applied, even with a setter.
    gRec = Recorded{};
    ORXDB_AppServices setterOnly = {};
    setterOnly.pfSetVolume = SetVolume;
    ORXDB_RegisterAppServices(&setterOnly);
    ORXDBAPP_ApplyVolume(0, 30);
    EXPECT_TRUE(gRec.setVolumes.empty());
}

TEST_F(DbAppServicesTest, RegisteredEntriesAreReached) {
    ORXDB_AppServices s = {};
    s.pfSetAudioMode = SetAudioMode;
    s.pfSetFlashWriteMarkerForServiceChange = MarkFlash;
    s.pfIsHomeFrequency = IsHome;
    ORXDB_RegisterAppServices(&s);
    ORXDBAPP_SetAudioMode(0, 2);
    ORXDBAPP_MarkServiceChange();
    EXPECT_EQ(gRec.audioModes, std::vector<u32>{2});
    EXPECT_EQ(gRec.flashMarks, 1u) << "a service change marks with flag 1";
    EXPECT_EQ(ORXDBAPP_IsHomeFrequency(nullptr), 1u);
}

}  // namespace
