// orxremote: the remote control and front panel of the simulated box. Talks to the box
// running under the same sandbox root (ORX_ROOT, default var/box) through its control socket.
//   orxremote MENU OK 1 2 ...     keys, sent as the codes of remote layout 1
//   orxremote --code 0xD7EF1028   a raw 32-bit code
//   orxremote --front CH_UP       a front-panel key (CH_UP, CH_DOWN, STANDBY or a pin number)
//   orxremote --hold KEY MS       a key held for MS milliseconds, with the remote's repeats
//   orxremote --screenshot F.png  the composed screen as PNG
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/chipsim/control_socket.h"
#include "platform/hal/front_panel.h"
#include "platform/hal/key_table.h"

namespace {

enum ExitCode { EXIT_OK = 0, EXIT_REFUSED = 1, EXIT_USAGE = 2, EXIT_NO_BOX = 3 };

constexpr u32 kRemoteLayout = 1;
constexpr unsigned kPressMs = 60;        // a short press, as a thumb gives one
constexpr unsigned kBetweenKeysMs = 150;
constexpr unsigned kRepeatMs = 110;      // the remote's repeat frame interval

void Usage() {
    fprintf(stderr,
            "usage: orxremote KEY...\n"
            "       orxremote --code CODE\n"
            "       orxremote --front KEY|PIN\n"
            "       orxremote --hold KEY MS\n"
            "       orxremote --screenshot FILE.png\n"
            "keys: MENU OK EXIT BACK UP DOWN LEFT RIGHT 0..9 CH_UP CH_DOWN VOL_UP VOL_DOWN MUTE\n"
            "      STANDBY INFO EPG FAV TV_RADIO RED GREEN YELLOW BLUE PLAY PAUSE STOP REC ...\n");
}

void SleepMs(unsigned ms) { usleep(ms * 1000u); }

int Send(const std::string& request) {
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
    return EXIT_OK;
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

bool ParseNumber(const char* text, unsigned long max, unsigned long* value) {
    char* end = nullptr;
    *value = strtoul(text, &end, 0);
    return *text != '\0' && *end == '\0' && *value <= max;
}

// The pin of a front-panel key: its name (the key it acts as) or the pin number.
bool FrontPin(const char* arg, u32* pin) {
    unsigned long number;
    if (ParseNumber(arg, 0xFFFFFFFFul, &number)) {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage();
        return EXIT_USAGE;
    }
    const char* opt = argv[1];
    unsigned long number;
    if (strcmp(opt, "--code") == 0 && argc == 3) {
        if (!ParseNumber(argv[2], 0xFFFFFFFFul, &number)) {
            fprintf(stderr, "orxremote: bad code %s\n", argv[2]);
            return EXIT_USAGE;
        }
        return Tap((u32)number);
    }
    if (strcmp(opt, "--front") == 0 && argc == 3) {
        u32 pin;
        if (!FrontPin(argv[2], &pin)) return EXIT_USAGE;
        return Send("front " + std::to_string(pin));
    }
    if (strcmp(opt, "--hold") == 0 && argc == 4) {
        u32 code;
        if (!CodeOfKeyName(argv[2], &code)) return EXIT_USAGE;
        if (!ParseNumber(argv[3], 600000ul, &number)) {
            fprintf(stderr, "orxremote: bad time %s\n", argv[3]);
            return EXIT_USAGE;
        }
        return Hold(code, (unsigned)number);
    }
    if (strcmp(opt, "--screenshot") == 0 && argc == 3) return Send("screenshot " + AbsolutePath(argv[2]));
    if (opt[0] == '-') {
        Usage();
        return EXIT_USAGE;
    }
    return SendKeys(argc, argv);
}
