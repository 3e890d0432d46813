// The running network time of the simulated broadcast.
#include "platform/chipsim/network_time.h"

#include <mutex>

#include "platform/common/crc32.h"
#include "platform/common/dvb_utc_time.h"

namespace {

constexpr size_t kTsPacket = 188;
constexpr uint32_t kTimePid = 0x0014;
constexpr uint8_t kTdt = 0x70, kTot = 0x73;

std::mutex gLock;
bool gbHaveBase = false;
uint32_t gui4BaseTime = 0;
double gBaseStream = 0;

// The offset of the packet's section start, or 0 when the packet starts none it holds whole.
size_t SectionStart(const uint8_t* p) {
    if (p[0] != 0x47 || !(p[1] & 0x40) || ((uint32_t)(p[1] & 0x1F) << 8 | p[2]) != kTimePid) return 0;
    size_t at = 4;
    if (p[3] & 0x20) at += 1 + p[4];
    if (!(p[3] & 0x10) || at >= kTsPacket) return 0;
    at += 1 + p[at];   // the pointer field
    return at + 8 <= kTsPacket ? at : 0;
}

uint32_t NetworkTime(uint32_t original, double streamSeconds) {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gbHaveBase) {
        gbHaveBase = true;
        gui4BaseTime = original;
        gBaseStream = streamSeconds;
    }
    const double since = streamSeconds > gBaseStream ? streamSeconds - gBaseStream : 0;
    return gui4BaseTime + (uint32_t)since;
}

}  // namespace

void ORXSIM_NetTimeReset(void) {
    std::lock_guard<std::mutex> hold(gLock);
    gbHaveBase = false;
}

int ORXSIM_NetTimeRestamp(uint8_t* packet, double streamSeconds) {
    if (!packet) return 0;
    const size_t at = SectionStart(packet);
    if (at == 0 || (packet[at] != kTdt && packet[at] != kTot)) return 0;
    const size_t length = 3 + (((size_t)packet[at + 1] & 0x0F) << 8 | packet[at + 2]);
    const bool tot = packet[at] == kTot;
    // A TOT carries its CRC, so it is restamped only when it lies in this packet whole.
    if (length < 8 || at + length > kTsPacket || (tot && length < 12)) return 0;
    ORXUTC_Write(NetworkTime(ORXUTC_Read(&packet[at + 3]), streamSeconds), &packet[at + 3]);
    if (tot) {
        const uint32_t crc = ORXOS_Crc32(&packet[at], length - 4);
        for (int i = 0; i < 4; ++i) packet[at + length - 4 + i] = (uint8_t)(crc >> (24 - 8 * i));
    }
    return 1;
}
