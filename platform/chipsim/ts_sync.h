// Packet sync of the simulated TS input, as a demodulator's TS interface finds it: it locks
// on the 0x47 sync byte recurring at a steady stride (188-byte packets, 192 with a 4-byte
// time stamp in front, 204 with 16 parity bytes behind), follows that stride while the sync
// byte is there, and searches again after a lost sync or a stray byte. Not part of the
// vendor's interface; the stream source, the tools and the fuzz targets use it.
#ifndef ORX_PLATFORM_CHIPSIM_TS_SYNC_H
#define ORX_PLATFORM_CHIPSIM_TS_SYNC_H

#include <stddef.h>
#include <stdint.h>

#define ORXSIM_TS_PACKET 188u

struct ORXSIM_TsSyncStats {
    uint64_t ui8Packets;       // 188-byte packets delivered
    uint64_t ui8SkippedBytes;  // passed over while searching for sync
    uint32_t ui4SyncLosses;    // times a held lock was lost
    uint32_t ui4CutBytes;      // bytes of a last packet cut short by the end of the data
    uint32_t ui4Stride;        // stride of the last lock: 188, 192 or 204; 0 never locked
};

#ifdef __cplusplus
extern "C" {
#endif

// Finds the packets in `size` bytes of raw input and writes them, 188 bytes each starting
// with the sync byte, to `out` (room for `size` bytes is always enough: a packet that lost
// bytes is not delivered). Returns the number
// of packets; `stats` (may be null) says what was passed over. Pure; any thread.
size_t ORXSIM_TsSyncPackets(const uint8_t* data, size_t size, uint8_t* out, ORXSIM_TsSyncStats* stats);

#ifdef __cplusplus
}
#endif

#endif
