// The independent decoder the SI tests compare with: Debian's tshark, run on a capture, and
// the SDT and NIT sections it decodes, read back from its PDML output.
#ifndef ORX_TESTS_SUPPORT_TSHARK_H
#define ORX_TESTS_SUPPORT_TSHARK_H

#include <stdint.h>

#include <string>
#include <vector>

struct TsharkService {
    uint16_t id = 0;
    int type = -1;           // service descriptor's type; -1 without a service descriptor
    std::string provider;    // empty when the descriptor names none
    std::string name;
};

// One entry of a logical channel descriptor 0x83, as tshark shows it (NorDig version 1):
// the number is 14 bits wide, of which the EICTA layout uses the low 10.
struct TsharkLcn {
    uint16_t serviceId = 0;
    bool visible = false;
    uint16_t number = 0;
};

struct TsharkNitTs {
    uint16_t tsId = 0;
    uint16_t onId = 0;
    std::vector<TsharkLcn> lcns;
};

// One SDT or NIT section, with its CRC checked by tshark.
struct TsharkSection {
    uint8_t tableId = 0;
    uint16_t extension = 0;  // transport_stream_id (SDT), network_id (NIT)
    uint8_t version = 0;
    uint8_t number = 0;
    uint8_t last = 0;
    bool crcGood = false;
    uint16_t onId = 0;                    // SDT
    std::vector<TsharkService> services;  // SDT
    std::string networkName;              // NIT
    std::vector<TsharkNitTs> ts;          // NIT
};

// The tshark program on PATH; empty when it is not installed.
std::string TsharkFind();

// Runs tshark (argv-based, no shell) over the capture, with its output and errors in files
// under `workDir` (also its HOME, so no user profile changes the decoding), and reads back
// every SDT and NIT section it decodes, in the order of the capture. False with the reason
// when tshark fails or does not end within a minute.
bool TsharkReadSdtNit(const std::string& tshark, const std::string& capture, const std::string& workDir,
                      std::vector<TsharkSection>* sections, std::string* error);

#endif
