#include "key_path_fixture.h"
#include "platform/chipsim/gpio.h"
#include "platform/chipsim/ir.h"
#include "platform/hal/front_panel.h"
#include "platform/hal/key_table.h"
#include "support/wait_until.h"

namespace {

u32 Level(u32 pin) {
    ORXSIM_GpioPin p;
    EXPECT_TRUE(ORXSIM_GpioGetPin(pin, &p));
    return p.ui4Level;
}

u32 BoxSwitchedOn() { return 0; }

// A press within the debounce period after the last accepted one is a bounce: the cases that
// want a press taken let the period pass first.
void LetTheDebouncePass() { ORXTEST_LetTimePass(std::chrono::milliseconds(ORXFPK_DEBOUNCE_MS + 100)); }

}  // namespace

// The front-panel keys act as the layout-3 keys their codes carry, as a press and a release.
TEST_F(KeyPathTest, FrontPanelKeysActAsTheirLabels) {
    ORXIRRX_SetPowerStateQuery(BoxInStandby);
    const struct {
        u32 pin;
        u32 key;
    } cases[] = {{4, ORX_VK_KEY_CH_UP}, {3, ORX_VK_KEY_CH_DOWN}, {45, ORX_VK_KEY_STANDBY}};
    for (const auto& c : cases) {
        LetTheDebouncePass();
        ASSERT_TRUE(ORXSIM_GpioPress(c.pin));
        APPLCOM_Msg msg;
        ASSERT_TRUE(NextKey(&msg)) << "pin " << c.pin;
        EXPECT_EQ(msg.msgClass, APPLCOM_CLASS_KEY_DOWN);
        EXPECT_EQ(msg.code, c.key);
        EXPECT_EQ(msg.source, APPLCOM_SRC_RCU);
        // The release is passed whatever the key-up switch says.
        ASSERT_TRUE(NextKey(&msg));
        EXPECT_EQ(msg.msgClass, APPLCOM_CLASS_KEY_UP);
        EXPECT_EQ(msg.code, c.key);
    }
}

TEST_F(KeyPathTest, FrontPanelBouncesAreDroppedAndAPinWithoutKeyGivesNothing) {
    ORXIRRX_SetPowerStateQuery(BoxInStandby);
    LetTheDebouncePass();
    ASSERT_TRUE(ORXSIM_GpioPress(4));
    APPLCOM_Msg msg;
    ASSERT_TRUE(NextKey(&msg));
    ASSERT_TRUE(NextKey(&msg));
    ASSERT_TRUE(ORXSIM_GpioPress(4));   // well within the debounce interval
    EXPECT_TRUE(NoKeyWithin(600));

    LetTheDebouncePass();
    ASSERT_TRUE(ORXSIM_GpioPress(4));
    ASSERT_TRUE(NextKey(&msg));
    EXPECT_EQ(msg.code, (u32)ORX_VK_KEY_CH_UP);
    ASSERT_TRUE(NextKey(&msg));

    // A pin with an interrupt but no key behind it.
    LetTheDebouncePass();
    ASSERT_EQ(HI_UNF_GPIO_SetDirBit(7, 1), 0u);
    ASSERT_EQ(HI_UNF_GPIO_SetIntEnable(7, 1), 0u);
    ASSERT_TRUE(ORXSIM_GpioPress(7));
    EXPECT_TRUE(NoKeyWithin(800));
}

TEST_F(KeyPathTest, LedsFollowStandbyAndBlinkForRemoteKeysOnlyWhileOn) {
    ORXDRVIF_LEDStandBy(1);
    EXPECT_EQ(Level(u32OutGpioRed), 0u);     // lit
    EXPECT_EQ(Level(u32OutGpioGreen), 1u);
    ORXDRVIF_LEDStandBy(0);
    EXPECT_EQ(Level(u32OutGpioRed), 1u);
    EXPECT_EQ(Level(u32OutGpioGreen), 0u);

    const u32 menu = ORXIRRX_RemoteCodeForKey(1, ORX_VK_KEY_MENU);
    ORXIRRX_SetPowerStateQuery(BoxInStandby);
    // A key released by an earlier test of this program holds the blink back until the next
    // press: one press through the remote driver, as the box gets it, starts from a pressed key.
    ORXSIM_IrSend(HI_UNF_IR_KEY_DOWN, menu);
    APPLCOM_Msg pressed;
    ASSERT_TRUE(NextKey(&pressed));
    Drain();
    ORXSIM_RecordClear();
    ORXIRRX_IRRXCallBack(menu, 0);
    EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_GPIO_WriteBit 44"), 0u);

    ORXIRRX_SetPowerStateQuery(BoxSwitchedOn);
    ORXIRRX_IRRXCallBack(menu, 0);
    EXPECT_EQ(ORXSIM_RecordMatching("HI_UNF_GPIO_WriteBit 44"),
              (std::vector<std::string>{"HI_UNF_GPIO_WriteBit 44 1", "HI_UNF_GPIO_WriteBit 44 0"}));
    EXPECT_EQ(Level(u32OutGpioGreen), 0u);
    Drain();
}

TEST_F(KeyPathTest, ServiceMenuTakesFrontPanelKeysWhileActive) {
    ORXIRRX_SetPowerStateQuery(BoxInStandby);
    ORXOS_Semaphore* sem = ORXOS_CreateSemaphore(0, 0);
    ServiceMenuSemaphore.store(sem);
    bIsServiceMenuActive.store(1);
    LetTheDebouncePass();
    ASSERT_TRUE(ORXSIM_GpioPress(45));
    ORXOS_Ticks deadline;
    EXPECT_EQ(ORXOS_SemaphorewaitTimeout(sem, ORXOS_DeadlineInMs(&deadline, 3000)), 0);
    EXPECT_EQ(u32CurrentKeyValue.load(), 0xED12u);
    EXPECT_TRUE(NoKeyWithin(300));
    bIsServiceMenuActive.store(0);
    ServiceMenuSemaphore.store(nullptr);
    ORXOS_SemaphoreDelete(sem);
}

namespace {

// The pin opening and the driver set-up that this board does not need touch no hardware.
TEST(FrontPanelDriverTest, PinOpenAndDriverInitDoNothing) {
    ORXSIM_RecordClear();
    ORXDRVIF_PIOOpen();
    EXPECT_EQ(ORXDRV_Init(), 0);
    EXPECT_EQ(ORXSIM_RecordLines(), std::vector<std::string>{});
}

}  // namespace
