// The SI decode path on a real broadcast's EIT (the fr-dvbt-multi4 capture of
// shared/testdata/real/, PID 0x12), beside the library it wraps, in the same run:
// - libdvbpsi's bare decode: every EIT packet of the capture pushed into a library handle
//   with an EIT decoder for each sub-table (the library assembles the sections, checks their
//   CRC and decodes each table version once);
// - the EIT tasks' path: every section of the capture that the demux's CRC check lets through
//   (the EIT channels discard a damaged one), in arrival order, handed over as the table
//   manager delivers it (a pool-4 section array) to the present/following or the schedule
//   worker, which checks, parses and stores it in the event store as the box does;
// - each distinct section once: the check and parse alone (ORXDB_ParseEITData), the least
//   the store's own decoding can cost.
// Each pass starts from an empty store and is timed in the thread's CPU time. Figures are EIT
// packets of the capture per second of one core; the ratios are the project's speed over
// libdvbpsi's (goal for the tasks' path: 0.8 or more).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/bootprocess.h"
#include "bench/ratio_reporter.h"
#include "db/db_manager.h"
#include "db/eit_collection.h"
#include "db/event_store.h"
#include "db/records.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/os/memory.h"
#include "platform/os/sync.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"
#include "si/time_manager.h"
#include "support/si_sections.h"
// After the library's other headers, which the additions include: eit.h needs them first
// and they refuse a second inclusion.
#include <dvbpsi/eit.h>

namespace {

const char kCapture[] = "fr-dvbt-multi4-si.ts";
const u16 kEitPid = 0x12;
const u32 kCaptureUtc = 1548161469u;   // its first TDT, 2019-01-22 12:51:09 UTC
const i32 kCaptureOffset = 3600;       // its TOT: FRA, +01:00
const size_t kDeliveriesAtOnce = 32;   // pool 4 holds the deliveries of one batch

struct Capture {
    std::vector<Bytes> packets;    // the EIT PID's TS packets
    std::vector<Bytes> sections;   // their sections with a good CRC, in arrival order
    std::vector<Bytes> distinct;   // each of those once, in order of first arrival
    size_t damaged = 0;            // sections the demux's CRC check discards
};
Capture gCapture;

u16 Get16(const u8* p) { return (u16)((p[0] << 8) | p[1]); }
bool IsEit(const Bytes& s) { return s.size() >= 14 && s[0] >= 0x4E && s[0] <= 0x6F; }

bool LoadCapture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes packet(188);
    while (in.read(reinterpret_cast<char*>(packet.data()), 188)) {
        if (packet[0] == 0x47 && (((packet[1] & 0x1F) << 8) | packet[2]) == kEitPid) gCapture.packets.push_back(packet);
    }
    std::set<Bytes> seen;
    for (Bytes& s : SiCaptureSections(path, kEitPid)) {
        if (!IsEit(s)) continue;
        if (ORXSIM_Crc32(s.data(), s.size()) != 0) {
            ++gCapture.damaged;
            continue;
        }
        if (seen.insert(s).second) gCapture.distinct.push_back(s);
        gCapture.sections.push_back(std::move(s));
    }
    return !gCapture.packets.empty() && !gCapture.sections.empty();
}

// One carrier per transport stream the EIT names, with the services it names.
bool StoreServices() {
    std::map<u16, std::set<u16>> services;
    for (const Bytes& s : gCapture.distinct) services[Get16(&s[8])].insert(Get16(&s[3]));
    for (const auto& [tsId, ids] : services) {
        ORXDB_TransponderInfo tp = {};
        tp.ui2TsId = tsId;
        std::vector<ORXDB_ServiceInfo> list;
        for (u16 id : ids) {
            ORXDB_ServiceInfo svc = {};
            svc.ui2ProgNo = id;
            list.push_back(svc);
        }
        if (ORXDB_AppendTransponder(&tp, list.data(), (u32)list.size()) != 0) return false;
    }
    return true;
}

bool StartStore() {
    if (ORXOS_KernelStart() != 0 || BOOTPROCESS_InitMemoryForModules() != 0) return false;
    if (ORXDB_InitStore(ORXDB_SERVICE_CAPACITY) != 0 || !StoreServices()) return false;
    gstCntlStruct.stShared.ui1Switches = 2 << 1;   // two schedule tables: 7 EPG days
    u32 r = ORXEIT_InitStore(ORXDB_SERVICE_CAPACITY);
    if (r != 0 && r != 1) return false;   // 1: no table manager in this program
    ORXDBMGR_GetInstance(0)->pstEpgMutex = ORXOS_CreateMutex(0);
    gstCntlStruct.stShared.ui4EitState = ORXDB_STATE_COLLECTING;
    ORXTOTMGR_SetDefaultOffset(kCaptureOffset);
    giSysTime = kCaptureUtc;
    return true;
}

// The calling thread's CPU time: on a machine that other work loads, the time one core
// spends on a pass, without the time the scheduler gives to others.
double CpuSeconds() {
    timespec t = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

// ---- libdvbpsi ----

void DropEit(void*, dvbpsi_eit_t* eit) { dvbpsi_eit_delete(eit); }

void NewSubtable(dvbpsi_t* h, uint8_t tableId, uint16_t extension, void*) {
    if (tableId >= 0x4E && tableId <= 0x6F) dvbpsi_eit_attach(h, tableId, extension, DropEit, nullptr);
}

void BM_LibdvbpsiDecode(benchmark::State& state) {
    for (auto _ : state) {
        double start = CpuSeconds();
        dvbpsi_t* h = dvbpsi_new(nullptr, DVBPSI_MSG_NONE);
        dvbpsi_AttachDemux(h, NewSubtable, nullptr);
        for (Bytes& p : gCapture.packets) dvbpsi_packet_push(h, p.data());
        dvbpsi_DetachDemux(h);
        dvbpsi_delete(h);
        state.SetIterationTime(CpuSeconds() - start);
    }
    state.SetItemsProcessed((int64_t)(state.iterations() * gCapture.packets.size()));
}

// ---- the project ----

// A delivery as the table manager hands it over (module pool 4), owned by the receiver.
ORXTABLE_SectionArray* Delivery(const Bytes& section) {
    auto* array = static_cast<ORXTABLE_SectionArray*>(ORXCOM_MemAlloc(ORXCOM_MODULE_DMXMGR, sizeof(ORXTABLE_SectionArray)));
    auto** pointers = static_cast<u8**>(ORXCOM_MemAlloc(ORXCOM_MODULE_DMXMGR, sizeof(u8*)));
    auto* copy = static_cast<u8*>(ORXCOM_MemAlloc(ORXCOM_MODULE_DMXMGR, (u32)section.size()));
    if (!array || !pointers || !copy) {
        for (void* b : {(void*)array, (void*)pointers, (void*)copy}) ORXCOM_DeAlloc(ORXCOM_MODULE_DMXMGR, b);
        return nullptr;
    }
    memcpy(copy, section.data(), section.size());
    pointers[0] = copy;
    *array = {1, pointers};
    return array;
}

// The worker that the router hands the section to; the schedule of other transport streams
// has none in this configuration, so its sections are lost (and freed).
void HandOver(ORXTABLE_SectionArray* delivery) {
    u8 tableId = delivery->ppu1Sections[0][0];
    ORXEIT_WorkerMessage m = {0, 0, ORXEIT_WORK_SECTIONS, 0, delivery, 0};
    if (tableId == 0x4E || tableId == 0x4F) ORXEIT_HandlePfMessage(0, &m);
    else if (tableId >= 0x50 && tableId <= 0x5F) ORXEIT_HandleScheduleMessage(0, &m);
    else ORXDMXIF_TableFreeBuffer(delivery);
}


void BM_EitTasksPath(benchmark::State& state) {
    std::vector<ORXTABLE_SectionArray*> batch;
    for (auto _ : state) {
        ORXEIT_FreeAllEpgInfoInDB(0);
        double took = 0;
        for (size_t first = 0; first < gCapture.sections.size(); first += kDeliveriesAtOnce) {
            batch.clear();
            for (size_t i = first; i < gCapture.sections.size() && i < first + kDeliveriesAtOnce; ++i) {
                ORXTABLE_SectionArray* d = Delivery(gCapture.sections[i]);
                if (!d) {
                    for (ORXTABLE_SectionArray* b : batch) ORXDMXIF_TableFreeBuffer(b);
                    state.SkipWithError("pool 4 is full");
                    return;
                }
                batch.push_back(d);
            }
            double start = CpuSeconds();
            for (ORXTABLE_SectionArray* d : batch) HandOver(d);
            took += CpuSeconds() - start;
        }
        state.SetIterationTime(took);
    }
    state.SetItemsProcessed((int64_t)(state.iterations() * gCapture.packets.size()));
}

void BM_EachSectionOnce(benchmark::State& state) {
    std::vector<u16> serviceOf;
    for (const Bytes& s : gCapture.distinct) serviceOf.push_back(ORXDB_GetServiceIndex(0, Get16(&s[3]), Get16(&s[8])));
    for (auto _ : state) {
        ORXEIT_FreeAllEpgInfoInDB(0);
        double start = CpuSeconds();
        for (size_t i = 0; i < gCapture.distinct.size(); ++i) {
            const u8* p = gCapture.distinct[i].data();
            u32 size = (u32)gCapture.distinct[i].size();
            ORXDVBPSI_SectionList one = {1, &p, &size};
            ORXDB_ParseEITData(0, &one, serviceOf[i], 1);
        }
        state.SetIterationTime(CpuSeconds() - start);
    }
    state.SetItemsProcessed((int64_t)(state.iterations() * gCapture.packets.size()));
}

BENCHMARK(BM_LibdvbpsiDecode)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EitTasksPath)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EachSectionOnce)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::string path = SiCapturePath(kCapture);
    if (path.empty() || !LoadCapture(path)) {
        fprintf(stderr, "no capture %s\n", kCapture);
        return 1;
    }
    if (!StartStore()) {
        fprintf(stderr, "the event store did not start\n");
        return 1;
    }
    printf("%s: %zu EIT packets, %zu sections with a good CRC (%zu distinct), %zu damaged\n", kCapture,
           gCapture.packets.size(), gCapture.sections.size(), gCapture.distinct.size(), gCapture.damaged);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSpeedRatio("EIT tasks' path:", "BM_EitTasksPath/manual_time", "BM_LibdvbpsiDecode/manual_time");
    reporter.PrintSpeedRatio("each section once:", "BM_EachSectionOnce/manual_time", "BM_LibdvbpsiDecode/manual_time");
    return 0;
}
