// The description word wrap, checked row by row against the row count it must agree with, and
// the extended-event box (dialog 85) in the real UI task: its boxes, its lines with and without
// a text, the keys it takes and the text flag.
#include "screens/viewing/extended_event.h"

#include <string>
#include <vector>

#include "screens/viewing/channel_banner.h"
#include "screens/viewing/zap_fixture.h"

namespace {

constexpr u32 kOuterBox = 0xFF329ECFu, kInnerBox = 0xFF136EB5u;

// Reads the global gppi1DescList, which the wrap fills. A table that was never built gives an
// empty vector, and a row without text becomes "<null>", so an unfilled row can be told from an
// empty string.
std::vector<std::string> DescRows(u16 rows) {
    std::vector<std::string> out;
    for (u16 i = 0; gppi1DescList && i < rows; ++i) {
        out.push_back(gppi1DescList[i] ? reinterpret_cast<const char*>(gppi1DescList[i]) : "<null>");
    }
    return out;
}

// The free call takes no argument, so the row count goes to it through the global gui2NoOfRows.
// Pass the same count the table was built with.
void FreeRows(u16 rows) {
    gui2NoOfRows = rows;
    ORXAPP_CHANBAN_FreeEventDescMemory();
}

// Every seventh character is a blank and the letter follows the position, as in "abcdef hijklm
// opqrst vwxyza". The letter a blank replaces is skipped, so a lost or moved character shows up
// when texts are compared.
std::string Words(size_t length) {
    std::string text;
    for (size_t i = 0; text.size() < length; ++i) text += (i % 7 == 6) ? ' ' : (char)('a' + i % 26);
    return text.substr(0, length);
}

class DescriptionWrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartUi();
        // Counted after the UI start, so blocks the start itself takes are no leak. Each test must
        // free its rows before TearDown compares the count.
        baseline_ = (u32)ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL);
    }
    void TearDown() override { EXPECT_EQ((u32)ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), baseline_) << "rows leaked"; }
    u32 baseline_ = 0;
};

// The rows the wrap gives and the count that sizes the banner's list, for the same text.
TEST_F(DescriptionWrapTest, RowsAndTheirCountAgree) {
    const std::string word70(70, 'w');
    struct Case {
        const char* what;
        std::string text;
        u16 width;
        std::vector<std::string> rows;
    };
    // In "aaaa bbbb" at width 6 the first six characters are "aaaa b"; the last blank is at index
    // 4, so the row keeps four characters and the rest, blank included, makes " bbbb". In "aaaaaa
    // bbb" the blank is at index 6, outside the row, so all six are kept. The 70-letter word has
    // no blank and splits into 62 and 8.
    const Case cases[] = {
        {"shorter than the width: one row", "Evening News", 62, {"Evening News"}},
        {"a row ends before the last blank; the next starts with it", "aaaa bbbb", 6, {"aaaa", " bbbb"}},
        {"a word longer than the row is cut at the width", word70, 62, {word70.substr(0, 62), word70.substr(62)}},
        {"a blank at the width: a full row, the next starts with the blank", "aaaaaa bbb", 6, {"aaaaaa", " bbb"}},
        {"exactly the width: one row", "abcdef", 6, {"abcdef"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const u8* text = reinterpret_cast<const u8*>(c.text.c_str());
        const u16 rows = ORXGEN_ExtEPGDisplayRowCount(text, c.width);
        ORXExtEPGDisplayStringUpdateToLV(rows, text, c.width);
        // A count that is too high shows as an extra "<null>" row, one that is too low as missing
        // text, so this one comparison checks the count and the wrap together.
        EXPECT_EQ(DescRows(rows), c.rows);
        FreeRows(rows);
    }
}

TEST_F(DescriptionWrapTest, ALongTextIsWrappedWholeWithinTheWidth) {
    const std::string text = Words(300);
    const u8* t = reinterpret_cast<const u8*>(text.c_str());
    const u16 rows = ORXGEN_ExtEPGDisplayRowCount(t, ORXAPP_CHANBAN_DESC_WIDTH);
    ORXExtEPGDisplayStringUpdateToLV(rows, t, ORXAPP_CHANBAN_DESC_WIDTH);
    std::string joined;
    for (const std::string& row : DescRows(rows)) {
        EXPECT_LE(row.size(), ORXAPP_CHANBAN_DESC_WIDTH);
        // No separator is added: the blank at a break opens the next row instead of being dropped,
        // so the rows simply joined must give the text back.
        joined += row;
    }
    EXPECT_EQ(joined, text) << "every character, those past the 256th too, in order";
    EXPECT_GE(rows, 5u);
    FreeRows(rows);
}

// The table holds exactly the rows it is given: fewer than the text needs are filled, more stay
// null; a null text leaves the table as it was.
TEST_F(DescriptionWrapTest, TheTableHoldsTheRowsItIsGiven) {
    const std::string word70(70, 'w');
    const u8* t = reinterpret_cast<const u8*>(word70.c_str());
    ORXExtEPGDisplayStringUpdateToLV(1, t, 62);
    EXPECT_EQ(DescRows(1), std::vector<std::string>{word70.substr(0, 62)});
    FreeRows(1);
    // Seventy letters at width 62 fill two rows, 62 and 8 long, so the third of the three
    // requested rows has nothing to hold.
    ORXExtEPGDisplayStringUpdateToLV(3, t, 62);
    EXPECT_EQ(DescRows(3), (std::vector<std::string>{word70.substr(0, 62), word70.substr(62), "<null>"}));
    FreeRows(3);
    ORXExtEPGDisplayStringUpdateToLV(2, nullptr, 62);
    // This relies on the FreeRows before it having left the pointer null. Nothing was built here,
    // so there is nothing to free.
    EXPECT_EQ(gppi1DescList, nullptr);
    EXPECT_EQ(ORXGEN_ExtEPGDisplayRowCount(nullptr, 62), 0u);
}

class ExtendedEventTest : public ZapTest {
protected:
    void SetUp() override {
        ZapTest::SetUp();
        // Five services cover the rows 0, 2 and 4 that the tests pass to the dialog.
        StoreTv(5);
        memset(&event_, 0, sizeof event_);
        event_.stStart = Calendar(10, 3, 2024, 20, 30);
        event_.stEnd = Calendar(10, 3, 2024, 21, 15);
        snprintf(event_.acName, sizeof event_.acName, "Evening News");
        event_.ui2EventId = 7;
    }
    void TearDown() override {
        // The text is the fixture's own array, not a pool block, so the pointer is dropped and
        // never freed.
        event_.pu1ShortText = nullptr;
        ZapTest::TearDown();
    }
    static ORXTOTMGR_Calendar Calendar(int day, int month, int year, int hour, int minute) {
        ORXTOTMGR_Calendar c = {};
        c.i4Day = day, c.i4Month = month, c.i4Year = year, c.i4Hour = hour, c.i4Minute = minute;
        return c;
    }
    void Open(u32 row) {
        // The start value 99 is neither the 0 of an opened box nor the 1 of a refused call, so a
        // dialog function that never ran cannot pass. A failed ASSERT leaves only this helper; the
        // calling test goes on.
        u32 rc = 99;
        InUi([&] { rc = ORXAPP_EXTEPG_Dialog(&event_, row); });
        ASSERT_EQ(rc, 0u);
        ASSERT_EQ(TopDialog(), (u32)ORXDLG_EXTENDED_EVENT);
    }
    ORXEIT_EventInfo event_;
    // Thirteen characters and the closing zero; the tests pass 13 as the length, without the zero.
    u8 text_[16] = "A short text.";
};

TEST_F(ExtendedEventTest, BoxesAndLinesWithAndWithoutAText) {
    struct Case {
        const char* golden;
        bool withText;
    };
    const Case cases[] = {{"extepg_with_text", true}, {"extepg_no_text", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ORXTEST_ResetUi();
        // The second pass expects no white where the first one drew its date and name, so the
        // first picture must be gone before the box opens again.
        InUi([] { ORXTEST_ClearAllAreas(); });
        event_.pu1ShortText = c.withText ? text_ : nullptr;
        event_.ui4ShortLength = c.withText ? 13 : 0;
        Open(2);
        const std::vector<u32> screen = ORXTEST_Screen();
        EXPECT_EQ(Pixel(screen, 384, 290), kOuterBox) << "the top box";
        EXPECT_EQ(Pixel(screen, 384, 400), kInnerBox) << "the middle box";
        // Row 318 lies in both boxes, so the inner colour here also proves the drawing order: the
        // middle box comes after the top one.
        EXPECT_EQ(Pixel(screen, 384, 318), kInnerBox) << "the middle box over the top one";
        EXPECT_EQ(Pixel(screen, 600, 500), kOuterBox) << "the bottom box";
        EXPECT_NE(Pixel(screen, 640, 496), kOuterBox) << "the watermark logo over it";
        EXPECT_GT(WhiteIn(screen, 390, 280, 100, 30), 10u) << "the name of the service at row 2";
        const u32 dateLine = WhiteIn(screen, 390, 320, 290, 30), nameLine = WhiteIn(screen, 390, 350, 220, 30);
        if (c.withText) {
            // The whole line must hold more than one and a half times the white of its first 70
            // pixels: with 40 there, more than 60. A text that ended within those 70 pixels would
            // give equal counts and fail.
            EXPECT_GT(dateLine, 3 * WhiteIn(screen, 390, 320, 70, 30) / 2) << "the date and times run on";
            EXPECT_GT(nameLine, 10u) << "the event's name";
            EXPECT_EQ(gui2ExtEPGTextFlag, 1u);
        } else {
            EXPECT_EQ(WhiteIn(screen, 480, 320, 200, 30), 0u) << "\"No event\" only";
            EXPECT_GT(dateLine, 10u) << "\"No event\"";
            EXPECT_EQ(nameLine, 0u);
            EXPECT_EQ(gui2ExtEPGTextFlag, 0u);
        }
        // The picture is compared while the box is still open; the BACK that follows takes it off
        // the screen.
        ExpectGolden(c.golden);
        Key(ORX_VK_KEY_BACK);
        EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
        EXPECT_EQ(gui2ExtEPGTextFlag, 0u);
    }
}

// The arrows are taken without effect, OK passes through without closing; BACK, EXIT and a
// close of all end the box and its text flag.
TEST_F(ExtendedEventTest, KeysThatCloseAndKeysThatDoNot) {
    event_.pu1ShortText = text_;
    event_.ui4ShortLength = 13;
    struct Case {
        const char* what;
        u32 key;   // 0: a close of all
        bool closes;
    };
    const Case cases[] = {
        {"UP", ORX_VK_KEY_UP, false},     {"DOWN", ORX_VK_KEY_DOWN, false}, {"LEFT", ORX_VK_KEY_LEFT, false},
        {"RIGHT", ORX_VK_KEY_RIGHT, false}, {"OK", ORX_VK_KEY_OK, false},   {"BACK", ORX_VK_KEY_BACK, true},
        {"EXIT", ORX_VK_KEY_EXIT, true},  {"close of all", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The keys that do not close leave the box open, so each round starts from a reset before
        // it opens a new one.
        ORXTEST_ResetUi();
        Open(0);
        ASSERT_EQ(gui2ExtEPGTextFlag, 1u);
        if (c.key) Key(c.key);
        else InUi([] { ORXGFX_CloseAllDlgs(hVpHandle, 1, 0); });
        ASSERT_TRUE(ORXTEST_SyncUi());
        EXPECT_EQ(TopDialog(), c.closes ? (u32)ORXGFX_NO_DLG_ID : (u32)ORXDLG_EXTENDED_EVENT);
        EXPECT_EQ(gui2ExtEPGTextFlag, c.closes ? 0u : 1u);
    }
}

TEST_F(ExtendedEventTest, WithoutAnEventOnlyTheRowIsStored) {
    u32 rc = 99;
    InUi([&] { rc = ORXAPP_EXTEPG_Dialog(nullptr, 4); });
    EXPECT_EQ(rc, 1u);
    // The refused call still has an effect: it returns 1 and opens nothing, yet CROW holds the row
    // it was given.
    EXPECT_EQ(CROW, 4u);
    EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
}

}  // namespace
