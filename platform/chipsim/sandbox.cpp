// The PC's stand-in for the box's file system root and shell.
#include "platform/chipsim/sandbox.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <fstream>
#include <string>
#include <vector>

#include "platform/chipsim/usb_disk.h"

namespace {

// These paths are filled together by AdoptRoot under gRootLock and stay empty until a root is
// adopted. The extra 32 bytes in the two below leave room for the "/chipsim/..." suffix behind the
// longest root.
char gacRoot[PATH_MAX];
char gacRebootMarker[PATH_MAX + 32];
char gacCommandLog[PATH_MAX + 32];
bool gbRootSet = false;
pthread_mutex_t gRootLock = PTHREAD_MUTEX_INITIALIZER;
unsigned gui4RebootRequests = 0;
ORXSBX_RebootAction gpfRebootAction = nullptr;

// Creates each level of the path in turn, like mkdir -p. For "/a/b" the leading slash finds cur
// empty and is skipped, the second makes "/a", and the extra pass at i == dir.size() makes "/a/b".
// EEXIST counts as success, so repeated calls do no harm; any other error stops with -1.
int MakeDirs(const std::string& dir) {
    std::string cur;
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            if (!cur.empty() && mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return -1;
        }
        if (i < dir.size()) cur += dir[i];
    }
    return 0;
}

// The caller holds gRootLock. A relative root is joined to the working directory here, so a later
// chdir does not move the box. Trailing slashes go because callers append "/..." to the root; a
// lone "/" is kept.
void AdoptRoot(const char* root) {
    std::string abs = root;
    if (abs.empty() || abs[0] != '/') {
        char cwd[PATH_MAX];
        abs = std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ".") + "/" + abs;
    }
    while (abs.size() > 1 && abs.back() == '/') abs.pop_back();
    // The folders every box has; the stand-in's own records go to chipsim/.
    for (const char* dir : {"/chipsim", "/tmp", "/dev", "/etc"}) MakeDirs(abs + dir);
    snprintf(gacRoot, sizeof(gacRoot), "%s", abs.c_str());
    // Paths the reboot request needs are ready before any signal can ask for them.
    snprintf(gacRebootMarker, sizeof(gacRebootMarker), "%s/chipsim/reboot-requested", gacRoot);
    snprintf(gacCommandLog, sizeof(gacCommandLog), "%s/chipsim/commands.log", gacRoot);
}

void InitRootFromEnvironment() {
    const char* env = getenv("ORX_ROOT");
    AdoptRoot(env && *env ? env : "var/box");
}

// Adopts the root once, on first use. gRootLock is not recursive, so nothing called between lock
// and unlock may come back through ORXSBX_Root.
void EnsureRoot() {
    pthread_mutex_lock(&gRootLock);
    if (!gbRootSet) {
        InitRootFromEnvironment();
        gbRootSet = true;
    }
    pthread_mutex_unlock(&gRootLock);
}

void DefaultRebootAction() { _exit(ORXSBX_REBOOT_EXIT_CODE); }

// Appends the arguments, joined by spaces, as one line. The lock keeps the lines of different
// threads apart and the log path steady. It uses gacCommandLog directly, so a root must be adopted
// before the call; a log that cannot be opened does not stop the command.
void LogCommand(const char* const argv[]) {
    std::string line;
    for (int i = 0; argv[i]; ++i) {
        if (i) line += ' ';
        line += argv[i];
    }
    line += '\n';
    pthread_mutex_lock(&gRootLock);
    FILE* f = fopen(gacCommandLog, "a");
    if (f) {
        fputs(line.c_str(), f);
        fclose(f);
    }
    pthread_mutex_unlock(&gRootLock);
}

// The default action ends in _exit, which does not flush stdio, so pending output is written
// first. The return is reached only with a replaced action that comes back.
int CmdReboot(const char* const*) {
    fflush(stdout);
    ORXSBX_RequestReboot();
    return 0;
}

int CmdSync(const char* const*) {
    sync();
    return 0;
}

// The operands of a command, without its options ("-t vfat", "-o iocharset=utf8", "-a").
std::vector<std::string> Operands(const char* const argv[]) {
    // "mount -t vfat -o iocharset=utf8 /dev/sda1 /mnt/usb" gives {"/dev/sda1", "/mnt/usb"}. Only
    // -t and -o swallow the next argument; the value of another option counts as an operand.
    std::vector<std::string> out;
    for (int i = 1; argv[i]; ++i) {
        std::string a = argv[i];
        if (a == "-t" || a == "-o") {
            if (argv[i + 1]) ++i;
        } else if (!a.empty() && a[0] != '-') {
            out.push_back(a);
        }
    }
    return out;
}

// Returns the value after the first occurrence of the option. It is empty when the option is
// absent or is the last argument, since the loop needs a following one.
std::string OptionValue(const char* const argv[], const char* option) {
    for (int i = 1; argv[i] && argv[i + 1]; ++i) {
        if (strcmp(argv[i], option) == 0) return argv[i + 1];
    }
    return std::string();
}

// A device is plugged in when its file exists under the box root: "/dev/sda1" is looked up as
// "<root>/dev/sda1".
bool DevicePlugged(const std::string& device) {
    char host[PATH_MAX];
    return ORXSBX_MapPath(device.c_str(), host, sizeof(host)) && access(host, F_OK) == 0;
}

// Needs exactly a device and a mount point, else 1; a mount that fails gives 32. Without -t the
// type is passed on as an empty string.
int CmdMount(const char* const argv[]) {
    std::vector<std::string> ops = Operands(argv);
    if (ops.size() != 2) return 1;
    return ORXSBX_MountDisk(ops[0].c_str(), ops[1].c_str(), OptionValue(argv, "-t").c_str()) == 0 ? 0 : 32;
}

int CmdUmount(const char* const argv[]) {
    std::vector<std::string> ops = Operands(argv);
    return (ops.size() == 1 && ORXSBX_UmountDisk(ops[0].c_str()) == 0) ? 0 : 1;
}

// The device is the last operand, so a value left over from an option before it does no harm: "-n
// NAME /dev/sda1" yields two operands and the second is formatted.
int FormatAs(const char* const argv[], const char* type) {
    std::vector<std::string> ops = Operands(argv);
    return (!ops.empty() && ORXSBX_FormatDisk(ops.back().c_str(), type) == 0) ? 0 : 1;
}
int CmdMkfsVfat(const char* const argv[]) { return FormatAs(argv, "vfat"); }
int CmdMkntfs(const char* const argv[]) { return FormatAs(argv, "ntfs"); }
int CmdMkfsExt2(const char* const argv[]) { return FormatAs(argv, "ext2"); }
int CmdMkfsExt3(const char* const argv[]) { return FormatAs(argv, "ext3"); }

// Partitioning and checking find nothing to do on a plugged-in disk.
int CmdCheck(const char* const argv[]) {
    std::vector<std::string> ops = Operands(argv);
    return (!ops.empty() && DevicePlugged(ops.back())) ? 0 : 1;
}

int CmdBlkid(const char* const argv[]) {
    std::vector<std::string> ops = Operands(argv);
    if (ops.empty() || !DevicePlugged(ops[0])) return 2;
    std::string type = "vfat";
    // "/dev/sda1" reads "chipsim/usb/sda1.fstype". A name without a slash is used whole, because
    // npos + 1 wraps to 0.
    std::ifstream in(std::string(ORXSBX_Root()) + "/chipsim/usb/" + ops[0].substr(ops[0].rfind('/') + 1) + ".fstype");
    // When the file is missing, getline leaves the preset "vfat" untouched; when it is empty,
    // getline clears the string, which is why the output line checks for empty again.
    std::getline(in, type);
    printf("%s: TYPE=\"%s\"\n", ops[0].c_str(), type.empty() ? "vfat" : type.c_str());
    return 0;
}

// Accepts only a path under /dev/ and passes on the bare name: "/dev/sda" unplugs "sda".
int CmdEject(const char* const argv[]) {
    std::vector<std::string> ops = Operands(argv);
    if (ops.empty() || ops[0].compare(0, 5, "/dev/") != 0) return 1;
    return ORXSBX_UsbUnplug(ops[0].substr(5).c_str()) == 0 ? 0 : 1;
}

struct Command {
    const char* pcName;
    int (*pfRun)(const char* const argv[]);
};

// Names are compared whole with argv[0], so a program given with its folder is not found and ends
// as 127.
const Command kCommands[] = {
    {"reboot", CmdReboot},       {"sync", CmdSync},         {"mount", CmdMount},
    {"umount", CmdUmount},       {"mkfs.vfat", CmdMkfsVfat}, {"mkntfs", CmdMkntfs},
    {"mkfs.ext2", CmdMkfsExt2},  {"mkfs.ext3", CmdMkfsExt3}, {"fdisk", CmdCheck},
    {"dosfsck", CmdCheck},       {"ntfsck", CmdCheck},       {"blkid", CmdBlkid},
    {"eject", CmdEject},
};

}  // namespace

extern "C" {

const char* ORXSBX_Root(void) {
    EnsureRoot();
    return gacRoot;
}

long ORXSBX_LockRoot(void) {
    std::string path = std::string(ORXSBX_Root()) + "/chipsim/box.lock";
    // Never closed once locked: closing any descriptor of the file would drop the lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    // A holder that ends between the two calls leaves the lock free: try once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Built afresh on each attempt because F_GETLK overwrites it. Start and length stay zero,
        // which locks the whole file however long it grows.
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &lock) == 0) {
            std::string pid = std::to_string((long)getpid()) + "\n";   // for people only
            // Emptied first so that a shorter number leaves no digits of an older one: "99" over
            // "12345" would otherwise leave "45" on a second line.
            if (ftruncate(fd, 0) == 0) {
                ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
                (void)written;
            }
            return 0;
        }
        // Either of these two codes means that another process holds the lock; any other error is
        // a real failure and is not retried.
        if (errno != EAGAIN && errno != EACCES) break;
        if (fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) {
            close(fd);
            return (long)lock.l_pid;
        }
    }
    // close may change errno, which the caller reads to learn the reason.
    int why = errno;
    close(fd);
    errno = why;
    return -1;
}

// Asks the kernel for the lock's owner rather than reading the number in the file, so a file left
// by an ended box gives 0. It must not be called by the process that holds this lock: F_GETLK does
// not report a process's own locks, and the close would release it.
long ORXSBX_RootHolder(const char* root) {
    if (!root) return -1;
    std::string path = std::string(root) + "/chipsim/box.lock";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : -1;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    long holder = fcntl(fd, F_GETLK, &lock) != 0 ? -1 : lock.l_type == F_UNLCK ? 0 : (long)lock.l_pid;
    close(fd);
    return holder;
}

// Setting gbRootSet keeps a later first use from replacing this root with the one from ORX_ROOT.
void ORXSBX_SetRoot(const char* root) {
    pthread_mutex_lock(&gRootLock);
    AdoptRoot(root);
    gbRootSet = true;
    pthread_mutex_unlock(&gRootLock);
}

const char* ORXSBX_MapPath(const char* boxPath, char* out, size_t outSize) {
    if (!boxPath || !out || outSize == 0) return nullptr;
    if (boxPath[0] != '/') {
        if (strlen(boxPath) >= outSize) return nullptr;
        memcpy(out, boxPath, strlen(boxPath) + 1);
        return out;
    }
    // Normalise lexically so that no "..", however placed, climbs out of the root.
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = boxPath;; ++p) {
        if (*p == '/' || *p == '\0') {
            // A ".." with nothing left to remove is dropped: "/mnt/../../etc/fstab" ends as
            // {"etc", "fstab"} and maps to "<root>/etc/fstab".
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            part.clear();
            if (*p == '\0') break;
        } else {
            part += *p;
        }
    }
    std::string mapped = ORXSBX_Root();
    for (const std::string& s : parts) mapped += "/" + s;
    // An equal size is too long as well, since the terminator needs a byte. Nothing has been
    // written to out at this point.
    if (mapped.size() >= outSize) return nullptr;
    memcpy(out, mapped.c_str(), mapped.size() + 1);
    return out;
}

int ORXSBX_MakeParentDirs(const char* hostPath) {
    if (!hostPath) return -1;
    std::string dir = hostPath;
    size_t slash = dir.rfind('/');
    if (slash == std::string::npos || slash == 0) return 0;
    return MakeDirs(dir.substr(0, slash));
}

int ORXSBX_RunCommand(const char* const argv[]) {
    if (!argv || !argv[0]) return 127;
    // Called for its effect: it fills the log path that LogCommand uses. Logging comes before the
    // lookup and the run, so unknown commands are recorded, and so is a reboot that never returns.
    ORXSBX_Root();
    LogCommand(argv);
    for (const Command& c : kCommands) {
        if (strcmp(c.pcName, argv[0]) == 0) return c.pfRun(argv);
    }
    return 127;
}

// May run in a signal handler, so it keeps to atomics, open, write and close, with no mutex and no
// allocation; a replaced action must keep to the same limits if a signal can reach it. Before a
// root is adopted the marker path is empty and only the counter records the request.
void ORXSBX_RequestReboot(void) {
    __atomic_add_fetch(&gui4RebootRequests, 1, __ATOMIC_RELAXED);
    if (gacRebootMarker[0]) {
        int fd = open(gacRebootMarker, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            static const char kLine[] = "reboot\n";
            ssize_t ignored = write(fd, kLine, sizeof(kLine) - 1);
            (void)ignored;
            close(fd);
        }
    }
    ORXSBX_RebootAction action = __atomic_load_n(&gpfRebootAction, __ATOMIC_ACQUIRE);
    (action ? action : DefaultRebootAction)();
}

unsigned ORXSBX_RebootRequestCount(void) { return __atomic_load_n(&gui4RebootRequests, __ATOMIC_RELAXED); }

// Null brings back the default action. The release store pairs with the acquire load in
// ORXSBX_RequestReboot.
void ORXSBX_SetRebootAction(ORXSBX_RebootAction action) {
    __atomic_store_n(&gpfRebootAction, action, __ATOMIC_RELEASE);
}

}  // extern "C"
