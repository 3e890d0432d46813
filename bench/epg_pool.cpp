// How many schedule events the 4 MiB EPG pool holds: a schedule of 300 services over 7 days
// of half-hour programmes decoded into the event store until an allocation fails, twice:
// with the bundled network's synthetic texts (a name and a short text) and with the texts of
// a real broadcast (the event descriptors of the fr-dvbt-multi4 capture of
// shared/testdata/real/, taken in turn). A failed allocation empties the records of other
// carriers (here: every record, no carrier is being watched) and the pool must return to the
// records alone. Prints events stored, bytes and events per MiB for both, beside Neutrino's
// default EPG limit of 30,000 events.
// Then the event guide over a full store: 1,200 TV services on 4 carriers, the present and
// following events of the first rows, the schedule of every service fed until the pool is full
// (the watched carrier keeps its events), and the guide's opening, a RIGHT, a DOWN, a CH- and
// one one-second update, each beside one PAL frame (20 ms) and a full-screen compose of the
// same run. On the full pool the guide gets names without the texts it cannot copy, and the
// store keeps its event count.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/bootprocess.h"
#include "bench/ui_bench.h"
#include "db/db_manager.h"
#include "db/event_store.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/hal/av_module.h"
#include "platform/hal/key_table.h"
#include "platform/os/memory.h"
#include "screens/viewing/event_guide.h"
#include "si/time_manager.h"
#include "support/si_sections.h"
#include "tools/ts_mux.h"

namespace {

const u32 kServices = 300;
const u32 kDays = 7;
const u32 kEventsPerDay = 48;
const u32 kEventSeconds = 1800;
const u32 kEventsPerSection = 4;
const u32 kStartUtc = 1773820800u;   // the sample network's first day, 08:00 UTC
const u32 kNeutrinoDefaultEvents = 30000;
const u32 kGuideCarriers = 4, kGuideServicesPerCarrier = 300, kGuideRows = 8;
const char kCapture[] = "fr-dvbt-multi4-si.ts";

void PutU16(Bytes& b, u32 v) {
    b.push_back((u8)(v >> 8));
    b.push_back((u8)v);
}

// The descriptors of one event: a short-event descriptor, as the sample network's generator
// writes them.
Bytes SyntheticDescriptors(u32 service, u32 id) {
    std::string name = "Orvex " + std::to_string(service) + " programme " + std::to_string(id);
    std::string text = "Episode " + std::to_string(id) + " on Orvex " + std::to_string(service) + ".";
    Bytes d = {'e', 'n', 'g', (u8)name.size()};
    d.insert(d.end(), name.begin(), name.end());
    d.push_back((u8)text.size());
    d.insert(d.end(), text.begin(), text.end());
    Bytes loop = {0x4D, (u8)d.size()};
    loop.insert(loop.end(), d.begin(), d.end());
    return loop;
}

void PutEvent(Bytes& b, u32 id, u32 startUtc, const Bytes& descriptors) {
    u32 mjd = orxts::MjdOf(startUtc), secs = startUtc % 86400;
    PutU16(b, id);
    PutU16(b, mjd);
    for (u8 x : {orxts::BcdByte(secs / 3600), orxts::BcdByte(secs / 60 % 60), orxts::BcdByte(secs % 60),
                 orxts::BcdByte(kEventSeconds / 3600), orxts::BcdByte(kEventSeconds / 60 % 60), orxts::BcdByte(0)})
        b.push_back(x);
    PutU16(b, 0x8000u | (u32)descriptors.size());
    b.insert(b.end(), descriptors.begin(), descriptors.end());
}

// A schedule section of table 0x50 + day / 4 (or of `table`) with its CRC around the events'
// bytes.
Bytes ScheduleSection(u32 service, u32 firstEvent, u8 number, const Bytes& events, int table = -1) {
    u32 start = kStartUtc + firstEvent * kEventSeconds;
    u8 tableId = table >= 0 ? (u8)table : (u8)(0x50 + (start - kStartUtc) / (4 * 86400));
    u32 length = 11 + (u32)events.size() + 4;
    Bytes s = {tableId, (u8)(0xF0 | (length >> 8)), (u8)length};
    PutU16(s, service);
    s.push_back(0xC1);
    s.push_back(number);
    s.push_back(0xFF);
    PutU16(s, 1);
    PutU16(s, 1);
    s.push_back(0xFF);
    s.push_back(0x51);
    s.insert(s.end(), events.begin(), events.end());
    u32 crc = ORXSIM_Crc32(s.data(), s.size());
    for (int i = 0; i < 4; ++i) s.push_back((u8)(crc >> (24 - 8 * i)));
    return s;
}

// The scaled schedule, section by section, day by day: each service's half-hour events, up to
// four to a section as long as the section stays within 4,096 bytes.
class ScheduleFeed {
public:
    using Descriptors = std::function<Bytes(u32 service, u32 id)>;
    explicit ScheduleFeed(Descriptors descriptors, u32 services = kServices)
        : descriptors_(std::move(descriptors)), services_(services) {}
    // The next section and the store index of its service; false after the last.
    bool Next(Bytes* section, u16* serviceIndex) {
        if (day_ == kDays) return false;
        u32 service = service_ + 1, first = day_ * kEventsPerDay + event_;
        Bytes events;
        u32 count = 0;
        while (count < kEventsPerSection && event_ < kEventsPerDay) {
            Bytes one;
            u32 id = first + count + 1;
            PutEvent(one, id, kStartUtc + (first + count) * kEventSeconds, descriptors_(service, id));
            if (count > 0 && 18 + events.size() + one.size() > 4096) break;
            events.insert(events.end(), one.begin(), one.end());
            ++count;
            ++event_;
        }
        *section = ScheduleSection(service, first, (u8)number_++, events);
        *serviceIndex = (u16)service_;
        if (event_ == kEventsPerDay) Advance();
        return true;
    }

private:
    void Advance() {
        event_ = 0;
        number_ = 0;
        if (++service_ == services_) {
            service_ = 0;
            ++day_;
        }
    }
    Descriptors descriptors_;
    u32 services_;
    u32 day_ = 0, service_ = 0, event_ = 0, number_ = 0;
};

// The descriptor loops of every event of the capture's good EIT sections, each once.
std::vector<Bytes> CaptureDescriptors() {
    std::vector<Bytes> loops;
    std::set<Bytes> seen;
    std::string path = SiCapturePath(kCapture);
    for (const Bytes& s : path.empty() ? std::vector<Bytes>() : SiCaptureSections(path, 0x12)) {
        u32 size = 0;
        if (s.empty() || s[0] < 0x4E || s[0] > 0x6F || ORXDVBPSI_CheckSection(s.data(), (u32)s.size(), &size) != 0) {
            continue;
        }
        for (u32 p = 14; p + 12 <= size - 4;) {
            u32 length = ((u32)(s[p + 10] & 0x0F) << 8) | s[p + 11];
            Bytes loop(s.begin() + p + 12, s.begin() + p + 12 + length);
            if (seen.insert(loop).second) loops.push_back(loop);
            p += 12 + length;
        }
    }
    return loops;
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

// Feeds the schedule, section by section, until the store reports no memory.
Fill FillStore(ScheduleFeed feed) {
    Fill f = {0, 0, 0, 0};
    Bytes section;
    u16 serviceIndex = 0;
    while (feed.Next(&section, &serviceIndex)) {
        u32 before = StoredEvents(), used = PoolUsed();
        const u8* p = section.data();
        u32 size = (u32)section.size();
        ORXDVBPSI_SectionList list = {1, &p, &size};
        ORXDB_ParseEITData(0, &list, serviceIndex, 1);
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

std::vector<Bytes> gCaptureDescriptors;
u32 gRecordsUsed = 0;
Fill gSynthetic = {0, 0, 0, 0};
Fill gCaptured = {0, 0, 0, 0};

ScheduleFeed SyntheticFeed() { return ScheduleFeed(SyntheticDescriptors); }
ScheduleFeed CapturedFeed() {
    auto next = std::make_shared<size_t>(0);
    return ScheduleFeed([next](u32, u32) { return gCaptureDescriptors[(*next)++ % gCaptureDescriptors.size()]; });
}

void BM_EpgPoolFillSynthetic(benchmark::State& state) {
    for (auto _ : state) {
        gSynthetic = FillStore(SyntheticFeed());
        ORXEIT_FreeAllEpgInfoInDB(0);
    }
    state.counters["events"] = gSynthetic.ui4Peak;
}
BENCHMARK(BM_EpgPoolFillSynthetic)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EpgPoolFillCaptureTexts(benchmark::State& state) {
    if (gCaptureDescriptors.empty()) {
        state.SkipWithError("no capture");
        return;
    }
    for (auto _ : state) {
        gCaptured = FillStore(CapturedFeed());
        ORXEIT_FreeAllEpgInfoInDB(0);
    }
    state.counters["events"] = gCaptured.ui4Peak;
}
BENCHMARK(BM_EpgPoolFillCaptureTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- The event guide over a full pool ----

u32 gGuideEventsBefore = 0, gGuideEventsAfter = 0, gGuidePoolUsed = 0, gGuideEntries = 0;
bool gGuideTextsMissing = false;

void StoreSection(const Bytes& section, u16 serviceIndex) {
    const u8* p = section.data();
    u32 size = (u32)section.size();
    ORXDVBPSI_SectionList list = {1, &p, &size};
    ORXDB_ParseEITData(0, &list, serviceIndex, 1);
}

// The first rows' present and following events (the first two half hours), then the whole
// schedule of every service, past the first failed allocation, so that the pool ends as full
// as the store's rule leaves it.
void FillForGuide() {
    for (u16 index = 0; index < kGuideRows; ++index) {
        for (u8 n = 0; n < 2; ++n) {
            Bytes event;
            PutEvent(event, n + 1u, kStartUtc + n * kEventSeconds, SyntheticDescriptors(index + 1u, n + 1u));
            StoreSection(ScheduleSection(index + 1u, n, n, event, 0x4E), index);
        }
    }
    ScheduleFeed feed(SyntheticDescriptors, kGuideCarriers * kGuideServicesPerCarrier);
    Bytes section;
    u16 serviceIndex = 0;
    while (feed.Next(&section, &serviceIndex)) StoreSection(section, serviceIndex);
}

void GuideStartOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    UIBENCH_StartMenusOverStore(kGuideCarriers, kGuideServicesPerCarrier);
    ORXAVIF_Init(0, 0, 0, 0);
    ORXAVIF_Open(0, &gui4AVInstHandle);
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(0);
    if (!inst->pstEpgMutex) inst->pstEpgMutex = ORXOS_CreateMutex(0);
    gpstUserDBInfoStruct->ui2CurrentTp = 0;
    giSysTime = kStartUtc + 600;
    ORXTOTMGR_SetDefaultOffset(0);
    FillForGuide();
    gGuidePoolUsed = PoolUsed();
}

// The events the store holds before and after one opening of the guide, and whether an entry
// of the last page loaded has its name while its texts could not be copied.
void CheckGuideOnFullPool() {
    gGuideEventsBefore = StoredEvents();
    ORXAPP_EPG_Dialog(0);
    gGuideEventsAfter = StoredEvents();
    gGuideEntries = gstEventListInfo.ui2Count;
    for (u32 i = 0; i < gstEventListInfo.ui2Count; ++i) {
        const ORXEIT_EventInfo& e = gstEventListInfo.astEvents[i];
        if (e.acName[0] && !e.pu1ShortText) gGuideTextsMissing = true;
    }
    ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
}

void BM_GuideComposeAndFlip(benchmark::State& state) {
    GuideStartOnce();
    UIBENCH_ComposeAndFlip(state);
}
BENCHMARK(BM_GuideComposeAndFlip);

void BM_GuideOpen(benchmark::State& state) {
    GuideStartOnce();
    CheckGuideOnFullPool();
    UIBENCH_Measure(state, [&state] {
        if (ORXAPP_EPG_Dialog(0) != 0) state.SkipWithError("the guide did not open");
        ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
    });
}
BENCHMARK(BM_GuideOpen);

// One key in the open guide, as the UI task hands it to the dialog.
void GuideKey(benchmark::State& state, u32 key) {
    GuideStartOnce();
    ORXAPP_EPG_Dialog(0);
    ORXGFX_Dlg* guide = ghEPGDialog;
    UIBENCH_Measure(state, [guide, key] { ORXGFX_KeyHandling(guide, ORXGFX_CLASS_KEY_DOWN, key); });
    ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
}

// RIGHT moves through the page's cells and turns to the next page after its last one.
void BM_GuideRight(benchmark::State& state) { GuideKey(state, ORX_VK_KEY_RIGHT); }
BENCHMARK(BM_GuideRight);
void BM_GuideDown(benchmark::State& state) { GuideKey(state, ORX_VK_KEY_DOWN); }
BENCHMARK(BM_GuideDown);
void BM_GuideChannelDown(benchmark::State& state) { GuideKey(state, ORX_VK_KEY_CH_DOWN); }
BENCHMARK(BM_GuideChannelDown);

void BM_GuideUpdate(benchmark::State& state) {
    GuideStartOnce();
    ORXAPP_EPG_Dialog(0);
    ORXGFX_Dlg* guide = ghEPGDialog;
    if (CURRENTSTATESPROGRESSBAR) state.SkipWithError("no present event: the update has nothing to do");
    UIBENCH_Measure(state, [guide] { ORXAPP_EPG_DialogTimerHandling(guide); });
    ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
}
BENCHMARK(BM_GuideUpdate);

// One fill's figures; false when the pool did not return to the records alone.
bool PrintFill(const char* what, const Fill& f) {
    double perEvent = f.ui4Peak ? (double)(f.ui4PeakUsed - gRecordsUsed) / f.ui4Peak : 0.0;
    printf("%s: %u events stored before the pool was full, pool used %u bytes\n", what, f.ui4Peak, f.ui4PeakUsed);
    printf("  %.1f bytes per event, %.0f events per MiB; %.0f%% of Neutrino's default EPG limit of 30,000 events\n",
           perEvent, perEvent > 0 ? 1048576.0 / perEvent : 0.0, 100.0 * f.ui4Peak / kNeutrinoDefaultEvents);
    bool clean = f.ui4AfterUsed == gRecordsUsed;
    printf("  after the failed allocation: %u events kept, pool used %u bytes (%s)\n", f.ui4After, f.ui4AfterUsed,
           clean ? "no leak once emptied" : "LEAK");
    return clean;
}

}  // namespace

int main(int argc, char** argv) {
    UIBENCH_StartOnce(nullptr);
    gstCntlStruct.stShared.ui1Switches = 2 << 1;   // two schedule tables: 7 EPG days
    u32 r = ORXEIT_InitStore(ORXDB_SERVICE_CAPACITY);
    if (r != 0 && r != 1) {
        fprintf(stderr, "no event store (%u)\n", r);
        return 1;
    }
    gRecordsUsed = PoolUsed();
    gCaptureDescriptors = CaptureDescriptors();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ORXOS_PartitionStatus st = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_EPG, &st);
    printf("EPG pool %u bytes; %u service records take %u bytes\n", st.ui4Total, ORXEIT_GetStoreCapacity(), gRecordsUsed);
    printf("events offered: %u (%u services x %u days of half-hour programmes)\n", kServices * kDays * kEventsPerDay,
           kServices, kDays);
    bool clean = PrintFill("synthetic texts (the sample network's)", gSynthetic);
    printf("%zu distinct event descriptor loops from %s\n", gCaptureDescriptors.size(), kCapture);
    clean = PrintFill("a real broadcast's texts", gCaptured) && clean;
    printf("guide over %u services, pool used %u of %u bytes: %u events in the store before opening, %u after;"
           " %u entries on the last page loaded, %s\n", kGuideCarriers * kGuideServicesPerCarrier, gGuidePoolUsed,
           st.ui4Total, gGuideEventsBefore, gGuideEventsAfter, gGuideEntries,
           gGuideTextsMissing ? "names shown without the texts the pool could not copy" : "every text copied");
    return clean && gGuideEventsBefore == gGuideEventsAfter ? 0 : 1;
}
