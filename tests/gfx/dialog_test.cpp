// Dialogs in the UI task: routing, modal waits, time-outs, lifetimes and payloads, and a whole
// dialog driven like a screen.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <thread>

#include "gfx/dialog.h"
#include "gfx/dialog_timers.h"
#include "gfx/gfx_layer.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/irrx.h"
#include "platform/os/memory.h"
#include "platform/os/task.h"
#include "support/ui_harness.h"
#include "support/wait_until.h"
#include "tests/gfx/control_fixture.h"
#include "tests/gfx/dialog_fixture.h"

namespace {

// The whole 720 by 576 screen as x, y, width and height. It sits at namespace scope so that the
// lambda that closes the update bracket can take its address without capturing anything.
const ORXGFX_Rect kFullScreenRect = {0, 0, 720, 576};

// Which receivers a message reaches, by class and by whether a dialog is open.
TEST_F(DialogTest, RoutingTable) {
    // One row per message class and dialog state. With a dialog open, a key of class 4 should give
    // the hook events {4, 4}, one for the decision call and one for the key call, and nothing to
    // the application. With no dialog, the same key should give one action call and no hook event.
    struct Case {
        const char* name;
        u32 cls;
        u32 code;
        bool dialogOpen;
        int exceptionCalls;
        int actionCalls;
        std::vector<u32> hookEvents;   // events the open dialog's hook sees
        // Checked just for rows that open a dialog; in the others the true is a filler.
        bool dialogStaysOpen;
    } cases[] = {
        {"key, no dialog", 4, 30, false, 0, 1, {}, true},
        {"key up, no dialog", 5, 30, false, 0, 1, {}, true},
        {"dynamic update, no dialog", 8, 3, false, 1, 1, {}, true},
        {"notice, no dialog", 7, 2, false, 0, 1, {}, true},
        {"close-all, no dialog", 0xFFFFFFFFu, 0, false, 0, 1, {}, true},
        {"key to dialog: decision then key call", 4, 30, true, 0, 0, {4, 4}, true},
        {"key up to dialog", 5, 30, true, 0, 0, {5, 5}, true},
        {"dynamic update with dialog: exception only", 8, 3, true, 1, 0, {}, true},
        {"notice to dialog", 7, 2, true, 0, 0, {7}, true},
        {"other class to dialog: nothing", 3, 2, true, 0, 0, {}, true},
        {"close-all closes the dialog", 0xFFFFFFFFu, 0, true, 0, 0, {9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts without the dialog of the row before. Every dialog here has id 10, and a
        // second open with an id still in use would be refused.
        ORXTEST_ResetUi();
        ORXGFX_Dlg* dlg = nullptr;
        if (c.dialogOpen) Ui([&] { dlg = OpenDialog(10); });
        // Drops whatever the opening itself recorded, so that the events compared below come from
        // the posted message alone.
        TakeHookCalls();
        APPLCOM_Msg m = Msg(c.cls, c.code, APPLCOM_SRC_RCU);
        // A close-all names its viewport in data1, which Msg() has no argument for, so it is
        // filled in by hand.
        if (c.cls == 0xFFFFFFFFu) m.data1 = reinterpret_cast<uintptr_t>(hVpHandle);
        ASSERT_EQ(ORXTEST_PostMsg(m), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
        int exceptions = 0, actions = 0;
        // Counts the two application callbacks separately. A dynamic update with no dialog open
        // goes to both, so its row expects 1 and 1, and both copies must carry the class, code and
        // source that were posted.
        for (const ORXTEST_AppCall& call : ORXTEST_TakeAppCalls()) {
            (call.exception ? exceptions : actions)++;
            EXPECT_EQ(call.msg.msgClass, c.cls);
            EXPECT_EQ(call.msg.code, c.code);
            EXPECT_EQ(call.msg.source, APPLCOM_SRC_RCU);
        }
        EXPECT_EQ(exceptions, c.exceptionCalls);
        EXPECT_EQ(actions, c.actionCalls);
        std::vector<u32> events;
        for (const HookCall& h : TakeHookCalls()) events.push_back(h.event);
        EXPECT_EQ(events, c.hookEvents);
        if (c.dialogOpen) {
            u32 active = 0;
            Ui([&] { active = ORXGFX_IsDialogActive(hVpHandle); });
            EXPECT_EQ(active != 0, c.dialogStaysOpen);
        }
    }
}

// RecordingHook returns gDecisionResult for a decision call. At 0 the key goes on to a second call
// with another value; at 1 the framework must stop after the first. The test sends one key under
// each setting and counts 2 calls, then 1.
TEST_F(DialogTest, KeyCallsCarryDecisionMarkerThenValueAndDecisionCanConsume) {
    ORXGFX_Dlg* dlg = nullptr;
    Ui([&] { dlg = OpenDialog(11); });
    TakeHookCalls();
    ORXTEST_PostKey(30);
    ORXTEST_SyncUi();
    std::vector<HookCall> calls = TakeHookCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].value, kDecision);
    EXPECT_EQ(calls[0].param, 30u);
    EXPECT_NE(calls[1].value, kDecision) << "the key call must never pass the decision marker";
    EXPECT_EQ(calls[1].id, 11u) << "focus rests on the dialog itself";
    // Set inside the UI task because the hook reads it there. Ui() also waits for the task to
    // settle, so the next key is sure to see the new value.
    Ui([] { gDecisionResult = 1; });
    ORXTEST_PostKey(31);
    ORXTEST_SyncUi();
    calls = TakeHookCalls();
    ASSERT_EQ(calls.size(), 1u) << "a consumed key sees no second call";
}

// Runs as one job in the UI task, so no other message can come between the steps. Dialogs 1, 2 and
// 3 are opened. Closing 3 hands activity to 2, closing 1 from the bottom leaves it with 2, and
// deleting 2 leaves a null active pointer and the id 0xFFFF.
TEST_F(DialogTest, DuplicateIdRefusedAndActiveDialogFollowsCloses) {
    Ui([] {
        ORXGFX_Dlg* a = OpenDialog(1);
        EXPECT_EQ(OpenDialog(1), ORXGFX_NO_DLG);
        ORXGFX_Dlg* b = OpenDialog(2);
        ORXGFX_Dlg* c = OpenDialog(3);
        EXPECT_EQ(gpstActiveDlg, c);
        EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), 3u);
        EXPECT_EQ(ORXGFX_CloseDialog(c, 0), 1);
        EXPECT_EQ(gpstActiveDlg, b) << "closing the topmost makes the middle one active";
        EXPECT_EQ(ORXGFX_CloseDialog(a, 0), 1);
        EXPECT_EQ(gpstActiveDlg, b) << "closing the bottom one makes the next one active";
        EXPECT_EQ(ORXGFX_GetDialogHandle(hVpHandle, 1), nullptr);
        EXPECT_EQ(ORXGFX_GetDialogHandle(hVpHandle, 2), b);
        // The pointer is stale by now. The close has to recognise that and return ORX_BAD_PARAM
        // instead of 1, without unlinking anything a second time.
        EXPECT_EQ(ORXGFX_CloseDialog(a, 0), ORX_BAD_PARAM) << "a closed dialog is refused";
        EXPECT_EQ(ORXGFX_DrawDialog(ORXGFX_NO_DLG), ORX_BAD_PARAM);
        EXPECT_EQ(ORXGFX_DeleteDialog(b, 0, 0), ORX_OK);
        EXPECT_EQ(gpstActiveDlg, nullptr);
        EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), 0xFFFFu);
    });
}

// What tools outside the box read of the screen, from another task: the dialogs top first,
// whichever one closes, and the popup while it is shown.
TEST_F(DialogTest, UiStateWordsFollowTheDialogsAndThePopup) {
    // Runs on the test thread. A failed write is turned into the text "failed", so a mismatch
    // shows up in the comparison instead of an unfilled buffer being read.
    auto words = [] {
        char text[64];
        return ORXGFX_WriteUiState(text, sizeof text) == ORX_OK ? std::string(text) : std::string("failed");
    };
    EXPECT_EQ(words(), "dialogs=- popup=-");
    ORXGFX_Dlg* middle = nullptr;
    Ui([&middle] {
        OpenDialog(1);
        middle = OpenDialog(2);
        OpenDialog(3);
    });
    EXPECT_EQ(words(), "dialogs=3,2,1 popup=-");
    Ui([middle] { ORXGFX_CloseDialog(middle, 0); });
    EXPECT_EQ(words(), "dialogs=3,1 popup=-");
    Ui([] { ORXAPP_GDI_DrawGDIMessage(nullptr, 228); });
    EXPECT_EQ(words(), "dialogs=3,1 popup=228");
    Ui([] { ORXAPP_GDI_EraseGDIMessage(0); });
    EXPECT_EQ(words(), "dialogs=3,1 popup=-");
    // The text at this point, "dialogs=3,1 popup=-", needs 19 characters and a terminator. Twelve
    // bytes cannot hold it, and the call must report failure instead of passing off a cut text as
    // complete.
    char tooShort[12];
    EXPECT_EQ(ORXGFX_WriteUiState(tooShort, sizeof tooShort), ORX_FAIL);
    ORXTEST_ResetUi();
    EXPECT_EQ(words(), "dialogs=- popup=-");
}

TEST_F(DialogTest, CloseOfADialogMissingFromItsOwnerLeavesNoActivePointerToIt) {
    Ui([] {
        ORXGFX_Dlg* d = OpenDialog(5);
        // The owner has lost it (its list was reset): the close cannot unlink it.
        hVpHandle->pstFirstDlg = hVpHandle->pstLastDlg = nullptr;
        // Returns 0 where a normal close returns 1, since there was nothing to unlink. The active
        // pointer must still be cleared, and TearDown still expects the pool count back at its
        // start, so the record has to be freed on this path as well.
        EXPECT_EQ(ORXGFX_CloseDialog(d, 4), 0);
        EXPECT_EQ(gpstActiveDlg, nullptr);
        EXPECT_FALSE(ORXGFX_IsDlgOpen(d));
    });
}

TEST_F(DialogTest, CloseAllFromAnotherTaskWaitsForTheUiTaskAndClosesTopmostFirst) {
    ORXGFX_Dlg *a = nullptr, *b = nullptr;
    Ui([&] {
        a = OpenDialog(1);
        b = OpenDialog(2);
    });
    TakeHookCalls();
    EXPECT_EQ(ORXGFX_CloseAllDlgs(hVpHandle, 0, 6), 0);   // the test thread is not the UI task
    // The 0 above says just that the request was queued. The dialogs are closed when the UI task
    // gets to it, so the hook calls may be read after this sync and not before.
    ASSERT_TRUE(ORXTEST_SyncUi());
    const std::vector<HookCall> calls = TakeHookCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].dlg, b);
    EXPECT_EQ(calls[0].event, (u32)ORXGFX_EVT_EXIT);
    EXPECT_EQ(calls[1].dlg, a);
    // Starts at 1 so that a job that failed to run cannot pass for a closed dialog.
    u32 open = 1;
    Ui([&] { open = ORXGFX_IsDialogActive(hVpHandle); });
    EXPECT_EQ(open, 0u);
}

// Pixel (160, 160) lies in both dialogs. Dialog 2 saved the red of dialog 1 there, and dialog 1
// saved the background 0xFF112233. Restoring 2 and then 1 puts red back and then the background;
// the other order would end on red, a ghost of a closed dialog.
TEST_F(DialogTest, SavedScreensComeBackInOrderSoNoClosedDialogLeavesAGhost) {
    const ORXGFX_Rect screen = {0, 0, 720, 576};
    u32 under = 0, mid = 0;
    Ui([&] {
        ORXGFX_FillRectangle(hVpHandle, &screen, 0xFF112233, 0);
        ORXGFX_DrawDialog(OpenDialog(1, ORXGFX_STYLE_SAVE_UNDER, 0, {100, 100, 200, 100}, 0xFFFF0000));
        ORXGFX_DrawDialog(OpenDialog(2, ORXGFX_STYLE_SAVE_UNDER, 0, {150, 150, 200, 100}, 0xFF00FF00));
        mid = ORXGFX_GetPixel(hVpHandle, 160, 160, 0);
        // The direct form closes the dialogs within this job, so the pixel can be read on the next
        // line. The posted form would leave them open until the job had ended.
        ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
        under = ORXGFX_GetPixel(hVpHandle, 160, 160, 0);
    });
    EXPECT_EQ(mid, 0xFF00FF00u);
    EXPECT_EQ(under, 0xFF112233u);
}

TEST_F(DialogTest, TimeoutClosesAfterFirstDrawAndModalWaitReturnsTwo) {
    std::atomic<u32> exitCode{99};
    // Posted, not run with Ui(): the modal wait holds this job in the UI task until the dialog
    // goes, and the test thread has to be free to watch exitCode. The value 99 means "not stored
    // yet" to AwaitExit, so no dialog here may use it as an exit code.
    ORXTEST_PostToUi([&] {
        ORXGFX_Dlg* d = OpenDialog(7, ORXGFX_DLG_TIMEOUT, 300);
        ORXGFX_DrawDialog(d);
        exitCode = ORXGFX_WaitForDlgExit(d);
    });
    EXPECT_EQ(AwaitExit(exitCode), ORXGFX_EXIT_TIMEOUT);
}

TEST_F(DialogTest, TimeoutCloseClearsTheAreaOnlyWithItsStyle) {
    // The same time-out with and without the clearing style. Without it the sampled pixel keeps
    // the fill colour 0xFF445566; with it the pixel must read 0.
    struct Case { u32 style; u32 expectAfter; } cases[] = {
        {ORXGFX_DLG_TIMEOUT, 0xFF445566u},
        {ORXGFX_DLG_TIMEOUT | ORXGFX_DLG_CLEAR_ON_TIMEOUT, 0u},
    };
    const ORXGFX_Rect screen = {0, 0, 720, 576};
    for (const Case& c : cases) {
        std::atomic<u32> exitCode{99};
        ORXTEST_PostToUi([&] {
            ORXGFX_FillRectangle(hVpHandle, &screen, 0xFF445566, 0);
            ORXGFX_Dlg* d = OpenDialog(8, c.style, 200, {100, 100, 50, 50});
            ORXGFX_DrawDialog(d);
            exitCode = ORXGFX_WaitForDlgExit(d);
        });
        // The result is not compared here. The call holds the test back until the dialog has timed
        // out, as the pixel says nothing before then.
        AwaitExit(exitCode);
        // Starts at 1, which neither row expects, so a read that did not take place fails both.
        u32 px = 1;
        Ui([&] { px = ORXGFX_GetPixel(hVpHandle, 10, 10, 1); });
        EXPECT_EQ(px, c.expectAfter) << std::hex << c.style;
    }
}

TEST_F(DialogTest, KeysRestartTheTimeoutWithStyleFour) {
    std::atomic<u32> exitCode{99};
    ORXTEST_PostToUi([&] {
        ORXGFX_Dlg* d = OpenDialog(9, ORXGFX_DLG_KEY_RESTARTS_TIMEOUT, 600);
        ORXGFX_DrawDialog(d);
        exitCode = ORXGFX_WaitForDlgExit(d);
    });
    // Keys every 150 ms for about 1.5 s keep a 600 ms time-out from expiring.
    for (int i = 0; i < 10; ++i) {
        ORXTEST_PostKey(30);
        ORXTEST_LetTimePass(std::chrono::milliseconds(150));   // a quarter of the time-out between keys
    }
    // By now about 1.5 s have passed, two and a half times the time-out, and the last key is about
    // 150 ms old. Without restarts the dialog would have gone at about 600 ms and exitCode would
    // no longer be 99. The next line then lets it run out with no more keys.
    EXPECT_EQ(exitCode.load(), 99u) << "a key must restart the time-out";
    EXPECT_EQ(AwaitExit(exitCode), ORXGFX_EXIT_TIMEOUT);
}

TEST_F(DialogTest, ModalWaitGetsEveryClassButSixEvenBelowANewerDialog) {
    std::atomic<u32> exitCode{99};
    ORXGFX_Dlg *waited = nullptr, *above = nullptr;
    ORXTEST_PostToUi([&] {
        waited = OpenDialog(20);
        above = OpenDialog(21);   // newer, so active; the wait still gets the keys
        gOnHook = [](ORXGFX_Dlg* d, const HookCall& h) {
            // Each key reaches the hook twice, so testing for a value other than kDecision makes
            // it act once. It deletes whichever dialog got the key: if the keys went to the newer
            // dialog, that one would go, the wait would not end and AwaitExit would return 99
            // after 5 s. The last argument, 1, becomes the result of the wait.
            if (h.event == ORXGFX_EVT_KEY_DOWN && h.value != kDecision && h.param == 49) ORXGFX_DeleteDialog(d, 0, 1);
        };
        exitCode = ORXGFX_WaitForDlgExit(waited);
    });
    ORXTEST_SyncUi();
    ORXTEST_PostKey(48);
    ORXTEST_PostKey(49);
    EXPECT_EQ(AwaitExit(exitCode), 1u);
    std::vector<HookCall> calls = TakeHookCalls();
    for (const HookCall& h : calls) {
        if (h.event == ORXGFX_EVT_KEY_DOWN) {
            EXPECT_EQ(h.dlg, waited);
        }
    }
    u32 open = 0;
    // Ending the wait must take away just the dialog that was waited for. Dialog 21 has to be
    // there still, under the same handle.
    Ui([&] { open = ORXGFX_GetDialogHandle(hVpHandle, 21) == above; });
    EXPECT_EQ(open, 1u);
}

TEST_F(DialogTest, BackgroundTimeoutDuringAWaitIsReleasedAndTheWaitGoesOn) {
    std::atomic<u32> exitCode{99};
    ORXTEST_PostToUi([&] {
        ORXGFX_Dlg* bg = OpenDialog(30, ORXGFX_DLG_TIMEOUT, 200);
        ORXGFX_DrawDialog(bg);
        ORXGFX_Dlg* waited = OpenDialog(31);
        gOnHook = [](ORXGFX_Dlg* d, const HookCall& h) {
            if (h.event == ORXGFX_EVT_KEY_DOWN && h.value != kDecision) ORXGFX_DeleteDialog(d, 0, 3);
        };
        exitCode = ORXGFX_WaitForDlgExit(waited);
    });
    u32 bgOpen = 1;
    EXPECT_TRUE(ORXTEST_WaitUntil(
        [&] {
            // This works although the UI task sits in ORXGFX_WaitForDlgExit, because the wait goes
            // on serving jobs posted to that task. That is also how the time-out of dialog 30 gets
            // handled meanwhile.
            EXPECT_TRUE(ORXTEST_RunInUi([&] { bgOpen = ORXGFX_GetDialogHandle(hVpHandle, 30) != nullptr; }));
            return bgOpen == 0;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(20)))
        << "the background dialog's time-out closes it";
    EXPECT_EQ(exitCode.load(), 99u) << "the wait goes on";
    // Shows that the wait is still taking keys after the background close. The hook deletes dialog
    // 31 with exit code 3, which cannot be mistaken for the time-out code of dialog 30.
    ORXTEST_PostKey(50);
    EXPECT_EQ(AwaitExit(exitCode), 3u);
}

// A key to dialog A opens a modal B; while B waits, a close-all closes both. A's record must
// stay allocated until A's key dispatch has returned, or the framework would read freed memory.
TEST_F(DialogTest, NestedWaitNeverReleasesADialogStillInDispatch) {
    std::atomic<int> phase{0};
    ORXGFX_Dlg* outer = nullptr;
    std::atomic<bool> outerReused{false};
    std::atomic<u32> innerExit{99};
    Ui([&] {
        outer = OpenDialog(40);
        gOnHook = [&](ORXGFX_Dlg* d, const HookCall& h) {
            // Acts on the decision call on purpose: when it returns, the framework has still to
            // decide about the second call for `outer`, so it needs that record. The check on
            // phase keeps later calls from opening another inner dialog.
            if (d != outer || h.event != ORXGFX_EVT_KEY_DOWN || h.value != kDecision || phase != 0) return;
            phase = 1;
            ORXGFX_Dlg* inner = OpenDialog(41);
            innerExit = ORXGFX_WaitForDlgExit(inner);
            // Both are closed now; a new record of the same size must not land on `outer`.
            ORXGFX_Dlg* probe = OpenDialog(42);
            // An equal address would mean that the record of `outer` went back to the pool while
            // its key was still being dispatched.
            outerReused = probe == outer;
            ORXGFX_CloseDialog(probe, 0);
            phase = 2;
        };
    });
    ORXTEST_PostKey(30);
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return phase == 1; }, std::chrono::seconds(5)));
    // phase turns 1 just before the inner dialog is opened, but this request goes through the
    // queue. The UI task reads its queue again in the inner wait, and by then both dialogs are
    // open. The code 8 comes back as the result of that wait.
    ORXGFX_CloseAllDlgs(hVpHandle, 0, 8);
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return phase == 2; }, std::chrono::seconds(5)));
    ASSERT_EQ(phase.load(), 2);
    EXPECT_EQ(innerExit.load(), 8u);
    EXPECT_FALSE(outerReused.load());
}

TEST_F(DialogTest, DeletingTheFocusedControlInTheDecisionCallIsSafe) {
    Ui([] {
        ORXGFX_Dlg* d = OpenDialog(43);
        ORXGFX_CntrlDesc desc;
        memset(&desc, 0, sizeof desc);
        desc.stRect = {10, 10, 50, 20};
        desc.ui2Id = 1;
        ORXGFX_Cntrl* c = ORXGFX_NewControl(d, &desc, ORXGFX_KIND_PROGRESS, true, true);
        ORXGFX_LinkControl(c);
        // Focus is set by hand so that the key goes to this control. ORXGFX_KeyHandling is then
        // called directly, and the hook deletes the control in the first of its two calls. Before
        // the second call the framework has to fall back to the dialog's own control, or it would
        // use a freed one.
        d->pstFocus = c;
        gOnHook = [c](ORXGFX_Dlg*, const HookCall& h) {
            if (h.value == kDecision) ORXGFX_DeleteControl(c, 0);
        };
        ORXGFX_KeyHandling(d, 4, 30);
        EXPECT_EQ(d->pstFocus, d->pstOwnCntrl);
    });
}

// Payloads of application-pool blocks are freed once whatever path the message takes.
TEST_F(DialogTest, PayloadReleasedAfterEveryMessage) {
    // Taken before the first post and compared after the last path has run, so a block lost on any
    // path shows as a higher count, whichever path it was.
    const u32 applBefore = PoolUsed(ORXCOM_MODULE_APPL);
    auto payloadMsg = [] {
        void* block = ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, 64);
        return Msg(APPLCOM_CLASS_NOTIFY, 3, APPLCOM_SRC_STATUS, reinterpret_cast<uintptr_t>(block));
    };
    // No dialog: the user-process callback.
    ORXTEST_PostMsg(payloadMsg());
    ORXTEST_SyncUi();
    // A dialog: its hook.
    Ui([] { OpenDialog(50); });
    ORXTEST_PostMsg(payloadMsg());
    ORXTEST_SyncUi();
    // Dynamic updates with a bouquet id list.
    void* ids = ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, 32);
    APPLCOM_Msg bat = Msg(APPLCOM_CLASS_EXCEPTION, 15, APPLCOM_SRC_DB, reinterpret_cast<uintptr_t>(ids));
    ORXTEST_PostMsg(bat);
    ORXTEST_SyncUi();
    // A modal wait.
    std::atomic<u32> exitCode{99};
    ORXTEST_PostToUi([&] {
        ORXGFX_Dlg* d = OpenDialog(51);
        gOnHook = [](ORXGFX_Dlg* dlg, const HookCall& h) {
            if (h.event == ORXGFX_EVT_KEY_DOWN && h.value != kDecision) ORXGFX_DeleteDialog(dlg, 0, 0);
        };
        exitCode = ORXGFX_WaitForDlgExit(d);
    });
    ORXTEST_PostMsg(payloadMsg());
    ORXTEST_PostKey(30);
    EXPECT_EQ(AwaitExit(exitCode), 0u);
    // A drained queue.
    Ui([&] {
        APPLCOM_Msg m = payloadMsg();
        // The UI task posts to the queue that it alone empties, so it must not wait for room. The
        // drain that follows then has to free the payload, since no handler will see the message.
        ORXOS_TaskMessageSendTimeOut(gptskGfx, &m, ORXOS_POLL);
        ORXGFX_TrashMessageQueue(gptskGfx);
    });
    EXPECT_EQ(PoolUsed(ORXCOM_MODULE_APPL), applBefore);
    // The user-process callback saw the payload's block; the hook saw the message's address.
    bool sawBlock = false;
    // Looks at the address and does not read through it: the block is already back in the pool.
    for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) sawBlock |= c.msg.data0 != 0 && c.msg.msgClass == 7;
    EXPECT_TRUE(sawBlock);
}

// Open and close nested and modal dialogs in a loop while other tasks post keys and the
// dialogs' timers run: the sanitizer builds see every race, leak and use after free.
TEST_F(DialogTest, StressNestedAndModalDialogsWithKeysAndTimers) {
    static const ORXGFX_Rect kSmall = {300, 300, 20, 20};
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread keys([&] {
        // Keys run from 30 to 39 and around again. As an example, 30 opens dialog 62 over 61, 31
        // closes 62, and 32 closes 61 and so ends the round's modal wait.
        for (u32 k = 0; !stop; ++k) {
            ORXTEST_PostKey(30 + k % 10);
            ORXTEST_LetTimePass(std::chrono::milliseconds(4));   // the rate of a held-down remote key
        }
    });
    for (int r = 0; r < 40; ++r) {
        std::atomic<bool> done{false};
        // r is captured by value because the job keeps its own copy of the round number; done is
        // shared by reference to tell the test thread that the round is over.
        ORXTEST_PostToUi([&, r] {
            // Style 0x1: a close redraws nothing, so the loop is not bound by composing.
            ORXGFX_Dlg* base = OpenDialog(60, ORXGFX_DLG_TIMEOUT | ORXGFX_DLG_NO_REDRAW_ON_DELETE, 30, kSmall);
            ORXGFX_TimerStart(ORXGFX_TimerCreate(base, 10));
            ORXGFX_DrawDialog(base);
            ORXGFX_Dlg* modal = OpenDialog(61, ORXGFX_DLG_NO_REDRAW_ON_DELETE, 0, kSmall);
            ORXGFX_TimerStart(ORXGFX_TimerCreate(modal, 15));
            // Keys 0 mod 3 open a nested modal dialog, the next key closes whichever is waited.
            gOnHook = [](ORXGFX_Dlg* d, const HookCall& h) {
                // The check that dialog 61 is active limits the nesting to one level. While 62 is
                // open, a key divisible by 3 does nothing, so no second dialog with id 62 is asked
                // for.
                if (h.event == ORXGFX_EVT_KEY_DOWN && h.value != kDecision && ORXGFX_GetActiveDlgCtrlId(0) == 61 &&
                    h.param % 3 == 0) {
                    ORXGFX_Dlg* nested = OpenDialog(62, ORXGFX_DLG_NO_REDRAW_ON_DELETE, 0, kSmall);
                    ORXGFX_TimerStart(ORXGFX_TimerCreate(nested, 20));
                    ORXGFX_WaitForDlgExit(nested);
                } else if (h.event == ORXGFX_EVT_KEY_DOWN && h.value != kDecision && h.param % 3 != 0) {
                    ORXGFX_DeleteDialog(d, 0, 0);
                }
            };
            ORXGFX_WaitForDlgExit(modal);
            // Clears up whatever the timers and keys left open, since the next round uses the ids
            // 60 and 61 again. The recorded calls are emptied too, or they would pile up over 40
            // rounds. done is set last, when the hook is already gone.
            ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
            gOnHook = nullptr;
            gHookCalls.clear();
            rounds = r + 1;
            done = true;
        });
        ORXTEST_WaitUntil([&] { return done.load(); }, std::chrono::seconds(5), std::chrono::milliseconds(10));
        if (r % 8 == 0) ORXGFX_CloseAllDlgs(hVpHandle, 0, 0);   // from a foreign task, at any time
        if (!done) {
            // Records the failure and leaves the loop instead of returning. The key thread must
            // still be stopped and joined below, as destroying a std::thread that is still
            // joinable ends the program.
            ADD_FAILURE() << "round " << r << " did not end";
            break;
        }
    }
    stop = true;
    keys.join();
    EXPECT_EQ(rounds.load(), 40);
}

// Modal waits: notices and the application's pseudo-keys are kept for after the wait.
class ModalWaitTest : public DialogTest {
protected:
    // Opens a box with that id in the UI task and waits in it; a key of `closeKey` closes it.
    void StartWait(u16 id, u32 closeKey) {
        exit_ = 99;
        // this, id and closeKey are captured by value because StartWait returns while the job is
        // still waiting. The result goes to a member for the same reason: a local would be gone by
        // the time the box closes.
        ORXTEST_PostToUi([this, id, closeKey] {
            ORXGFX_Dlg* box = OpenDialog(id);
            gOnHook = [closeKey](ORXGFX_Dlg* d, const HookCall& h) {
                if (h.event == ORXGFX_EVT_KEY_DOWN && h.value != kDecision && h.param == closeKey) ORXGFX_DeleteDialog(d, 0, 1);
            };
            exit_ = ORXGFX_WaitForDlgExit(box);
        });
        // The sync is answered from inside the modal wait. Once it returns, the box is open and
        // the hook is in place, so messages posted by the test are sure to arrive during the wait.
        ASSERT_TRUE(ORXTEST_SyncUi());
        ORXTEST_TakeAppCalls();
        TakeHookCalls();
    }
    // Posts, waiting for room (the UI task drains its queue while it waits).
    void Post(const APPLCOM_Msg& m) {
        ORXOS_Ticks deadline;
        ASSERT_EQ(ORXOS_TaskMessageSendTimeOut(gptskGfx, &m, ORXOS_DeadlineInMs(&deadline, 5000)), 0);
    }
    std::vector<APPLCOM_Msg> ActionsAfterWait() {
        // Expects exit code 1, so a closing hook used with this helper has to delete its dialog
        // with 1. The sync after it lets the UI task hand over what was kept, and the list
        // returned is in the order of delivery.
        EXPECT_EQ(AwaitExit(exit_), 1u);
        EXPECT_TRUE(ORXTEST_SyncUi());
        std::vector<APPLCOM_Msg> out;
        for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls())
            if (!c.exception) out.push_back(c.msg);
        return out;
    }
    std::atomic<u32> exit_{99};
};

// The caller does not free the block. It goes out with a message, and the tests compare the live
// block count to see that the receiving side gave it back.
void* ApplBlock(u32 size) { return ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, size); }

TEST_F(ModalWaitTest, WakeupActionAndDatabaseNoticeDuringAPinBoxWaitAreHandledAfterIt) {
    const i32 base = ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL);
    StartWait(98, 14);
    // The same data0 field holds a pool block in this message and the plain number 2 in the next
    // one. Both must survive being kept, and the release must free the block and leave the number
    // alone.
    Post(Msg(APPLCOM_CLASS_NOTIFY, 1, APPLCOM_SRC_DB, reinterpret_cast<uintptr_t>(ApplBlock(16))));
    Post(Msg(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_DB, 2));
    Post(Msg(APPLCOM_CLASS_EXCEPTION, 5, APPLCOM_SRC_DB));
    Post(Msg(APPLCOM_CLASS_KEY_DOWN, 48, APPLCOM_SRC_RCU));
    ASSERT_TRUE(ORXTEST_SyncUi());
    int exceptions = 0;
    for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) exceptions += c.exception && c.msg.code == 5;
    EXPECT_EQ(exceptions, 1) << "a dynamic update goes to the exception callback during the wait";
    EXPECT_EQ(exit_.load(), 99u) << "the box still waits";
    Post(Msg(APPLCOM_CLASS_KEY_DOWN, 14, APPLCOM_SRC_RCU));
    const std::vector<APPLCOM_Msg> after = ActionsAfterWait();
    // The dynamic update was already taken from the record during the wait, so just the two
    // notices remain, in the order they were posted.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].code, 1u);
    EXPECT_EQ(after[1].code, 0u);
    EXPECT_EQ(after[1].data0, 2u);
    std::vector<u32> boxEvents;
    for (const HookCall& h : TakeHookCalls()) boxEvents.push_back(h.event);
    for (u32 e : boxEvents) EXPECT_NE(e, (u32)ORXGFX_EVT_USER_MSG) << "the box never sees a notice";
    EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), base);
}

TEST_F(ModalWaitTest, OfferDuringTheConfirmationBoxIsAskedAfterItClosesAndPvrNoticesReachTheBox) {
    StartWait(95, 14);
    Post(Msg(APPLCOM_CLASS_KEY_DOWN, 260, APPLCOM_SRC_RCU, 0x1FF10007u));
    Post(Msg(APPLCOM_CLASS_KEY_DOWN, 257, APPLCOM_SRC_PVR));   // the exception callback's re-post of a PVR end
    ASSERT_TRUE(ORXTEST_SyncUi());
    std::vector<u32> boxKeys;
    // Looks at decision calls alone, so each key is listed once. Key 260 must be absent, as it is
    // being kept, while 257 reaches the box at once.
    for (const HookCall& h : TakeHookCalls())
        if (h.event == ORXGFX_EVT_KEY_DOWN && h.value == kDecision) boxKeys.push_back(static_cast<u32>(h.param));
    EXPECT_EQ(boxKeys, std::vector<u32>{257});
    Post(Msg(APPLCOM_CLASS_KEY_DOWN, 14, APPLCOM_SRC_RCU));
    const std::vector<APPLCOM_Msg> after = ActionsAfterWait();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].code, 260u);
    EXPECT_EQ(after[0].data0, 0x1FF10007u);
}

// A long wait under a flood of EPG notices: the list keeps its 50, drops notices before a
// wake-up action, and every payload ends back in pool 9.
TEST_F(ModalWaitTest, FloodOfNoticesDuringOneWaitKeepsTheWakeupAndPoolNine) {
    const i32 base = ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL);
    StartWait(98, 14);
    Post(Msg(APPLCOM_CLASS_NOTIFY, 1, APPLCOM_SRC_DB, reinterpret_cast<uintptr_t>(ApplBlock(16))));
    // Sends 200 notices with the numbers 1 to 4 in turn, and 50 more with a 28-byte block each.
    // With the wake-up action that makes 251 messages for a list of 50, so blocks of dropped
    // notices must be freed as well as those of delivered ones.
    for (int i = 0; i < 200; ++i) {
        Post(Msg(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_DB, 1 + i % 4));
        if (i % 4 == 0) Post(Msg(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_STATUS, reinterpret_cast<uintptr_t>(ApplBlock(28))));
    }
    Post(Msg(APPLCOM_CLASS_KEY_DOWN, 14, APPLCOM_SRC_RCU));
    const std::vector<APPLCOM_Msg> after = ActionsAfterWait();
    EXPECT_LE(after.size(), 50u);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0].code, 1u) << "the wake-up action survives and comes first";
    EXPECT_EQ(after[0].source, APPLCOM_SRC_DB);
    EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), base);
}

// What a nested wait keeps is handled only when the outer wait has ended too.
TEST_F(ModalWaitTest, NestedWaitsKeepUntilTheOutermostEnds) {
    exit_ = 99;
    std::atomic<u32> innerExit{99};
    ORXTEST_PostToUi([&] {
        ORXGFX_Dlg* outer = OpenDialog(95);
        gOnHook = [&](ORXGFX_Dlg* d, const HookCall& h) {
            if (h.event != ORXGFX_EVT_KEY_DOWN || h.value == kDecision) return;
            // The inner wait runs inside the hook call of the outer dialog, which is what nests
            // them. The test on d keeps a key 48 sent to the inner box from opening another one.
            if (h.param == 48 && d == outer) innerExit = ORXGFX_WaitForDlgExit(OpenDialog(98));
            else if (h.param == 14) ORXGFX_DeleteDialog(d, 0, 1);
        };
        exit_ = ORXGFX_WaitForDlgExit(outer);
    });
    ASSERT_TRUE(ORXTEST_SyncUi());
    ORXTEST_TakeAppCalls();
    Post(Msg(APPLCOM_CLASS_KEY_DOWN, 48, APPLCOM_SRC_RCU));
    Post(Msg(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_DB, 3));
    Post(Msg(APPLCOM_CLASS_KEY_DOWN, 14, APPLCOM_SRC_RCU));   // closes the inner box
    EXPECT_EQ(AwaitExit(innerExit), 1u);
    // Here the outer wait answers the sync. If the end of the inner wait had released the notice,
    // it would have been delivered by now and the check below would find it.
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_TRUE(ORXTEST_TakeAppCalls().empty()) << "still kept while the outer box waits";
    Post(Msg(APPLCOM_CLASS_KEY_DOWN, 14, APPLCOM_SRC_RCU));
    const std::vector<APPLCOM_Msg> after = ActionsAfterWait();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].data0, 3u);
}

// A close-all from another task is pending from its post until the UI task has carried it out,
// whichever path takes it off the queue; a post the full queue refused never counts.
TEST_F(DialogTest, CloseAllPendingFollowsThePostAndItsHandling) {
    std::atomic<bool> release{false}, holding{false};
    // Holds the UI task in a job so that it cannot read its queue. Otherwise the close-all could
    // be carried out before the test asks whether it is pending.
    ORXTEST_PostToUi([&] {
        holding = true;
        ORXTEST_WaitUntil([&] { return release.load(); }, std::chrono::seconds(10));
    });
    ASSERT_TRUE(ORXTEST_WaitUntil([&] { return holding.load(); }, std::chrono::seconds(10)));
    EXPECT_EQ(ORXGFX_IsCloseAllPending(), 0);
    EXPECT_EQ(ORXGFX_CloseAllDlgs(hVpHandle, 0, 0), 0);
    EXPECT_EQ(ORXGFX_IsCloseAllPending(), 1);
    // Fills the queue until a post is refused. The close-all that follows is then refused too and
    // must leave no trace, or the pending state would outlast the one request that did get
    // through.
    while (ORXTEST_PostKey(30) == 0) {}
    EXPECT_NE(ORXGFX_CloseAllDlgs(hVpHandle, 0, 0), 0) << "the queue is full";
    release = true;
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(ORXGFX_IsCloseAllPending(), 0) << "taken off with no dialog open";
    ORXTEST_TakeAppCalls();
    Ui([] {
        // The call comes from a thread of its own so that it is posted instead of being carried
        // out in the UI task. Joining it makes sure the post is in the queue, and this job keeps
        // the UI task from handling it before the drain.
        std::thread([] { ORXGFX_CloseAllDlgs(hVpHandle, 0, 0); }).join();
        EXPECT_EQ(ORXGFX_IsCloseAllPending(), 1);
        ORXGFX_TrashMessageQueue(gptskGfx);
        EXPECT_EQ(ORXGFX_IsCloseAllPending(), 0) << "a drained queue carries nothing out any more";
    });
}

// The harness's sync fails a test whose UI task idles with the update bracket open or the
// remote refused: a screen that forgets to close either leaves the box frozen.
TEST_F(DialogTest, SyncFailsOnAnOpenBracketOrARefusedRemote) {
    // Uses ORXTEST_RunInUi and not Ui(), because Ui() ends with the very sync that is expected to
    // fail. The macro for all threads also catches a failure reported outside the test thread.
    // Each state is undone before the next is tried, so each sync has one reason to fail.
    ASSERT_TRUE(ORXTEST_RunInUi([] { ORXGFX_LockVp(hVpHandle); }));
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(ORXTEST_SyncUi(), "update bracket open");
    ASSERT_TRUE(ORXTEST_RunInUi([] { ORXGFX_UnLockVp(hVpHandle, &kFullScreenRect); }));
    ASSERT_TRUE(ORXTEST_RunInUi([] { ORX_IRRX_DisableRCUKey(); }));
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(ORXTEST_SyncUi(), "remote refused");
    ASSERT_TRUE(ORXTEST_RunInUi([] { ORX_IRRX_EnableRCUKey(); }));
    EXPECT_TRUE(ORXTEST_SyncUi());
}

}  // namespace

// ---- a whole dialog driven like a screen: a list of 200 rows scrolled and paged with keys, an
// edit field that takes digits, a progress bar that follows them, and a timer that closes the
// dialog. Every step is compared with a golden screenshot (ORXTEST_UPDATE_GOLDEN=1 rewrites) ----

namespace {

constexpr u16 kListId = 1, kEditId = 2, kBarId = 3;
constexpr u32 kOkKey = 13;
constexpr int kTolerance = 8;

// Makes the text of a row when the list asks for it, so the 200 rows are not stored. Rows count
// from 0: row 0 reads "Service 001" and row 199 "Service 200". snprintf cuts a text that would not
// fit the cell.
u32 ListRows(ORXGFX_Dlg*, u16, u32 row, u32, u32, u32, ORXGFX_VirtCell* cell) {
    snprintf(reinterpret_cast<char*>(cell->aui1Text), sizeof cell->aui1Text, "Service %03u", row + 1);
    cell->ui4Flags = 17;
    return 0;
}

// The screen's hook: OK moves to the edit field and starts the closing timer; digits fill the bar.
u32 DemoHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // Handled in the decision call and consumed by returning 1, so OK brings no second call after
    // the focus has moved to the edit field.
    if (event == ORXGFX_EVT_KEY_DOWN && value == static_cast<uintptr_t>(-1) && param == kOkKey) {
        ORXGFX_SetFocusInId(dlg, kEditId, 1);
        ORXGFX_TimerStart(ORXGFX_TimerCreate(dlg, 400));
        return 1;
    }
    if (event == ORXGFX_EVT_KEY_DOWN && value != static_cast<uintptr_t>(-1) && id == kEditId && param >= '0' &&
        param <= '9') {
        // Key codes of digits are their characters, so '4' gives (52 - 48) * 10 = 40 of the bar's
        // 100. After "42" the bar stands at 20, as each digit replaces the value instead of adding
        // to it.
        ORXGFX_SetFilledItems(ORXGFX_GetCntrlHande(dlg, kBarId), static_cast<u16>((param - '0') * 10));
    }
    if (event == ORXGFX_EVT_TIMER) ORXGFX_DeleteDialog(dlg, 1, 0);
    return 0;
}

void OpenDemo() {
    ORXGFX_CntrlDesc d = ORXTEST_Desc(200, {60, 40, 600, 496});
    d.ui4BgColour = 0xFF1C2A3A;
    ORXGFX_Dlg* dlg = ORXGFX_CreateDialog(hVpHandle, &d, DemoHook);

    ORXGFX_CntrlDesc sd = ORXTEST_Desc(0, {0, 0, 10, 0});
    sd.ui4BgColour = 0xFF3A4A5A;
    sd.stScroll.ui4ThumbWidth = 6;
    sd.stScroll.ui4ThumbColour = 0xFFE0E0E0;
    // Created before the list because the list's descriptor needs the handle of its scroll bar.
    ORXGFX_Cntrl* bar = ORXGFX_CreateScrollCtrl(dlg, &sd);

    ORXGFX_CntrlDesc ld = ORXTEST_Desc(kListId, {20, 20, 540, 300}, ORXGFX_LIST_VIRTUAL | ORXGFX_LIST_SCROLL_BAR);
    ld.ui4BgColour = 0xFF24384C;
    ld.ui4TextColour = 0xFFFFFFFF;
    ld.stList.ui4FocusColour = 0xFFF0A020;
    ld.stList.ui4FocusTextColour = 0xFF000000;
    ld.stList.ui2Items = 200;
    ld.stList.ui2Columns = 1;
    // A row takes 28 plus the gap of 2, so the list's height of 300 shows ten rows. The test's
    // expected focus row of 20 depends on that page size.
    ld.stList.ui2RowHeight = 28;
    ld.stList.ui1RowGap = 2;
    // Static so that the pointer in the descriptor stays valid after this function has returned.
    static const u16 widths[] = {540};
    ld.stList.pui2ColWidths = widths;
    ld.stList.pfVirtHandler = ListRows;
    ld.stList.pstScrollBar = bar;
    ld.stList.ui1ScrollGap = 6;
    ORXGFX_CreateListControl(dlg, &ld);

    ORXGFX_CntrlDesc ed = ORXTEST_Desc(kEditId, {20, 350, 160, 40}, ORXGFX_EDIT_HCENTER);
    ed.ui4BgColour = 0xFF404040;
    ed.ui4TextColour = 0xFFFFFFFF;
    ed.stEdit.ui4FocusColour = 0xFF206020;
    ed.stEdit.ui4CursorColour = 0xFFFFFF00;
    ed.stEdit.ui1Length = 4;
    ed.stEdit.ui1Spacing = 2;
    ORXGFX_CreateEditCtrl(dlg, &ed);

    ORXGFX_CntrlDesc pd = ORXTEST_Desc(kBarId, {20, 420, 300, 24});
    pd.ui4BgColour = 0xFF303030;
    pd.ui4TextColour = 0xFFFFFFFF;
    pd.stProg.ui4FillColour = 0xFF30C030;
    pd.stProg.ui2Maximum = 100;
    ORXGFX_CreateProgBar(dlg, &pd);
    ORXGFX_DrawDialog(dlg);
}

class DemoDialogTest : public ControlTest {
protected:
    // Syncs first so that the keys and drawing posted before are finished when the picture is
    // compared.
    void ExpectScreen(const char* name) {
        ASSERT_TRUE(ORXTEST_SyncUi());
        std::string why;
        EXPECT_TRUE(ORXTEST_MatchGolden(name, kTolerance, &why)) << why;
    }
};

TEST_F(DemoDialogTest, ListEditProgressAndClosingTimerStepByStep) {
    Ui(ORXTEST_ClearAllAreas);   // the logo area too: the screen depends on nothing before
    ORXTEST_PostToUi(OpenDemo);
    ExpectScreen("demo_start");
    for (u32 k : {25u, 25u, 25u, 169u, 169u}) ORXTEST_PostKey(k);
    ExpectScreen("demo_scrolled");
    u32 focusRow = 0;
    Ui([&] {
        ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, 200);
        // The row is in the upper 16 bits of the result. It counts from 0, so the expected 20 is
        // the row that reads "Service 021".
        focusRow = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, kListId)) >> 16;
    });
    EXPECT_EQ(focusRow, 20u) << "two pages of ten, focus on the first slot";
    // The first key starts the 400 ms closing timer. The screenshot and the text have to be taken
    // before it fires, while dialog 200 and its edit field still exist.
    for (u32 k : {kOkKey, u32('4'), u32('2')}) ORXTEST_PostKey(k);
    ExpectScreen("demo_edit");
    u8 text[8] = {};
    Ui([&] { ORXGFX_GetCntrlText(ORXGFX_GetCntrlHande(ORXGFX_GetDialogHandle(hVpHandle, 200), kEditId), text); });
    EXPECT_STREQ(reinterpret_cast<char*>(text), "42");
    u32 open = 1;
    ORXTEST_WaitUntil(
        [&] {
            Ui([&] { open = ORXGFX_IsDialogActive(hVpHandle); });
            return open == 0;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(20));
    EXPECT_EQ(open, 0u) << "the timer closed the dialog";
    ExpectScreen("demo_closed");
}

}  // namespace
