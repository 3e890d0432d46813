// The replay of the locked carrier's file: where each lock starts it, from the file's first
// packet or, with a phase seed, from a random one; a damaged real capture still plays.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/hi_unf_dmx.h"
#include "platform/chipsim/hi_unf_tuner.h"
#include "platform/chipsim/network.h"
#include "support/acquisition_env.h"
#include "support/si_sections.h"
#include "support/wait_until.h"
#include "tools/ts_mux.h"

using orxts::Bytes;

namespace {

const uint16_t kPid = 0x100;
// The packet number travels in the 16-bit table_id_extension, so the count must stay within 65536
// for the numbers to be unique.
const uint16_t kPackets = 2000;   // about 1.5 s at the replay's default rate

// Two carriers whose files number their packets: packet k holds one section of table 0x80
// (carrier A) or 0x81 (carrier B) with table_id_extension k.
class TsSourceTest : public ::testing::Test {
protected:
    // The files must exist before the network is loaded, and the tuner is reset before its
    // settings are made. The channel is opened last and stays open for the whole test, across
    // every lock.
    void SetUp() override {
        char tmpl[] = "/tmp/orxtsrcXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        WriteFile("a.ts", 0x80);
        WriteFile("b.ts", 0x81);
        FILE* f = fopen((folder_ + "/network.conf").c_str(), "w");
        fputs("306000 6875 64 a.ts\n314000 6875 64 b.ts\n", f);
        fclose(f);
        ASSERT_TRUE(lease_.ok());
        ORXSIM_TunerReset();
        ASSERT_EQ(ORXSIM_NetworkLoad(folder_.c_str()), 0);
        ORXSIM_TunerSetLockDelayMs(0);
        ORXSIM_DmxSetSpeed(1.0);
        ORXSIM_DmxSetStreamEnabled(1);
        ASSERT_EQ(HI_UNF_TUNER_Init(), HI_SUCCESS);
        ASSERT_EQ(HI_UNF_TUNER_Open(0), HI_SUCCESS);
        OpenChannel();
    }
    void TearDown() override {
        // The phase seed is a setting of the simulator, not of this fixture; left on, it would
        // make later replays start at random places.
        ORXSIM_DmxSetRandomPhase(0);
        HI_UNF_DMX_DetachFilter(filter_, channel_);
        HI_UNF_DMX_DestroyFilter(filter_);
        HI_UNF_DMX_DestroyChannel(channel_);
        ORXSIM_TunerReset();
        for (const char* name : {"a.ts", "b.ts", "network.conf"}) remove((folder_ + "/" + name).c_str());
        rmdir(folder_.c_str());
    }

    void WriteFile(const char* name, uint8_t tableId) {
        orxts::Muxer mux;
        Bytes ts;
        // A section without a body fits in one packet, and each call adds one section, so section
        // number k is also packet number k of the file.
        for (uint16_t k = 0; k < kPackets; ++k) mux.AddSections(kPid, {orxts::LongSection(tableId, k, 0, 0, 0, {})}, &ts);
        FILE* f = fopen((folder_ + "/" + name).c_str(), "wb");
        fwrite(ts.data(), 1, ts.size(), f);
        fclose(f);
    }
    void OpenChannel() {
        HI_UNF_DMX_CHAN_ATTR_S attr = {4116, HI_UNF_DMX_CHAN_TYPE_SEC, HI_UNF_DMX_CHAN_CRC_MODE_FORBID,
                                       HI_UNF_DMX_CHAN_OUTPUT_MODE_PLAY};
        // An empty filter lets both tables through, so one channel serves carrier A and carrier B
        // and the reader tells them apart by table id.
        HI_UNF_DMX_FILTER_ATTR_S all = {};
        ASSERT_EQ(HI_UNF_DMX_CreateChannel(ORXTEST_LEASED_DMX, &attr, &channel_), HI_SUCCESS);
        ASSERT_EQ(HI_UNF_DMX_SetChannelPID(channel_, kPid), HI_SUCCESS);
        ASSERT_EQ(HI_UNF_DMX_CreateFilter(ORXTEST_LEASED_DMX, &all, &filter_), HI_SUCCESS);
        ASSERT_EQ(HI_UNF_DMX_AttachFilter(filter_, channel_), HI_SUCCESS);
        ASSERT_EQ(HI_UNF_DMX_OpenChannel(channel_), HI_SUCCESS);
    }

    // Locks the carrier and gives the number of the first of its packets that arrives
    // (-1 when none comes within 10 s); sections of the carrier before it are passed over.
    int FirstPacketAfterLock(HI_U32 freqKhz, uint8_t tableId) {
        // The symbol rate is in symbols per second here but in thousands in network.conf: 6875000
        // matches the 6875 written there. The frequency is in kHz in both.
        HI_UNF_TUNER_CONNECT_PARA_S p = {HI_UNF_TUNER_SIG_TYPE_CAB, freqKhz, 6875000, HI_UNF_MOD_TYPE_QAM_64, 0};
        if (HI_UNF_TUNER_Connect(0, &p, 0) != HI_SUCCESS) return -1;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            HI_HANDLE ready[1];
            HI_U32 n = 1;
            // Waits at most 100 ms at a time, so the 10 s limit is still looked at when no data
            // comes.
            if (HI_UNF_DMX_SelectDataHandle(&channel_, 1, ready, &n, 100) != HI_SUCCESS) continue;
            HI_UNF_DMX_DATA_S buf[64];
            HI_U32 got = 0;
            if (HI_UNF_DMX_AcquireBuf(channel_, 64, &got, buf, 0) != HI_SUCCESS) continue;
            int first = -1;
            for (HI_U32 i = 0; i < got && first < 0; ++i) {
                const HI_U8* s = buf[i].pu8Data;
                // The channel stays open over a retune, so sections of the previous carrier may
                // still be queued; the table id sorts them out. The number needs bytes 3 and 4,
                // hence the size check: 0x01 and 0x2C give 256 + 44 = 300.
                if (buf[i].u32Size >= 5 && s[0] == tableId) first = (s[3] << 8) | s[4];
            }
            // All acquired buffers go back, including those after the match, and before the
            // return; the number has already been copied out.
            HI_UNF_DMX_ReleaseBuf(channel_, got, buf);
            if (first >= 0) return first;
        }
        return -1;
    }

    ORXTEST_ChipLease lease_;
    std::string folder_;
    HI_HANDLE channel_ = 0;
    HI_HANDLE filter_ = 0;
};

// The third lock returns to carrier A after B, which shows that a replay starts over and does not
// resume where A was left.
TEST_F(TsSourceTest, WithoutASeedEveryLockStartsTheFileAtItsBeginning) {
    EXPECT_EQ(FirstPacketAfterLock(306000, 0x80), 0);
    EXPECT_EQ(FirstPacketAfterLock(314000, 0x81), 0);
    EXPECT_EQ(FirstPacketAfterLock(306000, 0x80), 0);
}

TEST_F(TsSourceTest, WithASeedEachLockStartsElsewhere) {
    ORXSIM_DmxSetRandomPhase(30);
    int a1 = FirstPacketAfterLock(306000, 0x80);
    int b = FirstPacketAfterLock(314000, 0x81);
    int a2 = FirstPacketAfterLock(306000, 0x80);
    ASSERT_GE(a1, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(a2, 0);
    // A random phase may happen to be 0, so a single start at packet 0 is accepted; only all three
    // together would mean that the seed had no effect.
    EXPECT_FALSE(a1 == 0 && b == 0 && a2 == 0);
    EXPECT_NE(a1, a2) << "the same carrier locked twice starts at another phase";
}

// A real capture with a byte of garbage in front and its last packet cut still plays, and
// the damage is reported.
class DamagedCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string capture = SiCapturePath("it-dvbs-mediaset-si.ts");
        // The skip leaves SetUp before folder_ is set. TearDown still runs after a skip and takes
        // the empty folder_ as the sign that there is nothing to undo.
        if (capture.empty()) GTEST_SKIP() << "shared/testdata/real/ not found";
        char tmpl[] = "/tmp/orxtssrcXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        std::ifstream in(capture, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.insert(bytes.begin(), '\x5A');
        // The capture is 100 packets, 18800 bytes. With one byte added and 100 removed, 18701
        // remain: the stray byte, 99 whole packets (18612 bytes) and 88 bytes of the last one.
        bytes.resize(bytes.size() - 100);
        std::ofstream(folder_ + "/damaged.ts", std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
        std::ofstream(folder_ + "/network.conf") << "306000 6875 64 damaged.ts\n";
        ASSERT_EQ(ORXSIM_NetworkLoad(folder_.c_str()), 0);
        ORXSIM_TunerSetLockDelayMs(0);
        ORXSIM_DmxSetSpeed(0);
        ORXSIM_DmxSetStreamEnabled(1);
        ASSERT_TRUE(lease_.ok());
        ASSERT_EQ(HI_UNF_TUNER_Init(), HI_SUCCESS);
        ASSERT_EQ(HI_UNF_TUNER_Open(0), HI_SUCCESS);
    }
    void TearDown() override {
        if (folder_.empty()) return;
        HI_UNF_DMX_DetachFilter(filter_, channel_);
        HI_UNF_DMX_DestroyFilter(filter_);
        HI_UNF_DMX_DestroyChannel(channel_);
        ORXSIM_TunerReset();
        // Puts the sample network back in place of this carrier, whose files are deleted next.
        ORXSIM_NetworkLoad(ORXTEST_SampleNetworkDir().c_str());
        remove((folder_ + "/damaged.ts").c_str());
        remove((folder_ + "/network.conf").c_str());
        rmdir(folder_.c_str());
    }
    ORXTEST_ChipLease lease_;
    std::string folder_;
    HI_HANDLE channel_ = 0;
    HI_HANDLE filter_ = 0;
};

TEST_F(DamagedCaptureTest, CaptureWithAStrayByteInFrontAndCutShortPlays) {
    HI_UNF_DMX_CHAN_ATTR_S attr = {4116, HI_UNF_DMX_CHAN_TYPE_SEC, HI_UNF_DMX_CHAN_CRC_MODE_FORCE_AND_DISCARD,
                                   HI_UNF_DMX_CHAN_OUTPUT_MODE_PLAY};
    // An alias of the fixture's handle, so TearDown releases the channel even when an ASSERT ends
    // the test early.
    HI_HANDLE& ch = channel_;
    ASSERT_EQ(HI_UNF_DMX_CreateChannel(ORXTEST_LEASED_DMX, &attr, &ch), HI_SUCCESS);
    ASSERT_EQ(HI_UNF_DMX_SetChannelPID(ch, 0x11), HI_SUCCESS);
    HI_UNF_DMX_FILTER_ATTR_S all = {};
    ASSERT_EQ(HI_UNF_DMX_CreateFilter(ORXTEST_LEASED_DMX, &all, &filter_), HI_SUCCESS);
    ASSERT_EQ(HI_UNF_DMX_AttachFilter(filter_, ch), HI_SUCCESS);
    ASSERT_EQ(HI_UNF_DMX_OpenChannel(ch), HI_SUCCESS);
    // Capturing starts before the connect because the damage report comes once the carrier's file
    // is in use.
    testing::internal::CaptureStderr();
    HI_UNF_TUNER_CONNECT_PARA_S p = {HI_UNF_TUNER_SIG_TYPE_CAB, 306000, 6875000, HI_UNF_MOD_TYPE_QAM_64, 0};
    ASSERT_EQ(HI_UNF_TUNER_Connect(0, &p, 2000), HI_SUCCESS);
    uint8_t sdtTable = 0;
    bool played = ORXTEST_WaitUntil(
        [&] {
            HI_UNF_DMX_DATA_S buf[16];
            HI_U32 n = 0;
            if (HI_UNF_DMX_AcquireBuf(ch, 16, &n, buf, 0) != HI_SUCCESS || n == 0) return false;
            // The table id is copied out before the release, since the data belongs to the demux
            // again afterwards.
            sdtTable = buf[0].pu8Data[0];
            HI_UNF_DMX_ReleaseBuf(ch, n, buf);
            return true;
        },
        std::chrono::seconds(10));
    // The capture is ended before the ASSERT on the result, so a replay that never delivers does
    // not leave stderr redirected.
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(played);
    // 0x42 is the table id of the SDT for the actual transport stream, which DVB carries on PID
    // 0x11, the PID set above.
    EXPECT_EQ(sdtTable, 0x42);
    EXPECT_NE(said.find("damaged.ts: 99 packets of 188 bytes, 1 bytes without sync"), std::string::npos) << said;
}

}  // namespace
