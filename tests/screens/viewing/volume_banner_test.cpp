// The volume keys and the volume banner in the real UI task (the control task closes the
// banner before its UP and DOWN would arrive on the running box, so those are driven here):
// the level's bounds, MUTE, the bar widths of every level, the shorter bar after a step down,
// and the mute icon after the banner over and away from the event guide.
#include "screens/viewing/volume_banner.h"

#include "platform/chipsim/hi_flash.h"
#include "screens/viewing/zap_fixture.h"

namespace {

constexpr i32 kBarX = 218, kBarY = 479, kBarH = 16;

class VolumeBannerTest : public ZapTest {
protected:
    void SetUp() override {
        ZapTest::SetUp();
        StoreTv(3);
        Watch(0);
        ORXAPP_UBSetVolumeType(0);
    }
    static void SetLevel(u32 level) {
        InUi([level] {
            u32 l = level;
            ORXFUN_GetAndSetVolume(gui4AVInstHandle, &l, 1);
        });
    }
    static u32 Level() {
        u32 level = 99;
        ORXFUN_GetAndSetVolume(gui4AVInstHandle, &level, 0);
        return level;
    }
    // The white run of the bar's middle row from its left end.
    static i32 BarWidthOnScreen() {
        const std::vector<u32> screen = ORXTEST_Screen();
        i32 w = 0;
        while (kBarX + w < 720 && White(Pixel(screen, kBarX + w, kBarY + kBarH / 2))) ++w;
        return w;
    }
};

TEST_F(VolumeBannerTest, BarWidthsOfEveryLevel) {
    const u32 widths[21] = {0, 10, 20, 31, 41, 52, 62, 73, 83, 94, 104, 114, 125, 135, 146, 156, 167, 177, 188, 198, 209};
    for (u32 level = 0; level <= 20; ++level) EXPECT_EQ(ORXAPP_VOLBAN_BarWidth(level), widths[level]) << level;
}

// Each case: the stored level and sound, the key, then the level, the sound and whether the
// banner is open.
TEST_F(VolumeBannerTest, VolumeKeysStepWithinTheirBounds) {
    struct Case {
        const char* what;
        u32 level, sound, key;
        u32 newLevel, newSound;
        bool banner;
    };
    const Case cases[] = {
        {"VOL+ at 20 stays", 20, ORXAPP_SOUND_ON, ORX_VK_KEY_VOL_UP, 20, ORXAPP_SOUND_ON, true},
        {"VOL- at 0 stays", 0, ORXAPP_SOUND_ON, ORX_VK_KEY_VOL_DOWN, 0, ORXAPP_SOUND_ON, true},
        {"VOL+ while muted unmutes and steps", 7, ORXAPP_SOUND_MUTED, ORX_VK_KEY_VOL_UP, 8, ORXAPP_SOUND_ON, true},
        {"MUTE toggles and opens nothing", 7, ORXAPP_SOUND_ON, ORX_VK_KEY_MUTE, 7, ORXAPP_SOUND_MUTED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXTEST_ResetUi();
        SetLevel(c.level);
        ORXAPP_SetMuteState(c.sound);
        InUi([&] { ORXAPP_VolumeHandling(c.key, 1); });
        EXPECT_EQ(Level(), c.newLevel);
        EXPECT_EQ(ORXAPP_GetMuteState(), c.newSound);
        EXPECT_EQ(TopDialog() == ORXDLG_VOLUME_BANNER, c.banner);
    }
    ORXAPP_SetMuteState(ORXAPP_SOUND_ON);
}

TEST_F(VolumeBannerTest, TheBarIsAsLongAsTheLevel) {
    struct Case {
        u32 level;
        const char* golden;
    };
    const Case cases[] = {{0, "volume_0"}, {7, "volume_7"}, {20, "volume_20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ORXTEST_ResetUi();
        // A step down to the level, or up against the top for 20.
        const bool top = c.level == 20;
        SetLevel(top ? 20 : c.level + 1);
        InUi([top] { ORXAPP_VolumeHandling(top ? ORX_VK_KEY_VOL_UP : ORX_VK_KEY_VOL_DOWN, 1); });
        ASSERT_EQ(Level(), c.level);
        EXPECT_EQ(BarWidthOnScreen(), (i32)ORXAPP_VOLBAN_BarWidth(c.level));
        const std::vector<u32> screen = ORXTEST_Screen();
        EXPECT_GT(WhiteIn(screen, 438, 481, c.level == 20 ? 52 : 32, 16), 3u) << "the number";
        ExpectGolden(c.golden);
    }
}

TEST_F(VolumeBannerTest, AStepDownLeavesNoWhiteBehindTheShorterBar) {
    SetLevel(19);
    InUi([] { ORXAPP_VolumeHandling(ORX_VK_KEY_VOL_UP, 1); });
    ASSERT_EQ(BarWidthOnScreen(), 209);
    Key(ORX_VK_KEY_LEFT);
    EXPECT_EQ(Level(), 19u);
    const i32 w = (i32)ORXAPP_VOLBAN_BarWidth(19);
    EXPECT_EQ(BarWidthOnScreen(), w);
    EXPECT_EQ(WhiteIn(ORXTEST_Screen(), kBarX + w, kBarY, 437 - (kBarX + w) + 1, kBarH), 0u);
    Key(ORX_VK_KEY_RIGHT);
    EXPECT_EQ(Level(), 20u);
    EXPECT_EQ(BarWidthOnScreen(), 209);
}

TEST_F(VolumeBannerTest, UpAndDownCloseTheBannerAndSaveTheLevel) {
    SetLevel(5);
    InUi([] { ORXAPP_VolumeHandling(ORX_VK_KEY_VOL_UP, 1); });
    const u32 saves = ORXSIM_FlashOpCount("adb", ORXSIM_FLASH_WRITE);
    Key(ORX_VK_KEY_DOWN);
    EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_GT(ORXSIM_FlashOpCount("adb", ORXSIM_FLASH_WRITE), saves) << "the exit saves the settings";
    EXPECT_EQ(ORXAPP_UBGetVolumeLevel(), 6u);
}

TEST_F(VolumeBannerTest, TheMuteIconAfterTheBannerSitsByTheScreenBelow) {
    struct Case {
        const char* what;
        bool guide;
        i32 x, y;
    };
    const Case cases[] = {{"over the event guide", true, 220, 60}, {"elsewhere", false, 20, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXTEST_ResetUi();
        ORXAPP_SetMuteState(ORXAPP_SOUND_ON);
        if (c.guide) {
            InUi([] {
                ORXGFX_CntrlDesc d = {};
                d.ui2Id = ORXDLG_EVENT_GUIDE;
                d.stRect = {0, 0, 10, 10};
                d.ui4DrawMode = 1;
                ORXGFX_CreateDialog(hVpHandle, &d, nullptr);
            });
        }
        InUi([] {
            ORXAPP_VOLBAN_Dialog(ORX_VK_KEY_VOL_UP);
            ORXAPP_SetMuteState(ORXAPP_SOUND_MUTED);
            ORXGFX_DeleteDialog(ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_VOLUME_BANNER), 1, 0);
        });
        const std::vector<u32> screen = ORXTEST_Screen();
        u32 opaque = 0;
        for (i32 y = c.y; y < c.y + 38; ++y)
            for (i32 x = c.x; x < c.x + 48; ++x) opaque += (Pixel(screen, x, y) >> 24) != 0 ? 1 : 0;
        EXPECT_GT(opaque, 100u);
    }
    ORXAPP_SetMuteState(ORXAPP_SOUND_ON);
}

}  // namespace
