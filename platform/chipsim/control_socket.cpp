/*
 * Serves one-line text requests over a UNIX stream socket, so that another process can drive the
 * simulated box and read what it shows. A single background thread accepts clients one after
 * another. It reads a line from each, passes it to ORXSIM_ControlHandle, writes the reply and
 * closes, and that close tells the client the reply is complete. The first word of a request picks
 * a handler, which parses the rest and calls the simulator modules or a host hook. Start and stop
 * share one lock and one server object. The client functions at the end speak the same protocol
 * from the other side.
 */
#include "platform/chipsim/control_socket.h"

#include <errno.h>
#include <pthread.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/chipsim/avplay.h"
#include "platform/chipsim/disp.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/gpio.h"
#include "platform/chipsim/hdmi.h"
#include "platform/chipsim/hi_flash.h"
#include "platform/chipsim/host_hooks.h"
#include "platform/chipsim/ir.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/sandbox.h"
#include "platform/chipsim/sim_record.h"
#include "platform/chipsim/snd.h"
#include "platform/chipsim/vo.h"

namespace {

constexpr size_t kMaxRequest = 1024;
// The longest wait before the serving thread looks at bStop again, so stopping an idle server
// takes at most about 200 ms.
constexpr int kPollMs = 200;
// Clients are served one at a time, so a silent one would hold up the others; this bounds each
// blocking read or write.
constexpr int kClientTimeoutMs = 5000;
constexpr size_t kMaxReply = 16u << 20;   // a whole record fits many times over
constexpr uint32_t kDisplays = 2;
constexpr size_t kHookText = 1024;

// A joinable thread is the mark of a running server: listenFd and path hold real values just while
// it is. They change under the lock, while bStop is atomic because the serving thread reads it
// without the lock.
struct ControlServer {
    std::mutex lock;            // start and stop
    std::thread thread;
    std::atomic<bool> bStop{false};
    int listenFd = -1;
    std::string path;
};

// Never destroyed: the serving thread runs for the life of the process.
ControlServer& Server() {
    // A static object would be destroyed at exit with its thread still joinable, and std::thread
    // then calls std::terminate.
    static ControlServer* server = new ControlServer();
    return *server;
}

// Fails when the path and its closing zero do not fit in sun_path. With the 108 bytes Linux gives
// it, 107 characters pass and 108 are refused, where cutting the path short would name another
// socket.
bool FillAddress(const std::string& path, sockaddr_un* addr) {
    if (path.size() >= sizeof(addr->sun_path)) return false;
    memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Sets the limit for each single read or write, not for the whole exchange. 5000 ms becomes 5 s
// and 0 us; 1500 ms would become 1 s and 500000 us.
void SetTimeout(int fd, int ms) {
    timeval tv = {ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

// Reads one line (without the newline) of at most kMaxRequest bytes.
bool ReadLine(int fd, std::string* line) {
    line->clear();
    char c;
    while (line->size() < kMaxRequest) {
        ssize_t n = read(fd, &c, 1);
        // End of stream, an error and a timeout all end the line here. What has arrived by then
        // counts as the request, so a client may leave out the newline; with nothing read there is
        // no request.
        if (n <= 0) return !line->empty();
        if (c == '\n') return true;
        line->push_back(c);
    }
    // The limit was reached before a newline. ServeClient then closes without a reply, which the
    // client side reports as -1.
    return false;
}

// A stream socket may take just part of the text, so the rest is sent again from where it stopped.
// An error or timeout drops the remainder without telling the caller; the client notices by a
// missing or short reply.
void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += (size_t)n;
    }
}

// Reads the whole reply (the server closes after it), without its last newline.
bool ReadReply(int fd, std::string* reply) {
    reply->clear();
    char buffer[4096];
    ssize_t n;
    while (reply->size() < kMaxReply && (n = read(fd, buffer, sizeof(buffer))) > 0) reply->append(buffer, (size_t)n);
    // No byte at all means that the server closed without answering or the wait timed out. Once
    // something has arrived it is returned as the reply, even if a timeout ended the reading.
    if (reply->empty()) return false;
    if (reply->back() == '\n') reply->pop_back();
    return true;
}

// Owns fd and closes it on both paths. The close is part of the protocol, since ReadReply reads
// until end of stream.
void ServeClient(int fd) {
    SetTimeout(fd, kClientTimeoutMs);
    std::string request, reply;
    if (ReadLine(fd, &request)) {
        ORXSIM_ControlHandle(request, &reply);
        WriteAll(fd, reply + "\n");
    }
    close(fd);
}

void Serve(ControlServer* s, int listenFd) {
    // Linux limits a thread name to 15 characters, which this one fits.
    pthread_setname_np(pthread_self(), "sim-control");
    while (!s->bStop.load()) {
        pollfd pfd = {listenFd, POLLIN, 0};
        // A timeout and a failed poll (an interrupted one, for example) both go back to the test
        // of bStop.
        if (poll(&pfd, 1, kPollMs) <= 0) continue;
        int fd = accept(listenFd, nullptr, nullptr);
        if (fd >= 0) ServeClient(fd);
    }
}

// The caller holds s.lock. Does nothing when no server runs, so it can be called before each
// start.
void StopLocked(ControlServer& s) {
    if (!s.thread.joinable()) return;
    s.bStop.store(true);
    // The thread must have ended before the socket is closed: otherwise it could poll a descriptor
    // number already reused for something else. The join also waits for a client being served.
    s.thread.join();
    close(s.listenFd);
    // Removes the path that was bound, which may differ from ORXSIM_ControlSocketPath() once the
    // sandbox root has changed.
    unlink(s.path.c_str());
    s.listenFd = -1;
    s.path.clear();
}

// Base 0 lets the text choose its base: "0x10" is 16, "16" is 16 and "010" is octal 8. Empty text
// is refused first, because strtoul would give 0 for it with nothing left over. Trailing
// characters and values above 32 bits are refused too, and *value then stays unchanged.
bool ParseNumber(const std::string& text, uint32_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    unsigned long v = strtoul(text.c_str(), &end, 0);
    if (*end != '\0' || v > 0xFFFFFFFFul) return false;
    *value = (uint32_t)v;
    return true;
}

// Builds the reply and returns ok, so a handler can answer and leave in one statement. Empty text
// gives a bare "ok" or "err" with no trailing space.
bool Reply(std::string* reply, bool ok, const std::string& text) {
    *reply = (ok ? "ok" : "err") + (text.empty() ? std::string() : " " + text);
    return ok;
}

bool HandleIr(std::istringstream& in, std::string* reply) {
    std::string state, code;
    in >> state >> code;
    uint32_t value;
    // A missing code leaves the string empty and fails here as well. The code is checked before
    // the state, so a request with both wrong answers "bad code".
    if (!ParseNumber(code, &value)) return Reply(reply, false, "bad code");
    if (state == "press") ORXSIM_IrSend(HI_UNF_IR_KEY_DOWN, value);
    else if (state == "repeat") ORXSIM_IrSend(HI_UNF_IR_KEY_HOLD, value);
    else if (state == "release") ORXSIM_IrSend(HI_UNF_IR_KEY_UP, value);
    else return Reply(reply, false, "bad state");
    return Reply(reply, true, "");
}

bool HandleFront(std::istringstream& in, std::string* reply) {
    std::string text;
    in >> text;
    uint32_t pin;
    if (!ParseNumber(text, &pin)) return Reply(reply, false, "bad pin");
    if (!ORXSIM_GpioPress(pin)) return Reply(reply, false, "pin raises no interrupt");
    return Reply(reply, true, "");
}

bool HandleGpio(std::istringstream& in, std::string* reply) {
    std::string text;
    in >> text;
    uint32_t pin;
    ORXSIM_GpioPin p;
    if (!ParseNumber(text, &pin) || !ORXSIM_GpioGetPin(pin, &p)) return Reply(reply, false, "bad pin");
    return Reply(reply, true, "level=" + std::to_string(p.ui4Level) + (p.bOutput ? " output" : " input"));
}

bool HandleHdmi(std::istringstream& in, std::string* reply) {
    std::string action, kind;
    in >> action >> kind;
    if (action == "unplug") {
        ORXSIM_HdmiUnplug();
        return Reply(reply, true, "");
    }
    if (action != "plug") return Reply(reply, false, "bad action");
    // Just two words change the sink: "nocaps" clears the second flag and "dvi" the third. With
    // another word, or none, both stay set.
    ORXSIM_HdmiSink sink = {true, kind != "nocaps", kind != "dvi", true};
    ORXSIM_HdmiPlug(sink);
    return Reply(reply, true, "");
}

bool HandleScreenshot(std::istringstream& in, std::string* reply) {
    std::string path;
    // Takes the rest of the line rather than one word, so a file name may contain spaces.
    std::getline(in >> std::ws, path);
    if (path.empty()) return Reply(reply, false, "no file");
    const ORXSIM_ScreenshotHook fn = ORXSIM_GetHostHooks().pfScreenshot;
    if (!fn) return Reply(reply, false, "no screen");
    // The handler runs on this thread, so errno tells why a write failed.
    errno = 0;
    if (fn(path.c_str()) != 0) {
        const char* why = errno ? strerror(errno) : "nothing shown yet";
        return Reply(reply, false, std::string("screenshot failed: ") + why);
    }
    return Reply(reply, true, path);
}

// The cable at the box's input: "off" pulls it (every carrier loses its signal), "on" plugs
// it back (the tuner locks again after its lock delay).
bool HandleSignal(std::istringstream& in, std::string* reply) {
    std::string state;
    in >> state;
    if (state != "off" && state != "on") return Reply(reply, false, "bad state (off or on)");
    ORXSIM_TunerSetSignalPresent(state == "on" ? 1 : 0);
    return Reply(reply, true, "");
}

std::string Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%x", (unsigned)value);
    return text;
}

// Gives "-" for a stopped channel even though the player still holds its PID. Video running on
// 0x100 with audio stopped reads "0x100/-".
std::string PidOfRunning(const ORXSIM_AvplayState& st, uint32_t chn, uint32_t pid) {
    return (st.ui4RunningChannels & chn) ? Hex(pid) : "-";
}

// "carrier=KHZ|none av=VIDEO/AUDIO,... stills=N": the decoders' running PIDs per player.
std::string TunerAndPlayers() {
    int carrier = ORXSIM_TunerLockedCarrier();
    ORXSIM_Carrier c;
    // The lookup's result decides between the frequency and "none"; c is read just when it
    // succeeded.
    const bool locked = ORXSIM_NetworkCarrier(carrier, &c);
    std::string out = "carrier=" + (locked ? std::to_string(c.ui4FreqKhz) : std::string("none"));
    std::string av;
    uint32_t stills = 0;
    for (uint32_t handle : ORXSIM_AvplayHandles()) {
        ORXSIM_AvplayState st;
        // The handle list and the state come from separate calls, so a player may be destroyed in
        // between; it is then left out.
        if (!ORXSIM_AvplayGetState(handle, &st)) continue;
        // Added before the test for running channels, so the still pictures of a stopped player
        // count too. Those of a destroyed player drop out of the sum.
        stills += st.ui4IFrameCount;
        if (st.ui4RunningChannels == 0) continue;
        if (!av.empty()) av += ",";
        av += PidOfRunning(st, HI_UNF_AVPLAY_CHN_VID, st.ui4VideoPid) + "/" +
              PidOfRunning(st, HI_UNF_AVPLAY_CHN_AUD, st.ui4AudioPid);
    }
    return out + " av=" + (av.empty() ? "-" : av) + " stills=" + std::to_string(stills);
}

// The LEDs are lit by a low level: an output at level 0 is lit, while an output at 1, or an input
// at any level, is dark.
bool LedLit(uint32_t pin) {
    ORXSIM_GpioPin p;
    return ORXSIM_GpioGetPin(pin, &p) && p.bOutput && p.ui4Level == 0;
}

// "displays=0,1|- led=red|green|red+green|off volume=DB|- mute=0|1".
std::string DisplaysLedsSound() {
    std::string displays;
    for (uint32_t d = 0; d < kDisplays; ++d) {
        ORXSIM_DispState st;
        if (!ORXSIM_DispGet(d, &st) || !st.bOpen) continue;
        displays += (displays.empty() ? "" : ",") + std::to_string(d);
    }
    const bool red = LedLit(ORXSIM_GPIO_LED_RED), green = LedLit(ORXSIM_GPIO_LED_GREEN);
    const char* led = red && green ? "red+green" : red ? "red" : green ? "green" : "off";
    ORXSIM_SndState snd = ORXSIM_SndGetState();
    std::string volume = snd.bOpen ? std::to_string(snd.i4VolumeDb) : "-";
    // Either kind of mute silences the box, so the reply does not tell which one is set.
    const bool mute = snd.bDigitalMute || snd.bAnalogMute;
    return "displays=" + (displays.empty() ? "-" : displays) + " led=" + led + " volume=" + volume +
           " mute=" + (mute ? "1" : "0");
}

// "dmx0=PID,...|-": the PIDs of demux 0 with an open section channel.
std::string Demux0Pids() {
    uint32_t pids[64];
    uint32_t count = ORXSIM_DmxOpenPids(0, pids, 64);
    std::string out;
    // The second bound keeps the loop inside the array should the count be larger than 64.
    for (uint32_t i = 0; i < count && i < 64; ++i) out += (i ? "," : "") + Hex(pids[i]);
    return "dmx0=" + (out.empty() ? "-" : out);
}

// "windows=X,Y,WxH;...|-": the output rectangle of every video window created.
std::string VideoWindows() {
    uint32_t handles[8];
    const uint32_t count = ORXSIM_VoWindowHandles(handles, 8);
    std::string out;
    for (uint32_t i = 0; i < count; ++i) {
        ORXSIM_VoWindowState w;
        if (!ORXSIM_VoGetWindow(handles[i], &w)) continue;
        const HI_UNF_Rect& r = w.stAttr.stOutputRect;
        // Windows are parted by ";" because "," already stands inside each one: two windows could
        // read "0,0,1280x720;10,10,320x180".
        out += (out.empty() ? "" : ";") + std::to_string(r.i4X) + "," + std::to_string(r.i4Y) + "," +
               std::to_string(r.i4Width) + "x" + std::to_string(r.i4Height);
    }
    return "windows=" + (out.empty() ? "-" : out);
}

// The application's words, or unknown ones until it sets its hook.
std::string UiState() {
    const ORXSIM_UiStateHook fn = ORXSIM_GetHostHooks().pfUiState;
    char text[kHookText] = {0};
    // A hook that fails gives the same words as no hook, so the state line keeps its dialogs and
    // popup keys.
    if (!fn || fn(text, sizeof(text)) != 0) return "dialogs=? popup=?";
    return text;
}

bool HandleState(std::string* reply) {
    return Reply(reply, true,
                 TunerAndPlayers() + " " + DisplaysLedsSound() + " " + Demux0Pids() + " " + VideoWindows() + " " +
                     UiState());
}

// "ok N" and the N recorded lines that start with the prefix (all without one), each led by
// its time in milliseconds.
bool HandleRecord(std::istringstream& in, std::string* reply) {
    std::string prefix;
    std::getline(in >> std::ws, prefix);
    std::vector<std::string> lines = ORXSIM_RecordStamped(prefix.c_str());
    // The count comes first so that a client knows how many lines follow; this is the one reply
    // that spans several lines.
    Reply(reply, true, std::to_string(lines.size()));
    for (const std::string& line : lines) *reply += "\n" + line;
    return true;
}

// The position in the table is the operation number handed to the flash simulator, so the names
// must keep the order of its constants. An unknown name gives -1.
int FlashOpOfName(const std::string& name) {
    static const char* const kOps[ORXSIM_FLASH_OP_COUNT] = {"open", "read", "write", "erase"};
    for (int op = 0; op < ORXSIM_FLASH_OP_COUNT; ++op) {
        if (name == kOps[op]) return op;
    }
    return -1;
}

// A count word: a number, or "always" for every call.
bool ParseCount(const std::string& text, uint32_t* value) {
    if (text == "always") {
        *value = ORXSIM_FLASH_ALWAYS;
        return true;
    }
    // Zero is refused, as a fault that hits no call would have no effect.
    return ParseNumber(text, value) && *value != 0;
}

// flash fail PARTITION OP [SKIP [COUNT [PARTIAL]]] | flash count PARTITION OP | flash clear
bool HandleFlash(std::istringstream& in, std::string* reply) {
    // These defaults hold for words left out, since a failed extraction at the end of the line
    // leaves its string untouched. "flash fail PART write 2" gives skip 2, count 1 and partial 0:
    // two writes pass and the third fails.
    std::string action, part, opName, skip = "0", count = "1", partial = "0";
    in >> action;
    if (action == "clear") {
        ORXSIM_FlashReset();
        return Reply(reply, true, "");
    }
    in >> part >> opName;
    const int op = FlashOpOfName(opName);
    // Partition and operation are checked before the action, because "count" and "fail" both need
    // them. A misspelt action with a bad partition is therefore reported as the partition.
    if (ORXSIM_FlashPartitionSize(part.c_str()) == 0) return Reply(reply, false, "no partition " + part);
    if (op < 0) return Reply(reply, false, "bad operation " + opName);
    if (action == "count") return Reply(reply, true, std::to_string(ORXSIM_FlashOpCount(part.c_str(), op)));
    if (action != "fail") return Reply(reply, false, "bad action");
    in >> skip >> count >> partial;
    uint32_t s, c, p;
    if (!ParseNumber(skip, &s) || !ParseCount(count, &c) || !ParseNumber(partial, &p)) {
        return Reply(reply, false, "bad number");
    }
    ORXSIM_FlashInjectFault(part.c_str(), op, s, c, p);
    return Reply(reply, true, "");
}

bool HandlePools(std::string* reply) {
    const ORXSIM_PoolsHook fn = ORXSIM_GetHostHooks().pfPools;
    char text[kHookText] = {0};
    if (!fn) return Reply(reply, false, "no pools");
    if (fn(text, sizeof(text)) != 0) return Reply(reply, false, "pools failed");
    return Reply(reply, true, text);
}

}  // namespace

std::string ORXSIM_ControlSocketPath() {
    return std::string(ORXSBX_Root()) + "/chipsim/control.sock";
}

bool ORXSIM_ControlStart() {
    ControlServer& s = Server();
    std::lock_guard<std::mutex> guard(s.lock);
    std::string path = ORXSIM_ControlSocketPath();
    // Already serving this path. A changed root falls through: the old server is stopped before
    // the new one is set up, so a failure further down leaves none running.
    if (s.thread.joinable() && s.path == path) return true;
    StopLocked(s);
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) {
        fprintf(stderr, "chipsim: control socket path too long: %s\n", path.c_str());
        return false;
    }
    ORXSBX_MakeParentDirs(path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // bind fails if the file exists, even when no process listens on it any more.
    unlink(path.c_str());
    if (bind(fd, (sockaddr*)&addr, sizeof(addr)) != 0 || listen(fd, 8) != 0) {
        fprintf(stderr, "chipsim: cannot serve %s: %s\n", path.c_str(), strerror(errno));
        close(fd);
        return false;
    }
    s.listenFd = fd;
    s.path = path;
    // Must be cleared before the thread starts: an earlier stop left it true, and Serve would
    // return at once.
    s.bStop.store(false);
    s.thread = std::thread(Serve, &s, fd);
    return true;
}

void ORXSIM_ControlStop() {
    ControlServer& s = Server();
    std::lock_guard<std::mutex> guard(s.lock);
    StopLocked(s);
}

// Runs the request on the calling thread and needs no running server. Words are parted by white
// space; "state" and "pools" ignore what follows them, and an empty line gets "err unknown
// request".
bool ORXSIM_ControlHandle(const std::string& request, std::string* reply) {
    std::istringstream in(request);
    std::string verb;
    in >> verb;
    if (verb == "ir") return HandleIr(in, reply);
    if (verb == "front") return HandleFront(in, reply);
    if (verb == "gpio") return HandleGpio(in, reply);
    if (verb == "hdmi") return HandleHdmi(in, reply);
    if (verb == "screenshot") return HandleScreenshot(in, reply);
    if (verb == "signal") return HandleSignal(in, reply);
    if (verb == "state") return HandleState(reply);
    if (verb == "record") return HandleRecord(in, reply);
    if (verb == "flash") return HandleFlash(in, reply);
    if (verb == "pools") return HandlePools(reply);
    return Reply(reply, false, "unknown request");
}

int ORXSIM_ControlRequest(const std::string& request, std::string* reply) {
    return ORXSIM_ControlRequestAt(ORXSIM_ControlSocketPath(), request, reply);
}

// Opens one connection per request. Each -1 path leaves the reply empty, so a caller can tell "no
// answer" from an "err" with text.
int ORXSIM_ControlRequestAt(const std::string& socketPath, const std::string& request, std::string* reply) {
    reply->clear();
    sockaddr_un addr;
    if (!FillAddress(socketPath, &addr)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, (sockaddr*)&addr, sizeof(addr)) != 0) {
        close(fd);
        return -1;
    }
    SetTimeout(fd, kClientTimeoutMs);
    // A failed write is not checked here: it shows up as a missing reply below. The server reads
    // up to the first newline, so a request must not contain one itself.
    WriteAll(fd, request + "\n");
    bool got = ReadReply(fd, reply);
    close(fd);
    if (!got) return -1;
    return reply->compare(0, 2, "ok") == 0 ? 0 : 1;
}
