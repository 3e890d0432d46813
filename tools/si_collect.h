// The tables of a transport stream file as the box's section-table manager delivers them:
// the file's packets go into the simulated demux 0 with the replay off, requests of the
// box's kinds take what they match, and each pass over the file ends without waiting for a
// time-out, once every section injected has been served. orxsi's decoded view reads them.
// One collector per process: the table tasks call back into it.
#ifndef ORX_TOOLS_SI_COLLECT_H
#define ORX_TOOLS_SI_COLLECT_H

#include <stdint.h>
#include <stdio.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "app/bootprocess.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"
#include "si/table_requests.h"
#include "tools/ts_mux.h"

namespace orxsi {

using Section = std::vector<uint8_t>;
using Table = std::vector<Section>;   // by section number, as the manager delivers a table

// What a request asks of the section-table manager. Whole tables (mode 0) come once; mode 4
// gives every section alone, each distinct one kept once.
struct Want {
    int32_t kind;
    uint16_t tableIdCode;   // EIT kinds: 0x40 present/following, 0x170 / 0x180 schedules
    int16_t pid;            // PMT kind; -1 for the kinds with a fixed PID
    bool byExtension;
    uint16_t extension;
    uint32_t mode;
};

inline Want WholeTable(int32_t kind, int16_t pid = -1) { return {kind, 0, pid, false, 0, ORXTABLE_MODE_WHOLE_ONCE}; }
inline Want WholeTableOf(int32_t kind, uint16_t extension, int16_t pid = -1) {
    return {kind, 0, pid, true, extension, ORXTABLE_MODE_WHOLE_ONCE};
}
inline Want EverySection(int32_t kind, uint16_t tableIdCode = 0) {
    return {kind, tableIdCode, -1, false, 0, ORXTABLE_MODE_EVERY};
}

// What one request received: its whole table (mode 0), or its distinct sections (mode 4).
struct Received {
    Want want;
    std::vector<Table> tables;
    std::set<Section> sections;
};

class Collector {
public:
    // Starts the kernel, the demux adaptation, the demux manager and the section-table
    // manager as the box's first start-up step does, with the replay off. False on failure.
    bool Start() {
        if (ORXOS_KernelInit() != 0 || ORXOS_KernelStart() != 0 || BOOTPROCESS_InitMemoryForModules() != 0) {
            return false;
        }
        ORXSIM_DmxSetStreamEnabled(0);
        if (ORXDMXIF_InitDemuxDriver() != 0 || ORXDMXIF_InitModule() != 0) return false;
        Self() = this;
        return ORXDMXIF_TableClientRegister(&client_, &Collector::Delivered) == 0;
    }

    // One pass over the packets with these requests; what each received, in the order asked.
    // False when a request could not be made or the pass did not drain within its bound.
    bool Pass(const std::vector<Want>& wants, const std::vector<uint8_t>& packets, std::vector<Received>* out) {
        Reset(wants);
        ORXSIM_DmxStats before, after;
        ORXSIM_DmxGetStats(0, &before);
        std::vector<uint32_t> ids;
        bool ok = MakeRequests(wants, &ids);
        if (ok) Inject(packets);
        ok = ok && Drained() && SentinelsBack();
        ORXSIM_DmxGetStats(0, &after);
        // Each chunk is served before the next, so a full channel means the tables are incomplete.
        if (after.ui8OverflowDropped != before.ui8OverflowDropped) {
            fprintf(stderr, "orxsi: %llu sections lost to full demux channels\n",
                    (unsigned long long)(after.ui8OverflowDropped - before.ui8OverflowDropped));
        }
        for (uint32_t id : ids) ORXDMXIF_TableRequestDelete(client_, id);
        std::lock_guard<std::mutex> lock(mutex_);
        *out = received_;
        received_.clear();
        return ok;
    }

private:
    static constexpr auto kDrainBound = std::chrono::seconds(20);
    static constexpr size_t kChunk = orxts::kPacket * 64;
    static constexpr int16_t kSentinelPid = 0x1FFE;

    struct Sentinel {
        uint16_t pid;
        Section bytes;
        bool back;
    };

    static Collector*& Self() {
        static Collector* self = nullptr;
        return self;
    }

    // Sections that no broadcast sends: an empty table of service or programme 0xFFFF in
    // version 31 (an EIT's with "orx" for its stream ids), a TDT and TOT of all-ones time.
    // Their arrival behind the file's last section tells that the serving task handled
    // everything before them.
    static Section LongSentinel(uint8_t tableId, const orxts::Bytes& body) {
        return orxts::LongSection(tableId, 0xFFFF, 0x1F, 0, 0, body);
    }
    static Section TimeSentinel(uint8_t tableId) {
        Section s = {tableId, 0x70, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        if (tableId == 0x73) s.insert(s.end(), {0xF0, 0x00, 0, 0, 0, 0});
        orxts::FinishSection(&s, tableId == 0x73);
        return s;
    }

    // Each serving task the requests use gets one sentinel: the demux task serves every kind
    // but EIT, TDT and TOT (through a catch-all request of its own), each of those its own task.
    void AddSentinels(const std::vector<Want>& wants) {
        sentinels_.clear();
        sentinels_.push_back({(uint16_t)kSentinelPid, LongSentinel(0x02, {0xFF, 0xFF, 0xF0, 0x00}), false});
        for (const Want& w : wants) {
            if (w.kind == ORXTABLE_EIT) {
                uint8_t id = w.tableIdCode == 0x40 ? 0x4E : w.tableIdCode == 0x170 ? 0x50 : 0x60;
                sentinels_.push_back({0x12, LongSentinel(id, {'o', 'r', 'x', 0xFF, 0, id}), false});
            } else if (w.kind == ORXTABLE_TDT || w.kind == ORXTABLE_TOT) {
                sentinels_.push_back({0x14, TimeSentinel(w.kind == ORXTABLE_TDT ? 0x70 : 0x73), false});
            }
        }
    }

    void Reset(const std::vector<Want>& wants) {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.clear();
        for (const Want& w : wants) received_.push_back({w, {}, {}});
        received_.push_back({WholeTable(ORXTABLE_PMT, kSentinelPid), {}, {}});
        received_.back().want.mode = ORXTABLE_MODE_EVERY;
        AddSentinels(wants);
    }

    bool MakeRequests(const std::vector<Want>& wants, std::vector<uint32_t>* ids) {
        std::vector<Want> all = wants;
        all.push_back(received_.back().want);
        for (uint32_t i = 0; i < all.size(); ++i) {
            ORXTABLE_RequestParams p = {};
            p.i4Kind = all[i].kind;
            p.ui2TableIdCode = all[i].tableIdCode;
            p.i2Pid = all[i].pid;
            p.ui4ExtensionFilter = all[i].byExtension ? 1 : 0;
            p.ui4Extension = all[i].extension;
            p.ui4TimeoutMs = ORXTABLE_NO_TIMEOUT;
            p.ui4Mode = all[i].mode;
            uint32_t id = ORXTABLE_NO_ID;
            if (ORXDMXIF_TableRequestCreate(client_, &p, i, &id) != 0) return false;
            ids->push_back(id);
            if (ORXDMXIF_TableRequestStart(client_, id) != 0) return false;
        }
        return true;
    }

    // Every section handed to a channel has been given back by the receive task (and so is
    // in its serving task's queue or served) or thrown away with a channel that a finished
    // request closed.
    static bool ChannelsEmpty() {
        ORXSIM_DmxStats st;
        ORXSIM_DmxGetStats(0, &st);
        return st.ui8Queued == st.ui8Released + st.ui8Discarded;
    }

    template <typename Done>
    static bool WaitFor(Done done) {
        auto end = std::chrono::steady_clock::now() + kDrainBound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            ORXOS_TaskDelayInMS(1);
        }
        return true;
    }

    // Chunks small enough that a serving task's queue never fills while the chunk is served.
    static void Inject(const std::vector<uint8_t>& packets) {
        for (size_t at = 0; at < packets.size(); at += kChunk) {
            size_t n = packets.size() - at < kChunk ? packets.size() - at : kChunk;
            ORXSIM_DmxInjectPackets(0, &packets[at], n);
            WaitFor(ChannelsEmpty);
        }
    }

    static bool Drained() { return WaitFor(ChannelsEmpty); }

    bool SentinelsBack() {
        for (const Sentinel& s : sentinels_) ORXSIM_DmxInjectSection(0, s.pid, s.bytes.data(), s.bytes.size());
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, kDrainBound, [this] {
            for (const Sentinel& s : sentinels_) {
                if (!s.back) return false;
            }
            return true;
        });
    }

    // Called with the mutex held: true when the section is a sentinel (now marked back).
    bool TakeSentinel(const Section& s) {
        for (Sentinel& sentinel : sentinels_) {
            if (sentinel.bytes == s) {
                sentinel.back = true;
                cv_.notify_all();
                return true;
            }
        }
        return false;
    }

    static Section Copy(const uint8_t* s) {
        size_t size = 3 + (((size_t)(s[1] & 0x0F) << 8) | s[2]);
        return Section(s, s + size);
    }

    void Store(uint32_t index, const ORXTABLE_SectionArray* sections) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index >= received_.size()) return;
        Received& r = received_[index];
        Table table(sections->ui4Count);
        for (uint32_t i = 0; i < sections->ui4Count; ++i) {
            if (sections->ppu1Sections[i]) table[i] = Copy(sections->ppu1Sections[i]);
        }
        if (r.want.mode == ORXTABLE_MODE_WHOLE_ONCE) {
            r.tables.push_back(table);
            return;
        }
        for (Section& s : table) {
            if (!s.empty() && !TakeSentinel(s)) r.sections.insert(s);
        }
    }

    static void Delivered(u32, u32, u32 status, u32 userParam, ORXTABLE_SectionArray* sections, u32) {
        if (status == ORXTABLE_COMPLETE && sections && Self()) Self()->Store(userParam, sections);
        if (sections) ORXDMXIF_TableFreeBuffer(sections);
    }

    u32 client_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Received> received_;
    std::vector<Sentinel> sentinels_;
};

}  // namespace orxsi

#endif
