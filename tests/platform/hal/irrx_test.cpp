/*
 * Checks how remote-control codes turn into key messages on the control task's queue. Codes enter
 * either straight through ORXIRRX_IRRXCallBack or as simulated driver events through
 * ORXSIM_IrSend. The tests then take the messages off the queue with NextKey and compare them
 * field by field, or use NoKeyWithin to show that nothing more came. The key tests set the power
 * state query before they send a code. The last test leaves keys aside and works on the queue
 * itself.
 */
#include <sys/stat.h>

#include <map>
#include <utility>

#include "key_path_fixture.h"
#include "platform/chipsim/ir.h"
#include "platform/hal/key_table.h"
#include "platform/os/queue.h"

namespace {

// How long the queue must stay silent before a test accepts that nothing was posted.
constexpr unsigned kQuietMs = 300;

// Layouts lie in the table as equal blocks of ORXIRRX_LAYOUT_KEYS rows, numbered from 1: the first
// block is layout 1, the next layout 2. Rows after the last full block count as layout 8.
u32 LayoutOf(u32 index) {
    return index < ORXIRRX_LAYOUT_COUNT * ORXIRRX_LAYOUT_KEYS ? index / ORXIRRX_LAYOUT_KEYS + 1 : 8;
}

// Codes a layout repeats: the earlier row of the table wins.
const std::map<std::pair<u32, u32>, u32> kShadowedKeys = {
    {{1, ORX_VK_KEY_CH_DOWN}, ORX_VK_KEY_CH_UP},  {{2, ORX_VK_KEY_PAUSE}, ORX_VK_KEY_PLAY},
    {{3, ORX_VK_KEY_PAUSE}, ORX_VK_KEY_PLAY},     {{3, ORX_VK_KEY_INFO}, ORX_VK_KEY_RED},
    {{4, ORX_VK_KEY_PAUSE}, ORX_VK_KEY_PLAY},     {{6, ORX_VK_KEY_GREEN}, ORX_VK_KEY_DOWN},
    {{8, ORX_VK_KEY_PAUSE}, ORX_VK_KEY_PLAY},     {{8, ORX_VK_KEY_REWIND}, ORX_VK_KEY_MENU},
    {{8, ORX_VK_KEY_STOP}, ORX_VK_KEY_FORWARD},   {{8, ORX_VK_KEY_MUTE}, ORX_VK_KEY_VOL_DOWN},
    {{8, ORX_VK_KEY_8}, ORX_VK_KEY_EXIT},         {{8, ORX_VK_KEY_LIST}, ORX_VK_KEY_OK},
};

// Also checks that the unused fields are zero, so stale data in a message is noticed.
void ExpectKeyMessage(const APPLCOM_Msg& msg, u32 msgClass, u32 key) {
    EXPECT_EQ(msg.msgClass, msgClass);
    EXPECT_EQ(msg.code, key);
    EXPECT_EQ(msg.source, APPLCOM_SRC_RCU);
    EXPECT_EQ(msg.data0, 0u);
    EXPECT_EQ(msg.data1, 0u);
    EXPECT_EQ(msg.data2, 0u);
    EXPECT_EQ(msg.aux, 0u);
}

}  // namespace

// Every code of every layout, through "IRRX_Task" to the control task's queue.
TEST_F(KeyPathTest, EveryTableCodeReachesTheControlTaskAsItsFirstEntry) {
    ORXIRRX_SetPowerStateQuery(BoxInStandby);
    for (u32 i = 0; i < ORXIRRX_KEY_TABLE_SIZE; ++i) {
        const ORXIRRX_KeyEntry& e = g_itou_key_tab[i];
        // Rows for keys that a layout lacks hold the no-code mark and cannot be sent.
        if (e.ui4IrCode == ORXIRRX_NO_CODE) continue;
        // For a repeated code the expected key is the earlier row's: the code of CH_DOWN in layout
        // 1 must arrive as CH_UP.
        auto shadow = kShadowedKeys.find({LayoutOf(i), e.ui4VirtualKey});
        u32 expected = shadow == kShadowedKeys.end() ? e.ui4VirtualKey : shadow->second;
        ASSERT_EQ(ORXIRRX_IRRXCallBack(e.ui4IrCode, 0), 0) << "entry " << i;
        APPLCOM_Msg msg;
        // Taking each message before the next code is sent ties a missing or surplus one to its
        // table row.
        ASSERT_TRUE(NextKey(&msg)) << "entry " << i;
        ExpectKeyMessage(msg, APPLCOM_CLASS_KEY_DOWN, expected);
    }
}

TEST_F(KeyPathTest, RemoteEventsFromTheDriverArriveForEachLayout) {
    ORXIRRX_SetPowerStateQuery(BoxInStandby);
    for (u32 layout = 1; layout <= ORXIRRX_LAYOUT_COUNT; ++layout) {
        ORXSIM_IrSend(HI_UNF_IR_KEY_DOWN, ORXIRRX_RemoteCodeForKey(layout, ORX_VK_KEY_OK));
        // The release is sent but must not arrive, since key-up reporting is off; the quiet check
        // after the loop covers it.
        ORXSIM_IrSend(HI_UNF_IR_KEY_UP, ORXIRRX_RemoteCodeForKey(layout, ORX_VK_KEY_OK));
        APPLCOM_Msg msg;
        ASSERT_TRUE(NextKey(&msg)) << "layout " << layout;
        ExpectKeyMessage(msg, APPLCOM_CLASS_KEY_DOWN, ORX_VK_KEY_OK);
    }
    EXPECT_TRUE(NoKeyWithin(kQuietMs));
}

// A held key: one press, three repeats dropped, then every third repeat; the release only
// while key-up reporting is on.
TEST_F(KeyPathTest, HeldKeyRepeatsAreThinnedAndReleasedOnDemand) {
    ORXIRRX_SetPowerStateQuery(BoxInStandby);
    const u32 code = ORXIRRX_RemoteCodeForKey(1, ORX_VK_KEY_VOL_UP);
    // The pass without key-up reporting has to come first, as the test only ever switches it on.
    for (int keyUp = 0; keyUp <= 1; ++keyUp) {
        if (keyUp) DRVIF_EnableKeyUpNotification();
        ORXSIM_IrSend(HI_UNF_IR_KEY_DOWN, code);
        for (int r = 0; r < 11; ++r) ORXSIM_IrSend(HI_UNF_IR_KEY_HOLD, code);   // repeats 4, 7, 10 pass
        ORXSIM_IrSend(HI_UNF_IR_KEY_UP, code);
        // Four messages: the press and repeats 4, 7 and 10. Repeats 1 to 3, 5, 6, 8, 9 and 11 are
        // dropped.
        for (int n = 0; n < 4; ++n) {
            APPLCOM_Msg msg;
            ASSERT_TRUE(NextKey(&msg)) << "key down " << n << " keyUp " << keyUp;
            ExpectKeyMessage(msg, APPLCOM_CLASS_KEY_DOWN, ORX_VK_KEY_VOL_UP);
        }
        if (keyUp) {
            APPLCOM_Msg msg;
            ASSERT_TRUE(NextKey(&msg));
            ExpectKeyMessage(msg, APPLCOM_CLASS_KEY_UP, ORX_VK_KEY_VOL_UP);
        }
        EXPECT_TRUE(NoKeyWithin(kQuietMs)) << "keyUp " << keyUp;
    }
}

TEST_F(KeyPathTest, NothingIsPostedWhileRemoteKeysAreDisabledButRedStillRecords) {
    ORXIRRX_SetPowerStateQuery(BoxInStandby);
    // The log is written under the box's /tmp, so that directory must be there before the red key
    // is sent.
    mkdir(BoxPath("/tmp").c_str(), 0755);
    ORX_IRRX_DisableRCUKey();
    ORXIRRX_IRRXCallBack(ORXIRRX_RemoteCodeForKey(1, ORX_VK_KEY_MENU), 0);
    ORXIRRX_IRRXCallBack(ORXIRRX_RemoteCodeForKey(1, ORX_VK_KEY_RED), 0);
    // The quiet period also gives the receiving task time to handle the red key before the log is
    // read.
    EXPECT_TRUE(NoKeyWithin(kQuietMs));
    std::string log = ReadFile(BoxPath("/tmp/orvexlog.txt"));
    EXPECT_NE(log.find("-I>z5_startTsRecording in"), std::string::npos);
    EXPECT_NE(log.find("-I>z5_startTsRecording out"), std::string::npos);

    ORX_IRRX_EnableRCUKey();
    // Once keys are enabled again, green does both: it is posted as a key and it stops the
    // recording.
    ORXIRRX_IRRXCallBack(ORXIRRX_RemoteCodeForKey(1, ORX_VK_KEY_GREEN), 0);
    APPLCOM_Msg msg;
    ASSERT_TRUE(NextKey(&msg));
    ExpectKeyMessage(msg, APPLCOM_CLASS_KEY_DOWN, ORX_VK_KEY_GREEN);
    EXPECT_NE(ReadFile(BoxPath("/tmp/orvexlog.txt")).find("-I>z5_stopTsRecording out"), std::string::npos);
}

TEST_F(KeyPathTest, UnknownCodesAndTheMissingKeyMarkPostNothing) {
    ORXIRRX_SetPowerStateQuery(BoxInStandby);
    // The mark also fills the empty rows of the table, so a plain lookup would match one of them;
    // it has to be refused as a code.
    ORXIRRX_IRRXCallBack(ORXIRRX_NO_CODE, 0);
    ORXIRRX_IRRXCallBack(0x12345678u, 0);
    ORXSIM_IrSend(HI_UNF_IR_KEY_DOWN, ORXIRRX_NO_CODE);
    EXPECT_TRUE(NoKeyWithin(kQuietMs));
}

TEST_F(KeyPathTest, TrashingAQueueEmptiesItWithoutWaiting) {
    ORXOS_MsgQueue* queue = ORXOS_GetMsgQId(ControlTask());
    ASSERT_NE(queue, nullptr);
    APPLCOM_Msg msg = {};
    // Nothing reads the queue in the meantime, so exactly three messages are waiting when it is
    // trashed.
    for (u32 i = 0; i < 3; ++i) ASSERT_EQ(ORXOS_TaskMessageSendTimeOut(ControlTask(), &msg, ORXOS_POLL), 0);
    EXPECT_EQ(ORXOS_MessageCount(queue), 3u);
    EXPECT_EQ(ORXIRRX_TrashMessageQueue(ControlTask()), 0);
    EXPECT_EQ(ORXOS_MessageCount(queue), 0u);
    EXPECT_EQ(ORXIRRX_TrashMessageQueue(ControlTask()), 0) << "an empty queue";
    EXPECT_EQ(ORXIRRX_TrashMessageQueue(nullptr), 0) << "the test thread is no task and has no queue";
}
