// The event bus's tasks end to end with a recording callback: producers' events become
// repeated announcements, a shown indication whose condition went is withdrawn once per pass
// until the user interface clears its flag, id 58 is never delivered, events are dropped while
// the loader menu is open, and a failed set-up leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "app/event_bus.h"
#include "db/db_interface.h"
#include "platform/hal/demod_manager.h"
#include "platform/hal/front_panel.h"
#include "platform/os/memory.h"
#include "support/orx_test_env.h"
#include "support/wait_until.h"

namespace {

using std::chrono::milliseconds;

std::mutex gLock;
std::vector<ORX_MESSENGER_EventInfo> gDelivered;

void Record(const ORX_MESSENGER_EventInfo* info, u32) {
    std::lock_guard<std::mutex> g(gLock);
    gDelivered.push_back(*info);
}

// The database's event ids, as the bus registers them with the database.
constexpr u32 kFirstDatabaseEvent = 15, kLastDatabaseEvent = 36;

bool Cleared(const ORX_MESSENGER_EventInfo& info) { return (info.ui4MsgWord >> 24) == 1; }

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartKernel();
        ORXAPPL_BuildMessengerConfig(&params_, Record);
        ASSERT_EQ(ORX_MESSENGER_Initialize(&params_), ORX_MESSENGER_OK);
        // Only the test's own events reach the bus: the tuner and the database that other tests
        // of this program left running would report their locks and lists as its producers (a
        // late lock, event 0, took the no-signal condition away).
        for (u32 id = ORXDEMOD_EVENT_LOCKED; id <= ORXDEMOD_EVENT_NOT_LOCKED; ++id) ORXDEMOD_EventRegister(id, nullptr, 0);
        for (u32 id = kFirstDatabaseEvent; id <= kLastDatabaseEvent; ++id) ORXDBIF_EventRegister(id, nullptr, 0);
        Take();
    }
    void TearDown() override {
        ORX_MESSENGER_Shutdown();
        bIsLoaderMenuActive.store(0);
    }
    static std::vector<ORX_MESSENGER_EventInfo> Take() {
        std::lock_guard<std::mutex> g(gLock);
        std::vector<ORX_MESSENGER_EventInfo> out;
        out.swap(gDelivered);
        return out;
    }
    // Waits until `count` announcements matching `pred` arrived since the last Take.
    static bool WaitFor(u32 count, bool (*pred)(const ORX_MESSENGER_EventInfo&)) {
        return ORXTEST_WaitUntil(
            [&] {
                std::lock_guard<std::mutex> g(gLock);
                u32 n = 0;
                for (const auto& i : gDelivered) n += pred(i) ? 1 : 0;
                return n >= count;
            },
            milliseconds(5000));
    }
    ORX_MESSENGER_InitParams params_;
};

bool NoSignal(const ORX_MESSENGER_EventInfo& i) { return i.ui4Id == 0 && !Cleared(i); }
bool NoSignalWithdrawn(const ORX_MESSENGER_EventInfo& i) { return i.ui4Id == 0 && Cleared(i); }
bool NoService(const ORX_MESSENGER_EventInfo& i) { return i.ui4Id == 5 && !Cleared(i); }
bool Anything(const ORX_MESSENGER_EventInfo&) { return true; }

TEST_F(EventBusTest, LostSignalIsAnnouncedOnEveryPass) {
    EXPECT_EQ(ORX_Event_Notify(1, 0), ORX_MESSENGER_OK);
    ASSERT_TRUE(WaitFor(3, NoSignal));
    for (const auto& info : Take()) {
        EXPECT_EQ(info.ui4Id, 0u);
        EXPECT_EQ(info.ui4MsgWord, 0x00030200u);
    }
}

TEST_F(EventBusTest, ShownIndicationIsWithdrawnEachPassUntilItsFlagClears) {
    ORX_Event_Notify(2, 0);
    ASSERT_TRUE(WaitFor(1, NoSignal));
    ORX_MESSENGER_UpdateEvent(0, 1);
    ORX_Event_Notify(0, 0);
    ASSERT_TRUE(WaitFor(2, NoSignalWithdrawn));
    ORX_MESSENGER_UpdateEvent(0, 0);
    Take();
    // The flag is clear: once a withdrawal already on its way has passed, none follows.
    ORX_Event_Notify(15, 0);
    ASSERT_TRUE(WaitFor(3, NoService));
    bool serviceSeen = false;
    for (const auto& info : Take()) {
        serviceSeen = serviceSeen || NoService(info);
        if (serviceSeen) {
            EXPECT_EQ(info.ui4Id, 5u);
        }
    }
}

TEST_F(EventBusTest, NoServiceWinsOverNoSignal) {
    ORX_Event_Notify(1, 0);
    ORX_Event_Notify(15, 0);
    ASSERT_TRUE(WaitFor(1, NoService));
    Take();
    ASSERT_TRUE(WaitFor(2, Anything));
    for (const auto& info : Take()) EXPECT_EQ(info.ui4Id, 5u);
}

TEST_F(EventBusTest, IdFiftyEightIsNeverDelivered) {
    ORX_MESSENGER_EventDesc dropped = {};
    dropped.ui4Id = 58;
    ORX_MESSENGER_EventDesc delivered = {};
    delivered.ui4Id = 7;
    ASSERT_EQ(ORX_MESSENGER_OS_TaskMessageSend(&gtskMessengerThread, &dropped), 0);
    ASSERT_EQ(ORX_MESSENGER_OS_TaskMessageSend(&gtskMessengerThread, &delivered), 0);
    ASSERT_TRUE(WaitFor(1, [](const ORX_MESSENGER_EventInfo& i) { return i.ui4Id == 7; }));
    for (const auto& info : Take()) EXPECT_NE(info.ui4Id, 58u);
}

TEST_F(EventBusTest, EventsAreDroppedWhileTheLoaderMenuIsOpen) {
    bIsLoaderMenuActive.store(1);
    ORX_Event_Notify(1, 0);
    // The controller has taken the event once its queue is empty and it waits in its receive.
    ASSERT_TRUE(ORXTEST_WaitUntil(
        [] {
            return ORXOS_MessageCount(ORXOS_GetMsgQId(gtskEventCtrlThread)) == 0 &&
                   __atomic_load_n(&gtskEventCtrlThread->ui2TraceState, __ATOMIC_RELAXED) == ORXOS_STATE_MSGQ;
        },
        milliseconds(5000)));
    // Two passes with the menu still open announce nothing.
    ORXTEST_LetTimePass(milliseconds(2 * ORX_MESSENGER_HANDLER_PAUSE_MS));
    EXPECT_TRUE(Take().empty());
    bIsLoaderMenuActive.store(0);
    // The loss reported meanwhile is gone; the next event is applied to the set as it was.
    ORX_Event_Notify(15, 0);
    ASSERT_TRUE(WaitFor(3, NoService));
    for (const auto& info : Take()) EXPECT_EQ(info.ui4Id, 5u);
}

TEST_F(EventBusTest, ShownFlagOfUnknownIdsIsIgnored) {
    ORX_MESSENGER_UpdateEvent(57, 1);
    ORX_MESSENGER_UpdateEvent(0, 1);
    EXPECT_EQ(ORX_MESSENGER_IsEventShown(0), 1u);
    EXPECT_EQ(ORX_MESSENGER_IsEventShown(57), 0u);
    ORX_MESSENGER_UpdateEvent(0, 0);
}

// Set-up-time calls (no caller at run time): made here with the bus's tasks not running.
TEST(EventBusSlots, RegisterAndUnregisterWriteTheSlotOfTheirId) {
    ORX_MESSENGER_EventDesc desc = {50, 0x00010000u, 0x0203, 77, 9, 0, 1, 0, 5};
    EXPECT_EQ(ORX_MESSENGER_RegisterEvent(&desc), 77u);
    const ORX_MESSENGER_EventDesc& slot = gastMessengerIFDBS[50].stEvent;
    EXPECT_EQ(slot.ui4Priority, 0x0203u);
    EXPECT_EQ(slot.ui4UserData, 5u);
    EXPECT_EQ(slot.ui1Enabled, 1u);
    EXPECT_EQ(slot.ui1Reserved, 0u);
    EXPECT_EQ(slot.ui1Shown, 0u);
    ORX_MESSENGER_UnregisterEvent(&desc);
    EXPECT_EQ(slot.ui4Id, 50u);
    EXPECT_EQ(slot.ui4Priority, 0u);
    EXPECT_EQ(slot.ui1Enabled, 0u);
    desc.ui4Id = 57;
    EXPECT_EQ(ORX_MESSENGER_RegisterEvent(&desc), 0u);
}

TEST_F(EventBusTest, SecondSetUpIsRefusedAndLeavesTheRunningBus) {
    EXPECT_EQ(ORX_MESSENGER_Initialize(nullptr), ORX_MESSENGER_BAD_PARAM);
    EXPECT_EQ(ORX_MESSENGER_Initialize(&params_), ORX_MESSENGER_NO_MEMORY);
    ORX_Event_Notify(1, 0);
    EXPECT_TRUE(WaitFor(1, NoSignal));
}

TEST(EventBusSetUp, TaskThatCannotStartUnwindsTheSetUp) {
    ORXTEST_StartKernel();
    // Take the kernel partition's room so that no task block can be made.
    std::vector<void*> taken;
    for (u32 size = 4096; size >= 8; size /= 2) {
        while (void* b = ORXOSIF_MemAlloc(size)) taken.push_back(b);
    }
    const u32 created = ORXOS_GetTaskCreateCount();
    ORX_MESSENGER_InitParams params;
    ORXAPPL_BuildMessengerConfig(&params, Record);
    const u32 rc = ORX_MESSENGER_Initialize(&params);
    for (void* b : taken) ORXOSIF_MemFree(b);
    EXPECT_EQ(rc, ORX_MESSENGER_NO_TASK);
    EXPECT_EQ(ORXOS_GetTaskCreateCount(), created);
    EXPECT_EQ(gtskMessengerThread, nullptr);
    EXPECT_EQ(ORX_MESSENGER_OS_MemAlloc(16), nullptr);   // the partition is gone
    // Nothing is left that would refuse the next set-up.
    ASSERT_EQ(ORX_MESSENGER_Initialize(&params), ORX_MESSENGER_OK);
    ORX_MESSENGER_Shutdown();
}

}  // namespace
