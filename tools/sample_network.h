// The bundled sample cable network as orxtsgen writes it: its network, carriers, services,
// their PIDs and logical channel numbers. The generator builds its streams from this table and
// the tests that check what the box decodes from those streams read the same table, so the
// two cannot drift apart.
#ifndef ORX_TOOLS_SAMPLE_NETWORK_H
#define ORX_TOOLS_SAMPLE_NETWORK_H

#include <stddef.h>
#include <stdint.h>

#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orxnet {

const uint16_t kNetworkId = 0x1001;
const uint16_t kOnid = 0x1001;
const char kNetworkName[] = "Orvex Cable";
const char kProviderName[] = "Orvex";

struct Service {
    uint16_t id;
    const char* name;
    uint8_t type;        // DVB service type: 0x01 or 0x19 TV, 0x02 radio
    bool withLcn;        // listed in the NIT's LCN descriptor, with its service id as number
};

struct Carrier {
    const char* file;
    uint32_t freqKhz;
    uint32_t symbolRateKs;
    uint32_t qam;
    uint16_t tsid;
    uint8_t lcnTag;      // 0x83 or 0x82
    std::vector<Service> services;
};

// Every LCN-listed id stays below 1024, the reach of the descriptor's 10-bit number.
inline const std::vector<Carrier> kCarriers = {
    {"home.ts", 306000, 6875, 64, 1, 0x83,
     {{1, "Orvex One", 0x01, true}, {2, "Orvex Two", 0x01, true}, {3, "Orvex News", 0x01, true},
      {101, "Orvex Radio", 0x02, true}, {102, "Classic FM", 0x02, false}}},
    {"c314000.ts", 314000, 6875, 64, 2, 0x83,
     {{4, "Sports Plus", 0x01, true}, {5, "Movie Max", 0x01, true}, {1005, "Kids Club", 0x01, false},
      {103, "Jazz Radio", 0x02, true}}},
    {"c322000.ts", 322000, 6900, 256, 3, 0x82,
     {{6, "Discovery Docs", 0x01, true}, {7, "Music Hits", 0x19, true}, {104, "Talk Radio", 0x02, true}}},
};

// The bouquets of the BAT every carrier sends: each lists, carrier by carrier in table order,
// the services of that carrier it holds (the basic one every other service, from the first).
struct Bouquet {
    uint16_t id;
    const char* name;
    bool everyOther;
};
inline const std::vector<Bouquet> kBouquets = {{0x0101, "Orvex Basic", true}, {0x0102, "Orvex Premium", false}};
inline bool InBouquet(const Bouquet& b, size_t serviceIndex) { return !b.everyOther || serviceIndex % 2 == 0; }

// The second carrier as the "changed-services" variant sends it: Kids Club (1005) gave its
// place, PIDs and all, to Teen Club (1006), and Movie Max is renamed; the other services are
// sent exactly as before, so a monitoring pass sees those three changes and no more.
const size_t kChangedCarrier = 1;
inline Carrier ChangedCarrier() {
    Carrier c = kCarriers[kChangedCarrier];
    c.services[1].name = "Movie Max HD";
    c.services[2] = {1006, "Teen Club", 0x01, false};
    return c;
}

// PIDs of service i of a carrier: its PMT, video (none for radio) and audio; the PCR rides
// on the video PID, on the audio PID for radio.
inline uint16_t PmtPid(size_t i) { return (uint16_t)(0x100 + i); }
inline uint16_t VideoPid(size_t i) { return (uint16_t)(0x200 + 0x10 * i); }
inline uint16_t AudioPid(size_t i) { return (uint16_t)(0x201 + 0x10 * i); }
inline bool IsRadio(const Service& s) { return s.type == 0x02; }
inline uint16_t PcrPid(const Service& s, size_t i) { return IsRadio(s) ? AudioPid(i) : VideoPid(i); }

// "Orvex Two" on the home carrier sends a second audio track, so the audio setup can switch
// tracks on the running box: English on the first PID, Hindi on the next one.
const uint16_t kTwoTrackServiceId = 2;
const char kFirstAudioLanguage[] = "eng";
const char kSecondAudioLanguage[] = "hin";
inline bool HasSecondAudio(const Service& s) { return s.id == kTwoTrackServiceId && !IsRadio(s); }
inline uint16_t SecondAudioPid(size_t i) { return (uint16_t)(AudioPid(i) + 1); }
inline size_t AudioTracks(const Service& s) { return HasSecondAudio(s) ? 2 : 1; }

// Event layout of a service: programmes of 30 to 120 minutes from midnight (UTC) of the first
// day, numbered from 1, each with its name and short text. The generator sends the present
// and following events of the first day and the schedule of `days` = 7.
struct Event {
    uint16_t id;
    time_t start;
    int duration;    // seconds
};

inline std::vector<Event> EventsOf(const Service& s, time_t midnight, int days) {
    std::vector<Event> events;
    time_t t = midnight;
    uint16_t id = 1;
    while (t < midnight + days * 86400) {
        int duration = 1800 * (1 + (int)((s.id * 7 + id * 3) % 4));
        events.push_back({id++, t, duration});
        t += duration;
    }
    return events;
}

inline std::string EventName(const Service& s, const Event& ev) {
    char name[64];
    snprintf(name, sizeof(name), "%s programme %u", s.name, (unsigned)ev.id);
    return name;
}

inline std::string EventText(const Service& s, const Event& ev) {
    char text[128];
    snprintf(text, sizeof(text), "Episode %u on %s.", (unsigned)ev.id, s.name);
    return text;
}

}  // namespace orxnet

#endif
