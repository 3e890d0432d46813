// The control socket's observation requests: the state line tells what the simulated
// hardware holds, the record request gives stamped calls by prefix, the flash request
// switches the flash faults, and the pools and application words come through the
// host-hook seam.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/chipsim/avplay.h"
#include "platform/chipsim/control_socket.h"
#include "platform/chipsim/disp.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/gpio.h"
#include "platform/chipsim/hi_flash.h"
#include "platform/chipsim/hi_unf_dmx.h"
#include "platform/chipsim/hi_unf_tuner.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/host_hooks.h"
#include "platform/chipsim/sim_record.h"
#include "platform/chipsim/snd.h"
#include "platform/chipsim/vo.h"
#include "support/acquisition_env.h"

namespace {

// Sends request texts straight to the control handler, without a socket, and checks the replies
// against what was done to the simulated chip just before. Ask returns the whole reply and Word
// picks one value out of a fresh state reply, so a test can change the hardware and read the
// effect at once. The chip, its flash faults and the hooks are shared by the whole program, so the
// fixture resets them around each test. Tests that touch the tuner or demux 0 take extra care,
// because other tests may be using those.
std::string Ask(const std::string& request, bool* ok = nullptr) {
    std::string reply;
    bool good = ORXSIM_ControlHandle(request, &reply);
    if (ok) *ok = good;
    return reply;
}

// The value of one word of the state line.
std::string Word(const std::string& name) {
    std::istringstream words(Ask("state"));
    std::string word;
    while (words >> word) {
        // The "=" is part of the comparison, so a name never matches a longer one that begins with
        // it. For "av" the first three characters must be "av=", and what follows them is the
        // value. The leading "ok" of the reply simply fails to match.
        if (word.compare(0, name.size() + 1, name + "=") == 0) return word.substr(name.size() + 1);
    }
    // This text differs from "-", "none" and "?", which are real values, so a word that is absent
    // cannot pass for an idle one.
    return "(missing)";
}

class ControlSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXSIM_ResetAll();
        ORXSIM_FlashReset();
        ORXSIM_SetPoolsHook(nullptr);
        ORXSIM_SetUiStateHook(nullptr);
    }
    // The same reset runs afterwards, so no hook or flash fault set here reaches a later test.
    void TearDown() override { SetUp(); }
};

TEST_F(ControlSocketTest, StateOfAFreshBoxHasEveryWord) {
    // The tuner is the driver's of the acquisition tests in this program: a lease gives it back.
    ORXTEST_ChipLease lease;
    // The fixture's reset is not relied on for the tuner: it is reset here, once the lease is
    // held.
    ORXSIM_TunerReset();
    EXPECT_EQ(Word("carrier"), "none");
    EXPECT_EQ(Word("av"), "-");
    EXPECT_EQ(Word("stills"), "0");
    EXPECT_EQ(Word("displays"), "-");
    EXPECT_EQ(Word("led"), "off") << "pins are inputs at power-on";
    EXPECT_EQ(Word("volume"), "-");
    EXPECT_EQ(Word("mute"), "0");
    EXPECT_EQ(Word("dmx0"), "-");
    EXPECT_EQ(Word("windows"), "-");
    EXPECT_EQ(Word("dialogs"), "?") << "unknown until the application tells";
    EXPECT_EQ(Word("popup"), "?");
    EXPECT_EQ(Ask("state").compare(0, 3, "ok "), 0);
}

TEST_F(ControlSocketTest, LedWordFollowsThePinsAsWired) {
    ASSERT_EQ(HI_UNF_GPIO_Init(), 0u);
    // Direction 0 makes the pin an output. This has to come first, since a pin that is still an
    // input does not light its LED whatever level is written.
    HI_UNF_GPIO_SetDirBit(ORXSIM_GPIO_LED_RED, 0);
    HI_UNF_GPIO_SetDirBit(ORXSIM_GPIO_LED_GREEN, 0);
    struct Case {
        uint32_t red, green;   // levels; 0 lights
        const char* led;
    } cases[] = {{1, 0, "green"}, {0, 1, "red"}, {0, 0, "red+green"}, {1, 1, "off"}};
    for (const Case& c : cases) {
        HI_UNF_GPIO_WriteBit(ORXSIM_GPIO_LED_RED, c.red);
        HI_UNF_GPIO_WriteBit(ORXSIM_GPIO_LED_GREEN, c.green);
        EXPECT_EQ(Word("led"), c.led);
    }
}

TEST_F(ControlSocketTest, DisplaysAndSoundAsTheyWereLeft) {
    ASSERT_EQ(HI_UNF_DISP_Init(), 0u);
    ASSERT_EQ(HI_UNF_DISP_Open(1), 0u);
    EXPECT_EQ(Word("displays"), "1");
    ASSERT_EQ(HI_UNF_DISP_Open(0), 0u);
    // Display 1 was opened first but is listed second: the order follows the display numbers, not
    // the calls.
    EXPECT_EQ(Word("displays"), "0,1");
    HI_UNF_DISP_Close(0);
    HI_UNF_DISP_Close(1);
    EXPECT_EQ(Word("displays"), "-");
    ASSERT_EQ(HI_UNF_SND_Init(), 0u);
    ASSERT_EQ(HI_UNF_SND_Open(0), 0u);
    HI_UNF_SND_SetAbsoluteVolume(0, -12);
    EXPECT_EQ(Word("volume"), "-12");
    HI_UNF_SND_SetDigitalMute(0, 1);
    EXPECT_EQ(Word("mute"), "1");
    // The digital mute is lifted before the analog one is set, so the next "1" can only come from
    // the analog mute.
    HI_UNF_SND_SetDigitalMute(0, 0);
    HI_UNF_SND_SetAnalogMute(0, 1);
    EXPECT_EQ(Word("mute"), "1") << "either mute silences the box";
    HI_UNF_SND_SetAnalogMute(0, 0);
    EXPECT_EQ(Word("mute"), "0");
}

// The picture's place on the output: a window moved by the application shows its new rectangle.
TEST_F(ControlSocketTest, WindowsWordGivesEachVideoWindowsOutputRectangle) {
    ASSERT_EQ(HI_UNF_VO_Init(0), 0u);
    HI_UNF_VO_WindowAttr attr = {};
    attr.stOutputRect = {0, 0, 1920, 1080};
    uint32_t first = 0, second = 0;
    ASSERT_EQ(HI_UNF_VO_CreateWindow(&attr, &first), 0u);
    EXPECT_EQ(Word("windows"), "0,0,1920x1080");
    // A rectangle reads x,y,widthxheight. As it has commas inside, windows are separated by a
    // semicolon.
    attr.stOutputRect = {168, 84, 538, 356};
    // The window keeps its handle and its place in the list when it moves; only the rectangle
    // changes.
    ASSERT_EQ(HI_UNF_VO_SetWindowAttr(first, &attr), 0u);
    attr.stOutputRect = {0, 0, 720, 576};
    ASSERT_EQ(HI_UNF_VO_CreateWindow(&attr, &second), 0u);
    EXPECT_EQ(Word("windows"), "168,84,538x356;0,0,720x576");
    HI_UNF_VO_DestroyWindow(first);
    EXPECT_EQ(Word("windows"), "0,0,720x576");
    // The second window was not destroyed, so the "-" below shows that shutting the output down
    // drops the windows that are left.
    HI_UNF_VO_DeInit();
    EXPECT_EQ(Word("windows"), "-");
}

TEST_F(ControlSocketTest, Demux0WordListsPidsOfOpenSectionChannelsOnly) {
    // With the stream off, no packets from the simulated network reach the channels while the test
    // runs.
    ORXSIM_DmxSetStreamEnabled(0);
    ASSERT_EQ(HI_UNF_DMX_Init(), HI_SUCCESS);
    HI_UNF_DMX_CHAN_ATTR_S attr = {4116, HI_UNF_DMX_CHAN_TYPE_SEC, HI_UNF_DMX_CHAN_CRC_MODE_FORBID,
                                   HI_UNF_DMX_CHAN_OUTPUT_MODE_PLAY};
    HI_HANDLE open1 = 0, open2 = 0, created = 0;
    for (HI_HANDLE* ch : {&open1, &open2, &created}) ASSERT_EQ(HI_UNF_DMX_CreateChannel(0, &attr, ch), HI_SUCCESS);
    HI_UNF_DMX_SetChannelPID(open1, 0x11);
    HI_UNF_DMX_SetChannelPID(open2, 0x0);
    // This channel gets a PID but is never opened, so 0x12 must not show up in the list.
    HI_UNF_DMX_SetChannelPID(created, 0x12);
    HI_UNF_DMX_OpenChannel(open1);
    HI_UNF_DMX_OpenChannel(open2);
    // 0x11 was set and opened first, yet 0x0 leads: the list does not follow the order of opening.
    EXPECT_EQ(Word("dmx0"), "0x0,0x11");
    HI_UNF_DMX_CloseChannel(open2);
    EXPECT_EQ(Word("dmx0"), "0x11");
    // Demux 0 may be the driver's of another test in this program: the channels go one by one
    // and the chip stays initialised.
    for (HI_HANDLE ch : {open1, open2, created}) HI_UNF_DMX_DestroyChannel(ch);
    EXPECT_EQ(Word("dmx0"), "-");
    // Other tests count on a running stream, so it is switched back on.
    ORXSIM_DmxSetStreamEnabled(1);
}

TEST_F(ControlSocketTest, CarrierWordIsTheFrequencyTheTunerHoldsLocked) {
    ORXTEST_ChipLease lease;
    char tmpl[] = "/tmp/orxnet-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = tmpl;
    // A line starts with frequency, symbol rate and modulation. The second one, 314000 6900 256,
    // is what the connect below asks for as 314000, 6900000 and QAM 256. The .ts files it names
    // are not created, and the tuner locks without them. The temporary stream closes here, before
    // the folder is loaded.
    std::ofstream(folder + "/network.conf") << "306000 6875 64 home.ts\n314000 6900 256 other.ts\n";
    ORXSIM_TunerReset();
    ASSERT_EQ(ORXSIM_NetworkLoad(folder.c_str()), 0);
    // The short delay keeps the test quick and leaves the lock far inside the 2000 ms that the
    // connect allows.
    ORXSIM_TunerSetLockDelayMs(10);
    ASSERT_EQ(HI_UNF_TUNER_Init(), HI_SUCCESS);
    ASSERT_EQ(HI_UNF_TUNER_Open(0), HI_SUCCESS);
    HI_UNF_TUNER_CONNECT_PARA_S other = {HI_UNF_TUNER_SIG_TYPE_CAB, 314000, 6900000, HI_UNF_MOD_TYPE_QAM_256, 0};
    ASSERT_EQ(HI_UNF_TUNER_Connect(0, &other, 2000), HI_SUCCESS);
    EXPECT_EQ(Word("carrier"), "314000");
    // No line of network.conf has 330000, so nothing can lock. The result of the connect is
    // ignored: what counts is that the earlier lock on 314000 is gone from the state line.
    HI_UNF_TUNER_CONNECT_PARA_S nothing = {HI_UNF_TUNER_SIG_TYPE_CAB, 330000, 6900000, HI_UNF_MOD_TYPE_QAM_256, 0};
    HI_UNF_TUNER_Connect(0, &nothing, 0);
    EXPECT_EQ(Word("carrier"), "none");
    ORXSIM_TunerReset();
    std::error_code ec;
    // The error code form does not throw, so a failed clean-up cannot end the test with an
    // exception.
    std::filesystem::remove_all(folder, ec);
}

// Each player that decodes shows its running PIDs; a stopped channel shows "-", and every
// still picture decoded counts.
TEST_F(ControlSocketTest, AvWordShowsWhatEachPlayerDecodes) {
    ASSERT_EQ(HI_UNF_AVPLAY_Init(), 0u);
    HI_UNF_AVPLAY_Config config;
    HI_UNF_AVPLAY_GetDefaultConfig(&config, HI_UNF_AVPLAY_STREAM_TS);
    uint32_t tv = 0, radio = 0;
    ASSERT_EQ(HI_UNF_AVPLAY_Create(&config, &tv), 0u);
    ASSERT_EQ(HI_UNF_AVPLAY_Create(&config, &radio), 0u);
    // Both channels are opened on both players, though the radio will only start audio. Neither an
    // open channel nor a PID set on it is enough to appear in the word; it has to be started.
    for (uint32_t h : {tv, radio}) ASSERT_EQ(HI_UNF_AVPLAY_ChnOpen(h, HI_UNF_AVPLAY_CHN_BOTH, nullptr), 0u);
    const uint32_t video = 0x200, audio = 0x201, radioAudio = 0x301;
    HI_UNF_AVPLAY_SetAttr(tv, HI_UNF_AVPLAY_ATTR_VID_PID, &video);
    HI_UNF_AVPLAY_SetAttr(tv, HI_UNF_AVPLAY_ATTR_AUD_PID, &audio);
    HI_UNF_AVPLAY_SetAttr(radio, HI_UNF_AVPLAY_ATTR_AUD_PID, &radioAudio);
    EXPECT_EQ(Word("av"), "-") << "PIDs set, nothing started";
    ASSERT_EQ(HI_UNF_AVPLAY_Start(tv, HI_UNF_AVPLAY_CHN_BOTH, nullptr), 0u);
    EXPECT_EQ(Word("av"), "0x200/0x201");
    ASSERT_EQ(HI_UNF_AVPLAY_Start(radio, HI_UNF_AVPLAY_CHN_AUD, nullptr), 0u);
    // Players are separated by commas, and within a player video comes before the slash and audio
    // after it. The radio has no video running, hence "-/0x301".
    EXPECT_EQ(Word("av"), "0x200/0x201,-/0x301");
    HI_UNF_AVPLAY_Stop(tv, HI_UNF_AVPLAY_CHN_BOTH, nullptr);
    // A player with nothing running drops out of the word altogether. The "-/0x301" left is the
    // radio; the stopped player does not remain as "-/-".
    EXPECT_EQ(Word("av"), "-/0x301");
    uint8_t still[] = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x33};
    HI_UNF_AVPLAY_IFrame frame = {still, sizeof(still), 0};
    EXPECT_EQ(Word("stills"), "0");
    // The player was stopped above but still exists, and a still picture decoded on it counts all
    // the same.
    HI_UNF_AVPLAY_DecodeIFrame(tv, &frame, nullptr);
    EXPECT_EQ(Word("stills"), "1");
}

// Stands in for the application: it writes its words, already in name=value form and separated by
// a space, and returns 0 for success. They become part of the state line, where Word finds them
// like the chip's own.
int UiWords(char* text, size_t size) {
    snprintf(text, size, "dialogs=88,4 popup=211");
    return 0;
}
// A result other than 0 means there is no answer, and the state line falls back to "?" instead of
// keeping the values from the earlier hook.
int UiFails(char*, size_t) { return 1; }

TEST_F(ControlSocketTest, ApplicationWordsComeThroughTheirHook) {
    ORXSIM_SetUiStateHook(UiWords);
    EXPECT_EQ(Word("dialogs"), "88,4");
    EXPECT_EQ(Word("popup"), "211");
    ORXSIM_SetUiStateHook(UiFails);
    EXPECT_EQ(Word("dialogs"), "?");
}

TEST_F(ControlSocketTest, RecordGivesStampedLinesOfThePrefixInOrder) {
    ORXSIM_Record("HI_UNF_TEST_Call", "1");
    // This name begins with the requested text but goes on, and it is not listed: the reply counts
    // 2, the calls with arguments 1 and 3.
    ORXSIM_Record("HI_UNF_TEST_CallOther", "2");
    ORXSIM_Record("HI_UNF_TEST_Call", "3");
    bool ok = false;
    std::istringstream reply(Ask("record HI_UNF_TEST_Call", &ok));
    ASSERT_TRUE(ok);
    std::string head, line;
    std::getline(reply, head);
    EXPECT_EQ(head, "ok 2");
    // Starting at -1 lets the first stamp be 0. Stamps may be equal, since calls can fall in the
    // same millisecond, but they may not go back.
    long last = -1;
    for (const char* args : {"1", "3"}) {
        ASSERT_TRUE(std::getline(reply, line));
        char* rest = nullptr;
        long ms = strtol(line.c_str(), &rest, 10);
        EXPECT_GE(ms, last) << line;
        last = ms;
        // strtol stops at the space after the stamp, so the rest of the line can be compared
        // exactly although the time itself is not known.
        EXPECT_EQ(std::string(rest), std::string(" HI_UNF_TEST_Call ") + args);
    }
    EXPECT_FALSE(std::getline(reply, line));
    EXPECT_EQ(Ask("record NOTHING_RECORDED"), "ok 0");
    // Without a prefix the record is given whole. The count of 3 holds because the record was
    // empty when the test began.
    std::string all = Ask("record");
    EXPECT_EQ(all.compare(0, 5, "ok 3\n"), 0) << all;
}

TEST_F(ControlSocketTest, FlashRequestsSwitchTheFaultsOfAPartition) {
    struct Case {
        const char* request;
        bool ok;
        const char* reply;
    } cases[] = {
        {"flash fail adb write 1 2 64", true, "ok"},
        {"flash fail adb read", true, "ok"},
        {"flash fail otaconfig open 0 always", true, "ok"},
        {"flash fail nosuch read", false, "err no partition nosuch"},
        {"flash fail adb format", false, "err bad operation format"},
        {"flash fail adb read x", false, "err bad number"},
        {"flash fail adb read 0 0", false, "err bad number"},
        {"flash wipe adb read", false, "err bad action"},
        {"flash count adb write", true, "ok 0"},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        // The requests run in order and the faults they set stay armed for the flash calls below.
        // A refused request must change nothing: after "read x" and "read 0 0" there is still
        // exactly one failing read.
        EXPECT_EQ(Ask(c.request, &ok), c.reply) << c.request;
        EXPECT_EQ(ok, c.ok) << c.request;
    }
    // The fault set with "always" does not wear off, so this partition cannot be opened until the
    // faults are cleared.
    EXPECT_EQ(HI_Flash_OpenByName("otaconfig"), -1);
    int32_t h = HI_Flash_OpenByName("adb");
    ASSERT_GT(h, 0);
    uint8_t data[128];
    memset(data, 0, sizeof(data));
    EXPECT_EQ(HI_Flash_Read(h, 0, data, 16, 0), -1) << "one read fails";
    EXPECT_EQ(HI_Flash_Read(h, 0, data, 16, 0), 16);
    // The request was "write 1 2": one write passes, the next two fail, and the fourth passes
    // again as the fault is used up.
    EXPECT_EQ(HI_Flash_Write(h, 0, data, 128, 0), 128) << "one write passes first";
    EXPECT_EQ(HI_Flash_Write(h, 0, data, 128, 0), -1);
    EXPECT_EQ(HI_Flash_Write(h, 0, data, 128, 0), -1);
    EXPECT_EQ(HI_Flash_Write(h, 0, data, 128, 0), 128);
    // Failed writes count too: two passed and two failed, which makes 4.
    EXPECT_EQ(Ask("flash count adb write"), "ok 4");
    HI_Flash_Close(h);
    EXPECT_EQ(Ask("flash clear"), "ok");
    h = HI_Flash_OpenByName("otaconfig");
    EXPECT_GT(h, 0);
    HI_Flash_Close(h);
}

// Its text is handed on unchanged after "ok ", so the expected reply can be given in full.
int PoolsLine(char* text, size_t size) {
    snprintf(text, size, "pool0=3 pool9=0");
    return 0;
}

TEST_F(ControlSocketTest, PoolsComeThroughTheirHook) {
    bool ok = true;
    // The fixture has removed the hook, and without one the request is refused rather than
    // answered with an empty list.
    EXPECT_EQ(Ask("pools", &ok), "err no pools");
    EXPECT_FALSE(ok);
    ORXSIM_SetPoolsHook(PoolsLine);
    EXPECT_EQ(Ask("pools", &ok), "ok pool0=3 pool9=0");
    EXPECT_TRUE(ok);
}

}  // namespace
