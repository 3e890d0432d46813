// The simulated box's control socket "<root>/chipsim/control.sock" (a UNIX stream socket in
// the sandbox): one request line per connection, one reply line ("ok ..." or "err ..."; the
// record request's reply goes on with the lines it counts).
// Requests:
//   ir press|repeat|release CODE      a remote-control event (CODE hex 0x... or decimal)
//   front PIN                         a press of the front-panel key on that GPIO pin
//   gpio PIN                          the pin's level and direction
//   hdmi plug [dvi|nocaps] | hdmi unplug
//   screenshot FILE.png               the composed screen, through the host-hook seam
//   state                             one line of what the box shows and runs, words KEY=VALUE:
//                                     carrier (locked kHz or none), av (VIDEO/AUDIO PIDs each
//                                     player decodes, "-" for a stopped one), stills (still
//                                     pictures decoded), displays (open ones), led (red, green,
//                                     red+green, off), volume (dB, "-" sound closed), mute (0/1),
//                                     dmx0 (PIDs of demux 0 with an open section channel), then
//                                     the application's dialogs and popup ("?" until it tells)
//   record [PREFIX]                   "ok N", then the N recorded calls that start with PREFIX,
//                                     one a line, each led by its milliseconds since start
//   flash fail PART OP [SKIP [COUNT [PARTIAL]]]   after SKIP good calls of OP (open, read,
//                                     write, erase) on partition PART, COUNT calls (default 1,
//                                     "always") fail; PARTIAL bytes of a failing write land
//   flash count PART OP | flash clear calls made so far / every fault and count cleared
//   pools                             live blocks per module pool, through the host-hook seam
//   signal off|on                     the cable pulled from the input or plugged back
// orxremote is its client; tests may call ORXSIM_ControlHandle directly.
#ifndef ORX_PLATFORM_CHIPSIM_CONTROL_SOCKET_H
#define ORX_PLATFORM_CHIPSIM_CONTROL_SOCKET_H

#include <string>

// Starts serving under the current sandbox root (again, when the root changed); idempotent.
// orvexapp starts it once, after it holds the root's lock (a socket left by a killed box is
// replaced); in-process tests start it themselves. Returns false when it cannot be bound.
bool ORXSIM_ControlStart();
// Stops serving and removes the socket (tests).
void ORXSIM_ControlStop();

// Handles one request line; returns true for an "ok" reply.
bool ORXSIM_ControlHandle(const std::string& request, std::string* reply);

// Client side: sends one request to the box under the current sandbox root and reads the reply.
// 0 "ok", 1 "err" (reply holds the text), -1 no box listening or no reply.
int ORXSIM_ControlRequest(const std::string& request, std::string* reply);
// The same to the box whose socket is at socketPath (a test that runs a box in another root).
int ORXSIM_ControlRequestAt(const std::string& socketPath, const std::string& request, std::string* reply);
std::string ORXSIM_ControlSocketPath();

#endif
