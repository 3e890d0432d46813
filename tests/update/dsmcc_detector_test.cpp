// The start-up check as the whole box runs it: on the bundled network (state 3, nothing
// shown), on its newer-software variant (message 215, the download request in the loader
// area, one restart, and no second one while the loader has not installed it), with no lock,
// with no DSI on the home carrier, and with the request's write cut by the flash. Also the
// version comparison and the filter bytes the table manager takes.
#include "update/dsmcc_detector.h"

#include <gtest/gtest.h>

#include <string.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/chipsim/hi_loader.h"
#include "platform/hal/table_kinds.h"
#include "platform/os/memory.h"
#include "si/demux_manager.h"
#include "tools/ota_stream.h"
#include "platform/common/ota_identity.h"
#include "support/acquisition_env.h"
#include "support/box_harness.h"
#include "support/gfx_screen.h"
#include "support/wait_until.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kStartUp = seconds(60);

void StartAndWait(ORXTEST_Box& box, unsigned starts = 1) {
    std::string why;
    ASSERT_TRUE(box.Start(&why)) << why;
    ASSERT_TRUE(box.WaitStartupDone(starts, kStartUp)) << box.Log() << box.Output();
}

HiSi_LdrdbParamBlock LoaderBlock(const ORXTEST_Box& box) {
    HiSi_LdrdbParamBlock block;
    memset(&block, 0, sizeof(block));
    std::ifstream in(box.HostPath("/flash/" HI_LOADER_PARTITION), std::ios::binary);
    in.read(reinterpret_cast<char*>(&block), sizeof(block));
    return block;
}

unsigned RebootLines(const ORXTEST_Box& box) {
    std::ifstream in(box.HostPath("/chipsim/reboot-requested"));
    unsigned n = 0;
    for (std::string line; std::getline(in, line);) n += line == "reboot";
    return n;
}

const u32 kWhite = 0xFFFFFFu;

// The RGB of a screenshot's pixel; 0xFF000000 when the file cannot be read.
u32 PixelAt(const std::string& png, u32 x, u32 y) {
    std::vector<u32> pixels;
    u32 width = 0, height = 0;
    if (!ORXTEST_ReadPng(png, &pixels, &width, &height) || x >= width || y >= height) return 0xFF000000u;
    return pixels[y * width + x] & 0xFFFFFFu;
}

std::string NewerSoftwareNetwork() { return ORXTEST_SampleNetworkDir() + "/newer-software"; }

// A network folder of the test's own: one carrier line, its TS file given as an absolute path.
std::string OneCarrierNetwork(const std::string& dir, const std::string& line) {
    const std::string folder = dir + "/net";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/network.conf") << line << "\n";
    return folder;
}

TEST(DsmccStartUpCheckBoxTest, TheBundledNetworkAnnouncesTheBoxsOwnVersion) {
    ORXTEST_Box box;
    StartAndWait(box);
    EXPECT_EQ(box.TraceCount(" enOtaState = 3"), 1u) << box.Log();
    EXPECT_EQ(box.TraceCount("message 215"), 0u);
    EXPECT_EQ(RebootLines(box), 0u);
    EXPECT_TRUE(box.Record("HI_LOADER_WriteParameters").empty());
}

// The newer version: 215 shown, the download asked for on the OTA carrier, one restart. The
// restarted box finds its own request in the guard word, still runs the old version, and comes
// up without asking again.
TEST(DsmccStartUpCheckBoxTest, NewerSoftwareIsRequestedOnceAndTheRestartedBoxComesUp) {
    ORXTEST_BoxOptions options;
    options.network = NewerSoftwareNetwork();
    ORXTEST_Box box(options);
    std::string why;
    ASSERT_TRUE(box.Start(&why)) << why;
    ASSERT_TRUE(box.WaitTrace("message 215", kStartUp)) << box.Log();
    // The message is up for one second from just after its trace: the screen is read until
    // its box shows, within that second.
    const std::string shot = box.Root() + "/new-software-found.png";
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return box.Screenshot(shot) && PixelAt(shot, 255, 248) == kWhite; },
                                  seconds(1), milliseconds(50)))
        << "the message box at 255, 248";
    EXPECT_EQ(PixelAt(shot, 254, 247), 0u) << "its top left corner";
    ORXTEST_BoxExit how = {};
    ASSERT_TRUE(box.WaitExit(&how, kStartUp)) << box.Log();
    EXPECT_TRUE(how.Rebooted());
    EXPECT_EQ(box.TraceCount(" enOtaState = 2"), 1u);
    const HiSi_LdrdbParamBlock block = LoaderBlock(box);
    EXPECT_EQ(block.ui4Mode, 0u);
    EXPECT_EQ(block.uParams.stCable.ui4SignalType, 1u);
    EXPECT_EQ(block.uParams.stCable.ui4Pid, 8177u);
    EXPECT_EQ(block.uParams.stCable.ui4FrequencyKhz, 306000u);
    EXPECT_EQ(block.uParams.stCable.ui4SymbolRateKs, 6875u);
    EXPECT_EQ(block.uParams.stCable.ui4Modulation, 2u);
    EXPECT_EQ(block.ui4SoftwareVersion, ORXOTA_BOX_SOFTWARE);
    EXPECT_EQ(RebootLines(box), 1u);

    StartAndWait(box, 1);   // the first start ended in the restart, before its end
    EXPECT_EQ(box.TraceCount(" enOtaState = 2"), 2u);
    EXPECT_EQ(box.TraceCount("not requested again"), 1u) << box.Log();
    EXPECT_EQ(box.TraceCount("message 215"), 1u);
    EXPECT_EQ(RebootLines(box), 1u);
}

// A loader that installed what it was asked for: the next start runs the announced version.
TEST(DsmccStartUpCheckBoxTest, AfterTheLoaderInstalledItTheVersionsAreEqual) {
    ORXTEST_BoxOptions options;
    options.network = NewerSoftwareNetwork();
    options.env = {std::string(ORXSIM_LOADER_INSTALL_SETTING) + "=" + std::to_string(ORXOTA_BOX_SOFTWARE + 1)};
    ORXTEST_Box box(options);
    std::string why;
    ASSERT_TRUE(box.Start(&why)) << why;
    ORXTEST_BoxExit how = {};
    ASSERT_TRUE(box.WaitExit(&how, kStartUp)) << box.Log();
    ASSERT_TRUE(how.Rebooted());
    StartAndWait(box, 1);
    EXPECT_EQ(box.TraceCount(" enOtaState = 3"), 1u) << box.Log();
    EXPECT_EQ(LoaderBlock(box).ui4SoftwareVersion, ORXOTA_BOX_SOFTWARE + 1u);
    EXPECT_EQ(RebootLines(box), 1u);
}

TEST(DsmccStartUpCheckBoxTest, WithoutLockNothingIsRequestedOrShown) {
    const std::string dir = ::testing::TempDir() + "/dsmcc-nolock-" + std::to_string(getpid());
    ORXTEST_BoxOptions options;
    options.network = OneCarrierNetwork(dir, "314000 6875 64 " + ORXTEST_SampleNetworkDir() + "/c314000.ts");
    ORXTEST_Box box(options);
    StartAndWait(box);
    EXPECT_GE(box.TraceCount("Tuner_State_UnLocked"), 1u);
    EXPECT_EQ(box.TraceCount("enOtaState"), 0u);
    EXPECT_EQ(box.TraceCount("DSI request delivery"), 0u) << "no request started";
    EXPECT_EQ(RebootLines(box), 0u);
    std::filesystem::remove_all(dir);
}

// The home carrier's frequency carrying the second carrier's stream, which has no PID 8177:
// two time-outs of the request, then state 1.
TEST(DsmccStartUpCheckBoxTest, NoDsiEndsAfterTwoTimeOutsWithState1) {
    const std::string dir = ::testing::TempDir() + "/dsmcc-nodsi-" + std::to_string(getpid());
    ORXTEST_BoxOptions options;
    options.network = OneCarrierNetwork(dir, "306000 6875 64 " + ORXTEST_SampleNetworkDir() + "/c314000.ts");
    ORXTEST_Box box(options);
    StartAndWait(box);
    EXPECT_EQ(box.TraceCount("DSI request delivery: status 1"), 2u) << box.Log();
    EXPECT_EQ(box.TraceCount(" enOtaState = 1"), 1u);
    EXPECT_EQ(RebootLines(box), 0u);
    std::filesystem::remove_all(dir);
}

// The request's write cut by the flash: no restart, the start-up goes on, and the next start
// reads the cut area and comes up.
TEST(DsmccStartUpCheckBoxTest, ACutBlockWriteLeavesABoxThatComesUp) {
    ORXTEST_BoxOptions options;
    options.network = NewerSoftwareNetwork();
    ORXTEST_Box box(options);
    std::string why;
    ASSERT_TRUE(box.Start(&why)) << why;
    std::string reply;
    // The control socket is up before the first start-up step; the request's write comes
    // seconds later, after the detection.
    ASSERT_TRUE(ORXTEST_WaitUntil(
        [&] { return box.Request("flash fail " HI_LOADER_PARTITION " write 0 1 10", &reply) == 0; }, seconds(10)))
        << reply;
    ASSERT_TRUE(box.WaitStartupDone(1, kStartUp)) << box.Log();
    EXPECT_EQ(box.TraceCount("write otaconfig failed"), 1u) << box.Log();
    EXPECT_EQ(RebootLines(box), 0u);
    box.PowerCut();
    StartAndWait(box, 2);
}

TEST(DsmccDetectorTest, VersionComparison) {
    struct Case {
        const char* what;
        u16 streamSw, streamModel, streamHwVersion;
        u32 streamOui, boxOui;
        u32 state;
    };
    const u32 oui = ORXOTA_BOX_OUI;
    const Case cases[] = {
        {"newer", 6, 1, 0, oui, oui, DSMCC_OTA_NEWER},
        {"equal", 5, 1, 0, oui, oui, DSMCC_OTA_EQUAL},
        {"older", 4, 1, 0, oui, oui, DSMCC_OTA_OLDER},
        {"software 0", 0, 1, 0, oui, oui, DSMCC_OTA_NOT_APPLICABLE},
        {"stream OUI 0", 6, 1, 0, 0, 0, DSMCC_OTA_NOT_APPLICABLE},
        {"other maker", 6, 1, 0, oui + 1, oui, DSMCC_OTA_NOT_APPLICABLE},
        {"other model", 6, 2, 0, oui, oui, DSMCC_OTA_NOT_APPLICABLE},
        {"hardware version word", 6, 1, 1, oui, oui, DSMCC_OTA_NOT_APPLICABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memset(&stGlobalBoxVersion, 0, sizeof(stGlobalBoxVersion));
        stGlobalBoxVersion.stSWInfo.u16SWVersion = 5;
        stGlobalBoxVersion.stHWInfo.u16HWModel = 1;
        stGlobalBoxVersion.u32OUIId = c.boxOui;
        memset(&stGlobalStreamVersion, 0, sizeof(stGlobalStreamVersion));
        stGlobalStreamVersion.stSWInfo.u16SWVersion = c.streamSw;
        stGlobalStreamVersion.stHWInfo.u16HWModel = c.streamModel;
        stGlobalStreamVersion.stHWInfo.u16HWVersion = c.streamHwVersion;
        stGlobalStreamVersion.u32OUIId = c.streamOui;
        EXPECT_EQ(DSMCC_GetOTAStatus(), c.state);
    }
    memset(&stGlobalBoxVersion, 0, sizeof(stGlobalBoxVersion));
    DSMCC_SetOTAPID(0x1FF1);
    EXPECT_EQ(DSMCC_GetAnnouncedVersion(), 0u) << "a new PID clears the stream's record";
}

// The table manager asks for as many bytes as its pattern holds (16); the module has 12.
TEST(DsmccDetectorTest, FilterBytesAreCopiedUpToTheTwelveHeld) {
    memset(gstDSMCCInfo.au1Match, 0x3B, sizeof(gstDSMCCInfo.au1Match));
    memset(gstDSMCCInfo.au1Mask, 0x00, sizeof(gstDSMCCInfo.au1Mask));
    u8 match[16], mask[16];
    memset(match, 0xEE, sizeof(match));
    memset(mask, 0xEE, sizeof(mask));
    ORX_GetDSMCC_FltrBytes(match, mask, sizeof(match));
    for (size_t i = 0; i < sizeof(match); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(match[i], i < DSMCC_FILTER_BYTES ? 0x3B : 0xEE);
        EXPECT_EQ(mask[i], i < DSMCC_FILTER_BYTES ? 0x00 : 0xEE);
    }
}


// A section array as the table manager delivers it: from the demux manager's pool, the client
// frees it.
ORXTABLE_SectionArray* Delivered(const std::vector<u8>& section) {
    auto* array = static_cast<ORXTABLE_SectionArray*>(ORXDEMUX_MemAlloc(sizeof(ORXTABLE_SectionArray)));
    array->ui4Count = 1;
    array->ppu1Sections = static_cast<u8**>(ORXDEMUX_MemAlloc(sizeof(u8*)));
    array->ppu1Sections[0] = ORXDEMUX_SecAlloc((u32)section.size());
    memcpy(array->ppu1Sections[0], section.data(), section.size());
    return array;
}

// A repeating request delivers whether or not a detection waits: an array delivered over one
// not yet taken is freed, a delivery with the no-signal parameter or another status keeps
// nothing, and what is left is freed and answers no later detection: the next one on the
// bundled network finds the version its stream announces, not the leftover one.
TEST(DsmccDetectorTest, DeliveriesLeftOverAreFreedAndAnswerNoLaterDetection) {
    ORXTEST_StartAcquisition(8.0);
    ORXTABLE_RegisterDsmccFilterSource(ORX_GetDSMCC_FltrBytes);
    ASSERT_EQ(DSMCC_Init(), DSMCC_OK);
    const u32 base = ORXCOM_GetModuleLiveBlocks(ORXCOM_MODULE_DMXMGR);
    const u32 perArray = 3;
    ORXDSMCCSecMgr_CallBack(0, 0, ORXTABLE_COMPLETE, 0, Delivered(orxota::Dsi(9)), ORXTABLE_DSMCC_DOWNLOAD);
    ORXDSMCCSecMgr_CallBack(0, 0, ORXTABLE_COMPLETE, 0, Delivered(orxota::Dsi(9)), ORXTABLE_DSMCC_DOWNLOAD);
    EXPECT_EQ(ORXCOM_GetModuleLiveBlocks(ORXCOM_MODULE_DMXMGR), base + perArray) << "the replaced one freed";
    ORXDSMCCSecMgr_CallBack(0, 0, ORXTABLE_COMPLETE, 0xFF, Delivered(orxota::Dsi(9)), ORXTABLE_DSMCC_DOWNLOAD);
    ORXDSMCCSecMgr_CallBack(0, 0, ORXTABLE_COMPLETE, 0, Delivered(orxota::Dsi(9)), ORXTABLE_NIT_ACTUAL);
    ORXDSMCCSecMgr_CallBack(0, 0, ORXTABLE_TIMEOUT, 0, nullptr, ORXTABLE_DSMCC_DOWNLOAD);
    EXPECT_EQ(ORXCOM_GetModuleLiveBlocks(ORXCOM_MODULE_DMXMGR), base + perArray);

    ASSERT_TRUE(ORXTEST_Tune(306000, 6875, 7));
    EXPECT_EQ(DSMCC_OTADetectionFunction(), 0u);
    EXPECT_EQ(DSMCC_GetAnnouncedVersion(), ORXOTA_BOX_SOFTWARE) << "the stream's, not the leftover 9";
    EXPECT_EQ(ORXCOM_GetModuleLiveBlocks(ORXCOM_MODULE_DMXMGR), base) << "nothing kept after the stop";
    ORXTABLE_RegisterDsmccFilterSource(nullptr);
}

}  // namespace
