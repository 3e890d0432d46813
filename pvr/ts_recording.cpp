#include "pvr/ts_recording.h"

// The recording driver over the chip's PVR library is not part of this build yet: until it
// is, the keys start and stop nothing.
extern "C" int z5_startTsRecording(void) {
    return 0;
}

extern "C" int z5_stopTsRecording(void) {
    return 0;
}
