// orxremote: the remote control and front panel of the simulated box. Talks to the box
// running under the same sandbox root (ORX_ROOT, default var/box) through its control socket.
//   orxremote MENU OK 1 2 ...     keys, sent as the codes of remote layout 1
//   orxremote --code 0xD7EF1028   a raw 32-bit code
//   orxremote --front CH_UP       a front-panel key (CH_UP, CH_DOWN, STANDBY or a pin number)
//   orxremote --hold KEY MS       a key held for MS milliseconds, with the remote's repeats
//   orxremote --screenshot F.png  the composed screen as PNG
//   orxremote --state | --pools | --record PREFIX | --flash fail|count|clear ...   what the box
//                                 runs and shows, its pools, its recorded calls, flash faults
//   orxremote --signal off|on     the cable pulled from the box's input or plugged back
// (orxremote --help prints the usage.)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/chipsim/control_socket.h"
#include "platform/hal/front_panel.h"
#include "platform/hal/key_table.h"
#include "tools/tool_args.h"

namespace {

enum ExitCode { EXIT_OK = 0, EXIT_REFUSED = 1, EXIT_USAGE = 2, EXIT_NO_BOX = 3 };

constexpr u32 kRemoteLayout = 1;
constexpr unsigned kPressMs = 60;        // a short press, as a thumb gives one
constexpr unsigned kBetweenKeysMs = 150;
constexpr unsigned kRepeatMs = 110;      // the remote's repeat frame interval

const char kTool[] = "orxremote";
const char kUsage[] =
    "usage: orxremote KEY...                 keys, sent as the codes of remote layout 1\n"
    "       orxremote --code CODE            a raw 32-bit infrared code (0x... or decimal)\n"
    "       orxremote --front KEY|PIN        a front-panel key (CH_UP, CH_DOWN, STANDBY) or GPIO pin\n"
    "       orxremote --hold KEY MS          a key held for MS milliseconds, with the remote's repeats\n"
    "       orxremote --screenshot FILE.png  the composed screen as PNG\n"
    "       orxremote --state                one line of what the box runs and shows (KEY=VALUE)\n"
    "       orxremote --pools                live blocks of each module pool\n"
    "       orxremote --record PREFIX        the simulated calls recorded that start with PREFIX\n"
    "                                        (\"\" for all), each led by its milliseconds since start\n"
    "       orxremote --flash fail PART OP [SKIP [COUNT [PARTIAL]]] | count PART OP | clear\n"
    "                                        flash faults: OP open, read, write or erase\n"
    "       orxremote --signal off|on        the cable pulled from the box's input or plugged back\n"
    "Talks to the box running in ORX_ROOT (default var/box) through its control socket.\n"
    "keys: MENU OK EXIT BACK UP DOWN LEFT RIGHT 0..9 CH_UP CH_DOWN VOL_UP VOL_DOWN MUTE\n"
    "      STANDBY INFO EPG FAV TV_RADIO RED GREEN YELLOW BLUE PLAY PAUSE STOP REC ...\n"
    "Exit status: 0 sent, 1 the box refused, 2 wrong use, 3 no box listening.\n";

void SleepMs(unsigned ms) { usleep(ms * 1000u); }

int Send(const std::string& request, std::string* answer = nullptr) {
    std::string reply;
    int rc = ORXSIM_ControlRequest(request, &reply);
    if (rc < 0) {
        fprintf(stderr, "orxremote: no box is listening on %s\n", ORXSIM_ControlSocketPath().c_str());
        return EXIT_NO_BOX;
    }
    if (rc > 0) {
        fprintf(stderr, "orxremote: %s: %s\n", request.c_str(), reply.c_str());
        return EXIT_REFUSED;
    }
    if (answer) *answer = reply.size() > 3 ? reply.substr(3) : std::string();
    return EXIT_OK;
}

// Sends a request whose answer is for the user, and prints it on standard output.
int Ask(const std::string& request) {
    std::string answer;
    int rc = Send(request, &answer);
    if (rc == EXIT_OK && !answer.empty()) printf("%s\n", answer.c_str());
    return rc;
}

// --flash takes the rest of the line as the socket's flash request.
int SendFlash(int argc, char** argv) {
    if (argc < 3) return orxtool::Refuse(kTool, "--flash needs fail, count or clear");
    std::string request = "flash";
    for (int i = 2; i < argc; ++i) request += std::string(" ") + argv[i];
    return Ask(request);
}

std::string IrRequest(const char* state, u32 code) {
    char text[64];
    snprintf(text, sizeof(text), "ir %s 0x%08X", state, code);
    return text;
}

// The layout-1 code of a key name; prints why there is none. Warns where the table maps the
// code to another key (layout 1 sends channel up for channel down).
bool CodeOfKeyName(const char* name, u32* code) {
    u32 key = ORXIRRX_KeyFromName(name);
    if (key == ORX_VK_KEY_NONE) {
        fprintf(stderr, "orxremote: unknown key %s\n", name);
        return false;
    }
    *code = ORXIRRX_RemoteCodeForKey(kRemoteLayout, key);
    if (*code == ORXIRRX_NO_CODE) {
        fprintf(stderr, "orxremote: the layout 1 remote has no %s key (use --code)\n", name);
        return false;
    }
    u32 mapped = key;
    if (ORXIRRX_LookUpKey(*code, &mapped) == ORX_OK && mapped != key && ORXIRRX_KeyName(mapped))
        fprintf(stderr, "orxremote: note: the box reads layout 1's %s as %s\n", name, ORXIRRX_KeyName(mapped));
    return true;
}

int Tap(u32 code) {
    int rc = Send(IrRequest("press", code));
    if (rc != EXIT_OK) return rc;
    SleepMs(kPressMs);
    return Send(IrRequest("release", code));
}

int Hold(u32 code, unsigned ms) {
    int rc = Send(IrRequest("press", code));
    for (unsigned held = kRepeatMs; rc == EXIT_OK && held <= ms; held += kRepeatMs) {
        SleepMs(kRepeatMs);
        rc = Send(IrRequest("repeat", code));
    }
    return rc == EXIT_OK ? Send(IrRequest("release", code)) : rc;
}

// The pin of a front-panel key: its name (the key it acts as) or the pin number.
bool FrontPin(const char* arg, u32* pin) {
    unsigned long number;
    if (orxtool::ParseNumber(arg, 0xFFFFFFFFul, &number)) {
        *pin = (u32)number;
        return true;
    }
    u32 key = ORXIRRX_KeyFromName(arg);
    for (const ORXFPK_KeyPin& k : g_astFpkKeyPins) {
        u32 mapped;
        if (ORXIRRX_LookUpKey(ORXFPK_RemoteCode(k.ui4Code), &mapped) == ORX_OK && mapped == key) {
            *pin = k.ui4Pin;
            return true;
        }
    }
    fprintf(stderr, "orxremote: the front panel has no %s key (CH_UP, CH_DOWN, STANDBY)\n", arg);
    return false;
}

std::string AbsolutePath(const char* path) {
    if (path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd))) return path;
    return std::string(cwd) + "/" + path;
}

int SendKeys(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        u32 code;
        if (!CodeOfKeyName(argv[i], &code)) return EXIT_USAGE;
        if (i > 1) SleepMs(kBetweenKeysMs);
        int rc = Tap(code);
        if (rc != EXIT_OK) return rc;
    }
    return EXIT_OK;
}

// The options that take values: how many each takes.
int ValuesOf(const std::string& opt) {
    if (opt == "--state" || opt == "--pools") return 0;
    if (opt == "--code" || opt == "--front" || opt == "--screenshot" || opt == "--record" || opt == "--signal") {
        return 1;
    }
    return opt == "--hold" ? 2 : -1;
}

int RunOption(int argc, char** argv) {
    const std::string opt = argv[1];
    if (opt == "--flash") return SendFlash(argc, argv);
    int values = ValuesOf(opt);
    if (values < 0) return orxtool::Refuse(kTool, "unknown option %s", argv[1]);
    if (argc != 2 + values) {
        return orxtool::Refuse(kTool, "%s takes %d value%s", argv[1], values, values != 1 ? "s" : "");
    }
    if (opt == "--state") return Ask("state");
    if (opt == "--pools") return Ask("pools");
    if (opt == "--record") return Ask(std::string("record ") + argv[2]);
    unsigned long number;
    if (opt == "--code") {
        if (!orxtool::ParseNumber(argv[2], 0xFFFFFFFFul, &number)) {
            return orxtool::Refuse(kTool, "bad code %s", argv[2]);
        }
        return Tap((u32)number);
    }
    if (opt == "--front") {
        u32 pin;
        return FrontPin(argv[2], &pin) ? Send("front " + std::to_string(pin)) : EXIT_USAGE;
    }
    if (opt == "--hold") {
        u32 code;
        if (!CodeOfKeyName(argv[2], &code)) return EXIT_USAGE;
        if (!orxtool::ParseNumber(argv[3], 600000ul, &number)) {
            return orxtool::Refuse(kTool, "bad time %s (ms)", argv[3]);
        }
        return Hold(code, (unsigned)number);
    }
    if (opt == "--signal") {
        if (strcmp(argv[2], "off") != 0 && strcmp(argv[2], "on") != 0) {
            return orxtool::Refuse(kTool, "--signal takes off or on, not %s", argv[2]);
        }
        return Send(std::string("signal ") + argv[2]);
    }
    return Send("screenshot " + AbsolutePath(argv[2]));
}

}  // namespace

int main(int argc, char** argv) {
    if (orxtool::AsksForHelp(argc, argv)) return orxtool::PrintUsage(kUsage);
    if (argc < 2) return orxtool::Refuse(kTool, "no key given");
    return argv[1][0] == '-' ? RunOption(argc, argv) : SendKeys(argc, argv);
}
