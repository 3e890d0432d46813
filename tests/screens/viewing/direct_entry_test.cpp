// Direct channel entry as a modal box in the real UI task: the commit by channel number or
// position, the number handed back, the fifth digit over the first, a number without a service,
// the cancelling keys, and the digits and name line where the layout puts them. The keys are
// queued before the box opens, so its one-second ticks come after them.
#include "screens/viewing/direct_entry.h"

#include <atomic>

#include "app/ui_service_lists.h"
#include "screens/viewing/zap_fixture.h"
#include "support/wait_until.h"

namespace {

constexpr u32 kPending = 0xFFFFFFF0u;

class DirectEntryTest : public ZapTest {
protected:
    void SetUp() override {
        ZapTest::SetUp();
        // Channel numbers 102, 104, ... 124: a number and a position name different services.
        std::vector<NavService> services;
        for (u16 p = 1; p <= 12; ++p) services.push_back({0, p, 0, Net((u16)(100 + 2 * p))});
        CreatefakeLCN = 1;
        Store(services);
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        CreatefakeLCN = 0;
        gpstUserDBInfoStruct->ui2CurrentTp = 0;
        Watch(0);
    }
    // Opens the box with the first key and `more` keys queued behind it.
    void Start(u32 first, u32 switchFlag, const std::vector<u32>& more) {
        result_ = kPending;
        std::atomic<u32>* out = &result_;
        ORXTEST_PostToUi([=] { *out = ORXAPP_DIRENTRY_Dialog(nullptr, first, 1, switchFlag); });
        for (u32 key : more) ASSERT_EQ(ORXTEST_PostKey(key), 0);
    }
    u32 Result() {
        EXPECT_TRUE(ORXTEST_WaitUntil([this] { return result_.load() != kPending; }, std::chrono::seconds(20)));
        return result_.load();
    }
    std::atomic<u32> result_{kPending};
};

// The active-list index of a channel number.
u16 IndexOfNumber(u16 number) {
    u16 index = 0xFFFF;
    ORXFUN_GetASLIndexByLCNNumber(&index, number, 0);
    return index;
}

// Each case: LCN mode, switch flag, the first digit and the keys after it, then the result and
// the active-list index watched afterwards.
TEST_F(DirectEntryTest, CommitsByTheNumberingInUse) {
    struct Case {
        const char* what;
        u32 lcnMode, switchFlag, first;
        std::vector<u32> keys;
        u32 result;
        u16 watched;
    };
    const Case cases[] = {
        {"channel number 110", 1, 1, ORX_VK_KEY_1, {ORX_VK_KEY_1, ORX_VK_KEY_0, ORX_VK_KEY_OK}, 0, IndexOfNumber(110)},
        {"position 3 without channel numbers", 0, 1, ORX_VK_KEY_3, {ORX_VK_KEY_OK}, 0, 2},
        {"the pause commits as OK does", 1, 1, ORX_VK_KEY_1, {ORX_VK_KEY_0, ORX_VK_KEY_4}, 0, IndexOfNumber(104)},
        {"without the switch flag the number comes back", 1, 0, ORX_VK_KEY_4, {ORX_VK_KEY_2, ORX_VK_KEY_OK}, 42, 0},
        {"a fifth digit overwrites the first", 1, 0, ORX_VK_KEY_1,
         {ORX_VK_KEY_2, ORX_VK_KEY_3, ORX_VK_KEY_4, ORX_VK_KEY_5, ORX_VK_KEY_OK}, 5234, 0},
        {"CH+ cancels", 1, 1, ORX_VK_KEY_1, {ORX_VK_KEY_0, ORX_VK_KEY_CH_UP}, ORXAPP_DIRENTRY_CANCELLED, 0},
        {"EXIT cancels", 1, 1, ORX_VK_KEY_1, {ORX_VK_KEY_EXIT}, ORXAPP_DIRENTRY_CANCELLED, 0},
    };
    ASSERT_EQ(IndexOfNumber(110), 4u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Watch(0);
        ORXAPP_UBSetLCNModeStatus(c.lcnMode);
        Start(c.first, c.switchFlag, c.keys);
        EXPECT_EQ(Result(), c.result);
        EXPECT_EQ(Watched(), c.watched);
        EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
    }
}

TEST_F(DirectEntryTest, ANumberWithoutAServiceWaitsForAnotherTry) {
    Start(ORX_VK_KEY_9, 1, {ORX_VK_KEY_9, ORX_VK_KEY_OK});
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(result_.load(), kPending) << "still open, its timer stopped";
    EXPECT_EQ(TopDialog(), (u32)ORXDLG_DIRECT_ENTRY);
    const std::vector<u32> screen = ORXTEST_Screen();
    for (i32 slot = 0; slot < 2; ++slot) {
        EXPECT_GT(WhiteIn(screen, 552 + 26 * slot, 55, 32, 34), 0u) << "digit in slot " << slot;
    }
    EXPECT_EQ(WhiteIn(screen, 552 + 26 * 2 + 4, 57, 20, 28), 0u) << "slot 2 empty";
    EXPECT_GT(WhiteIn(screen, 450, 96, 216, 26), 30u) << "\"Service NOT available\"";
    ExpectGolden("direntry_not_available");
    ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_EXIT), 0);
    EXPECT_EQ(Result(), ORXAPP_DIRENTRY_CANCELLED);
    EXPECT_EQ(Watched(), 0u);
}

TEST_F(DirectEntryTest, DigitsFillTheirSlotsOneToFour) {
    ORXAPP_UBSetLCNModeStatus(1);
    // Numbers without a service: the box stays open after its commit, for the screen to be read.
    const std::vector<std::vector<u32>> typed = {
        {}, {ORX_VK_KEY_9}, {ORX_VK_KEY_9, ORX_VK_KEY_8}, {ORX_VK_KEY_9, ORX_VK_KEY_8, ORX_VK_KEY_7}};
    for (size_t n = 0; n < typed.size(); ++n) {
        SCOPED_TRACE(n + 1);
        InUi([] { ORXTEST_ClearAllAreas(); });
        Start(ORX_VK_KEY_9, 1, typed[n]);
        ASSERT_TRUE(ORXTEST_SyncUi());
        const std::vector<u32> screen = ORXTEST_Screen();
        for (size_t slot = 0; slot <= typed[n].size(); ++slot) {
            EXPECT_GT(WhiteIn(screen, 552 + 26 * (i32)slot, 55, 32, 34), 0u) << "slot " << slot;
        }
        ExpectGolden(("direntry_digits_" + std::to_string(n + 1)).c_str());
        ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_EXIT), 0);
        EXPECT_EQ(Result(), ORXAPP_DIRENTRY_CANCELLED);
    }
}

}  // namespace
