// Ids of the texts of the string table that code names directly (popups, fixed labels, questions):
// one list beside the table, so screens never carry a bare string number.
#ifndef ORX_GFX_STRING_IDS_H
#define ORX_GFX_STRING_IDS_H

#include "platform/os/os_types.h"

enum ORXGFX_StringId : u32 {
    ORXSTR_FAV_ALL = 123,
    ORXSTR_FAV1 = 124,   // FAV2 to FAV8 follow, 125 to 131
    ORXSTR_FAV8 = 131,
    ORXSTR_16QAM = 179,
    ORXSTR_32QAM = 180,
    ORXSTR_64QAM = 181,
    ORXSTR_128QAM = 182,
    ORXSTR_256QAM = 183,
    ORXSTR_SW_NOT_AVAILABLE = 211,
    ORXSTR_DO_YOU_LIKE_TO_SAVE = 256,
    ORXSTR_UNKNOWN = 419,
    ORXSTR_DEVICE_INIT_FAILED = 474,
};

#endif
