// Packet sync of the simulated TS input.
#include "platform/chipsim/ts_sync.h"

#include <string.h>

namespace {

constexpr uint8_t kSyncByte = 0x47;
const size_t kStrides[] = {188, 192, 204};
// Sync bytes after the first that confirm a lock: a 0x47 in a payload rarely recurs three
// times at one stride, so a stray byte or a cut never locks onto payload.
constexpr size_t kConfirmations = 3;

// True when a packet starts at `at` and the sync byte recurs at `stride` as far as the
// data reaches (up to kConfirmations times).
bool SyncHoldsAt(const uint8_t* data, size_t size, size_t at, size_t stride) {
    if (data[at] != kSyncByte || at + ORXSIM_TS_PACKET > size) return false;
    for (size_t k = 1; k <= kConfirmations && at + k * stride < size; ++k) {
        if (data[at + k * stride] != kSyncByte) return false;
    }
    return true;
}

// The stride the sync byte keeps from `at`, or 0.
size_t StrideAt(const uint8_t* data, size_t size, size_t at) {
    for (size_t stride : kStrides) {
        if (SyncHoldsAt(data, size, at, stride)) return stride;
    }
    return 0;
}

// The first position at or after `from` where a lock holds; its stride in *stride.
size_t SearchSync(const uint8_t* data, size_t size, size_t from, size_t* stride) {
    for (size_t at = from; at + ORXSIM_TS_PACKET <= size; ++at) {
        *stride = StrideAt(data, size, at);
        if (*stride) return at;
    }
    *stride = 0;
    return size;
}

}  // namespace

extern "C" size_t ORXSIM_TsSyncPackets(const uint8_t* data, size_t size, uint8_t* out, ORXSIM_TsSyncStats* stats) {
    ORXSIM_TsSyncStats local = {};
    ORXSIM_TsSyncStats& st = stats ? *stats : local;
    st = ORXSIM_TsSyncStats{};
    size_t stride = 0;
    size_t at = data ? SearchSync(data, size, 0, &stride) : size;
    st.ui8SkippedBytes = at;
    while (at < size) {
        if (at + ORXSIM_TS_PACKET > size) {
            st.ui4CutBytes = (uint32_t)(size - at);
            break;
        }
        if (data[at] != kSyncByte) {
            // Lost: search again from the byte after the last packet's sync, so that a byte
            // too many or too few costs the packet it hit and no more.
            ++st.ui4SyncLosses;
            size_t lostAt = at, lastAt = at - stride;
            at = SearchSync(data, size, lastAt + 1, &stride);
            if (at > lostAt) st.ui8SkippedBytes += at - lostAt;
            // A re-lock inside the last packet means bytes were missing from it: it is not
            // delivered, and no two packets delivered ever share a byte.
            if (at < lastAt + ORXSIM_TS_PACKET) --st.ui8Packets;
            continue;
        }
        memcpy(out + st.ui8Packets * ORXSIM_TS_PACKET, data + at, ORXSIM_TS_PACKET);
        ++st.ui8Packets;
        st.ui4Stride = (uint32_t)stride;
        at += stride;
    }
    return (size_t)st.ui8Packets;
}
