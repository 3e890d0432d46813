// A harness for dialogs and screens: the UI task "OrxGfxKeyRecv" runs over the chipsim screen;
// tests run code inside it, post keys and messages as the control task would (or to the real
// control task), wait until the UI task has handled everything posted so far, and look at the
// composed screen. Every sync fails the test when the UI task, idle, has left the main area's
// update bracket open or the remote refused.
// Work is run in the UI task through class-8 messages with a code of the harness's own; the
// harness's callbacks record every other message that reaches the application.
#ifndef ORX_TESTS_SUPPORT_UI_HARNESS_H
#define ORX_TESTS_SUPPORT_UI_HARNESS_H

#include <functional>
#include <vector>

#include "platform/os/appl_msg.h"
#include "support/gfx_screen.h"

struct ORXTEST_AppCall {
    bool exception;   // true: the exception callback, false: the user-process callback
    APPLCOM_Msg msg;
};

// A message as another task would post it (the other fields cleared).
APPLCOM_Msg ORXTEST_Msg(u32 msgClass, u32 code, u16 source = 0, uintptr_t data0 = 0);
// Starts graphics and the harness's callbacks; idempotent. Any test thread.
void ORXTEST_StartUi();
// Runs `work` in the UI task and waits until it has returned (generous bound); false on time-out.
bool ORXTEST_RunInUi(const std::function<void()>& work);
// Posts `work` to the UI task and returns at once (for work that enters a modal wait). The
// function object is copied and freed after it has run.
void ORXTEST_PostToUi(const std::function<void()>& work);
// Waits until the UI task has handled every message posted before (a round trip).
bool ORXTEST_SyncUi();
// Posts like another task: 0, or 1 when the queue is full.
int ORXTEST_PostMsg(const APPLCOM_Msg& msg);
int ORXTEST_PostKey(u32 key, u32 msgClass = APPLCOM_CLASS_KEY_DOWN);
// The application calls recorded since the last call (read after a sync).
std::vector<ORXTEST_AppCall> ORXTEST_TakeAppCalls();
// With `on`, every message the harness records for the user-process callback also goes on to
// the application's own dispatch (ORXFUN_UserProcessActionCb), as on the running box; off
// (the default) it is only recorded. Set between tests, not while messages are on their way.
void ORXTEST_UseAppDispatch(bool on);
// Closes every dialog of the main area in the UI task and forgets recorded calls.
void ORXTEST_ResetUi();

// The real control task "UserControlTask" in front of the UI task, keys accepted and the box on;
// idempotent.
void ORXTEST_StartControlTask();
// Posts to the control task as another task would: 0, or 1 when its queue is full (the
// payload is then released).
int ORXTEST_PostToControl(const APPLCOM_Msg& msg);
int ORXTEST_PostKeyToControl(u32 key, u32 msgClass = APPLCOM_CLASS_KEY_DOWN);
// Waits until the control task has handled everything posted before (its queue empty and the
// task waiting in its receive), then until the UI task has handled what it forwarded.
bool ORXTEST_SyncControl();

#endif
