/*
 * Both entry points read the whole image into memory, find where the data of list 2 starts, and
 * treat the timer table as an array of fixed-size records behind the first ORXAPP_UBI_SIZE bytes
 * of that data. Adding edits the copy in memory, remakes the digest and writes the entire image
 * back; reading only copies the table out.
 */
#include "support/adb_timers.h"

#include <string.h>

#include <fstream>
#include <iterator>

#include "db/flash_lists.h"
#include "db/user_settings.h"

namespace {

bool ReadImage(const std::string& path, std::vector<u8>* image, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    image->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened gives an empty vector, so it fails here too, with the same
    // reason.
    if (image->size() >= ORXDB_LIST2_OFFSET + ORXDB_LIST2_SIZE) return true;
    *why = path + " is no adb image";
    return false;
}

// The offset of list 2's data in the image.
bool LocateTimers(const std::vector<u8>& image, u32* data, std::string* why) {
    u32 offset = 0;
    if (ORXDBFLASH_LocateListData(ORXDB_LIST_USER, image.data() + ORXDB_LIST2_OFFSET, ORXDB_LIST2_SIZE, &offset) != 0) {
        *why = "list 2 of the image is damaged";
        return false;
    }
    *data = ORXDB_LIST2_OFFSET + offset;
    // The located offset counts from the start of list 2, so the list's own place in the image is
    // added.
    return true;
}

}  // namespace

bool ORXTEST_AddTimersToAdb(const std::string& adbPath, const std::vector<std::pair<u32, ORXWKTMR_TimerRec>>& timers,
                            std::string* why) {
    std::vector<u8> image;
    u32 data = 0;
    if (!ReadImage(adbPath, &image, why) || !LocateTimers(image, &data, why)) return false;
    for (const auto& t : timers) {
        // A bad slot returns before the file is opened for writing, so the image on disk stays as
        // it was even when earlier pairs were already copied in memory.
        if (t.first >= ORXWKTMR_SLOTS) {
            *why = "slot " + std::to_string(t.first) + " is no slot";
            return false;
        }
        memcpy(&image[data + ORXAPP_UBI_SIZE + t.first * sizeof(ORXWKTMR_TimerRec)], &t.second, sizeof t.second);
    }
    // The digest is taken over the changed data, so it must come after the last record is in
    // place.
    memcpy(&image[data + ORXDB_LIST2_DIGEST_AFTER], ORXDB_CalculateDbCrc(&image[data], ORXDB_LIST2_DATA),
           ORXDB_DIGEST_SIZE);
    std::ofstream out(adbPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), (std::streamsize)image.size());
    if (out) return true;
    *why = "cannot write " + adbPath;
    return false;
}

bool ORXTEST_ReadAdbTimers(const std::string& adbPath, std::vector<ORXWKTMR_TimerRec>* table, std::string* why) {
    std::vector<u8> image;
    u32 data = 0;
    if (!ReadImage(adbPath, &image, why) || !LocateTimers(image, &data, why)) return false;
    table->resize(ORXWKTMR_SLOTS);
    memcpy(table->data(), &image[data + ORXAPP_UBI_SIZE], ORXWKTMR_TABLE_SIZE);
    return true;
}
