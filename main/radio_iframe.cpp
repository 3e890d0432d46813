// The still picture behind radio services.
#include <stdio.h>
#include <stdlib.h>

#include "platform/os/program_exports.h"
#include "platform/hal/av_player.h"

extern "C" int32_t Orvex_Radio_iframe(uint32_t /*unused*/) {
    ORXAV_IframeInfo picture = {};
    int prepared = Orvex_prepare_Iframe("iframe.mpg", &picture);
    // The stop runs before the result is checked, so a failed preparation also halts video.
    AvHalvidStop(hAvplay);
    printf("%s %d> !!!! Orvex_Radio_iframe \n", "main", __LINE__);
    if (prepared != 0) return -1;
    int rc = Orvex_process_Iframe(hAvplay, &picture);
    // The picture data is owned here and released whatever rc is.
    free(picture.pu1Data);
    return rc;
}
