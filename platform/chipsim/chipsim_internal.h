// Helpers shared by the modules of the host stand-in (not part of the vendor's interface).
#ifndef ORX_PLATFORM_CHIPSIM_CHIPSIM_INTERNAL_H
#define ORX_PLATFORM_CHIPSIM_CHIPSIM_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

// Loads the default network folder once (ORX_NETWORK, else "network").
void ORXSIM_NetworkLoadDefault(void);
void ORXSIM_NetworkUnload(void);
// Replaces carrier `index`'s signal figures when each is within a network.conf line's limits;
// 0, or -1 (nothing changed). The tuner calls it under its own lock.
int ORXSIM_NetworkWriteFigures(int index, uint32_t levelDbuv, uint32_t snrDb, const uint32_t ber[3]);

// Monotonic milliseconds.
uint64_t ORXSIM_NowMs(void);

// The demux side of the stream source: packets of the TS port reach every demux attached to
// it. With waitForRoom the call holds back (bounded) while a channel's buffer is full.
void ORXSIM_DmxFeedPort(uint32_t port, const uint8_t* packets, size_t count, int waitForRoom);
// A new stream (another carrier, or the file started again): partial sections are dropped.
void ORXSIM_DmxRestartPort(uint32_t port, int loop);

// The replay thread of the TS port 0 (started by the demux's init, ended by its de-init).
void ORXSIM_TsSourceStart(void);
void ORXSIM_TsSourceStop(void);

#endif
