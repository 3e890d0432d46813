// The simulated NOR flash: one file per partition under the box root.
#include "platform/chipsim/hi_flash.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/chipsim/sandbox.h"

namespace {

// The size is the length OpenPartitionFile brings the file up to and the bound RangeFits enforces;
// DeviceOffset also sums it to place the partitions behind each other.
struct Partition {
    const char* name;
    uint64_t size;
};

// The partitions of the box's flash, in device order. "adb" holds the database lists
// (four lists in 128 KiB sectors up to 1 MiB); "applfs" the application image; "serial" the
// box-information record and the factory pass mark; the others are the loader's and the
// factory writer's.
const Partition kPartitions[] = {
    {"boot", 0x100000},     {"bootargs", 0x20000}, {"bootl", 0x100000},   {"baseparam", 0x20000},
    {"hwconfig", 0x20000},  {"otaconfig", 0x20000}, {"backup", 0x100000}, {"serial", 0x20000},
    {"nvram", 0x20000},     {"rcu", 0x20000},      {"adb", 0x100000},    {"applfs", 0x800000},
};
const size_t kPartitionCount = sizeof(kPartitions) / sizeof(kPartitions[0]);
const int kMaxHandles = 32;

// An armed fault lets `skip` calls pass and then hits `failCount` calls. With failCount 0 it is
// disarmed and skip is not counted down.
struct Fault {
    uint32_t skip = 0;
    uint32_t failCount = 0;
    uint32_t partialBytes = 0;
};

// Kept per partition name rather than per handle, so faults and counters outlive a close and are
// shared by handles open on the same partition.
struct PartitionState {
    Fault faults[ORXSIM_FLASH_OP_COUNT];
    Fault silentCorruption;   // writes that succeed with other bytes
    uint32_t calls[ORXSIM_FLASH_OP_COUNT] = {};
    uint32_t unerasedWrites = 0;
};

// Slot i of gHandles belongs to handle number i + 1, which keeps 0 from being a handle.
struct Handle {
    bool used = false;
    size_t partition = 0;
    int fd = -1;
};

// Guards gHandles and gStates, and makes each read-modify-write of a partition file one step. The
// helpers below take no lock themselves; those that touch this state or the files rely on the
// calling entry point to hold it.
std::mutex gFlashLock;
Handle gHandles[kMaxHandles];
std::map<std::string, PartitionState> gStates;

const Partition* FindPartition(const char* name, size_t* index) {
    for (size_t i = 0; i < kPartitionCount; ++i) {
        if (strcmp(kPartitions[i].name, name) == 0) {
            if (index != nullptr) *index = i;
            return &kPartitions[i];
        }
    }
    return nullptr;
}

// Sums the sizes of the partitions before `index`: for "baseparam" (index 3) 0x100000 + 0x20000 +
// 0x100000 = 0x220000. An index of kPartitionCount is allowed and gives the size of the whole
// device.
uint64_t DeviceOffset(size_t index) {
    uint64_t offset = 0;
    for (size_t i = 0; i < index; ++i) offset += kPartitions[i].size;
    return offset;
}

uint64_t DeviceSize() { return DeviceOffset(kPartitionCount); }

// Counts the call and tells whether an injected fault makes it fail; the partial size of a
// failing call goes to *partial.
bool CallFails(const char* name, int op, uint32_t* partial) {
    // The lookup creates an entry with zero counters and disarmed faults when the name has none
    // yet, for instance after a reset.
    PartitionState& state = gStates[name];
    ++state.calls[op];
    Fault& fault = state.faults[op];
    if (fault.failCount == 0) return false;
    // With skip 2 and failCount 1, the first two calls pass here, the third fails and the fourth
    // finds failCount 0.
    if (fault.skip > 0) {
        --fault.skip;
        return false;
    }
    // ORXSIM_FLASH_ALWAYS is not counted down, so such a fault lasts until it is replaced or
    // reset.
    if (fault.failCount != ORXSIM_FLASH_ALWAYS) --fault.failCount;
    if (partial != nullptr) *partial = fault.partialBytes;
    return true;
}

// Whether the silent-corruption fault takes this (otherwise successful) write.
bool WriteCorrupts(const char* name) {
    Fault& fault = gStates[name].silentCorruption;
    if (fault.failCount == 0) return false;
    if (fault.skip > 0) {
        --fault.skip;
        return false;
    }
    // ORXSIM_FLASH_ALWAYS has no special meaning here; the number is counted down like any other.
    --fault.failCount;
    return true;
}

// Loops because pwrite may take fewer bytes than asked. On failure the part already written stays
// in the file.
bool WriteAll(int fd, const uint8_t* data, size_t length, uint64_t offset) {
    while (length > 0) {
        ssize_t n = pwrite(fd, data, length, static_cast<off_t>(offset));
        if (n <= 0) return false;
        data += n;
        length -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool ReadAll(int fd, uint8_t* data, size_t length, uint64_t offset) {
    while (length > 0) {
        ssize_t n = pread(fd, data, length, static_cast<off_t>(offset));
        // A result of 0 means end of file, so a range that the file does not fully cover counts as
        // a failure.
        if (n <= 0) return false;
        data += n;
        length -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// Opens the partition's file, creating it erased (or completing a short one with 0xFF).
int OpenPartitionFile(const Partition& part) {
    char path[4096];
    std::string boxPath = std::string("/flash/") + part.name;
    if (ORXSBX_MapPath(boxPath.c_str(), path, sizeof(path)) == nullptr) return -1;
    ORXSBX_MakeParentDirs(path);
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    off_t have = lseek(fd, 0, SEEK_END);
    if (have < 0) {
        close(fd);
        return -1;
    }
    // Only the missing tail is filled, so existing contents survive a reopen: a new "serial" file
    // gets 0x20000 bytes of 0xFF, a complete one is not written at all.
    if (static_cast<uint64_t>(have) < part.size) {
        std::vector<uint8_t> erased(part.size - static_cast<uint64_t>(have), 0xFF);
        if (!WriteAll(fd, erased.data(), erased.size(), static_cast<uint64_t>(have))) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

Handle* FindHandle(int32_t handle) {
    if (handle < 1 || handle > kMaxHandles) return nullptr;
    Handle* h = &gHandles[handle - 1];
    return h->used ? h : nullptr;
}

// Compares with the room left instead of adding offset and length, which could overflow. With size
// 0x20000, offset 0x1FFFF and length 2, the room is 1 and the range is refused; length 0 at the
// very end fits.
bool RangeFits(const Handle* h, uint64_t offset, uint64_t length) {
    uint64_t size = kPartitions[h->partition].size;
    return offset <= size && length <= size - offset;
}

// NOR programming: every byte becomes old AND new. Counts a write that wanted to set bits.
bool Program(Handle* h, uint64_t offset, const uint8_t* data, uint32_t length) {
    std::vector<uint8_t> cells(length);
    if (!ReadAll(h->fd, cells.data(), length, offset)) return false;
    bool setsBits = false;
    for (uint32_t i = 0; i < length; ++i) {
        // Picks out bits that are 0 in the cell but 1 in the data. Cell 0x0F with data 0xF0 gives
        // 0xF0 here, and the cell ends up as 0x00.
        if ((~cells[i] & data[i]) != 0) setsBits = true;
        cells[i] &= data[i];
    }
    // Counted once per call, however many bytes were affected, and the write still goes ahead with
    // the ANDed bytes.
    if (setsBits) ++gStates[kPartitions[h->partition].name].unerasedWrites;
    return WriteAll(h->fd, cells.data(), length, offset);
}

// Writes whole blocks of 0xFF, so length must be a multiple of the block size; any remainder would
// be rounded up to a full block. HI_Flash_Erase checks this before calling.
bool EraseRange(Handle* h, uint64_t offset, uint64_t length) {
    std::vector<uint8_t> erased(HI_FLASH_BLOCK_SIZE, 0xFF);
    for (uint64_t done = 0; done < length; done += HI_FLASH_BLOCK_SIZE) {
        if (!WriteAll(h->fd, erased.data(), erased.size(), offset + done)) return false;
    }
    return true;
}

}  // namespace

extern "C" int32_t HI_Flash_OpenByName(const char* name) {
    if (name == nullptr) return -1;
    std::lock_guard<std::mutex> lock(gFlashLock);
    size_t index = 0;
    const Partition* part = FindPartition(name, &index);
    if (part == nullptr) return -1;
    // Asked only for a known partition and before the file is touched, so an injected failure
    // neither creates the file nor uses up a handle.
    if (CallFails(name, ORXSIM_FLASH_OPEN, nullptr)) return -1;
    // Takes the lowest free slot. A partition may be open several times, each handle with its own
    // descriptor on the same file; when no slot is free the open fails.
    for (int i = 0; i < kMaxHandles; ++i) {
        if (gHandles[i].used) continue;
        int fd = OpenPartitionFile(*part);
        if (fd < 0) return -1;
        gHandles[i].used = true;
        gHandles[i].partition = index;
        gHandles[i].fd = fd;
        return i + 1;
    }
    return -1;
}

extern "C" int32_t HI_Flash_Close(int32_t handle) {
    std::lock_guard<std::mutex> lock(gFlashLock);
    Handle* h = FindHandle(handle);
    if (h == nullptr) return -1;
    // The slot is cleared after this, so the same number can be given out again by a later open.
    close(h->fd);
    *h = Handle{};
    return 0;
}

extern "C" int32_t HI_Flash_Read(int32_t handle, uint64_t offset, uint8_t* buffer, uint32_t length,
                                 uint32_t flags) {
    std::lock_guard<std::mutex> lock(gFlashLock);
    Handle* h = FindHandle(handle);
    if (h == nullptr || buffer == nullptr || !RangeFits(h, offset, length)) return -1;
    // Bad arguments were refused above, so they neither count as a call nor use up an injected
    // fault.
    if (CallFails(kPartitions[h->partition].name, ORXSIM_FLASH_READ, nullptr)) return -1;
    // Reads into a local buffer first, because ReadAll may have filled part of it before it fails
    // and the caller's buffer must then stay untouched.
    std::vector<uint8_t> data(length);
    if (!ReadAll(h->fd, data.data(), length, offset)) return -1;
    memcpy(buffer, data.data(), length);
    return static_cast<int32_t>(length);
}

extern "C" int32_t HI_Flash_Write(int32_t handle, uint64_t offset, const uint8_t* buffer, uint32_t length,
                                  uint32_t flags) {
    std::lock_guard<std::mutex> lock(gFlashLock);
    Handle* h = FindHandle(handle);
    if (h == nullptr || buffer == nullptr || !RangeFits(h, offset, length)) return -1;
    uint32_t partial = 0;
    if (CallFails(kPartitions[h->partition].name, ORXSIM_FLASH_WRITE, &partial)) {
        // Limits the cut-off write to what the caller supplied, so it stays inside both the buffer
        // and the checked range. Whether the partial programming works does not matter, as the
        // call fails either way.
        if (partial > length) partial = length;
        if (partial > 0) Program(h, offset, buffer, partial);
        return -1;
    }
    // The length test comes first because other[0] needs at least one byte, and so that an empty
    // write does not use up a corruption.
    if (length > 0 && WriteCorrupts(kPartitions[h->partition].name)) {
        std::vector<uint8_t> other(buffer, buffer + length);
        // A first byte of 0x41 becomes 0x40; 0x40 has its lowest bit clear already and becomes 0
        // instead. Both changes only clear bits, so the AND in Program cannot undo them.
        other[0] &= 0xFE;
        if (other[0] == buffer[0]) other[0] = 0;
        return Program(h, offset, other.data(), length) ? static_cast<int32_t>(length) : -1;
    }
    if (!Program(h, offset, buffer, length)) return -1;
    return static_cast<int32_t>(length);
}

extern "C" void ORXSIM_FlashInjectSilentCorruption(const char* name, uint32_t skip, uint32_t count) {
    if (name == nullptr) return;
    std::lock_guard<std::mutex> lock(gFlashLock);
    Fault& fault = gStates[name].silentCorruption;
    // Replaces whatever was armed before; counts do not add up.
    fault.skip = skip;
    fault.failCount = count;
}

extern "C" int64_t HI_Flash_Erase(int32_t handle, uint64_t offset, uint64_t length) {
    std::lock_guard<std::mutex> lock(gFlashLock);
    Handle* h = FindHandle(handle);
    if (h == nullptr || !RangeFits(h, offset, length)) return -1;
    // Checked before the fault is consulted, so a misaligned erase is not counted. A length of 0
    // passes and returns 0.
    if (offset % HI_FLASH_BLOCK_SIZE != 0 || length % HI_FLASH_BLOCK_SIZE != 0) return -1;
    uint32_t partial = 0;
    if (CallFails(kPartitions[h->partition].name, ORXSIM_FLASH_ERASE, &partial)) {
        // Any nonzero partial size means exactly one block. As length is a nonzero multiple of the
        // block size here, that block lies inside the checked range.
        if (partial > 0 && length > 0) EraseRange(h, offset, HI_FLASH_BLOCK_SIZE);
        return -1;
    }
    if (!EraseRange(h, offset, length)) return -1;
    return static_cast<int64_t>(length);
}

// Answers from the partition table alone, without a fault check or a call count.
extern "C" int32_t HI_Flash_GetInfo(int32_t handle, HI_Flash_PartInfo* info) {
    std::lock_guard<std::mutex> lock(gFlashLock);
    Handle* h = FindHandle(handle);
    if (h == nullptr || info == nullptr) return -1;
    const Partition& part = kPartitions[h->partition];
    info->ui8TotalSize = DeviceSize();
    info->ui8PartSize = part.size;
    info->ui4BlockSize = HI_FLASH_BLOCK_SIZE;
    info->ui4PageSize = 1;
    info->ui8OpenAddr = DeviceOffset(h->partition);
    info->ui8OpenLength = part.size;
    info->ui4FlashType = HI_FLASH_TYPE_NOR;
    return 0;
}

extern "C" void ORXSIM_FlashInjectFault(const char* name, int op, uint32_t skip, uint32_t failCount,
                                        uint32_t partialBytes) {
    // `op` indexes the fault and counter arrays, so it must be in range. The name is not checked
    // against the partition table.
    if (name == nullptr || op < 0 || op >= ORXSIM_FLASH_OP_COUNT) return;
    std::lock_guard<std::mutex> lock(gFlashLock);
    Fault& fault = gStates[name].faults[op];
    fault.skip = skip;
    fault.failCount = failCount;
    fault.partialBytes = partialBytes;
}

extern "C" void ORXSIM_FlashReset(void) {
    std::lock_guard<std::mutex> lock(gFlashLock);
    gStates.clear();
}

extern "C" uint32_t ORXSIM_FlashOpCount(const char* name, int op) {
    if (name == nullptr || op < 0 || op >= ORXSIM_FLASH_OP_COUNT) return 0;
    std::lock_guard<std::mutex> lock(gFlashLock);
    // Uses find rather than the index operator so that a query does not create an entry; a name
    // without one has had no calls.
    auto it = gStates.find(name);
    return it == gStates.end() ? 0 : it->second.calls[op];
}

extern "C" uint32_t ORXSIM_FlashUnerasedWrites(const char* name) {
    if (name == nullptr) return 0;
    std::lock_guard<std::mutex> lock(gFlashLock);
    auto it = gStates.find(name);
    return it == gStates.end() ? 0 : it->second.unerasedWrites;
}

// Needs no lock because it reads only the constant partition table.
extern "C" uint64_t ORXSIM_FlashPartitionSize(const char* name) {
    if (name == nullptr) return 0;
    const Partition* part = FindPartition(name, nullptr);
    return part == nullptr ? 0 : part->size;
}
