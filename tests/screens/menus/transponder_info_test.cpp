// The transponder information screen in the real UI task over stored carriers: the rows and
// their counts, the retune where the focus rests, and the popup of a carrier's services.
#include "screens/menus/transponder_info.h"

#include <chrono>

#include "db/user_db.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "platform/chipsim/network.h"
#include "platform/hal/irrx.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_fixture.h"
#include "support/gfx_screen.h"
#include "support/wait_until.h"

namespace {

// Tests put a few services in the database, open the screen in the UI task and read its rows
// through the list handlers. Retuning happens on a later tick and not in the key itself, so the
// tests wait on the retune flag and on the simulated tuner's record of connects.
class TransponderInfoTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Without a lock delay a tune ends quickly, which keeps the waits short. TearDown puts
        // back 150 for the tests that follow.
        ORXSIM_TunerSetLockDelayMs(0);
    }
    void TearDown() override {
        // The UI is reset first, so the screen is not left running while the tuner's delay and the
        // base fixture's state change beneath it.
        ORXTEST_ResetUi();
        ORXSIM_TunerSetLockDelayMs(150);
        MenuTest::TearDown();
    }
    // Two TV and a radio service on 306000, a TV service on 314000, a radio service on 322000.
    void StoreThreeCarriers() {
        // Each entry begins with the carrier's index, the service number and the kind, 0 for TV
        // and 1 for radio. Carrier 0 so gets two TV services and one radio service.
        Store({{0, 1, 0, Net(1)}, {0, 2, 0, Net(2)}, {0, 3, 1, Net(3)}, {1, 4, 0, Net(4)}, {2, 5, 1, Net(5)}});
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        // The screen opens with the focus on the current carrier; the tests count their DOWN
        // presses from carrier 0.
        gpstUserDBInfoStruct->ui2CurrentTp = 0;
    }
    void Open() {
        Ui([] { ORXAPP_TSINFO_Dialog(0); });
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(Top(), (u32)ORXDLG_TRANSPONDER_INFO);
    }
    // Whether the next tick retunes: the UI task writes the flag, so it is read there.
    static bool RetuneDue() {
        // Starts as true, so if the lambda did not run, a waiting test would go on waiting and not
        // take the retune for done.
        bool due = true;
        EXPECT_TRUE(ORXTEST_RunInUi([&due] { due = gui4TSInfoRetune != 0; }));
        return due;
    }
    static void Press(u32 key) {
        ASSERT_EQ(ORXTEST_PostKey(key), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    // Calls the handler that supplies a list's texts, with no control and no drawing. The list id
    // picks the carrier list or the popup's service list, and the call runs in the UI task because
    // the handlers read that task's tables.
    static std::string Cell(u16 list, u32 row, u32 column) {
        std::string text;
        EXPECT_TRUE(ORXTEST_RunInUi([&] {
            ORXGFX_VirtCell cell = {};
            if (list == ORXAPP_TSINFO_LIST_ID) ORXAPP_TSINFO_DialogServiceListVirtualHandler(nullptr, list, row, column, 0, 0, &cell);
            else ORXAPP_TP_SERLST_DialogServiceListVirtualHandler(nullptr, list, row, column, 0, 0, &cell);
            text = reinterpret_cast<const char*>(cell.aui1Text);
        }));
        return text;
    }
    static u32 LastTunedKhz() {
        // Gives 0 as long as the tuner has no connect on record, which matches none of the stored
        // carriers.
        ORXSIM_TunerConnect c = {};
        return ORXSIM_TunerLastConnect(&c) ? c.ui4FreqKhz : 0;
    }
};

// The columns are row number, frequency, symbol rate, modulation, TV count and radio count. The
// totals line adds up the last two: 2 + 1 + 0 TV services and 1 + 0 + 1 radio services.
TEST_F(TransponderInfoTest, EachCarrierIsARowWithItsValuesAndCounts) {
    StoreThreeCarriers();
    Open();
    const struct {
        u32 row;
        const char* cells[6];
    } rows[] = {
        {0, {"1", "306000", "6875", "64QAM", "2", "1"}},
        {1, {"2", "314000", "6875", "64QAM", "1", "0"}},
        {2, {"3", "322000", "6875", "64QAM", "0", "1"}},
    };
    for (const auto& r : rows)
        for (u32 c = 0; c < 6; ++c) EXPECT_EQ(Cell(ORXAPP_TSINFO_LIST_ID, r.row, c), r.cells[c]) << r.row << "/" << c;
    char totals[96];
    ORXAPP_TSINFO_TotalsLine(totals, sizeof totals);
    EXPECT_STREQ(totals, "Total   TS   :   3,   TV   :   3,   Radio   :   2");
    // The first tick tunes the focused carrier.
    EXPECT_TRUE(ORXTEST_WaitUntil([] { return ORXTEST_SyncUi() && LastTunedKhz() == 306000u; },
                                  std::chrono::milliseconds(3000)));
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("transponder_info", 2, &why)) << why;
}

TEST_F(TransponderInfoTest, HoldingDownTunesOnlyTheRowWhereTheFocusRests) {
    StoreThreeCarriers();
    Open();
    // Opening the screen causes a tune of its own. Waiting until it is done keeps that connect out
    // of the count taken next.
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return ORXTEST_SyncUi() && !RetuneDue(); }, std::chrono::milliseconds(3000)));
    const u32 connects = ORXSIM_TunerConnectCount();
    // Both keys are posted without a sync between them, as a held key would send them.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_DOWN), 0);
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(ORXSIM_TunerConnectCount(), connects) << "no tuning while the keys come";
    EXPECT_TRUE(ORX_IRRX_IsRCUKeyEnabled());
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return ORXTEST_SyncUi() && ORXSIM_TunerConnectCount() > 0 && !RetuneDue(); },
                                  std::chrono::milliseconds(3000)));
    // Two moves lead to one connect. The focus passed 314000 and rested on 322000, so the carrier
    // in between was not tuned.
    EXPECT_EQ(ORXSIM_TunerConnectCount(), connects + 1);
    EXPECT_EQ(LastTunedKhz(), 322000u);
}

TEST_F(TransponderInfoTest, OkListsTheCarriersServicesAndBackReturns) {
    StoreThreeCarriers();
    Open();
    Press(ORX_VK_KEY_OK);
    ASSERT_EQ(Top(), (u32)ORXDLG_TRANSPONDER_SERVICE_POPUP);
    // Two TV services and one radio service sit on the first carrier, where the focus is at
    // opening.
    EXPECT_EQ(gui2TotalNoService, 3u);
    const struct {
        u32 row;
        const char* lcn;
        const char* kind;
    } services[] = {{0, "0001", "TV"}, {1, "0002", "TV"}, {2, "0003", "Radio"}};
    for (const auto& s : services) {
        // Column 0 is the channel number padded to four digits, and column 2 the kind of service.
        EXPECT_EQ(Cell(ORXAPP_TP_SERLST_LIST_ID, s.row, 0), s.lcn);
        EXPECT_EQ(Cell(ORXAPP_TP_SERLST_LIST_ID, s.row, 2), s.kind);
    }
    Press(ORX_VK_KEY_BACK);
    EXPECT_EQ(Top(), (u32)ORXDLG_TRANSPONDER_INFO);
    EXPECT_EQ(gpstTpServices, nullptr) << "the table is freed with the popup";
    Press(ORX_VK_KEY_EXIT);
    EXPECT_NE(Top(), (u32)ORXDLG_TRANSPONDER_INFO);
}

TEST_F(TransponderInfoTest, AZeroCarrierIsAnEmptyRowAndOkOnACarrierWithoutServicesOpensNoPopup) {
    StoreThreeCarriers();
    ORXDB_TransponderInfo tp = {};
    // The record of the second carrier, 314000, is read, changed and written back, so its other
    // fields keep their values.
    ASSERT_EQ(ORXDB_GetTransponderInfo(0, 1, &tp), 0);
    tp.ui4Frequency = 0;
    tp.ui4SymbolRate = 0;
    tp.ui2StoredServices = 0;
    ASSERT_EQ(ORXDB_UpdateTransponderInfo(0, 1, &tp), 0);
    Open();
    // The carrier keeps its place in the list, but all six of its cells are empty, the row number
    // included.
    for (u32 c = 0; c < 6; ++c) EXPECT_EQ(Cell(ORXAPP_TSINFO_LIST_ID, 1, c), "") << c;
    Press(ORX_VK_KEY_DOWN);
    // Clears the remembered text id, so the check after OK can be met only by a message shown for
    // that key.
    ORXAPP_GDI_ForgetLastStringId();
    Press(ORX_VK_KEY_OK);
    EXPECT_EQ(Top(), (u32)ORXDLG_TRANSPONDER_INFO);
    EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), (u32)ORXSTR_SERVICE_NOT_AVAILABLE);
}

TEST_F(TransponderInfoTest, AnEmptyDatabaseOpensNothing) {
    // Open() is not used here because it asserts that the screen came up, while this test expects
    // a message in its place.
    Ui([] { ORXAPP_TSINFO_Dialog(0); });
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_NE(Top(), (u32)ORXDLG_TRANSPONDER_INFO);
    EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), (u32)ORXSTR_DATABASE_EMPTY);
}

}  // namespace
