// Test controls of the simulated demultiplexer: stream pacing, injection of packets and
// sections, and what the demux was asked to do. Not part of the vendor's interface.
#ifndef ORX_PLATFORM_CHIPSIM_DMX_SIM_H
#define ORX_PLATFORM_CHIPSIM_DMX_SIM_H

#include <stddef.h>
#include <stdint.h>

struct ORXSIM_DmxStats {
    uint64_t ui8Packets;          // TS packets that reached the demux (stream and injected)
    uint64_t ui8Sections;         // sections assembled on a PID with an open section channel
    uint64_t ui8CrcDropped;       // discarded by the CRC check of a channel
    uint64_t ui8FilterDropped;    // matched no attached filter
    uint64_t ui8OverflowDropped;  // the channel's buffer was full
    uint64_t ui8Queued;           // handed to a channel's buffer
    uint64_t ui8Released;         // given back by ReleaseBuf
    uint64_t ui8Discarded;        // queued or acquired, then thrown away by a close or destroy
    uint32_t ui4ChannelOpens;
    uint32_t ui4ChannelCloses;
    uint32_t ui4StreamLoops;      // times the carrier's file started again from its beginning
};

#ifdef __cplusplus
extern "C" {
#endif

// CRC-32/MPEG-2 as the demux checks it: over a whole section including its CRC it gives 0.
uint32_t ORXSIM_Crc32(const uint8_t* data, size_t length);

// Replay speed of the locked carrier's stream: 1.0 real time (default, or ORX_TS_SPEED),
// larger is faster, 0 as fast as the channels take it (a full channel holds the stream back).
void ORXSIM_DmxSetSpeed(double factor);
// 0 stops the replay altogether (tests that inject everything themselves); 1 resumes.
void ORXSIM_DmxSetStreamEnabled(int enabled);
// Where the replay starts at each lock: 0 (default) at the file's beginning; any other value
// seeds a random start packet per lock, so that each tuning meets the carousels at another
// phase. The same seed gives the same sequence of phases.
void ORXSIM_DmxSetRandomPhase(uint32_t seed);

// Feeds TS packets (a multiple of 188 bytes) or one whole section on a PID to a demux, in
// the caller's thread, as if they came from the stream; packets wait up to 10 s for room in
// full channels. 0, or -1 for a bad demux or length.
int ORXSIM_DmxInjectPackets(uint32_t dmx, const uint8_t* data, size_t length);
// A test of the chip itself takes demux `dmx` for its calling thread, beside the driver that
// runs on demux 0: that thread's data-handle waits see only its channels, and no other
// thread's wait sees them. -1 gives the demux back.
void ORXSIM_DmxMakePrivate(int dmx);
int ORXSIM_DmxInjectSection(uint32_t dmx, uint32_t pid, const uint8_t* section, size_t length);

void ORXSIM_DmxGetStats(uint32_t dmx, ORXSIM_DmxStats* stats);
// 1 when an open section channel of the demux carries the PID.
int ORXSIM_DmxIsPidOpen(uint32_t dmx, uint32_t pid);
// The PIDs that open section channels of the demux carry, ascending, at most `max` of them
// into pids; returns how many there are.
uint32_t ORXSIM_DmxOpenPids(uint32_t dmx, uint32_t* pids, uint32_t max);
// Section channels that exist / filters that exist on the demux.
uint32_t ORXSIM_DmxChannelCount(uint32_t dmx);
uint32_t ORXSIM_DmxFilterCount(uint32_t dmx);
// Sections waiting in a channel's buffer (not yet acquired).
uint32_t ORXSIM_DmxPendingCount(uint32_t channel);

#ifdef __cplusplus
}
#endif

#endif
