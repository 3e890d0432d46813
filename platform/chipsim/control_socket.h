// The simulated box's control socket "<root>/chipsim/control.sock" (a UNIX stream socket in
// the sandbox): one request line per connection, one reply line ("ok ..." or "err ...").
// Requests:
//   ir press|repeat|release CODE      a remote-control event (CODE hex 0x... or decimal)
//   front PIN                         a press of the front-panel key on that GPIO pin
//   gpio PIN                          the pin's level and direction
//   hdmi plug [dvi|nocaps] | hdmi unplug
//   screenshot FILE.png               the composed screen, through the host-hook seam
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
std::string ORXSIM_ControlSocketPath();

#endif
