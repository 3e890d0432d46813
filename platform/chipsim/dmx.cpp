// The simulated demultiplexer: section channels on PIDs, section assembly from TS packets,
// the CRC check, section filters, and the data-handle wait, acquire and release.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/chipsim/chipsim_internal.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/hi_unf_dmx.h"
#include "platform/chipsim/sim_record.h"
#include "platform/common/crc32.h"

namespace {

constexpr uint32_t kChannels = 128;
constexpr uint32_t kFilters = 128;
// A TS packet carries a 13-bit PID, so there are 8192 values and 0x1FFF is the last one. Arrays
// indexed by PID take this size and need no further check on a PID read from a packet.
constexpr uint32_t kPidCount = 8192;
constexpr uint32_t kNullPid = 0x1FFF;
// The tags fill the upper 16 bits of a handle and tell channels from filters, so a filter handle
// passed as a channel fails in DecodeHandle.
constexpr uint32_t kChannelTag = 0x00A00000;
constexpr uint32_t kFilterTag = 0x00B00000;
constexpr size_t kTsPacket = 188;
constexpr size_t kMaxSection = 4096;
// A channel buffer holds this much beyond its nominal size before sections are lost.
constexpr size_t kBufferSlack = 64 * 1024;

// iChannel is the index of a channel in the same demux, or -1 while unattached. An unattached
// filter takes part in no match.
struct Filter {
    bool bUsed = false;
    HI_UNF_DMX_FILTER_ATTR_S stAttr = {};
    int iChannel = -1;
};

// Sections move from pending to acquired when the reader takes them and leave acquired on release.
// The PID starts as the null PID, which OpenChannel refuses, so a PID must be set before the first
// open.
struct Channel {
    bool bUsed = false;
    bool bOpen = false;
    HI_UNF_DMX_CHAN_ATTR_S stAttr = {};
    uint32_t ui4Pid = kNullPid;
    std::deque<std::vector<uint8_t>> pending;
    // Sum of the sizes in pending. Acquired sections are not counted, so taking a section makes
    // room at once, before it is released.
    size_t pendingBytes = 0;
    std::deque<std::vector<uint8_t>> acquired;
};

// Per-PID assembly state, shared by the channels on that PID. buf may hold less than a full header
// between packets, and iLastCc is -1 when any continuity counter is acceptable next.
struct Assembler {
    std::vector<uint8_t> buf;
    bool bInSection = false;
    int iLastCc = -1;
};

struct Demux {
    bool bAttached = false;
    uint32_t ui4Port = 0;
    Channel channels[kChannels];
    Filter filters[kFilters];
    // Number of open section channels per PID. Zero lets FeedPacket and DeliverSection leave
    // early, and SetOpen is the one place that changes the counts.
    uint16_t openOnPid[kPidCount] = {};
    // Empty until HI_UNF_DMX_Init sizes it to kPidCount. FeedPacket indexes it only after seeing a
    // nonzero openOnPid count, which cannot occur before that.
    std::vector<Assembler> assemblers;
    ORXSIM_DmxStats stats = {};
};

struct DmxState {
    // The helpers in this namespace expect this mutex to be held already, except WaitForData,
    // which takes it itself. It is not recursive, so a helper must not lock it again.
    std::mutex mutex;
    std::condition_variable dataArrived;
    // Signalled when pending data is taken or dropped by acquire, close or destroy; FeedWhenRoom
    // sleeps on it.
    std::condition_variable roomFreed;
    bool bInit = false;
    Demux demux[HI_UNF_DMX_COUNT];
    // Batches of closed or destroyed channels: the receive task may still read them, so they
    // go only at its next data-handle wait.
    std::vector<std::vector<uint8_t>> retired;
    // A demux a test of the chip holds for its own thread (-1: none).
    int iPrivateDmx = -1;
    std::thread::id privateOwner;
};

// Never destroyed: the driver's clients are threads that may outlive the process's statics.
DmxState& State() {
    static DmxState* state = new DmxState();
    return *state;
}

// The demux number sits in bits 8 to 15 and the slot index in bits 0 to 7: channel 5 of demux 1
// gives 0x00A00105. The slot limits must therefore stay at or below 256.
HI_HANDLE ChannelHandle(uint32_t dmx, uint32_t index) { return kChannelTag | (dmx << 8) | index; }
HI_HANDLE FilterHandle(uint32_t dmx, uint32_t index) { return kFilterTag | (dmx << 8) | index; }

// Splits a handle and checks tag, demux and slot range. The outputs may be written even when the
// result is false, so callers use them only on success.
bool DecodeHandle(HI_HANDLE handle, uint32_t tag, uint32_t limit, uint32_t* dmx, uint32_t* index) {
    if ((handle & 0xFFFF0000u) != tag) return false;
    *dmx = (handle >> 8) & 0xFF;
    *index = handle & 0xFF;
    return *dmx < HI_UNF_DMX_COUNT && *index < limit;
}

// Turns a handle into a live slot, or null when the module is down, the handle is malformed or the
// slot is free. A slot can be reused, so an old handle may name a newer channel. The pointer is
// good only while the mutex stays held.
Channel* FindChannel(HI_HANDLE handle, uint32_t* dmxOut = nullptr) {
    uint32_t dmx, index;
    if (!State().bInit || !DecodeHandle(handle, kChannelTag, kChannels, &dmx, &index)) return nullptr;
    Channel* ch = &State().demux[dmx].channels[index];
    if (!ch->bUsed) return nullptr;
    if (dmxOut) *dmxOut = dmx;
    return ch;
}

Filter* FindFilter(HI_HANDLE handle, uint32_t* dmxOut = nullptr) {
    uint32_t dmx, index;
    if (!State().bInit || !DecodeHandle(handle, kFilterTag, kFilters, &dmx, &index)) return nullptr;
    Filter* f = &State().demux[dmx].filters[index];
    if (!f->bUsed) return nullptr;
    if (dmxOut) *dmxOut = dmx;
    return f;
}

bool IsSectionChannel(const Channel& ch) { return ch.stAttr.enChannelType == HI_UNF_DMX_CHAN_TYPE_SEC; }

// For a nominal size of 65536 bytes the limit is 65536 + 65536 = 131072 bytes of pending sections.
size_t Capacity(const Channel& ch) { return ch.stAttr.u32BufSize + kBufferSlack; }

// Buffers already handed to the reader are moved, not freed. Moving a vector keeps its heap block,
// so the pointers given out by AcquireBuf stay valid until the retired list is cleared.
void RetireAcquired(Demux* d, Channel* ch) {
    d->stats.ui8Discarded += ch->acquired.size();
    for (auto& section : ch->acquired) State().retired.push_back(std::move(section));
    ch->acquired.clear();
}

// Pending sections were never handed out, so they can be freed at once. The byte count has to be
// reset together with the queue.
void DropPending(Demux* d, Channel* ch) {
    d->stats.ui8Discarded += ch->pending.size();
    ch->pending.clear();
    ch->pendingBytes = 0;
}

void SetOpen(Demux* d, Channel* ch, bool open) {
    // Opening or closing twice must change nothing, or the per-PID count would drift from the
    // number of open channels.
    if (ch->bOpen == open) return;
    ch->bOpen = open;
    if (IsSectionChannel(*ch) && ch->ui4Pid < kPidCount) {
        if (open) {
            ++d->openOnPid[ch->ui4Pid];
            // Opening restarts assembly on the PID: a half-gathered section is dropped, any
            // counter value is accepted, and gathering begins at the next packet that starts a
            // section.
            Assembler& a = d->assemblers[ch->ui4Pid];
            a.bInSection = false;
            a.iLastCc = -1;
        } else {
            --d->openOnPid[ch->ui4Pid];
        }
    }
    if (open) ++d->stats.ui4ChannelOpens;
    else ++d->stats.ui4ChannelCloses;
    ORXSIM_Record(open ? "HI_UNF_DMX_OpenChannel" : "HI_UNF_DMX_CloseChannel", "pid 0x%x", ch->ui4Pid);
}

bool FilterMatches(const HI_UNF_DMX_FILTER_ATTR_S& f, const uint8_t* section, size_t length) {
    for (uint32_t i = 0; i < f.u32FilterDepth; ++i) {
        // Filter byte 0 tests the table id and later bytes skip the two length bytes, so filter
        // byte 1 tests section byte 3 and filter byte 2 tests byte 4. A depth of 0 matches any
        // section.
        size_t pos = i == 0 ? 0 : i + 2;
        if (pos >= length) return false;
        // A set mask bit is ignored. With match 0x4E and mask 0x01, a table id of 0x4F gives (0x4F
        // ^ 0x4E) & 0xFE = 0, which counts as equal.
        uint8_t diff = (uint8_t)((section[pos] ^ f.au8Match[i]) & ~f.au8Mask[i]);
        // A negated byte passes when at least one compared bit differs. If its mask is 0xFF
        // nothing is compared, diff is 0 and the byte fails.
        bool pass = f.au8Negate[i] ? diff != 0 : diff == 0;
        if (!pass) return false;
    }
    return true;
}

// One matching filter is enough. A channel with no attached filter gets false here, so it receives
// no sections at all.
bool AnyFilterMatches(const Demux& d, uint32_t channelIndex, const uint8_t* section, size_t length) {
    for (uint32_t i = 0; i < kFilters; ++i) {
        const Filter& f = d.filters[i];
        if (f.bUsed && f.iChannel == (int)channelIndex && FilterMatches(f.stAttr, section, length)) return true;
    }
    return false;
}

bool CrcFails(const Channel& ch, const uint8_t* section, size_t length) {
    if (ch.stAttr.enCRCMode == HI_UNF_DMX_CHAN_CRC_MODE_FORBID) return false;
    // Sections without the long syntax carry no CRC (TDT); all others do.
    bool hasCrc = (section[1] & 0x80) != 0 || section[0] == 0x73;
    // Running the CRC over a section including its stored CRC leaves 0 when it is intact. Seven
    // bytes is the least that holds the 3-byte header and the 4-byte CRC.
    return hasCrc && (length < 7 || ORXSIM_Crc32(section, length) != 0);
}

// One complete section on a PID: to every open section channel on it that wants it.
void DeliverSection(Demux* d, uint32_t pid, const uint8_t* section, size_t length) {
    // Fewer than 3 bytes would leave no full header for the checks below to read. Sections on PIDs
    // nobody has open are not counted in the statistics.
    if (length < 3 || d->openOnPid[pid] == 0) return;
    ++d->stats.ui8Sections;
    for (uint32_t i = 0; i < kChannels; ++i) {
        Channel& ch = d->channels[i];
        if (!ch.bUsed || !ch.bOpen || ch.ui4Pid != pid || !IsSectionChannel(ch)) continue;
        // The CRC is tested before the filters, so a damaged section counts as a CRC drop even on
        // a channel whose filters would have turned it down.
        if (CrcFails(ch, section, length)) {
            ++d->stats.ui8CrcDropped;
            continue;
        }
        if (!AnyFilterMatches(*d, i, section, length)) {
            ++d->stats.ui8FilterDropped;
            continue;
        }
        // A section that does not fit is dropped whole and the queue stays as it was; a shorter
        // one arriving later may still fit.
        if (ch.pendingBytes + length > Capacity(ch)) {
            ++d->stats.ui8OverflowDropped;
            continue;
        }
        // Each channel gets its own copy, because the caller's bytes may be the assembler's
        // buffer, which is reused for the next section.
        ch.pending.emplace_back(section, section + length);
        ch.pendingBytes += length;
        ++d->stats.ui8Queued;
        State().dataArrived.notify_all();
    }
}

// The low 12 bits of bytes 1 and 2 count what follows the 3-byte header: 0xB0 0x0D gives 3 + 13 =
// 16. At least 3 bytes must be in buf.
size_t SectionTotal(const std::vector<uint8_t>& buf) { return 3 + (((buf[1] & 0x0F) << 8) | buf[2]); }

// Adds payload bytes to the PID's section; with mayStart a new section may begin (after the
// pointer field). Stuffing (0xFF where a table id would be) ends the packet's sections.
void ConsumePayload(Demux* d, uint32_t pid, Assembler* a, const uint8_t* p, size_t n, bool mayStart) {
    while (n > 0) {
        if (!a->bInSection) {
            if (!mayStart || p[0] == 0xFF) return;
            a->bInSection = true;
            a->buf.clear();
        }
        // Gathering goes in two steps: first the 3 header bytes, then the total they announce. The
        // header itself may be split over two packets.
        size_t need = a->buf.size() < 3 ? 3 : SectionTotal(a->buf);
        size_t take = need - a->buf.size() < n ? need - a->buf.size() : n;
        a->buf.insert(a->buf.end(), p, p + take);
        p += take;
        n -= take;
        if (a->buf.size() < 3) continue;
        size_t total = SectionTotal(a->buf);
        // The length field can announce up to 3 + 4095 = 4098 bytes. A section above the limit is
        // abandoned with the rest of this packet's payload, since the place of the next section is
        // no longer trusted.
        if (total > kMaxSection) {
            a->bInSection = false;
            return;
        }
        // A length field of 0 completes the section right after its header. If bytes remain, the
        // loop then starts the next section when mayStart allows it.
        if (a->buf.size() == total) {
            DeliverSection(d, pid, a->buf.data(), total);
            a->bInSection = false;
        }
    }
}

void FeedPacket(Demux* d, const uint8_t* pkt) {
    ++d->stats.ui8Packets;
    if (pkt[0] != 0x47 || (pkt[1] & 0x80)) return;   // lost sync or transport error
    uint32_t pid = ((pkt[1] & 0x1F) << 8) | pkt[2];
    // This test must come before the assembler is touched: after a DeInit the assembler list is
    // empty, and the zeroed counts keep packets away from it.
    if (d->openOnPid[pid] == 0) return;
    bool unitStart = (pkt[1] & 0x40) != 0;
    uint32_t control = (pkt[3] >> 4) & 3;
    int cc = pkt[3] & 0x0F;
    // Bit 0 says that payload is present and bit 1 that an adaptation field is. Packets without
    // payload leave before the counter check because they do not advance the continuity counter.
    if (!(control & 1)) return;
    size_t offset = 4;
    // The adaptation field is one length byte plus that many bytes: a length of 7 puts the payload
    // at 4 + 1 + 7 = 12 and leaves 176 bytes.
    if (control & 2) offset += 1 + pkt[4];
    if (offset >= kTsPacket) return;
    Assembler* a = &d->assemblers[pid];
    if (a->iLastCc == cc) return;   // a repeated packet
    // The counter wraps at 16, so 0 after 15 is continuous. After a gap the partial section is
    // dropped, as its missing bytes would shift everything behind them.
    bool continuous = a->iLastCc < 0 || cc == ((a->iLastCc + 1) & 0x0F);
    a->iLastCc = cc;
    if (!continuous) a->bInSection = false;
    const uint8_t* p = pkt + offset;
    size_t n = kTsPacket - offset;
    if (!unitStart) {
        ConsumePayload(d, pid, a, p, n, false);
        return;
    }
    // The pointer field counts the bytes that still belong to the previous section. With a pointer
    // of 10, ten bytes finish the old section and a new one starts at the eleventh.
    size_t pointer = p[0];
    ++p;
    --n;
    if (pointer > n) {
        a->bInSection = false;
        return;
    }
    if (a->bInSection) {
        ConsumePayload(d, pid, a, p, pointer, false);
        a->bInSection = false;   // a section not finished by the pointer field is broken
    }
    ConsumePayload(d, pid, a, p + pointer, n - pointer, true);
}

// Room for what a feed of `count` packets can add at most.
bool ChannelIsFull(const Demux& d, size_t count) {
    for (const Channel& ch : d.channels) {
        // The extra kMaxSection covers a section nearly complete before this feed. A feed of 7
        // packets needs 7 * 188 + 4096 = 5412 free bytes in each open channel, whatever PID the
        // packets carry.
        if (ch.bUsed && ch.bOpen && ch.pendingBytes + count * kTsPacket + kMaxSection > Capacity(ch)) return true;
    }
    return false;
}

bool CallerOwnsPrivateDmx() { return std::this_thread::get_id() == State().privateOwner; }

// A private demux is seen by its owner's waits only, and they see no other demux.
bool WaitSeesDemux(uint32_t dmx) {
    if (State().iPrivateDmx < 0) return true;
    // True when both sides agree: the owner looking at the private demux, or another thread
    // looking at one of the others.
    return CallerOwnsPrivateDmx() == ((int)dmx == State().iPrivateDmx);
}

// Lists open channels with pending sections, by demux and then by slot, up to room entries. A null
// watch list accepts every channel. Nothing is consumed, so a channel is reported again until its
// sections are acquired.
void CollectReady(const HI_HANDLE* watch, HI_U32 watchNum, HI_HANDLE* out, HI_U32 room, HI_U32* count) {
    *count = 0;
    for (uint32_t dmx = 0; dmx < HI_UNF_DMX_COUNT; ++dmx) {
        if (!WaitSeesDemux(dmx)) continue;
        for (uint32_t i = 0; i < kChannels && *count < room; ++i) {
            const Channel& ch = State().demux[dmx].channels[i];
            if (!ch.bUsed || !ch.bOpen || ch.pending.empty()) continue;
            HI_HANDLE h = ChannelHandle(dmx, i);
            bool watched = watch == nullptr;
            for (HI_U32 w = 0; !watched && w < watchNum; ++w) watched = watch[w] == h;
            if (watched) out[(*count)++] = h;
        }
    }
}

// num is the capacity of out on entry and the number of handles on return. A capacity of 0 can
// never collect anything and ends in a timeout.
HI_S32 WaitForData(const HI_HANDLE* watch, HI_U32 watchNum, HI_HANDLE* out, HI_U32* num, HI_U32 timeoutMs) {
    if (!out || !num) return HI_ERR_NULL_PTR;
    std::unique_lock<std::mutex> lock(State().mutex);
    if (!State().bInit) return HI_ERR_NOT_INIT;
    // Buffers of closed channels end here, so a reader must be done with them before it waits
    // again. While a demux is private only its owner's wait clears them.
    if (State().iPrivateDmx < 0 || CallerOwnsPrivateDmx()) State().retired.clear();
    HI_U32 room = *num;
    HI_U32 count = 0;
    // A fixed deadline keeps repeated wakeups, for channels not watched or for no reason, from
    // lengthening the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        CollectReady(watch, watchNum, out, room, &count);
        // When DeInit wakes the waiter the count is still 0, so the caller sees HI_ERR_TIMEOUT.
        if (count > 0 || !State().bInit) break;
        if (State().dataArrived.wait_until(lock, deadline) == std::cv_status::timeout) {
            // A last look, since a section may have been queued just as the wait timed out.
            CollectReady(watch, watchNum, out, room, &count);
            break;
        }
    }
    *num = count;
    return count > 0 ? HI_SUCCESS : HI_ERR_TIMEOUT;
}

// A feed that waits (a while at most) for its channels to have room, as a stream held back by
// its reader; what still finds no room then is lost as on the box.
void FeedWhenRoom(std::unique_lock<std::mutex>& lock, Demux& d, const uint8_t* packets, size_t count,
                  std::chrono::milliseconds wait) {
    // The mutex is released while waiting, which lets the reader acquire or close. The packets are
    // fed whatever the outcome; a wait of 0 only tests the condition.
    State().roomFreed.wait_for(lock, wait, [&] { return !ChannelIsFull(d, count); });
    for (size_t i = 0; i < count; ++i) FeedPacket(&d, packets + i * kTsPacket);
}

}  // namespace

uint32_t ORXSIM_Crc32(const uint8_t* data, size_t length) { return ORXOS_Crc32(data, length); }

void ORXSIM_DmxFeedPort(uint32_t port, const uint8_t* packets, size_t count, int waitForRoom) {
    std::unique_lock<std::mutex> lock(State().mutex);
    for (uint32_t dmx = 0; dmx < HI_UNF_DMX_COUNT; ++dmx) {
        Demux& d = State().demux[dmx];
        // Checked anew for each demux because the previous feed may have released the mutex.
        // Demuxes attached to the same port each receive the same packets.
        if (!State().bInit || !d.bAttached || d.ui4Port != port) continue;
        FeedWhenRoom(lock, d, packets, count, std::chrono::milliseconds(waitForRoom ? 200 : 0));
    }
}

void ORXSIM_DmxRestartPort(uint32_t port, int loop) {
    std::lock_guard<std::mutex> lock(State().mutex);
    for (Demux& d : State().demux) {
        if (!State().bInit || !d.bAttached || d.ui4Port != port) continue;
        // A restarted stream may jump in its counters. Without the reset its first packet could
        // pass for a repeat of the last one, or be joined to a section cut off at the end.
        for (Assembler& a : d.assemblers) {
            a.bInSection = false;
            a.iLastCc = -1;
        }
        if (loop) ++d.stats.ui4StreamLoops;
    }
}

extern "C" HI_S32 HI_UNF_DMX_Init(void) {
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // A second Init succeeds and leaves existing channels, filters and statistics alone.
        if (State().bInit) return HI_SUCCESS;
        for (Demux& d : State().demux) {
            d = Demux();
            d.assemblers.resize(kPidCount);
        }
        State().bInit = true;
    }
    // Called with the mutex free, because the port feed takes the same mutex.
    ORXSIM_TsSourceStart();
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_DeInit(void) {
    // The source is stopped first and without the mutex, so that a feed in progress can still get
    // the lock and finish.
    ORXSIM_TsSourceStop();
    std::lock_guard<std::mutex> lock(State().mutex);
    State().bInit = false;
    // This frees pending and acquired sections alike, so buffers still held by a reader end here,
    // unlike on a channel close. Statistics return to zero too.
    for (Demux& d : State().demux) d = Demux();
    State().retired.clear();
    State().dataArrived.notify_all();
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_AttachTSPort(HI_U32 dmx, HI_U32 port) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!State().bInit) return HI_ERR_NOT_INIT;
    if (dmx >= HI_UNF_DMX_COUNT || port > 3) return HI_ERR_INVALID_PARA;
    State().demux[dmx].bAttached = true;
    State().demux[dmx].ui4Port = port;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_DetachTSPort(HI_U32 dmx) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!State().bInit) return HI_ERR_NOT_INIT;
    if (dmx >= HI_UNF_DMX_COUNT) return HI_ERR_INVALID_PARA;
    // Only the port feed stops. Channels stay open with their queued sections, and injected
    // packets still reach them.
    State().demux[dmx].bAttached = false;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_CreateChannel(HI_U32 dmx, const HI_UNF_DMX_CHAN_ATTR_S* attr, HI_HANDLE* channel) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!attr || !channel) return HI_ERR_NULL_PTR;
    if (!State().bInit) return HI_ERR_NOT_INIT;
    if (dmx >= HI_UNF_DMX_COUNT || attr->u32BufSize == 0) return HI_ERR_INVALID_PARA;
    for (uint32_t i = 0; i < kChannels; ++i) {
        Channel& ch = State().demux[dmx].channels[i];
        if (ch.bUsed) continue;
        // The slot is reset in full, so nothing of its former user, such as its PID, carries over.
        ch = Channel();
        ch.bUsed = true;
        ch.stAttr = *attr;
        *channel = ChannelHandle(dmx, i);
        return HI_SUCCESS;
    }
    return HI_ERR_NO_RESOURCE;
}

extern "C" HI_S32 HI_UNF_DMX_DestroyChannel(HI_HANDLE channel) {
    std::lock_guard<std::mutex> lock(State().mutex);
    uint32_t dmx;
    Channel* ch = FindChannel(channel, &dmx);
    if (!ch) return HI_ERR_INVALID_PARA;
    Demux& d = State().demux[dmx];
    // Closing comes first, while the PID and type are still in place, so that the open count of
    // the PID is lowered correctly.
    SetOpen(&d, ch, false);
    uint32_t index = channel & 0xFF;
    for (Filter& f : d.filters) {
        // Attached filters survive the channel but are set loose; otherwise they would apply to
        // the next channel created in this slot.
        if (f.bUsed && f.iChannel == (int)index) f.iChannel = -1;
    }
    RetireAcquired(&d, ch);
    DropPending(&d, ch);
    ch->bUsed = false;
    State().roomFreed.notify_all();
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_SetChannelPID(HI_HANDLE channel, HI_U32 pid) {
    std::lock_guard<std::mutex> lock(State().mutex);
    Channel* ch = FindChannel(channel);
    if (!ch || pid >= kPidCount) return HI_ERR_INVALID_PARA;
    // The open count is kept under the PID used at opening, so a change while open would make the
    // later close lower the wrong entry.
    if (ch->bOpen) return HI_ERR_REFUSED;   // the PID of a running channel cannot change
    ch->ui4Pid = pid;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_GetChannelPID(HI_HANDLE channel, HI_U32* pid) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!pid) return HI_ERR_NULL_PTR;
    Channel* ch = FindChannel(channel);
    if (!ch) return HI_ERR_INVALID_PARA;
    *pid = ch->ui4Pid;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_OpenChannel(HI_HANDLE channel) {
    std::lock_guard<std::mutex> lock(State().mutex);
    uint32_t dmx;
    Channel* ch = FindChannel(channel, &dmx);
    if (!ch) return HI_ERR_INVALID_PARA;
    if (ch->ui4Pid >= kNullPid) return HI_ERR_REFUSED;
    if (!ch->bOpen) {
        // Only a closed channel is emptied. Opening one that already runs keeps its pending and
        // acquired sections.
        RetireAcquired(&State().demux[dmx], ch);
        DropPending(&State().demux[dmx], ch);
    }
    SetOpen(&State().demux[dmx], ch, true);
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_CloseChannel(HI_HANDLE channel) {
    std::lock_guard<std::mutex> lock(State().mutex);
    uint32_t dmx;
    Channel* ch = FindChannel(channel, &dmx);
    if (!ch) return HI_ERR_INVALID_PARA;
    SetOpen(&State().demux[dmx], ch, false);
    // The reader may go on reading acquired buffers, but they have left the channel: releasing
    // them now returns HI_ERR_INVALID_PARA.
    RetireAcquired(&State().demux[dmx], ch);
    DropPending(&State().demux[dmx], ch);
    State().roomFreed.notify_all();
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_GetChannelStatus(HI_HANDLE channel, HI_UNF_DMX_CHAN_STATUS_S* status) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!status) return HI_ERR_NULL_PTR;
    Channel* ch = FindChannel(channel);
    if (!ch) return HI_ERR_INVALID_PARA;
    status->enChanStatus = ch->bOpen ? HI_UNF_DMX_CHAN_PLAY_EN : HI_UNF_DMX_CHAN_CLOSE;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_GetChannelHandle(HI_U32 dmx, HI_U32 pid, HI_HANDLE* channel) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!channel) return HI_ERR_NULL_PTR;
    if (!State().bInit) return HI_ERR_NOT_INIT;
    if (dmx >= HI_UNF_DMX_COUNT || pid >= kPidCount) return HI_ERR_INVALID_PARA;
    // Returns the lowest slot with this PID, whether or not it is open.
    for (uint32_t i = 0; i < kChannels; ++i) {
        const Channel& ch = State().demux[dmx].channels[i];
        if (ch.bUsed && ch.ui4Pid == pid) {
            *channel = ChannelHandle(dmx, i);
            return HI_SUCCESS;
        }
    }
    return HI_ERR_NO_DATA;
}

extern "C" HI_S32 HI_UNF_DMX_CreateFilter(HI_U32 dmx, const HI_UNF_DMX_FILTER_ATTR_S* attr, HI_HANDLE* filter) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!attr || !filter) return HI_ERR_NULL_PTR;
    if (!State().bInit) return HI_ERR_NOT_INIT;
    // The depth limit bounds the loop in FilterMatches, which indexes the match, mask and negate
    // arrays by it.
    if (dmx >= HI_UNF_DMX_COUNT || attr->u32FilterDepth > HI_UNF_DMX_FILTER_MAX_DEPTH) return HI_ERR_INVALID_PARA;
    for (uint32_t i = 0; i < kFilters; ++i) {
        Filter& f = State().demux[dmx].filters[i];
        if (f.bUsed) continue;
        f.bUsed = true;
        f.stAttr = *attr;
        f.iChannel = -1;
        *filter = FilterHandle(dmx, i);
        return HI_SUCCESS;
    }
    return HI_ERR_NO_RESOURCE;
}

extern "C" HI_S32 HI_UNF_DMX_DestroyFilter(HI_HANDLE filter) {
    std::lock_guard<std::mutex> lock(State().mutex);
    Filter* f = FindFilter(filter);
    if (!f) return HI_ERR_INVALID_PARA;
    f->bUsed = false;
    f->iChannel = -1;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_AttachFilter(HI_HANDLE filter, HI_HANDLE channel) {
    std::lock_guard<std::mutex> lock(State().mutex);
    uint32_t fd, cd;
    Filter* f = FindFilter(filter, &fd);
    Channel* ch = FindChannel(channel, &cd);
    // The order of the tests matters: fd and cd are set only when both lookups succeed. A filter
    // can serve only a channel of its own demux.
    if (!f || !ch || fd != cd) return HI_ERR_INVALID_PARA;
    int index = (int)(channel & 0xFF);
    // Attaching again to the same channel succeeds; moving to another one needs a detach first.
    if (f->iChannel >= 0 && f->iChannel != index) return HI_ERR_REFUSED;
    f->iChannel = index;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_DetachFilter(HI_HANDLE filter, HI_HANDLE channel) {
    std::lock_guard<std::mutex> lock(State().mutex);
    Filter* f = FindFilter(filter);
    if (!f || f->iChannel != (int)(channel & 0xFF) || !FindChannel(channel)) return HI_ERR_INVALID_PARA;
    f->iChannel = -1;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_SetFilterAttr(HI_HANDLE filter, const HI_UNF_DMX_FILTER_ATTR_S* attr) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!attr) return HI_ERR_NULL_PTR;
    Filter* f = FindFilter(filter);
    if (!f || attr->u32FilterDepth > HI_UNF_DMX_FILTER_MAX_DEPTH) return HI_ERR_INVALID_PARA;
    // The new pattern applies to sections delivered from now on. Those already queued are not
    // tested again.
    f->stAttr = *attr;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_GetFilterChannelHandle(HI_HANDLE filter, HI_HANDLE* channel) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!channel) return HI_ERR_NULL_PTR;
    uint32_t dmx;
    Filter* f = FindFilter(filter, &dmx);
    if (!f) return HI_ERR_INVALID_PARA;
    if (f->iChannel < 0) return HI_ERR_NO_DATA;
    *channel = ChannelHandle(dmx, (uint32_t)f->iChannel);
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_GetDataHandle(HI_HANDLE* channels, HI_U32* num, HI_U32 timeoutMs) {
    return WaitForData(nullptr, 0, channels, num, timeoutMs);
}

extern "C" HI_S32 HI_UNF_DMX_SelectDataHandle(const HI_HANDLE* watch, HI_U32 watchNum, HI_HANDLE* channels,
                                              HI_U32* num, HI_U32 timeoutMs) {
    if (!watch) return HI_ERR_NULL_PTR;
    return WaitForData(watch, watchNum, channels, num, timeoutMs);
}

extern "C" HI_S32 HI_UNF_DMX_AcquireBuf(HI_HANDLE channel, HI_U32 acquireNum, HI_U32* acquiredNum,
                                        HI_UNF_DMX_DATA_S* buffers, HI_U32 timeoutMs) {
    if (!acquiredNum || !buffers) return HI_ERR_NULL_PTR;
    std::unique_lock<std::mutex> lock(State().mutex);
    *acquiredNum = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Channel* ch = FindChannel(channel);
    // The channel is looked up again after each wait, because it may have been destroyed while the
    // mutex was released.
    while (ch && ch->bOpen && ch->pending.empty()) {
        if (State().dataArrived.wait_until(lock, deadline) == std::cv_status::timeout) break;
        ch = FindChannel(channel);
    }
    if (!ch) return HI_ERR_INVALID_PARA;
    if (!ch->bOpen) return HI_ERR_NOT_OPEN;
    // Tested after the loop, so a section that arrives right at the deadline is still returned.
    if (ch->pending.empty()) return HI_ERR_TIMEOUT;
    while (*acquiredNum < acquireNum && !ch->pending.empty()) {
        ch->pendingBytes -= ch->pending.front().size();
        // The vector is moved, so the data pointer written below stays the same while later
        // sections are appended, and it serves as the identity that ReleaseBuf compares.
        ch->acquired.push_back(std::move(ch->pending.front()));
        ch->pending.pop_front();
        std::vector<uint8_t>& section = ch->acquired.back();
        buffers[*acquiredNum].pu8Data = section.data();
        buffers[*acquiredNum].u32Size = (HI_U32)section.size();
        buffers[*acquiredNum].enDataType = HI_UNF_DMX_DATA_TYPE_WHOLE;
        ++*acquiredNum;
    }
    State().roomFreed.notify_all();
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_DMX_ReleaseBuf(HI_HANDLE channel, HI_U32 releaseNum, const HI_UNF_DMX_DATA_S* buffers) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!buffers && releaseNum > 0) return HI_ERR_NULL_PTR;
    uint32_t dmx;
    Channel* ch = FindChannel(channel, &dmx);
    if (!ch || releaseNum > ch->acquired.size()) return HI_ERR_INVALID_PARA;
    // Buffers must come back oldest first: with A and B acquired, releasing B alone fails. All are
    // checked before any is removed, so a refused release changes nothing.
    for (HI_U32 i = 0; i < releaseNum; ++i) {
        if (buffers[i].pu8Data != ch->acquired[i].data()) return HI_ERR_INVALID_PARA;
    }
    for (HI_U32 i = 0; i < releaseNum; ++i) ch->acquired.pop_front();
    State().demux[dmx].stats.ui8Released += releaseNum;
    return HI_SUCCESS;
}

extern "C" void ORXSIM_DmxMakePrivate(int dmx) {
    std::lock_guard<std::mutex> lock(State().mutex);
    // A number outside the demux range ends private use and makes every demux visible to all waits
    // again.
    State().iPrivateDmx = dmx >= 0 && dmx < HI_UNF_DMX_COUNT ? dmx : -1;
    State().privateOwner = State().iPrivateDmx >= 0 ? std::this_thread::get_id() : std::thread::id();
    // Threads already waiting must look again, as the set of demuxes they may see has changed.
    State().dataArrived.notify_all();
}

extern "C" int ORXSIM_DmxInjectPackets(uint32_t dmx, const uint8_t* data, size_t length) {
    std::unique_lock<std::mutex> lock(State().mutex);
    // Only whole packets are accepted, so 376 bytes feed two. The packets go straight to the
    // demux, with no port attachment needed.
    if (!State().bInit || dmx >= HI_UNF_DMX_COUNT || !data || length % kTsPacket != 0) return -1;
    // An injected capture is meant to arrive whole: its feeder waits for a slow reader.
    FeedWhenRoom(lock, State().demux[dmx], data, length / kTsPacket, std::chrono::seconds(10));
    return 0;
}

extern "C" int ORXSIM_DmxInjectSection(uint32_t dmx, uint32_t pid, const uint8_t* section, size_t length) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!State().bInit || dmx >= HI_UNF_DMX_COUNT || pid >= kPidCount || !section || length < 3 || length > kMaxSection) {
        return -1;
    }
    // Assembly is skipped, but CRC, filter and capacity checks still apply and there is no wait
    // for room. A result of 0 means the section was offered, not that a channel queued it.
    DeliverSection(&State().demux[dmx], pid, section, length);
    return 0;
}

extern "C" void ORXSIM_DmxGetStats(uint32_t dmx, ORXSIM_DmxStats* stats) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (stats && dmx < HI_UNF_DMX_COUNT) *stats = State().demux[dmx].stats;
}

extern "C" int ORXSIM_DmxIsPidOpen(uint32_t dmx, uint32_t pid) {
    std::lock_guard<std::mutex> lock(State().mutex);
    return dmx < HI_UNF_DMX_COUNT && pid < kPidCount && State().demux[dmx].openOnPid[pid] > 0;
}

extern "C" uint32_t ORXSIM_DmxOpenPids(uint32_t dmx, uint32_t* pids, uint32_t max) {
    std::lock_guard<std::mutex> lock(State().mutex);
    uint32_t count = 0;
    if (dmx >= HI_UNF_DMX_COUNT) return 0;
    for (uint32_t pid = 0; pid < kPidCount; ++pid) {
        if (State().demux[dmx].openOnPid[pid] == 0) continue;
        // Counting goes on past max, and pids may be null, so a caller can ask for the number
        // first. With 5 open PIDs and max 3, three are written and 5 is returned.
        if (pids != nullptr && count < max) pids[count] = pid;
        ++count;
    }
    return count;
}

extern "C" uint32_t ORXSIM_DmxChannelCount(uint32_t dmx) {
    std::lock_guard<std::mutex> lock(State().mutex);
    uint32_t count = 0;
    if (dmx < HI_UNF_DMX_COUNT) {
        for (const Channel& ch : State().demux[dmx].channels) count += ch.bUsed ? 1 : 0;
    }
    return count;
}

extern "C" uint32_t ORXSIM_DmxFilterCount(uint32_t dmx) {
    std::lock_guard<std::mutex> lock(State().mutex);
    uint32_t count = 0;
    if (dmx < HI_UNF_DMX_COUNT) {
        for (const Filter& f : State().demux[dmx].filters) count += f.bUsed ? 1 : 0;
    }
    return count;
}

extern "C" uint32_t ORXSIM_DmxPendingCount(uint32_t channel) {
    std::lock_guard<std::mutex> lock(State().mutex);
    Channel* ch = FindChannel(channel);
    // Acquired sections are not included, and an unknown handle gives 0 just like an empty queue.
    return ch ? (uint32_t)ch->pending.size() : 0;
}
