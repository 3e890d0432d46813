// Channel search: the search text's editing rules, the result building by name prefix over a
// source the test sets, and a dialog 114 assembled from the pieces (nothing in the box makes
// one) for the keypad, the caps key and the result area.
#include "screens/viewing/channel_search.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "support/gfx_screen.h"
#include "support/ui_harness.h"

namespace {

// Set during static initialisation, ahead of the test bodies, so the variable is in place before a
// test starts the UI. The final 1 replaces an inherited value, and setenv gives 0 on success,
// which the first test asserts.
const bool kTimeScaled = setenv("ORX_APP_TIMESCALE", "200", 1) == 0;

// Frees before zeroing, while the state still holds what the free call works from. The zeroing
// also drops the text, the result count and the source pointer, so a test sets pstSource again
// after each reset.
void ResetSearch() {
    ORXAPP_SEARCH_FreeAllocatedMeMory();
    gstSearchState = {};
}

// Appends one character per call, as separate key presses would. An empty string makes no call and
// leaves the text as it was.
void Type(const char* text) {
    for (const char* c = text; *c; ++c) {
        const char key[2] = {*c, '\0'};
        ORXAPP_SEARCH_SetEditBoxText(nullptr, key, ORXAPP_SEARCH_APPEND);
    }
}

// The name must be shorter than acName, because strncpy adds no terminator to one that fills the
// field. The number is stored unmasked, so a test can set bits above it.
ORXDB_ServiceInfo Service(const char* name, u16 lcn) {
    ORXDB_ServiceInfo svc = {};
    strncpy(svc.acName, name, sizeof svc.acName);
    svc.ui2Lcn = lcn;
    return svc;
}

void EditTextCases();

TEST(ChannelSearchText, AppendEraseAndTheFullText) {
    ASSERT_TRUE(kTimeScaled);
    ORXTEST_StartUi();
    ResetSearch();
    EXPECT_STREQ(ORXAPP_SEARCH_EditBoxText(), "Enter Text Here..");
    ASSERT_TRUE(ORXTEST_RunInUi([] { EditTextCases(); }));
    ResetSearch();
}

void EditTextCases() {
    // The stored text ends in a '|' mark, and an erase takes the character before it: "ab|"
    // becomes "a|", then the prompt returns in place of a bare mark. One more erase on the empty
    // text changes nothing.
    Type("ab");
    EXPECT_STREQ(ORXAPP_SEARCH_EditBoxText(), "ab|");
    ORXAPP_SEARCH_SetEditBoxText(nullptr, "", ORXAPP_SEARCH_ERASE);
    EXPECT_STREQ(ORXAPP_SEARCH_EditBoxText(), "a|");
    ORXAPP_SEARCH_SetEditBoxText(nullptr, "", ORXAPP_SEARCH_ERASE);
    EXPECT_STREQ(ORXAPP_SEARCH_EditBoxText(), "Enter Text Here..") << "the last character erased";
    ORXAPP_SEARCH_SetEditBoxText(nullptr, "", ORXAPP_SEARCH_ERASE);
    EXPECT_STREQ(ORXAPP_SEARCH_EditBoxText(), "Enter Text Here..");
    // A full text of 27 characters and the mark (each key's no-service popup takes its second,
    // so the text is set rather than typed).
    ResetSearch();
    // 26 small letters and "A" make the 27. Typing "B" overwrites that "A" and keeps the mark
    // last, so the length does not grow.
    snprintf(gstSearchState.acText, sizeof gstSearchState.acText, "%s|", "abcdefghijklmnopqrstuvwxyzA");
    Type("B");
    EXPECT_STREQ(ORXAPP_SEARCH_EditBoxText(), "abcdefghijklmnopqrstuvwxyzB|") << "a 28th replaces the 27th";
}

TEST(ChannelSearchText, TypingAloneShowsServiceNotAvailable) {
    ORXTEST_StartUi();
    ResetSearch();
    // Clears the id left by earlier drawing, so the 210 below can come only from this typing.
    ORXAPP_GDI_ForgetLastStringId();
    ASSERT_TRUE(ORXTEST_RunInUi([] { Type("O"); }));
    EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), 210u);
    EXPECT_EQ(gstSearchState.ui2Count, 0u) << "nothing builds results in this configuration";
    ResetSearch();
}

TEST(ChannelSearchResults, PrefixMatchesInSourceOrderCaseSensitive) {
    ORXTEST_StartUi();
    // The search state keeps a bare pointer into this vector, so it has to outlive the builds and
    // must not be resized between them. The first number carries an extra bit, 0x4000, and the
    // cases expect plain 7 back.
    const std::vector<ORXDB_ServiceInfo> source = {Service("Orvex One", 0x4000 | 7), Service("BBC", 2),
                                                    Service("orvex low", 3), Service("Orvex Two", 12),
                                                    Service("Orv", 5)};
    // "Orvex" finds 7 and 12 and passes over "orvex low" because of its small o. "O" also finds
    // "Orv", and 5 comes after 12 because results keep the source's order and are not sorted by
    // number. A count of 1 stops after the first service, and an empty text finds nothing rather
    // than everything.
    const struct {
        const char* typed;
        u16 sourceCount;
        std::vector<u16> lcns;
    } cases[] = {
        {"Orvex", 5, {7, 12}}, {"O", 5, {7, 12, 5}}, {"Orvex", 1, {7}}, {"Orvex", 0, {}}, {"", 5, {}},
    };
    for (const auto& c : cases) {
        ResetSearch();
        // Has to follow the reset, which clears the pointer.
        gstSearchState.pstSource = source.data();
        // The typed text as the edit box holds it.
        if (c.typed[0]) snprintf(gstSearchState.acText, sizeof gstSearchState.acText, "%s|", c.typed);
        ASSERT_TRUE(ORXTEST_RunInUi([&c] { ORXAPP_SEARCH_BuildSearchInfoList(nullptr, c.sourceCount); }));
        ASSERT_EQ(gstSearchState.ui2Count, c.lcns.size()) << c.typed << " " << c.sourceCount;
        for (u16 i = 0; i < c.lcns.size(); ++i) EXPECT_EQ(ORXAPP_SEARCH_GetLCNfromBrowseList(i), c.lcns[i]) << c.typed;
        EXPECT_EQ(ORXAPP_SEARCH_GetLCNfromBrowseList(static_cast<u16>(c.lcns.size())), 0u) << "past the results";
    }
    // The last case ("", no results) left no table; one result's cells:
    snprintf(gstSearchState.acText, sizeof gstSearchState.acText, "Orvex T|");
    // Reuses the source pointer set by the last case, as no reset has come between. The mark is
    // not part of the prefix: "Orvex T" leaves only "Orvex Two".
    ASSERT_TRUE(ORXTEST_RunInUi([] { ORXAPP_SEARCH_BuildSearchInfoList(nullptr, 5); }));
    ORXGFX_VirtCell cell = {};
    // Column 0 gives the channel number padded to four digits, so 12 reads "0012"; column 1, asked
    // for next, gives the name.
    ORXAPP_SEARCH_DialogServiceListVirtualHandler(nullptr, ORXAPP_SEARCH_RESULT_LIST_ID, 0, 0, 0, 0, &cell);
    EXPECT_STREQ(reinterpret_cast<const char*>(cell.aui1Text), "0012");
    ORXAPP_SEARCH_DialogServiceListVirtualHandler(nullptr, ORXAPP_SEARCH_RESULT_LIST_ID, 0, 1, 0, 0, &cell);
    EXPECT_STREQ(reinterpret_cast<const char*>(cell.aui1Text), "Orvex Two");
    ResetSearch();
}

// Dialog 114 as a screen of the box would make it from the pieces.
class ChannelSearchDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        ResetSearch();
        // A failed ASSERT in here returns from the lambda only, not from SetUp.
        ASSERT_TRUE(ORXTEST_RunInUi([] {
            ORXTEST_ClearAllAreas();
            ORXGFX_CntrlDesc desc = {};
            desc.ui2Id = ORXDLG_CHANNEL_SEARCH;
            desc.stRect = {50, 24, 630, 528};
            desc.ui4DrawMode = 1;
            desc.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
            ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_SEARCH_DialogHook);
            ASSERT_TRUE(dlg && dlg != ORXGFX_NO_DLG);
            // Each width is the column count times the key width: 11 x 34 = 374 for the digits, 3
            // x 102 = 306 for the commands. Rows lie 36 apart, and each of the first four starts
            // 19 further right than the one above.
            const struct {
                u16 id;
                ORXGFX_Rect rect;
                u16 columns;
            } rows[] = {{ORXAPP_SEARCH_DIGIT_ROW_ID, {10, 268, 374, 34}, 11}, {ORXAPP_SEARCH_TOP_ROW_ID, {29, 304, 340, 34}, 10},
                        {ORXAPP_SEARCH_MIDDLE_ROW_ID, {48, 340, 306, 34}, 9}, {ORXAPP_SEARCH_BOTTOM_ROW_ID, {67, 376, 272, 34}, 8},
                        {ORXAPP_SEARCH_COMMAND_ROW_ID, {48, 412, 306, 34}, 3}};
            // Static, so the width pointers handed to the lists stay valid after the lambda
            // returns. The shorter key rows use just the first entries.
            static const u16 kKeyWidth[11] = {34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34};
            static const u16 kCommandWidth[3] = {102, 102, 102};
            for (const auto& r : rows) {
                ORXGFX_CntrlDesc d = {};
                d.ui2Id = r.id;
                d.stRect = r.rect;
                d.ui4Style = 0x808012u;
                d.ui4DrawMode = 1;
                d.ui4TextColour = ORXGENUI_WHITE;
                d.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
                d.stList.pstFocusImage = guacNewNFFocusIconRed;
                d.stList.pstCellImage = guacBlackIcon;
                d.stList.ui4FocusTextColour = ORXGENUI_WHITE;
                d.stList.ui2Items = 1;
                d.stList.ui2Columns = r.columns;
                d.stList.ui2RowHeight = 34;
                d.stList.pui2ColWidths = r.id == ORXAPP_SEARCH_COMMAND_ROW_ID ? kCommandWidth : kKeyWidth;
                d.stList.pfVirtHandler = ORXAPP_SEARCH_DialogKeyPadVirtualHandler;
                ASSERT_NE(ORXGFX_CreateListControl(dlg, &d), ORXGFX_NO_CNTRL) << r.id;
            }
            ORXGEN_LockVp(hVpHandle);
            ORXGFX_DrawDialog(dlg);
            ORXGEN_UnLockVp(hVpHandle, nullptr);
        }));
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    // The UI is reset before the search state is freed, so a dialog left open by a failed test is
    // dealt with first.
    void TearDown() override {
        ORXTEST_ResetUi();
        ResetSearch();
    }
    // Syncs after posting, so the next check sees the key's effect. A failed ASSERT leaves Press
    // but lets the calling test go on.
    static void Press(u32 key) {
        ASSERT_EQ(ORXTEST_PostKey(key), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    // Looks the dialog up by id inside the UI task; id stays 0 if that call does not run.
    static u16 Focus() {
        u16 id = 0;
        EXPECT_TRUE(ORXTEST_RunInUi([&id] { id = ORXGFX_GetFocusInId(ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_CHANNEL_SEARCH)); }));
        return id;
    }
};

TEST_F(ChannelSearchDialogTest, KeypadTypesDownMovesRowsAndCapsTwiceRestores) {
    EXPECT_EQ(Focus(), ORXAPP_SEARCH_DIGIT_ROW_ID);
    // The empty result area (460, 142, 188 x 272) is black with its placeholder text in white.
    EXPECT_EQ(ORXGFX_GetPixel(hVpHandle, 462, 144, 0) & 0xFFFFFFu, 0u);
    // Counts pure white pixels over the whole area, with the top byte masked off. The bounds are
    // 142 + 272 = 414 and 460 + 188 = 648.
    u32 white = 0;
    for (i32 y = 142; y < 414; ++y)
        for (i32 x = 460; x < 648; ++x) white += (ORXGFX_GetPixel(hVpHandle, x, y, 0) & 0xFFFFFFu) == 0xFFFFFFu;
    EXPECT_GT(white, 20u);
    std::string why;
    // Compared before the first key, so the golden shows the empty search with the focus on the
    // digits.
    EXPECT_TRUE(ORXTEST_MatchGolden("channel_search", 2, &why)) << why;
    Press(ORX_VK_KEY_OK);   // "1"
    Press(ORX_VK_KEY_DOWN);
    EXPECT_EQ(Focus(), ORXAPP_SEARCH_TOP_ROW_ID);
    Press(ORX_VK_KEY_OK);   // "q"
    EXPECT_STREQ(ORXAPP_SEARCH_EditBoxText(), "1q|");
    Press(ORX_VK_KEY_INFO);   // the command row's focused key: SPACE
    EXPECT_STREQ(ORXAPP_SEARCH_EditBoxText(), "1q |");
    // YELLOW erases as the edit rules do, here the space just typed, while the focus stays in the
    // top row.
    Press(ORX_VK_KEY_YELLOW);
    EXPECT_STREQ(ORXAPP_SEARCH_EditBoxText(), "1q|");
    // The focus is in the top row, so the first UP reaches the digits and the second one wraps.
    for (int i = 0; i < 2; ++i) Press(ORX_VK_KEY_UP);
    EXPECT_EQ(Focus(), ORXAPP_SEARCH_COMMAND_ROW_ID) << "UP from the digits wraps to the command row";
    Press(ORX_VK_KEY_RIGHT);   // CAPS
    Press(ORX_VK_KEY_OK);
    // The key texts follow the caps state, and the caps key names the case it would switch to:
    // "smalls" while capitals are showing.
    EXPECT_STREQ(ORXAPP_SEARCH_KeyText(ORXAPP_SEARCH_TOP_ROW_ID, 0), "Q");
    EXPECT_STREQ(ORXAPP_SEARCH_KeyText(ORXAPP_SEARCH_COMMAND_ROW_ID, 1), "smalls");
    // Works without another move because the focus is still on the caps key, column 1 of the
    // command row.
    Press(ORX_VK_KEY_OK);
    EXPECT_STREQ(ORXAPP_SEARCH_KeyText(ORXAPP_SEARCH_TOP_ROW_ID, 0), "q");
    EXPECT_STREQ(ORXAPP_SEARCH_KeyText(ORXAPP_SEARCH_COMMAND_ROW_ID, 1), "CAPS");
    EXPECT_EQ(Focus(), ORXAPP_SEARCH_COMMAND_ROW_ID) << "the focus stays";
    Press(ORX_VK_KEY_GREEN);
    EXPECT_EQ(Focus(), ORXAPP_SEARCH_COMMAND_ROW_ID) << "no results: GREEN goes nowhere";
    Press(ORX_VK_KEY_EXIT);
    EXPECT_NE(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_CHANNEL_SEARCH);
}

// Modes 4 and 5 share one rectangle, while 6 and 7 differ only in y, 50 against 45. The four
// fields are compared one by one, so a failure names the mode and shows which value is off.
TEST(ChannelSearchPreview, SecondRectangleByVideoMode) {
    const struct {
        u32 mode;
        ORXGFX_Rect rect;
    } cases[] = {{4, {120, 70, 120, 80}}, {5, {120, 70, 120, 80}}, {6, {70, 50, 60, 70}}, {7, {70, 45, 60, 70}},
                 {0, {173, 93, 188, 133}}};
    for (const auto& c : cases) {
        const ORXGFX_Rect r = ORXAPP_SEARCH_PreviewRect(c.mode);
        EXPECT_EQ(r.x, c.rect.x) << c.mode;
        EXPECT_EQ(r.y, c.rect.y) << c.mode;
        EXPECT_EQ(r.width, c.rect.width) << c.mode;
        EXPECT_EQ(r.height, c.rect.height) << c.mode;
    }
    EXPECT_EQ(ORXAPP_SEARCH_Dialog(), 0u);
}

}  // namespace
