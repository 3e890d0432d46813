// The host-hook seam: one atomic word per hook.
#include "platform/chipsim/host_hooks.h"

#include <atomic>

namespace {

std::atomic<ORXSIM_ScreenshotHook> gpfScreenshot{nullptr};
std::atomic<ORXSIM_PoolsHook> gpfPools{nullptr};
std::atomic<ORXSIM_UiStateHook> gpfUiState{nullptr};

}  // namespace

void ORXSIM_SetScreenshotHook(ORXSIM_ScreenshotHook hook) { gpfScreenshot.store(hook); }

void ORXSIM_SetPoolsHook(ORXSIM_PoolsHook hook) { gpfPools.store(hook); }

void ORXSIM_SetUiStateHook(ORXSIM_UiStateHook hook) { gpfUiState.store(hook); }

// The three words are loaded one after another, so a hook set at the same moment may show in one
// field while another still holds its earlier value; each pointer is whole by itself.
ORXSIM_HostHooks ORXSIM_GetHostHooks() { return {gpfScreenshot.load(), gpfPools.load(), gpfUiState.load()}; }
