// The key table: the eight layouts in the remotes' code form, the missing-key mark, key names.
#include <gtest/gtest.h>

#include "platform/hal/key_table.h"

// Checks the key table in both directions: layout and key to remote code, and remote code back to
// key. A key that a layout lacks gives ORXIRRX_NO_CODE, as LIST does in layout 1.
TEST(KeyTable, HoldsEightLayoutsInTheRemotesCodeForm) {
    EXPECT_EQ(sizeof(g_itou_key_tab) / sizeof(g_itou_key_tab[0]), 338u);
    EXPECT_EQ(ORXIRRX_RemoteCodeForKey(1, ORX_VK_KEY_MENU), 0xEF10D728u);
    EXPECT_EQ(ORXIRRX_RemoteCodeForKey(3, ORX_VK_KEY_CH_UP), 0xB44BFA01u);
    EXPECT_EQ(ORXIRRX_RemoteCodeForKey(3, ORX_VK_KEY_STANDBY), 0xED12FA01u);
    EXPECT_EQ(ORXIRRX_RemoteCodeForKey(4, ORX_VK_KEY_MENU), 0x80230019u);
    EXPECT_EQ(ORXIRRX_RemoteCodeForKey(7, ORX_VK_KEY_MENU), 0x84u);
    EXPECT_EQ(ORXIRRX_RemoteCodeForKey(8, ORX_VK_KEY_PVR), ORXIRRX_CODE(0x6B86, 0x0B));
    EXPECT_EQ(ORXIRRX_RemoteCodeForKey(1, ORX_VK_KEY_LIST), ORXIRRX_NO_CODE);
}

TEST(KeyTable, TheMissingKeyMarkNeverMapsToAKey) {
    // A refused lookup must leave the output alone, so 12345 has to survive the call.
    u32 key = 12345;
    EXPECT_NE(ORXIRRX_LookUpKey(ORXIRRX_NO_CODE, &key), ORX_OK);
    EXPECT_EQ(key, 12345u);
    EXPECT_NE(ORXIRRX_LookUpKey(0x12345678u, &key), ORX_OK);
}

TEST(KeyTable, KeyNamesRoundTrip) {
    // Case does not matter: "menu" and "CH_UP" both resolve, while a name the table does not take
    // gives NONE.
    EXPECT_EQ(ORXIRRX_KeyFromName("menu"), (u32)ORX_VK_KEY_MENU);
    EXPECT_EQ(ORXIRRX_KeyFromName("0"), (u32)ORX_VK_KEY_0);
    EXPECT_EQ(ORXIRRX_KeyFromName("CH_UP"), (u32)ORX_VK_KEY_CH_UP);
    EXPECT_EQ(ORXIRRX_KeyFromName("START_AUTOSCAN"), (u32)ORX_VK_KEY_NONE);
    EXPECT_STREQ(ORXIRRX_KeyName(ORX_VK_KEY_TV_RADIO), "TV_RADIO");
}
