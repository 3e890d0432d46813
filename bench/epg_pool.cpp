// How many schedule events the 4 MiB EPG pool holds: the bundled network's schedule scaled up
// (300 services, 7 days of half-hour programmes with a name and a short text) decoded into the
// event store until an allocation fails. A failed allocation empties the records of other
// carriers (here: every record, no carrier is being watched) and the pool returns to the
// records alone. Prints events stored, bytes per event and the pool's use.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "app/bootprocess.h"
#include "db/db_manager.h"
#include "db/event_store.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/os/memory.h"
#include "tools/ts_mux.h"

namespace {

const u32 kServices = 300;
const u32 kDays = 7;
const u32 kEventSeconds = 1800;
const u32 kEventsPerSection = 4;
const u32 kStartUtc = 1773820800u;   // the sample network's first day, 08:00 UTC

typedef std::vector<u8> Bytes;

void PutU16(Bytes& b, u32 v) {
    b.push_back((u8)(v >> 8));
    b.push_back((u8)v);
}

// One event with a short-event descriptor, as the sample network's generator writes them.
void PutEvent(Bytes& b, u32 service, u32 id, u32 startUtc) {
    std::string name = "Orvex " + std::to_string(service) + " programme " + std::to_string(id);
    std::string text = "Episode " + std::to_string(id) + " on Orvex " + std::to_string(service) + ".";
    Bytes d = {'e', 'n', 'g', (u8)name.size()};
    d.insert(d.end(), name.begin(), name.end());
    d.push_back((u8)text.size());
    d.insert(d.end(), text.begin(), text.end());
    u32 mjd = orxts::MjdOf(startUtc), secs = startUtc % 86400;
    PutU16(b, id);
    PutU16(b, mjd);
    for (u8 x : {orxts::BcdByte(secs / 3600), orxts::BcdByte(secs / 60 % 60), orxts::BcdByte(secs % 60),
                 orxts::BcdByte(kEventSeconds / 3600), orxts::BcdByte(kEventSeconds / 60 % 60), orxts::BcdByte(0)})
        b.push_back(x);
    PutU16(b, 0x8000u | (u32)(d.size() + 2));
    b.push_back(0x4D);
    b.push_back((u8)d.size());
    b.insert(b.end(), d.begin(), d.end());
}

// A schedule section of table 0x50 + day / 4 with its CRC.
Bytes ScheduleSection(u32 service, u32 firstEvent) {
    u32 start = kStartUtc + firstEvent * kEventSeconds;
    u8 tableId = (u8)(0x50 + (start - kStartUtc) / (4 * 86400));
    Bytes body;
    for (u32 k = 0; k < kEventsPerSection; ++k) PutEvent(body, service, firstEvent + k + 1, start + k * kEventSeconds);
    u32 length = 11 + (u32)body.size() + 4;
    Bytes s = {tableId, (u8)(0xF0 | (length >> 8)), (u8)length};
    PutU16(s, service);
    s.push_back(0xC1);
    s.push_back((u8)(firstEvent / kEventsPerSection));
    s.push_back(0xFF);
    PutU16(s, 1);
    PutU16(s, 1);
    s.push_back(0xFF);
    s.push_back(0x51);
    s.insert(s.end(), body.begin(), body.end());
    u32 crc = ORXSIM_Crc32(s.data(), s.size());
    for (int i = 0; i < 4; ++i) s.push_back((u8)(crc >> (24 - 8 * i)));
    return s;
}

u32 PoolUsed() {
    ORXOS_PartitionStatus st = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_EPG, &st);
    return st.ui4Used;
}

u32 StoredEvents() {
    u32 n = 0;
    for (u32 i = 0; i < ORXEIT_GetStoreCapacity(); ++i) n += ORXEIT_GetServiceEpg((u16)i)->ui2ScheduleCount;
    return n;
}

struct Fill {
    u32 ui4Peak;         // events stored before the first failed allocation
    u32 ui4PeakUsed;     // pool bytes then
    u32 ui4After;        // events left after the failed allocation's rule
    u32 ui4AfterUsed;
};

// Feeds the whole scaled schedule, section by section, until the store reports no memory.
Fill FillStore(const std::vector<Bytes>& sections, const std::vector<u32>& serviceOf) {
    Fill f = {0, 0, 0, 0};
    for (size_t i = 0; i < sections.size(); ++i) {
        u32 before = StoredEvents(), used = PoolUsed();
        const u8* p = sections[i].data();
        u32 size = (u32)sections[i].size();
        ORXDVBPSI_SectionList list = {1, &p, &size};
        ORXDB_ParseEITData(0, &list, (u16)serviceOf[i], 1);
        if (StoredEvents() < before) {
            f.ui4Peak = before;
            f.ui4PeakUsed = used;
            break;
        }
        f.ui4Peak = StoredEvents();
        f.ui4PeakUsed = PoolUsed();
    }
    f.ui4After = StoredEvents();
    f.ui4AfterUsed = PoolUsed();
    return f;
}

std::vector<Bytes> gSections;
std::vector<u32> gServiceOf;
u32 gRecordsUsed = 0;
Fill gFill = {0, 0, 0, 0};

void BM_EpgPoolFill(benchmark::State& state) {
    for (auto _ : state) {
        gFill = FillStore(gSections, gServiceOf);
        ORXEIT_FreeAllEpgInfoInDB(0);
    }
    state.counters["events"] = gFill.ui4Peak;
}
BENCHMARK(BM_EpgPoolFill)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    BOOTPROCESS_InitMemoryForModules();
    gstCntlStruct.stShared.ui1Switches = 2 << 1;   // two schedule tables: 7 EPG days
    u32 r = ORXEIT_InitStore(ORXDB_SERVICE_CAPACITY);
    if (r != 0 && r != 1) {
        fprintf(stderr, "no event store (%u)\n", r);
        return 1;
    }
    gRecordsUsed = PoolUsed();
    for (u32 day = 0; day < kDays; ++day) {
        for (u32 s = 0; s < kServices; ++s) {
            for (u32 e = day * 48; e < (day + 1) * 48; e += kEventsPerSection) {
                gSections.push_back(ScheduleSection(s + 1, e));
                gServiceOf.push_back(s);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ORXOS_PartitionStatus st = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_EPG, &st);
    u32 offered = kServices * kDays * 48;
    printf("EPG pool %u bytes; %u service records take %u bytes\n", st.ui4Total, ORXEIT_GetStoreCapacity(), gRecordsUsed);
    printf("events offered %u (%u services x %u days), stored before the pool was full %u\n", offered, kServices,
           kDays, gFill.ui4Peak);
    printf("pool used then %u bytes, %.1f bytes per event\n", gFill.ui4PeakUsed,
           gFill.ui4Peak ? (double)(gFill.ui4PeakUsed - gRecordsUsed) / gFill.ui4Peak : 0.0);
    printf("after the failed allocation: %u events kept, pool used %u bytes (%s)\n", gFill.ui4After,
           gFill.ui4AfterUsed, PoolUsed() == gRecordsUsed ? "no leak once emptied" : "LEAK");
    return PoolUsed() == gRecordsUsed ? 0 : 1;
}
