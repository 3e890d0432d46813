// The broadcast's network time on the simulated cable: a TS file holds a few seconds of TDT and
// TOT and plays in a loop, and each carrier has its own file, so replayed as they are the time
// would jump back at every loop and retune. The replay therefore restamps every TDT and TOT it
// feeds with the first one's time plus the stream (PCR) time fed since, over loops and retunes;
// with a speed factor the network time runs as fast as the stream. Replay thread, plus tests.
#ifndef ORX_PLATFORM_CHIPSIM_NETWORK_TIME_H
#define ORX_PLATFORM_CHIPSIM_NETWORK_TIME_H

#include <stddef.h>
#include <stdint.h>

// Forgets the first time (a new network is loaded).
void ORXSIM_NetTimeReset(void);
// `packet` (188 bytes) is fed at `streamSeconds` of stream time. A packet that starts a whole
// TDT or TOT on PID 0x0014 gets the running network time (the TOT its CRC again); the first
// one seen keeps its time and sets the base. 1 when the packet was restamped, else 0.
int ORXSIM_NetTimeRestamp(uint8_t* packet, double streamSeconds);

#endif
