// The software-version stream of the sample network (PID 8177): one DSM-CC
// download-server-initiate message whose one group carries a compatibility descriptor for the
// box's identity (platform/common/ota_identity.h) with the announced software version. The
// generator sends it; the update tests and the fuzz seeds start from the same bytes.
#ifndef ORX_TOOLS_OTA_STREAM_H
#define ORX_TOOLS_OTA_STREAM_H

#include <stdint.h>

#include "platform/common/ota_identity.h"
#include "tools/ts_mux.h"

namespace orxota {

using orxts::Bytes;

const uint16_t kOtaPid = 8177;

inline void Put16(Bytes* b, uint32_t v) {
    b->push_back((uint8_t)(v >> 8));
    b->push_back((uint8_t)v);
}

// One compatibility descriptor entry: type (1 hardware, 2 software), the OUI and two words.
inline Bytes CompatibilityEntry(uint8_t type, uint32_t oui, uint16_t first, uint16_t second) {
    return {type, 9, 0x01, (uint8_t)(oui >> 16), (uint8_t)(oui >> 8), (uint8_t)oui, (uint8_t)(first >> 8),
            (uint8_t)first, (uint8_t)(second >> 8), (uint8_t)second, 0};
}

// A compatibility descriptor holding the given entries (its length and count first).
inline Bytes Compatibility(const std::vector<Bytes>& entries) {
    Bytes body;
    for (const Bytes& e : entries) body.insert(body.end(), e.begin(), e.end());
    Bytes d;
    Put16(&d, 2 + body.size());
    Put16(&d, entries.size());
    d.insert(d.end(), body.begin(), body.end());
    return d;
}

// The descriptor the sample network sends: this box's hardware, and `software`.
inline Bytes BoxCompatibility(uint16_t software) {
    return Compatibility({CompatibilityEntry(1, ORXOTA_BOX_OUI, 0, ORXOTA_BOX_HARDWARE),
                          CompatibilityEntry(2, ORXOTA_BOX_OUI, 0, software)});
}

// One group of the group list: its id, the size and reserved words, its compatibility
// descriptor, an empty GroupInfo and an empty private part.
inline Bytes Group(uint32_t id, const Bytes& compatibility) {
    Bytes g = {(uint8_t)(id >> 24), (uint8_t)(id >> 16), (uint8_t)(id >> 8), (uint8_t)id};
    g.insert(g.end(), {0x00, 0x10, 0x00, 0x00});   // group size
    g.insert(g.end(), 4, 0x00);                    // reserved words not read
    g.insert(g.end(), compatibility.begin(), compatibility.end());
    Put16(&g, 0);   // GroupInfoLength
    Put16(&g, 0);   // private data of the group
    return g;
}

// A whole DSI section (table 0x3B, with CRC) with the given top-level compatibility
// descriptor and groups; `withGroupList` false gives privateDataLength 0.
inline Bytes DsiSection(const Bytes& compatibility, const std::vector<Bytes>& groups, bool withGroupList = true) {
    Bytes msg = {0x11, 0x03, 0x10, 0x06, 0x80, 0x00, 0x00, 0x02, 0xFF, 0x00};
    Bytes payload(20, 0xFF);   // serverId
    payload.insert(payload.end(), compatibility.begin(), compatibility.end());
    Bytes list;
    if (withGroupList) {
        Put16(&list, groups.size());
        for (const Bytes& g : groups) list.insert(list.end(), g.begin(), g.end());
    }
    Put16(&payload, list.size());
    payload.insert(payload.end(), list.begin(), list.end());
    Put16(&msg, payload.size());   // messageLength
    msg.insert(msg.end(), payload.begin(), payload.end());
    return orxts::LongSection(0x3B, 0x0000, 1, 0, 0, msg);
}

// The sample network's DSI: an empty top-level descriptor and one group (id 1) for this box.
inline Bytes Dsi(uint16_t software) { return DsiSection({0, 0}, {Group(1, BoxCompatibility(software))}); }

}  // namespace orxota

#endif
