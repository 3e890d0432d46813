// The simulated USB disk, over folders of the sandbox.
#include "platform/chipsim/usb_disk.h"

#include <pthread.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/chipsim/sandbox.h"

namespace fs = std::filesystem;

namespace {

// Held by Locked around Mount and Umount, so that moving folders, making the link and rewriting
// the mount table happen as one step for other mount calls.
pthread_mutex_t gMountLock = PTHREAD_MUTEX_INITIALIZER;

// The first three fields of a mount table line. The folder is the box path, so Umount has to map
// it again to find the link.
struct MountEntry {
    std::string device, folder, type;
};

// An empty result means the path could not be mapped; Mount checks for that before it moves
// anything.
std::string Host(const std::string& boxPath) {
    char out[1024];
    return ORXSBX_MapPath(boxPath.c_str(), out, sizeof(out)) ? std::string(out) : std::string();
}

// A partition name is one plain path component: never a way out of the usb folder.
bool IsPartitionName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// "/dev/sda1" gives "sda1". A device without the prefix gives an empty name, which IsPartitionName
// then refuses.
std::string PartitionOf(const std::string& device) {
    const std::string prefix = "/dev/";
    return device.compare(0, prefix.size(), prefix) == 0 ? device.substr(prefix.size()) : std::string();
}

// Joins the name into a host path unchecked, so callers first pass it through IsPartitionName or
// Plugged.
std::string ContentFolder(const std::string& partition) { return std::string(ORXSBX_Root()) + "/chipsim/usb/" + partition; }
// Flattens the box path into one name, "/tmp" becoming "_tmp", so every covered folder sits
// directly under "covered". Mount and Umount find the same one only when given the same spelling.
std::string CoveredFolder(const std::string& folder) {
    std::string key = folder;
    for (char& c : key) {
        if (c == '/') c = '_';
    }
    return std::string(ORXSBX_Root()) + "/chipsim/covered/" + key;
}

// A missing table reads as no mounts, and a line with fewer than three fields is dropped.
std::vector<MountEntry> ReadMtab() {
    std::vector<MountEntry> entries;
    std::ifstream in(Host("/etc/mtab"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        MountEntry e;
        if (fields >> e.device >> e.folder >> e.type) entries.push_back(e);
    }
    return entries;
}

void WriteMtab(const std::vector<MountEntry>& entries) {
    std::ofstream out(Host("/etc/mtab"), std::ios::trunc);
    for (const MountEntry& e : entries) out << e.device << ' ' << e.folder << ' ' << e.type << " rw 0 0\n";
}

// Needs both the device node and the content folder. Unplugging removes only the node, so the
// files are there again at the next plug.
bool Plugged(const std::string& partition) {
    std::error_code ec;
    return IsPartitionName(partition) && fs::exists(Host("/dev/" + partition), ec) &&
           fs::is_directory(ContentFolder(partition), ec);
}

// Moves the existing folder aside and puts a symlink to the partition's content in its place. For
// "/dev/sda1" at "/tmp", the folder goes to "covered/_tmp" and the link points to "usb/sda1".
int Mount(const std::string& device, const std::string& folder, const std::string& type) {
    std::string partition = PartitionOf(device);
    std::string hostFolder = Host(folder);
    // The root itself is refused: it contains the chipsim folders that the mount relies on.
    if (!Plugged(partition) || hostFolder.empty() || hostFolder == ORXSBX_Root()) return -1;
    std::error_code ec;
    if (fs::is_symlink(hostFolder, ec)) return -1;   // already a mount point
    fs::create_directories(std::string(ORXSBX_Root()) + "/chipsim/covered", ec);
    if (fs::exists(hostFolder, ec)) {
        fs::rename(hostFolder, CoveredFolder(folder), ec);
        if (ec) return -1;
    } else {
        fs::create_directories(fs::path(hostFolder).parent_path(), ec);
    }
    fs::create_directory_symlink(ContentFolder(partition), hostFolder, ec);
    if (ec) {
        // Puts the covered folder back, so a failed link does not leave the mount folder missing.
        fs::rename(CoveredFolder(folder), hostFolder, ec);
        return -1;
    }
    std::vector<MountEntry> entries = ReadMtab();
    entries.push_back({device, folder, type.empty() ? "vfat" : type});
    WriteMtab(entries);
    return 0;
}

int Umount(const std::string& target) {
    std::vector<MountEntry> entries = ReadMtab();
    // Searches from the newest entry, and one call undoes one mount: a device mounted at "/tmp"
    // and then "/mnt" leaves "/mnt" first.
    for (size_t i = entries.size(); i-- > 0;) {
        if (entries[i].folder != target && entries[i].device != target) continue;
        std::string hostFolder = Host(entries[i].folder);
        std::error_code ec;
        fs::remove(hostFolder, ec);   // the link only
        // The link has to be gone by now, since a directory cannot be renamed onto a symlink.
        if (fs::exists(CoveredFolder(entries[i].folder), ec)) fs::rename(CoveredFolder(entries[i].folder), hostFolder, ec);
        entries.erase(entries.begin() + (long)i);
        WriteMtab(entries);
        return 0;
    }
    return -1;
}

// The mutex is not recursive, so the body must not call Locked again.
template <typename F>
int Locked(F body) {
    pthread_mutex_lock(&gMountLock);
    int rc = body();
    pthread_mutex_unlock(&gMountLock);
    return rc;
}

}  // namespace

extern "C" {

int ORXSBX_UsbPlug(const char* partition) {
    if (!partition || !IsPartitionName(partition)) return -1;
    std::error_code ec;
    fs::create_directories(ContentFolder(partition), ec);
    // The node is an ordinary file holding one zero byte; Plugged only tests that it exists.
    std::ofstream(Host(std::string("/dev/") + partition)).put('\0');
    return Plugged(partition) ? 0 : -1;
}

int ORXSBX_UsbUnplug(const char* partition) {
    if (!partition || !IsPartitionName(partition)) return -1;
    std::error_code ec;
    return fs::remove(Host(std::string("/dev/") + partition), ec) ? 0 : -1;
}

int ORXSBX_MountDisk(const char* device, const char* folder, const char* type) {
    if (!device || !folder) return -1;
    return Locked([&] { return Mount(device, folder, type ? type : ""); });
}

int ORXSBX_UmountDisk(const char* target) {
    if (!target) return -1;
    return Locked([&] { return Umount(target); });
}

int ORXSBX_FormatDisk(const char* device, const char* type) {
    if (!device) return -1;
    std::string partition = PartitionOf(device);
    if (!Plugged(partition)) return -1;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(ContentFolder(partition), ec)) fs::remove_all(e.path(), ec);
    // Written beside the content folder, as "sda1.fstype", so it does not show up among the
    // partition's files.
    std::ofstream(ContentFolder(partition) + ".fstype", std::ios::trunc) << (type ? type : "vfat") << '\n';
    return ec ? -1 : 0;
}

}  // extern "C"
