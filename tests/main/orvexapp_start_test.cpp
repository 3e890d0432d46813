// The start-up on the whole box, through the box harness: what a first start asks for, what
// a start on stored lists plays and shows, the keys on the running box, and starts after a
// damaged database or a power cut in the middle of the deferred save.
#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "db/flash_lists.h"
#include "db/user_db.h"
#include "support/acquisition_env.h"
#include "support/box_harness.h"
#include "support/wait_until.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kBound = seconds(30);
constexpr unsigned kTimescale = 10;
constexpr uint32_t kHomeKhz = 306000;
const char kHomePids[] = "0x200/0x201";      // Orvex One, logical channel number 1
const char kRadioPids[] = "-/0x231";         // Orvex Radio: no video, its audio
const char kScanRequested[] = "automatic scan requested";

// A box through its start-up, or null (the failure reported).
std::unique_ptr<ORXTEST_Box> StartBox(const ORXTEST_BoxOptions& options) {
    std::unique_ptr<ORXTEST_Box> box(new ORXTEST_Box(options));
    std::string why;
    if (!box->Start(&why)) {
        ADD_FAILURE() << why;
        return nullptr;
    }
    if (!box->WaitStartupDone()) {
        ADD_FAILURE() << "no start-up: " << box->Log() << box->Output();
        return nullptr;
    }
    return box;
}

// A MUTE taken by the box, and so everything that waited in the queues before it handled.
::testing::AssertionResult MuteToggles(const ORXTEST_Box& box) {
    const std::string before = box.StateWord("mute");
    const std::string after = before == "1" ? "0" : "1";
    if (!box.Key("MUTE")) return ::testing::AssertionFailure() << "no box to send MUTE to";
    if (!box.WaitStateWord("mute", after, kBound)) {
        return ::testing::AssertionFailure() << "MUTE not taken: " << box.State();
    }
    return ::testing::AssertionSuccess();
}

// Database images made from the seeded one, in a folder of their own that goes with the object.
class AdbImages {
public:
    AdbImages() {
        char dir[] = "/tmp/orxadbimg-XXXXXX";
        if (mkdtemp(dir)) dir_ = dir;
        const std::string seeded = ORXTEST_SeededAdbImage(ORXTEST_SampleNetworkDir());
        std::ifstream in(seeded, std::ios::binary);
        seeded_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~AdbImages() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool Ready() const { return !dir_.empty() && seeded_.size() == ORXDB_ADB_PARTITION_SIZE; }
    // One byte changed inside the service list's records: its digest no longer holds.
    std::string DamagedServiceList() {
        std::vector<char> image = seeded_;
        image[ORXDB_LIST0_OFFSET + 64] ^= 0x5A;
        return Write("damaged", image);
    }
    // The user-database state saying that programme `progNo` of the home carrier was watched
    // last, its digest made anew: the boot switch to the home channel then leaves a changed
    // index to the deferred save.
    std::string WatchingProgramme(u16 progNo) {
        std::vector<char> image = seeded_;
        u8* list = reinterpret_cast<u8*>(image.data()) + ORXDB_LIST1_OFFSET;
        u32 data = 0;
        if (ORXDBFLASH_LocateListData(ORXDB_LIST_CONTROL, list, ORXDB_FLASH_SECTOR, &data) != 0) return "";
        u8 oldDigest[ORXDB_DIGEST_SIZE];
        memcpy(oldDigest, ORXDB_CalculateDbCrc(list + data, ORXDB_LIST1_DATA), sizeof oldDigest);
        u8* digestAt = std::search(list + data + ORXDB_LIST1_DATA, list + ORXDB_FLASH_SECTOR, oldDigest,
                                   oldDigest + sizeof oldDigest);
        if (digestAt == list + ORXDB_FLASH_SECTOR) return "";
        memcpy(list + data + offsetof(ORXDB_UserDBInfo, ui2CurrentTvProgNo), &progNo, sizeof progNo);
        memcpy(digestAt, ORXDB_CalculateDbCrc(list + data, ORXDB_LIST1_DATA), ORXDB_DIGEST_SIZE);
        if (ORXDBFLASH_LocateListData(ORXDB_LIST_CONTROL, list, ORXDB_FLASH_SECTOR, &data) != 0) return "";
        return Write("watching", image);
    }

private:
    std::string Write(const char* name, const std::vector<char>& image) {
        const std::string path = dir_ + "/" + name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(image.data(), (std::streamsize)image.size());
        return out.good() ? path : "";
    }
    std::string dir_;
    std::vector<char> seeded_;
};

struct FirstStartCase {
    const char* name;
    bool homeCarrier;
    bool damagedServiceList;   // else an erased partition
    unsigned scanRequests;
};

// A first start, or a start whose service list is damaged, asks for the automatic scan only
// when the home carrier locks; either way the remote's keys are taken once the start-up is
// through. The lock is read after the text's full second: a shortened wait would end before
// the tuner can lock.
TEST(OrvexappStartBoxTest, AnEmptyDatabaseAsksForTheScanOnlyOnTheHomeCarrier) {
    AdbImages images;
    ASSERT_TRUE(images.Ready());
    const FirstStartCase cases[] = {
        {"erased, home carrier in the network", true, false, 1},
        {"erased, no carrier at 306,000 kHz", false, false, 0},
        {"damaged service list, home carrier in the network", true, true, 1},
    };
    for (const FirstStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        ORXTEST_BoxOptions options;
        if (!c.homeCarrier) options.network = ORXTEST_NetworkWithout(ORXTEST_SampleNetworkDir(), kHomeKhz);
        ASSERT_FALSE(options.network.empty() && !c.homeCarrier);
        if (c.damagedServiceList) {
            options.eAdb = ORXTEST_ADB_GIVEN;
            options.adbImage = images.DamagedServiceList();
        }
        std::unique_ptr<ORXTEST_Box> box = StartBox(options);
        if (!box) continue;
        // The boot decision posts its request before the start-up ends, so ahead of this key.
        EXPECT_TRUE(MuteToggles(*box));
        EXPECT_EQ(box->TraceCount(kScanRequested), c.scanRequests) << box->Log();
        if (!c.homeCarrier) {
            EXPECT_EQ(box->StateWord("carrier"), "none");
        }
    }
}

class SeededStartBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_BoxOptions options;
        options.eAdb = ORXTEST_ADB_SEEDED;
        options.timescale = kTimescale;
        box_ = StartBox(options);
        ASSERT_TRUE(box_ != nullptr);
        ASSERT_TRUE(box_->WaitStateWord("av", kHomePids, kBound)) << box_->State();
    }
    size_t Starts() const { return box_->Record("HI_UNF_AVPLAY_Start").size(); }
    std::unique_ptr<ORXTEST_Box> box_;
};

TEST_F(SeededStartBoxTest, PlaysTheHomeChannelAsksForTheBannerAndShowsTheLogo) {
    EXPECT_EQ(box_->StateWord("carrier"), std::to_string(kHomeKhz));
    EXPECT_EQ(box_->StateWord("led"), "green");
    EXPECT_EQ(box_->TraceCount(kScanRequested), 0u) << "a box with services scanned by itself";
    EXPECT_TRUE(box_->WaitTrace("channel banner requested", kBound)) << box_->Log();
    ASSERT_TRUE(box_->WaitStateWord("dialogs", "-", kBound)) << box_->State();
    std::string why;
    EXPECT_TRUE(box_->MatchGolden("box_logo", 2, &why)) << why;
}

// The mute icon's place: 48 x 48 at 20, 28.
constexpr size_t kIconLeft = 20, kIconTop = 28, kIconSize = 48;

bool Inside(size_t x, size_t y) {
    return x >= kIconLeft && x < kIconLeft + kIconSize && y >= kIconTop && y < kIconTop + kIconSize;
}

// Pixels that differ from the screen before, inside the mute icon's place and outside it.
struct IconInk {
    uint32_t inside = 0, outside = 0;
};

IconInk InkAroundTheMuteIcon(const std::vector<uint32_t>& screen, const std::vector<uint32_t>& before) {
    IconInk ink;
    for (size_t i = 0; i < screen.size() && i < before.size(); ++i) {
        if (screen[i] == before[i]) continue;
        if (Inside(i % 720, i / 720)) ++ink.inside;
        else ++ink.outside;
    }
    return ink;
}

TEST_F(SeededStartBoxTest, MuteDrawsItsIconAndASecondMuteTakesItAway) {
    ASSERT_TRUE(box_->WaitStateWord("dialogs", "-", kBound)) << box_->State();
    std::vector<uint32_t> before;
    ASSERT_TRUE(box_->WaitScreenSettled(kBound, &before));
    ASSERT_TRUE(MuteToggles(*box_));
    std::vector<uint32_t> muted;
    const auto iconDrawn = [&before](const std::vector<uint32_t>& s) {
        return InkAroundTheMuteIcon(s, before).inside > kIconSize * kIconSize / 4;
    };
    EXPECT_TRUE(box_->WaitScreen(iconDrawn, kBound, &muted));
    EXPECT_EQ(InkAroundTheMuteIcon(muted, before).outside, 0u) << "drawn outside the icon's place";
    ASSERT_TRUE(MuteToggles(*box_));
    EXPECT_TRUE(box_->WaitScreen([&before](const std::vector<uint32_t>& s) { return s == before; }, kBound));
}

TEST_F(SeededStartBoxTest, TvRadioPlaysTheRadioOverTheStillPictureAndBack) {
    ASSERT_EQ(box_->StateWord("stills"), "0");
    ASSERT_TRUE(box_->Key("TV_RADIO"));
    EXPECT_TRUE(box_->WaitStateWord("av", kRadioPids, kBound)) << box_->State();
    EXPECT_TRUE(box_->WaitStateWord("stills", "1", kBound)) << box_->State();
    // BACK goes to the last-watched service of the mode now shown: the radio list's.
    const size_t starts = Starts();
    ASSERT_TRUE(box_->Key("BACK"));
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return Starts() > starts; }, kBound)) << box_->Log();
    EXPECT_EQ(box_->StateWord("av"), kRadioPids);
    ASSERT_TRUE(box_->Key("TV_RADIO"));
    EXPECT_TRUE(box_->WaitStateWord("av", kHomePids, kBound)) << box_->State();
    EXPECT_EQ(box_->StateWord("stills"), "1") << "a second still picture for television";
}

// The deferred save of the watched service, cut half way by a power failure: the next start
// takes no list whose digest fails, and comes up either on valid lists or on the empty road.
TEST(OrvexappStartBoxTest, PowerCutInTheDeferredSaveLeavesNoListThatIsTakenDamaged) {
    AdbImages images;
    ASSERT_TRUE(images.Ready());
    ORXTEST_BoxOptions options;
    options.eAdb = ORXTEST_ADB_GIVEN;
    options.adbImage = images.WatchingProgramme(2);   // Orvex Two
    ASSERT_FALSE(options.adbImage.empty());
    // Long enough a save pause for the fault to be set after the start-up's own writes.
    options.timescale = 3;
    std::unique_ptr<ORXTEST_Box> box = StartBox(options);
    ASSERT_TRUE(box != nullptr);
    ASSERT_TRUE(box->WaitStateWord("av", kHomePids, kBound)) << box->State();
    std::string writes;
    ASSERT_EQ(box->Request("flash count adb write", &writes), 0);
    const long before = strtol(writes.c_str(), nullptr, 10);
    // Every further write of "adb" stops after 4 KiB, as a write does when the power goes.
    ASSERT_EQ(box->Request("flash fail adb write 0 always 4096", nullptr), 0);
    ASSERT_TRUE(ORXTEST_WaitUntil(
        [&] { return box->Request("flash count adb write", &writes) == 0 && strtol(writes.c_str(), nullptr, 10) > before; },
        kBound))
        << "no deferred save: " << box->Log();
    box->PowerCut();

    std::ifstream adb(box->HostPath("/flash/adb"), std::ios::binary);
    std::vector<u8> image((std::istreambuf_iterator<char>(adb)), std::istreambuf_iterator<char>());
    ASSERT_EQ(image.size(), (size_t)ORXDB_ADB_PARTITION_SIZE);
    u32 data = 0;
    ASSERT_NE(ORXDBFLASH_LocateListData(ORXDB_LIST_CONTROL, image.data() + ORXDB_LIST1_OFFSET, ORXDB_FLASH_SECTOR,
                                        &data),
              0)
        << "the cut write left a list whose digest holds";

    const size_t logBefore = box->Log().size();
    std::string why;
    ASSERT_TRUE(box->Start(&why)) << why;
    ASSERT_TRUE(box->WaitStartupDone(2)) << box->Log();
    EXPECT_TRUE(MuteToggles(*box));
    const std::string second = box->Log().substr(logBefore);
    EXPECT_NE(second.find("list 1 damaged"), std::string::npos) << second;
    // Without a scan the lists it kept must bring the home channel; a scan may end on it too.
    const bool scans = second.find(kScanRequested) != std::string::npos;
    if (!scans) {
        EXPECT_TRUE(box->WaitStateWord("av", kHomePids, kBound)) << box->State() << second;
    }
}

}  // namespace
