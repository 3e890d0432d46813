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

// One event of an EIT section as tshark shows it. The texts are the raw bytes tshark marks
// for them: the name after its character-table selector, the short text and each extended
// text with theirs (selector then text), the extended parts in the order of their descriptors.
struct TsharkEitText {
    uint8_t number = 0;        // descriptor_number
    std::string selector;
    std::string text;
};
struct TsharkEitEvent {
    uint16_t id = 0;
    uint32_t startUtc = 0;
    uint32_t duration = 0;
    std::string nameSelector;
    std::string name;
    std::string shortText;
    std::vector<TsharkEitText> extended;
};

// One EIT section; crcGood is false for a section whose CRC tshark did not find correct
// (wrong, or the section is malformed).
struct TsharkEitSection {
    uint8_t tableId = 0;
    uint16_t serviceId = 0;
    uint16_t tsId = 0;
    uint8_t version = 0;
    uint8_t number = 0;
    uint8_t last = 0;
    bool crcGood = false;
    std::vector<TsharkEitEvent> events;
};

// The tshark program on PATH; empty when it is not installed.
std::string TsharkFind();

// Runs tshark with the arguments (argv-based, no shell; stdin from /dev/null), in a
// temporary folder that is also its HOME, so that no user profile changes the decoding; its
// standard output in *output. False with the reason (exit status and its errors) when it
// fails or does not end within a minute.
bool TsharkRun(const std::string& tshark, const std::vector<std::string>& args, std::string* output, std::string* error);

// Every SDT and NIT section tshark decodes from the capture, in the order of the capture.
bool TsharkReadSdtNit(const std::string& tshark, const std::string& capture, std::vector<TsharkSection>* sections,
                      std::string* error);

// Every EIT section tshark decodes from the capture, in the order of the capture.
bool TsharkReadEit(const std::string& tshark, const std::string& capture, std::vector<TsharkEitSection>* sections,
                   std::string* error);

#endif
