// The application's time factor, read from the environment once.
#include "app/app_timescale.h"

#include <cstdlib>

namespace {

u32 ReadTimeScale() {
    const char* text = std::getenv("ORX_APP_TIMESCALE");
    if (!text || !*text) return 1;
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    // A typo must not stop the box's clocks: anything but a plain positive number is 1.
    if (*end != '\0' || value < 1 || value > 1000000ul) return 1;
    return static_cast<u32>(value);
}

}  // namespace

extern "C" u32 ORXAPP_TimeScale(void) {
    static const u32 scale = ReadTimeScale();
    return scale;
}

extern "C" u32 ORXAPP_ScaledMs(u32 ms) {
    if (ms == 0) return 0;
    u32 scaled = ms / ORXAPP_TimeScale();
    return scaled ? scaled : 1;
}
