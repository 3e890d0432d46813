// Ids of the texts of the string table that code names directly (popups, fixed labels, questions):
// one list beside the table, so screens never carry a bare string number.
#ifndef ORX_GFX_STRING_IDS_H
#define ORX_GFX_STRING_IDS_H

#include "platform/os/os_types.h"

enum ORXGFX_StringId : u32 {
    ORXSTR_INFORMATION = 15,
    ORXSTR_SW_NOT_AVAILABLE = 211,
    ORXSTR_NO_SERVICE_PLEASE_TUNE = 227,
    ORXSTR_NO_SIGNAL = 228,
    ORXSTR_HD_CHANNEL = 229,
    ORXSTR_DO_YOU_LIKE_TO_SAVE = 256,
    ORXSTR_DEVICE_INIT_FAILED = 474,
};

#endif
