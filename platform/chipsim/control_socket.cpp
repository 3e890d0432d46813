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

#include "platform/chipsim/gpio.h"
#include "platform/chipsim/hdmi.h"
#include "platform/chipsim/host_hooks.h"
#include "platform/chipsim/ir.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/sandbox.h"

namespace {

constexpr size_t kMaxRequest = 1024;
constexpr int kPollMs = 200;
constexpr int kClientTimeoutMs = 5000;

struct ControlServer {
    std::mutex lock;            // start and stop
    std::thread thread;
    std::atomic<bool> bStop{false};
    int listenFd = -1;
    std::string path;
};

// Never destroyed: the serving thread runs for the life of the process.
ControlServer& Server() {
    static ControlServer* server = new ControlServer();
    return *server;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    if (path.size() >= sizeof(addr->sun_path)) return false;
    memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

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
        if (n <= 0) return !line->empty();
        if (c == '\n') return true;
        line->push_back(c);
    }
    return false;
}

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += (size_t)n;
    }
}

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
    pthread_setname_np(pthread_self(), "sim-control");
    while (!s->bStop.load()) {
        pollfd pfd = {listenFd, POLLIN, 0};
        if (poll(&pfd, 1, kPollMs) <= 0) continue;
        int fd = accept(listenFd, nullptr, nullptr);
        if (fd >= 0) ServeClient(fd);
    }
}

void StopLocked(ControlServer& s) {
    if (!s.thread.joinable()) return;
    s.bStop.store(true);
    s.thread.join();
    close(s.listenFd);
    unlink(s.path.c_str());
    s.listenFd = -1;
    s.path.clear();
}

bool ParseNumber(const std::string& text, uint32_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    unsigned long v = strtoul(text.c_str(), &end, 0);
    if (*end != '\0' || v > 0xFFFFFFFFul) return false;
    *value = (uint32_t)v;
    return true;
}

bool Reply(std::string* reply, bool ok, const std::string& text) {
    *reply = (ok ? "ok" : "err") + (text.empty() ? std::string() : " " + text);
    return ok;
}

bool HandleIr(std::istringstream& in, std::string* reply) {
    std::string state, code;
    in >> state >> code;
    uint32_t value;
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
    ORXSIM_HdmiSink sink = {true, kind != "nocaps", kind != "dvi", true};
    ORXSIM_HdmiPlug(sink);
    return Reply(reply, true, "");
}

bool HandleScreenshot(std::istringstream& in, std::string* reply) {
    std::string path;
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

}  // namespace

std::string ORXSIM_ControlSocketPath() {
    return std::string(ORXSBX_Root()) + "/chipsim/control.sock";
}

bool ORXSIM_ControlStart() {
    ControlServer& s = Server();
    std::lock_guard<std::mutex> guard(s.lock);
    std::string path = ORXSIM_ControlSocketPath();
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
    unlink(path.c_str());
    if (bind(fd, (sockaddr*)&addr, sizeof(addr)) != 0 || listen(fd, 8) != 0) {
        fprintf(stderr, "chipsim: cannot serve %s: %s\n", path.c_str(), strerror(errno));
        close(fd);
        return false;
    }
    s.listenFd = fd;
    s.path = path;
    s.bStop.store(false);
    s.thread = std::thread(Serve, &s, fd);
    return true;
}

void ORXSIM_ControlStop() {
    ControlServer& s = Server();
    std::lock_guard<std::mutex> guard(s.lock);
    StopLocked(s);
}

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
    return Reply(reply, false, "unknown request");
}

int ORXSIM_ControlRequest(const std::string& request, std::string* reply) {
    reply->clear();
    sockaddr_un addr;
    if (!FillAddress(ORXSIM_ControlSocketPath(), &addr)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, (sockaddr*)&addr, sizeof(addr)) != 0) {
        close(fd);
        return -1;
    }
    SetTimeout(fd, kClientTimeoutMs);
    WriteAll(fd, request + "\n");
    bool got = ReadLine(fd, reply);
    close(fd);
    if (!got) return -1;
    return reply->compare(0, 2, "ok") == 0 ? 0 : 1;
}
