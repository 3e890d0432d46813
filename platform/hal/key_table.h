// Virtual keys (ORX_VK_KEY) that every key handler sees, and the remote-control key table
// g_itou_key_tab that turns 32-bit infrared codes of the eight supported remotes into them.
#ifndef ORX_PLATFORM_HAL_KEY_TABLE_H
#define ORX_PLATFORM_HAL_KEY_TABLE_H

#include "platform/os/os_types.h"

enum ORX_VK_KEY : u32 {
    ORX_VK_KEY_OK = 14,
    ORX_VK_KEY_UP = 24,
    ORX_VK_KEY_DOWN = 25,
    ORX_VK_KEY_LEFT = 26,
    ORX_VK_KEY_RIGHT = 27,
    ORX_VK_KEY_0 = 48,
    ORX_VK_KEY_1 = 49,
    ORX_VK_KEY_2 = 50,
    ORX_VK_KEY_3 = 51,
    ORX_VK_KEY_4 = 52,
    ORX_VK_KEY_5 = 53,
    ORX_VK_KEY_6 = 54,
    ORX_VK_KEY_7 = 55,
    ORX_VK_KEY_8 = 56,
    ORX_VK_KEY_9 = 57,
    ORX_VK_KEY_STANDBY = 131,
    ORX_VK_KEY_FAV = 132,
    ORX_VK_KEY_MUTE = 133,
    ORX_VK_KEY_MENU = 134,
    ORX_VK_KEY_EPG = 135,
    ORX_VK_KEY_INFO = 136,
    ORX_VK_KEY_BACK = 137,
    ORX_VK_KEY_EXIT = 138,
    ORX_VK_KEY_VOL_UP = 139,
    ORX_VK_KEY_VOL_DOWN = 140,
    ORX_VK_KEY_CH_UP = 141,
    ORX_VK_KEY_CH_DOWN = 142,
    ORX_VK_KEY_RED = 143,
    ORX_VK_KEY_GREEN = 144,
    ORX_VK_KEY_YELLOW = 145,
    ORX_VK_KEY_BLUE = 146,
    ORX_VK_KEY_TV_RADIO = 147,
    ORX_VK_KEY_AUDIO_SETUP = 149,
    ORX_VK_KEY_CHLIST = 151,
    ORX_VK_KEY_HELP = 157,
    ORX_VK_KEY_LIST = 158,
    ORX_VK_KEY_REC = 159,
    ORX_VK_KEY_STOP = 160,
    ORX_VK_KEY_PLAY = 161,
    ORX_VK_KEY_PAUSE = 162,
    ORX_VK_KEY_TIMESHIFT = 163,
    ORX_VK_KEY_FORWARD = 164,
    ORX_VK_KEY_REWIND = 165,
    ORX_VK_KEY_SLOW_FORWARD = 166,
    ORX_VK_KEY_SLOW_REWIND = 167,
    ORX_VK_KEY_PAGE_UP = 168,
    ORX_VK_KEY_PAGE_DOWN = 169,
    ORX_VK_KEY_PVR = 171,
    ORX_VK_KEY_SEARCH = 172,
    ORX_VK_KEY_GOTO = 179,
    ORX_VK_KEY_AUDIO = 180,
    // Pseudo-keys that other parts post to the control task; no remote produces them.
    ORX_VK_KEY_START_AUTOSCAN = 257,
    ORX_VK_KEY_SHOW_EVENT_MSG = 258,
    ORX_VK_KEY_LIST_REFRESH = 259,
    ORX_VK_KEY_SW_UPGRADE = 260,
    ORX_VK_KEY_UPDATE_PLAYBACK_STATUS = 261,
    ORX_VK_KEY_BOOT_INSTALL_MENU = 279,
    ORX_VK_KEY_DRAW_MUTE_ICON_ON_SCREEN = 284,
    ORX_VK_KEY_DRAW_REC_ICON_ON_SCREEN = 285,
    ORX_VK_KEY_NONE = 65535   // a table entry with this key is never posted
};

struct ORXIRRX_KeyEntry {
    u32 ui4IrCode;
    u32 ui4VirtualKey;
};
static_assert(sizeof(ORXIRRX_KeyEntry) == 8, "two words");

#define ORXIRRX_KEY_TABLE_SIZE 338u
#define ORXIRRX_LAYOUT_COUNT 8u
#define ORXIRRX_LAYOUT_KEYS 42u   // every layout lists the same 42 keys in the same order
// The code of a key that a layout's remote does not have; it never maps to a key.
#define ORXIRRX_NO_CODE 0xFFFFFFFFu
// A code of the layouts with a 16-bit custom code: the command's complement, the command,
// then the custom code.
#define ORXIRRX_CODE(custom, command) \
    ((u32)((~(u32)(command) & 0xFFu) << 24) | ((u32)(command) << 16) | (u32)(custom))

#ifdef __cplusplus
extern "C" {
#endif

// Eight layouts of ORXIRRX_LAYOUT_KEYS entries, then two more of layout 8.
extern const ORXIRRX_KeyEntry g_itou_key_tab[ORXIRRX_KEY_TABLE_SIZE];

// The virtual key of the first entry whose code equals all 32 bits of `code`: 0 with *key set,
// 1 when no entry matches (ORXIRRX_NO_CODE never matches). Any task; reads only.
int ORXIRRX_LookUpKey(u32 code, u32* key);

// The code that remote layout `layout` (1 to 8) sends for `key`, or ORXIRRX_NO_CODE.
u32 ORXIRRX_RemoteCodeForKey(u32 layout, u32 key);

// Key names as people type them (the enumerator without "ORX_VK_KEY_": "MENU", "OK", "0",
// "CH_UP"; case-insensitive): the key, or ORX_VK_KEY_NONE for an unknown name.
u32 ORXIRRX_KeyFromName(const char* name);
// The name of a key, or null.
const char* ORXIRRX_KeyName(u32 key);

#ifdef __cplusplus
}
#endif

#endif
