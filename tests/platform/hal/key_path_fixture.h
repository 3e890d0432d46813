// The key path as the box runs it: "IRRX_Task", "Irrx" and "ORX_FPKPollTask" installed once per
// test program (their tasks run for ever), with a control task of the test's own whose queue
// the test reads. Each test has its own sandbox root.
#ifndef ORX_TESTS_PLATFORM_HAL_KEY_PATH_FIXTURE_H
#define ORX_TESTS_PLATFORM_HAL_KEY_PATH_FIXTURE_H

#include <gtest/gtest.h>

#include <mutex>

#include "platform/os/appl_msg.h"
#include "platform/chipsim/sim_record.h"
#include "platform/hal/front_panel.h"
#include "platform/hal/irrx.h"
#include "support/orx_test_env.h"

class KeyPathTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        InstallOnce();
        ASSERT_NE(ControlTask(), nullptr);
        // The drivers' tasks outlive every test, but a chip test of this program may have put
        // the simulated chip back to its power-on state under them: the set-up they made at
        // install is made again, so remote and front-panel keys reach them.
        ASSERT_EQ(HALIRRX_SetUpDriver(), 0);
        ASSERT_EQ(DrvHal_InitFPKTask(), 0);
        Restore();
        Drain();
        ORXSIM_RecordClear();
    }
    void TearDown() override {
        Restore();
        OrxSandboxTest::TearDown();
    }

    // The next message of the control task within timeoutMs; false when none came.
    static bool NextKey(APPLCOM_Msg* msg, unsigned timeoutMs = 3000) {
        ORXOS_Ticks deadline;
        return ORXOS_TaskMessageReceiveTimeout(ControlTask(), msg, ORXOS_DeadlineInMs(&deadline, timeoutMs)) == 0;
    }
    static bool NoKeyWithin(unsigned ms) {
        APPLCOM_Msg msg;
        return !NextKey(&msg, ms);
    }
    static void Drain() {
        APPLCOM_Msg msg;
        while (ORXOS_TaskMessageReceiveTimeout(ControlTask(), &msg, ORXOS_POLL) == 0) {
        }
    }
    static ORXOS_TaskHandle& ControlTask() {
        static ORXOS_TaskHandle task = nullptr;
        return task;
    }

private:
    static void Restore() {
        ORX_IRRX_EnableRCUKey();
        DRVIF_DisableKeyUpNotification();
        ORXIRRX_SetPowerStateQuery(nullptr);
    }
    // The stand-in control task only owns the queue; the test thread reads it.
    static void IdleControlTask(void*) {
        for (;;) ORXOS_TaskDelayInMS(1000);
    }
    static void InstallOnce() {
        static std::once_flag once;
        std::call_once(once, [] {
            ORXTEST_StartKernel();
            ORXOS_TaskParams params = {};
            params.pfEntry = IdleControlTask;
            params.ui4StackSize = 16384;
            params.pcName = "TestControlTask";
            params.ui4Flags = 1;
            params.ui4MsgSize = sizeof(APPLCOM_Msg);
            params.ui4QueueDepth = 50;
            ControlTask() = ORXOS_TaskCreate(&params);
            APPLCOM_SetControlTaskID(ControlTask());
            ORXIRRX_Install();
        });
    }
};

// A box in standby: remote keys do not blink the green LED (keeps key tests quick).
inline u32 BoxInStandby() { return 1; }

#endif
