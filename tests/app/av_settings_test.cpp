// The functional layer's outputs as the simulated chip received them: audio mode, aspect,
// video format, picture and OSD transparency mappings, volume and mute, the per-service
// volume over two services, and the factory reset on the simulated flash.
#include "app/av_settings.h"

#include "app/wakeup_timers.h"
#include "db/collection.h"
#include "db/db_facade.h"
#include "db/db_manager.h"
#include "db/manager_ops.h"
#include "db/monitoring.h"
#include "db/nav_fixture.h"
#include "db/si_parse.h"
#include "db/switching.h"
#include "gfx/gfx_layer.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/chipsim/avplay.h"
#include "platform/chipsim/disp.h"
#include "platform/chipsim/sim_record.h"
#include "platform/chipsim/snd.h"
#include "platform/chipsim/vo.h"
#include "platform/hal/av_module.h"
#include "platform/hal/av_player.h"
#include "support/av_power.h"
#include "support/gfx_screen.h"
#include "support/monitor_pass.h"

namespace {

// Calls the settings functions and reads the result back from the simulated chip, so a mapping is
// judged by what the device holds and not just by a return code. The fixture restarts the AV
// layer, opens an instance in gui4AVInstHandle and registers manager operations whose start and
// stop do nothing, so a switch runs without real collection. Tests that need services store them,
// build the list and only then switch. Settings live in globals, so SetUp puts sound state and
// volume level at known values before each test.
u32 NoCollection(u32, u32, u32, u32) { return 0; }
u32 NoStop(u32, u32) { return 0; }

// The sound device's volume for a level (the attenuation table of the AV layer).
i32 DbOfLevel(u32 level) {
    // Holds 21 entries for levels 0 to 20, so 21 is the first level out of range. Level 12 gives
    // -4, level 15 gives -2; levels 12 and 13 share a value, so the sound device alone cannot tell
    // them apart.
    const i32 attenuation[] = {70, 26, 20, 16, 14, 12, 10, 9, 8, 7, 6, 5, 4, 4, 3, 2, 2, 1, 1, 1, 0};
    return -attenuation[level];
}

class AvSettingsTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        // Powers down what an earlier test left running, so the Init below starts afresh.
        ORXTEST_PowerDownAv();
        ASSERT_EQ(ORXAVIF_Init(0, 0, 0, 0), 0u);
        ASSERT_EQ(ORXAVIF_Open(0, &gui4AVInstHandle), 0u);
        ORXDB_ManagerOps ops = {};
        ops.pfnDBStart = NoCollection;
        ops.pfnDBStop = NoStop;
        // The query is the real one, unlike start and stop.
        ops.pfnQuery = DBIF_USERQueryCallBack;
        ORXDB_RegisterManagerOps(&ops);
        // Each test begins muted; those that need sound on set it themselves.
        ORXAPP_SetMuteState(ORXAPP_SOUND_MUTED);
        ORXAPP_SetVolumeLevel(ORXAPP_INITIAL_VOLUME_LEVEL);
    }
    void TearDown() override {
        // The hooks are globals and would otherwise stay registered for the tests that follow.
        ORXDB_RegisterManagerOps(nullptr);
        ORXAV_SetServiceAudioQuery(nullptr);
        NavTest::TearDown();
    }
    // The index is the position in the list made by ORXDB_BuildAllList, which has to run first; 0
    // means success.
    static int SwitchTo(u16 index) {
        ORXDB_SwitchRequest request = {ORXDB_MODE_TV, ORXDB_SWITCH_SPECIFIC, gui4AVInstHandle, index, 0, 0};
        return DBIF_SwitchToService(&request);
    }
    static ORXSIM_DispState Display(u32 disp) {
        // Zeroed first, so a failed read reports an error and still returns defined values.
        ORXSIM_DispState s = {};
        EXPECT_TRUE(ORXSIM_DispGet(disp, &s));
        return s;
    }
    static ORXSIM_VoWindowState Window() {
        ORXSIM_VoWindowState w = {};
        EXPECT_TRUE(ORXSIM_VoGetWindow(hWin, &w));
        return w;
    }
};

TEST_F(AvSettingsTest, AudioModeChoicesReachTheSoundDevice) {
    struct Case {
        u32 choice;
        u32 trackMode;   // the sound device's: 0 stereo, 1 double mono, 2 double left, 3 double right
    };
    // Choices 1 and 2 pick left and right, 3 double mono. The unknown choice 9 falls back to
    // stereo and comes after a 2, so the device has to change for the case to pass.
    const Case cases[] = {{1, 2}, {0, 0}, {2, 3}, {3, 1}, {2, 3}, {9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        EXPECT_EQ(ORXFUN_SetAudioMode(gui4AVInstHandle, c.choice), 0u);
        EXPECT_EQ(ORXSIM_SndGetState().ui4TrackMode, c.trackMode);
    }
}

TEST_F(AvSettingsTest, AspectVideoFormatAndPictureSettingsReachTheDisplays) {
    struct Aspect {
        u32 setting;
        u32 ratio;
    };
    // Setting 1 is put between the others so that each expected ratio of 1 is a real change. The
    // unknown setting 7 gives 1 as well.
    for (const Aspect& c : {Aspect{1, 2}, Aspect{0, 1}, Aspect{1, 2}, Aspect{2, 1}, Aspect{1, 2}, Aspect{7, 1}}) {
        SCOPED_TRACE(c.setting);
        ORXAPP_SetAspectRatio(gui4AVInstHandle, c.setting);
        EXPECT_EQ(Window().stAttr.ui4AspectRatio, c.ratio);
    }

    // Indexed by setting: settings 0 and 1 map to themselves, then setting 2 jumps to format 5 and
    // 7 ends at 10.
    const u32 formats[] = {0, 1, 5, 6, 7, 8, 9, 10};
    for (u32 setting = 0; setting < 8; ++setting) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(SetVideoFormat(setting), 0u);
        EXPECT_EQ(Display(HI_UNF_DISP_HD).ui4Format, formats[setting]);
        EXPECT_EQ(Display(HI_UNF_DISP_HD).ui4IntfType, 0u);
    }
    EXPECT_NE(SetVideoFormat(8), 0u);
    // The refused setting 8 leaves the format of setting 7 in place.
    EXPECT_EQ(Display(HI_UNF_DISP_HD).ui4Format, 10u);

    struct Picture {
        u32 brightness, contrast, saturation, hue;
        u32 shownContrast;   // signed step around 0
    };
    // Contrast arrives as its distance from 128: 50 gives -78, 128 gives 0 and 200 gives 72. The
    // values above 255 show that only the low 8 bits of brightness and saturation arrive: 0x1FF
    // becomes 0xFF and 0x180 becomes 0x80.
    const Picture pictures[] = {{50, 50, 60, 70, (u32)-78}, {0x1FF, 128, 0x180, 5, 0}, {10, 200, 0, 0, 72}};
    for (const Picture& c : pictures) {
        SCOPED_TRACE(c.contrast);
        EXPECT_EQ(ORXFUN_SetVideoSettings(gui4AVInstHandle, c.brightness, c.contrast, c.saturation, c.hue), 0u);
        ORXSIM_DispState sd = Display(HI_UNF_DISP_SD);
        EXPECT_EQ(sd.ui4Brightness, c.brightness & 0xFF);
        EXPECT_EQ(sd.ui4Contrast, c.shownContrast);
        EXPECT_EQ(sd.ui4Saturation, c.saturation & 0xFF);
        EXPECT_EQ(sd.ui4Hue, c.hue);
    }
}

TEST_F(AvSettingsTest, OsdTransparencyByMenuShownAndSetting) {
    ORXTEST_StartGfx();
    struct Case {
        u32 shown, menu, setting;
        u32 alpha;
    };
    // With menu 1 the level is 200 whatever the setting. Without it, a shown display follows the
    // setting, from 254 for 0 down to 49 for 4, and a hidden one goes to 254. The last case
    // repeats setting 4 to show that the setting takes effect again after the hidden case.
    const Case cases[] = {
        {1, 1, 3, 200}, {0, 1, 0, 200}, {1, 0, 0, 254}, {1, 0, 1, 199},
        {1, 0, 2, 149}, {1, 0, 4, 49},  {0, 0, 3, 254}, {1, 0, 4, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << " menu " << c.menu << " setting " << c.setting);
        // Only stores the setting; the call below turns it into a layer level.
        ORXAPP_UBSetOSDTrans(c.setting);
        EXPECT_EQ(ORXFUN_SetOSDTransparency(c.shown, c.menu), 0u);
        EXPECT_EQ(ORXGFX_GetOsdTransLevel(ORXGFX_MAX_LAYER_INDEX), c.alpha);
    }
}

TEST_F(AvSettingsTest, RaisingTheVolumeWhileMutedSwitchesTheSoundOn) {
    // Brings the device in line with the muted flag from SetUp, so the later unmute is visible in
    // both.
    ORXAVIF_MuteControl(gui4AVInstHandle, 0, 0);
    ASSERT_TRUE(ORXSIM_SndGetState().bAnalogMute);
    EXPECT_EQ(ORXAPP_SetVolume(gui4AVInstHandle, 12), 0u);
    EXPECT_EQ(ORXAPP_GetMuteState(), ORXAPP_SOUND_ON);
    EXPECT_FALSE(ORXSIM_SndGetState().bAnalogMute);
    EXPECT_EQ(ORXSIM_SndGetState().i4VolumeDb, DbOfLevel(12));
    EXPECT_EQ(ORXAPP_GetVolumeLevel(), 12u);

    // Level 21 lies past the table; the refusal must leave both the device and the stored level at
    // 12.
    EXPECT_NE(ORXAPP_SetVolume(gui4AVInstHandle, 21), 0u);
    EXPECT_EQ(ORXSIM_SndGetState().i4VolumeDb, DbOfLevel(12));
    EXPECT_EQ(ORXAPP_GetVolumeLevel(), 12u);
}

TEST_F(AvSettingsTest, MuteTogglesTheSoundDevice) {
    // SetUp left the flag muted, so it is switched on for the first toggle to mute.
    ORXAPP_SetMuteState(ORXAPP_SOUND_ON);
    ORXAPP_SetMuteControl(gui4AVInstHandle);
    EXPECT_EQ(ORXAPP_GetMuteState(), ORXAPP_SOUND_MUTED);
    EXPECT_TRUE(ORXSIM_SndGetState().bAnalogMute);
    EXPECT_TRUE(ORXSIM_SndGetState().bDigitalMute);
    ORXAPP_SetMuteControl(gui4AVInstHandle);
    EXPECT_EQ(ORXAPP_GetMuteState(), ORXAPP_SOUND_ON);
    EXPECT_FALSE(ORXSIM_SndGetState().bAnalogMute);
    // A flag that is neither state counts as sound on and mutes.
    ORXAPP_SetMuteState(5);
    ORXAPP_SetMuteControl(gui4AVInstHandle);
    EXPECT_EQ(ORXAPP_GetMuteState(), ORXAPP_SOUND_MUTED);
    EXPECT_TRUE(ORXSIM_SndGetState().bAnalogMute);
}

TEST_F(AvSettingsTest, EachServiceKeepsItsOwnLevelWithVolumeTypeOne) {
    Store({{0, 11, 0, Net(1)}, {0, 12, 0, Net(2)}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    gpstUserDBInfoStruct->ui2CurrentTp = 0;
    ORXAPP_UBSetVolumeType(1);
    // The shared level is 9, different from the 15 and 3 given to the services, so a mix-up would
    // show.
    ORXAPP_UBSetVolumeLevel(9);
    ASSERT_EQ(ORXAPP_SetVolume(gui4AVInstHandle, 9), 0u);

    ASSERT_EQ(SwitchTo(0), 0);
    u32 level = 15;
    // A last argument of 1 sets the level, 0 reads it back into the variable.
    ASSERT_EQ(ORXFUN_GetAndSetVolume(gui4AVInstHandle, &level, 1), 0u);
    ASSERT_EQ(SwitchTo(1), 0);
    level = 3;
    ASSERT_EQ(ORXFUN_GetAndSetVolume(gui4AVInstHandle, &level, 1), 0u);
    EXPECT_EQ(ORXSIM_SndGetState().i4VolumeDb, DbOfLevel(3));

    ASSERT_EQ(SwitchTo(0), 0);
    // The switch alone brings back -2, the value of level 15, without a volume call.
    EXPECT_EQ(ORXSIM_SndGetState().i4VolumeDb, DbOfLevel(15));
    // The variable still holds 3 here, so reading 15 proves that it was written.
    ASSERT_EQ(ORXFUN_GetAndSetVolume(gui4AVInstHandle, &level, 0), 0u);
    EXPECT_EQ(level, 15u);
    ASSERT_EQ(SwitchTo(1), 0);
    EXPECT_EQ(ORXSIM_SndGetState().i4VolumeDb, DbOfLevel(3));
    // The level for all services is not touched by the services' own ones.
    EXPECT_EQ(ORXAPP_UBGetVolumeLevel(), 9u);

    // Type 0 goes back to the shared level, although service 1 still has its own 3.
    ORXAPP_UBSetVolumeType(0);
    ASSERT_EQ(ORXFUN_GetAndSetVolume(gui4AVInstHandle, &level, 0), 0u);
    EXPECT_EQ(level, 9u);
    level = 21;
    EXPECT_NE(ORXFUN_GetAndSetVolume(gui4AVInstHandle, &level, 1), 0u);
    EXPECT_EQ(ORXAPP_UBGetVolumeLevel(), 9u);
}

TEST_F(AvSettingsTest, FactoryResetKeepsTheDatesAndLeavesDefaultsNoServicesAndNoTimer) {
    Store({{0, 11, 0, Net(1)}, {0, 12, 0, Net(2)}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    ASSERT_EQ(ORXAPP_InitDefaultUBI(), 0);
    ORXAPP_SetBootInfo(1, 2, 2020);
    ORXAPP_SetHitInfo(3, 4, 2021);
    // These values differ from the defaults checked below, such as volume 15 against 9 and aspect
    // 0 against 2, so a reset that did nothing would fail.
    ORXAPP_UBSetVolumeLevel(15);
    ORXAPP_UBSetAspectratio(0);
    ORXAPP_UBSetVIDMode(3);
    ORXAPP_UBSetLCNModeStatus(0);
    astNavDvbWkTmrInfo[0] = ORXWKTMR_TimerRec{0, 2, 0, 0, 11, 1, 0, 7200, 9000, 0, 0};
    // Puts the changed values into flash, so the reset has to replace them there and not just in
    // memory.
    ASSERT_EQ(ORXDBIF_SaveDBInNvm(), 0);

    EXPECT_EQ(ORXFUN_DoFactoryReset(), 0);
    EXPECT_EQ(ORXSIM_SndGetState().i4VolumeDb, DbOfLevel(9));
    EXPECT_EQ(Display(HI_UNF_DISP_HD).ui4Format, 0u);

    // Drops the copies in memory so that the checks below see what the reset wrote to flash.
    ForgetMemory();
    ASSERT_EQ(ORXDBFLASHIF_ReadListsFromFlash(ORXDB_LIST_ALL), 0);
    EXPECT_EQ(ORXAPP_UBGetUBIVersion(), ORXAPP_UBI_VERSION);
    EXPECT_EQ(ORXAPP_UBGetVolumeLevel(), 9u);
    EXPECT_EQ(ORXAPP_UBGetAspectratio(), 2u);
    EXPECT_EQ(ORXAPP_UBGetLCNModeStatus(), 1u);
    EXPECT_EQ(ORXAPP_GetBootDate(), 1u);
    EXPECT_EQ(ORXAPP_GetBootMonth(), 2u);
    EXPECT_EQ(ORXAPP_GetBootYear(), 2020u);
    EXPECT_EQ(ORXAPP_GetHitDate(), 3u);
    EXPECT_EQ(ORXAPP_GetHitMonth(), 4u);
    EXPECT_EQ(ORXAPP_GetHitYear(), 2021u);
    for (const ORXWKTMR_TimerRec& t : astNavDvbWkTmrInfo) EXPECT_EQ(t.ui4RepeatMode, 0u);
    // Starts at 99 so that the 0 expected below must come from the call.
    u16 services = 99;
    ASSERT_EQ(ORXDB_GetTotalNoOfDigitalServices(&services), 0);
    EXPECT_EQ(services, 0u);
}

// A service with two audio tracks on the monitored carrier: choosing the other track stores it
// and hands its PID to the live player; choosing the track already chosen changes nothing.
TEST_F(AvSettingsTest, AudioTrackChoiceReachesThePlayer) {
    Store({{0, 11, 0, Net(1)}});
    ORXDB_ServiceInfo svc = Stored(0);
    svc.ui2AudioCount = 2;
    // Gives the second track its own PID, by which the player's change can be recognised.
    svc.aui2AudioPids[1] = 0x312;
    ASSERT_EQ(ORXDB_UpdateServiceDataInTSDB(0, 0, &svc), 0);
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    gpstUserDBInfoStruct->ui2CurrentTp = 0;
    ASSERT_EQ(SwitchTo(0), 0);

    // One monitoring pass that found the service as stored, with its two tracks.
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(0);
    // Kept because the monitoring pass works on this shared instance; the end of the test puts it
    // back.
    const u32 inUse = inst->ui4InUse;
    ASSERT_NO_FATAL_FAILURE(ORXTEST_MonitorPassFound(DbTestCarrier(0), svc, nullptr));

    // Cleared just before the choices, so the Stop count covers only the first of them.
    ORXSIM_RecordClear();
    EXPECT_EQ(ORXFUN_SetAudioTracklang(0), 0u);
    EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_AVPLAY_Stop"), 0u) << "the track already chosen";
    EXPECT_EQ(ORXFUN_SetAudioTracklang(1), 0u);
    ORXSIM_AvplayState player;
    ASSERT_TRUE(ORXSIM_AvplayGetState(hAvplay, &player));
    EXPECT_EQ(player.ui4AudioPid, 0x312u);
    EXPECT_EQ(Stored(0).ui1AudioIndex, 1u);
    // The lower 13 bits of the word hold the PID.
    EXPECT_EQ(Stored(0).ui4AudioWord & 0x1FFF, 0x312u);
    // The service has two tracks, so index 5 must be refused.
    EXPECT_NE(ORXFUN_SetAudioTracklang(5), 0u);

    // The monitoring data is global and would outlive the test.
    ORXDBMGR_FreeShadows(0);
    ORXDB_FreeRAMServiceStruct(0);
    inst->ui4InUse = inUse;
}

// The mute icon's square at (20, 28): drawn while muted, cleared to transparent with the sound
// on, and cleared before a dialog is created with the sound on.
TEST_F(AvSettingsTest, MuteIconFollowsTheSoundAndADialogCreationClearsIt) {
    ORXTEST_StartGfx();
    ORXTEST_ClearAllAreas();
    // Reads the pixel 24 right of and 24 below the icon's corner: row 52, column 44 on a screen
    // 720 wide, index 52 * 720 + 44 = 37484.
    auto iconCentre = [] { return ORXTEST_Screen()[(28 + 24) * 720 + 20 + 24]; };
    ORXAPP_DrawMuteUnMuteIcon();
    // The top 8 bits are the alpha, so any value but 0 there means something visible was drawn.
    EXPECT_NE(iconCentre() >> 24, 0u) << "muted: the icon is drawn";
    ORXAPP_SetMuteState(ORXAPP_SOUND_ON);
    ORXAPP_DrawMuteUnMuteIcon();
    EXPECT_EQ(iconCentre(), 0u) << "sound on: the square is transparent";

    ORXAPP_SetMuteState(ORXAPP_SOUND_MUTED);
    ORXAPP_DrawMuteUnMuteIcon();
    // Changes the flag without drawing, so the icon is still on screen when the dialog is created.
    ORXAPP_SetMuteState(ORXAPP_SOUND_ON);
    // No dialog results from the null arguments, yet the icon must be gone: the clearing does not
    // depend on a successful creation.
    EXPECT_EQ(ORXAPP_CreateDialog(hVpHandle, nullptr, nullptr), ORXGFX_NO_DLG);
    EXPECT_EQ(iconCentre(), 0u);
}

}  // namespace
