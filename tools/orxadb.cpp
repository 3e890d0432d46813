// orxadb FILE: prints the database lists of an "adb" flash partition file (the simulated
// box keeps it at <root>/flash/adb): each list's state and digest, the transponders and
// services, the user-database counts and the settings. The PIN is never printed.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/flash_lists.h"
#include "db/records.h"
#include "db/timer_record.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "tools/tool_args.h"

namespace {

// Loads the whole partition file into memory, finds the data of each list in it and prints records
// copied out from fixed positions. ReadPartition has to come first, because its size check is what
// lets the later steps index the image by the list table. PrintLists then hands main one data
// offset per list, with 0 for a list that must not be decoded. Services and transponders need two
// valid lists, since their counts are in the control list; the settings need only their own. A
// damaged list does not stop the others from being printed, it only changes the exit status.
const char kTool[] = "orxadb";
const char kUsage[] =
    "usage: orxadb ADB-PARTITION-FILE\n"
    "Prints the database lists of an \"adb\" flash partition file (a box keeps it in\n"
    "BOX_FOLDER/flash/adb): for each list whether it is valid, empty (erased flash, as on a\n"
    "fresh box) or damaged (magic, slot mask or digest wrong), then the transponders, services,\n"
    "user-database state and settings of the valid ones. The PIN is never printed.\n"
    "Exit status: 0 no list damaged, 1 a list damaged, 2 wrong use or a file that is no adb\n"
    "partition.\n";

// Wrong use and unreadable files have no value here: main returns whatever orxtool::Refuse gives
// for them.
enum ExitCode { EXIT_OK = 0, EXIT_DAMAGED = 1 };

// The offset counts from the start of the partition and the size covers the whole area of the
// list, not just its data. The list number also serves as the index into the result of PrintLists.
struct ListPlace {
    u32 list;
    u32 offset;
    u32 size;
    const char* what;
};
// The entry whose area ends furthest into the partition must stay last, because ReadPartition
// takes the smallest acceptable file size from the last entry alone.
const ListPlace kLists[] = {
    {ORXDB_LIST_SERVICES, ORXDB_LIST0_OFFSET, ORXDB_BIG_LIST_SIZE, "services and transponders"},
    {ORXDB_LIST_CONTROL, ORXDB_LIST1_OFFSET, ORXDB_FLASH_SECTOR, "user-database state and audio"},
    {ORXDB_LIST_USER, ORXDB_LIST2_OFFSET, ORXDB_FLASH_SECTOR, "settings and wake-up timers"},
    {ORXDB_LIST_BOUQUETS, ORXDB_LIST4_OFFSET, ORXDB_BIG_LIST_SIZE, "bouquets"},
};

// A stored name: at most 32 characters, not always terminated.
std::string Name(const char* field) { return std::string(field, strnlen(field, ORXDB_NAME_LEN)); }

// The whole area must be 0xFF; a single other byte sends the list on to the magic, mask and digest
// check.
bool Erased(const std::vector<u8>& image, const ListPlace& place) {
    const u8* begin = image.data() + place.offset;
    return std::all_of(begin, begin + place.size, [](u8 b) { return b == 0xFF; });
}

// Checks each list and returns the data offsets of the valid ones (0 for one that is not);
// *damaged tells whether any list is damaged (an erased one is not).
std::vector<u32> PrintLists(const std::vector<u8>& image, bool* damaged) {
    // Indexed by list number, not by position in kLists, so a new list number above 4 needs a
    // larger vector. A slot with no valid list keeps its 0.
    std::vector<u32> data(5, 0);
    *damaged = false;
    for (const ListPlace& place : kLists) {
        u32 offset = 0;
        const char* state = "empty: erased flash";
        if (!Erased(image, place)) {
            // The offset found is relative to the list's own area, so place.offset is added before
            // it is stored as a position in the image. Since 0 means no data, valid data must
            // never begin at byte 0 of the image.
            int rc = ORXDBFLASH_LocateListData(place.list, image.data() + place.offset, place.size, &offset);
            state = rc == 0 ? "valid, digest correct" : "damaged (magic, mask or digest wrong)";
            if (rc == 0) data[place.list] = place.offset + offset;
            *damaged = *damaged || rc != 0;
        }
        printf("list %u at 0x%05X (%s): %s\n", (unsigned)place.list, (unsigned)place.offset, place.what, state);
    }
    return data;
}

void PrintServices(const std::vector<u8>& image, u32 list0, const ORXDB_UserDBInfo& state) {
    const u8* base = image.data() + list0;
    // Services and transponders share one area of ORXDB_SERVICE_CAPACITY records: services grow up
    // from its base, transponders grow down from this end.
    const u8* top = base + ORXDB_RECORD_SIZE * ORXDB_SERVICE_CAPACITY;
    // The count comes from another list, so it is also capped by the capacity. Transponder 0 is
    // the last record of the area and transponder 1 the one before it; at the cap the walk ends
    // exactly at base.
    for (u32 t = 0; t < state.ui2StoredTransponders && t < ORXDB_SERVICE_CAPACITY; ++t) {
        ORXDB_TransponderInfo tp;
        // Copied out because a record's position in the byte image need not suit the alignment of
        // the struct.
        memcpy(&tp, top - ORXDB_RECORD_SIZE * (t + 1), sizeof(tp));
        printf("transponder %u: %u kHz %u kS/s mod %u tsid %u onid %u nid %u services %u (tv %u radio %u) "
               "network \"%s\"\n",
               (unsigned)t, (unsigned)tp.ui4Frequency, (unsigned)tp.ui4SymbolRate, (unsigned)tp.ui1Modulation,
               (unsigned)tp.ui2TsId, (unsigned)tp.ui2OrigNetworkId, (unsigned)tp.ui2NetworkId,
               (unsigned)tp.ui2StoredServices, (unsigned)tp.ui2TvServices, (unsigned)tp.ui2RadioServices,
               Name(tp.acNetworkName).c_str());
    }
    for (u32 n = 0; n < state.ui2StoredServices && n < ORXDB_SERVICE_CAPACITY; ++n) {
        ORXDB_ServiceInfo svc;
        memcpy(&svc, base + ORXDB_RECORD_SIZE * n, sizeof(svc));
        // The channel number is the low 14 bits and bit 15 marks it valid: 0x8005 prints as 5,
        // 0x0005 as 5(invalid). The audio PID is the low 13 bits of its word.
        printf("service %u: \"%s\" tp %u prog %u lcn %u%s class %u video %u audio %u pmt %u%s%s\n", (unsigned)n,
               Name(svc.acName).c_str(), (unsigned)svc.ui2TpIndex, (unsigned)svc.ui2ProgNo,
               (unsigned)(svc.ui2Lcn & 0x3FFF), (svc.ui2Lcn & 0x8000) ? "" : "(invalid)",
               (unsigned)svc.ui1ServiceClass, (unsigned)svc.ui2VideoPid, (unsigned)(svc.ui4AudioWord & 0x1FFF),
               (unsigned)svc.ui2PmtPid, (svc.ui1Flags62 & ORXDB_SVC_FLAG_LOCKED) ? " locked" : "",
               (svc.ui1Flags62 & 0x80) ? " skipped" : "");
    }
}

void PrintSettings(const u8* data) {
    ORXAPP_UserBoxInfo ub;
    memcpy(&ub, data, sizeof(ub));
    // Only the first character of the PIN is looked at, to tell a set one from an empty one.
    printf("settings: version %u, last carrier %u kHz %u kS/s, volume word 0x%08X, lcn mode %u, video format %u, "
           "nit version %u, PIN %s\n",
           (unsigned)ub.ui4Version, (unsigned)ub.ui4Frequency, (unsigned)ub.ui4SymbolRate, (unsigned)ub.ui4Word0,
           (unsigned)ub.ui1LcnMode, (unsigned)ub.ui1VidMode, (unsigned)ub.ui1NitVersion,
           ub.acPin[0] ? "set (not shown)" : "empty");
    ORXWKTMR_TimerRec timers[ORXWKTMR_SLOTS];
    // The timers start at the fixed offset ORXAPP_UBI_SIZE behind the box settings, whatever
    // sizeof(ub) is.
    memcpy(timers, data + ORXAPP_UBI_SIZE, sizeof(timers));
    for (u32 i = 0; i < ORXWKTMR_SLOTS; ++i) {
        const ORXWKTMR_TimerRec& t = timers[i];
        // A repeat mode of 0 marks a slot that is not printed. The others keep their slot number,
        // so the printed numbers can have gaps.
        if (t.ui4RepeatMode == 0) continue;
        printf("timer %u: type %u repeat %u tp %u prog %u lcn %u start %u end %u\n", (unsigned)i, (unsigned)t.ui4Type,
               (unsigned)t.ui4RepeatMode, (unsigned)t.ui2TpIndex, (unsigned)t.ui2ProgNo, (unsigned)t.ui2Lcn,
               (unsigned)t.ui4Start, (unsigned)t.ui4End);
    }
}

// Why a path is no partition file this tool reads (empty when it is one, its bytes then in
// *image).
std::string ReadPartition(const char* path, std::vector<u8>* image) {
    struct stat st;
    if (stat(path, &st) != 0) {
        // The error text is fetched before the message is built, since the string allocations
        // could change errno.
        const char* why = strerror(errno);
        return std::string("cannot read ") + path + ": " + why;
    }
    // Tested before opening, because on some systems a directory can be opened as a stream and
    // would then look like an empty file.
    if (!S_ISREG(st.st_mode)) return std::string(path) + " is not a file";
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::string("cannot read ") + path;
    image->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const ListPlace& last = kLists[sizeof(kLists) / sizeof(kLists[0]) - 1];
    // Only a file that is too short is refused; extra bytes after the last list are accepted and
    // ignored.
    if (image->size() < last.offset + last.size) {
        return std::string(path) + " is no adb partition: " + std::to_string(image->size()) +
               " bytes, the lists need " + std::to_string(last.offset + last.size);
    }
    return std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (orxtool::AsksForHelp(argc, argv)) return orxtool::PrintUsage(kUsage);
    if (argc != 2) return orxtool::Refuse(kTool, argc < 2 ? "no partition file given" : "one partition file only");
    // A file whose name starts with a dash has to be given with a path, such as ./-adb.
    if (argv[1][0] == '-') return orxtool::Refuse(kTool, "unknown option %s", argv[1]);
    std::vector<u8> image;
    std::string wrong = ReadPartition(argv[1], &image);
    // The message goes through "%s" because it contains the user's path, where a percent sign
    // would otherwise be read as a format.
    if (!wrong.empty()) return orxtool::Refuse(kTool, "%s", wrong.c_str());
    bool damaged = false;
    std::vector<u32> data = PrintLists(image, &damaged);
    // Without a valid control list the service and transponder counts are unknown, so neither is
    // printed even if their own list is valid.
    if (data[ORXDB_LIST_CONTROL] != 0) {
        ORXDB_UserDBInfo state;
        memcpy(&state, image.data() + data[ORXDB_LIST_CONTROL], sizeof(state));
        printf("state: %u services, %u transponders, %u bouquets, current tv %u radio %u, mode %u\n",
               (unsigned)state.ui2StoredServices, (unsigned)state.ui2StoredTransponders,
               (unsigned)state.ui2StoredBouquets, (unsigned)state.ui2CurrentTv, (unsigned)state.ui2CurrentRadio,
               (unsigned)state.ui1ServiceMode);
        if (data[ORXDB_LIST_SERVICES] != 0) PrintServices(image, data[ORXDB_LIST_SERVICES], state);
    }
    if (data[ORXDB_LIST_USER] != 0) PrintSettings(image.data() + data[ORXDB_LIST_USER]);
    // An erased list does not count as damaged, so the partition of a fresh box gives status 0.
    return damaged ? EXIT_DAMAGED : EXIT_OK;
}
