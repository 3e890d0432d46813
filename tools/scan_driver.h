// Drives the database's scan on the simulated box without the screens, as the scan screen
// does: starts the kernel, the acquisition path and the database, tunes carriers and collects
// them. Used by orxscan and by the scan benchmark; one scan per process.
#ifndef ORX_TOOLS_SCAN_DRIVER_H
#define ORX_TOOLS_SCAN_DRIVER_H

#include <stdio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/bootprocess.h"
#include "db/collection.h"
#include "db/db_interface.h"
#include "db/db_manager.h"
#include "db/records.h"
#include "db/si_parse.h"
#include "db/user_db.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/sandbox.h"
#include "platform/hal/demod_manager.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"
#include "si/table_requests.h"
#include "tools/tune_wait.h"

namespace orxscan {

const int kLockWaitMs = 5000;
const int kCarrierWaitMs = 120000;

struct CarrierEvents {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<u32> events;   // stored (1) or failed (2), in order
};

inline CarrierEvents& Events() {
    static CarrierEvents events;
    return events;
}

inline int CarrierEvent(u32, u32 event, uintptr_t, u32, u32, u32) {
    if (event != ORXDB_EVENT_CARRIER_STORED && event != ORXDB_EVENT_CARRIER_FAILED) return 0;
    CarrierEvents& e = Events();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.events.push_back(event);
    e.cv.notify_all();
    return 0;
}

inline void IgnoreReboot() {}

inline u32 ModulationCode(u32 qam) {
    switch (qam) {
    case 16: return 5;
    case 32: return 6;
    case 64: return 7;
    case 128: return 8;
    default: return 9;
    }
}

// Starts the box (the sandbox root must be set): the stream replays `speed` times faster
// than real time and the table time-outs shrink by a quarter of that. True when the
// database is open; its handle in *handle.
inline bool StartBox(double speed, u32* handle) {
    ORXSBX_SetRebootAction(IgnoreReboot);
    if (ORXOS_KernelInit() != 0 || ORXOS_KernelStart() != 0 || BOOTPROCESS_InitMemoryForModules() != 0) return false;
    ORXSIM_DmxSetSpeed(speed);
    u32 divisor = (u32)(speed / 4);
    ORXTABLE_SetTimeoutDivisor(divisor ? divisor : 1);
    if (ORXDEMOD_Install(0) != 0 || ORXDMXIF_InitDemuxDriver() != 0 || ORXDMXIF_InitModule() != 0) return false;
    ORXDB_InitParams params = ORXDB_BuildInitParams(nullptr, CarrierEvent, nullptr);
    params.ui4BatGenre = 0;   // the tool lists carriers and services; no bouquet tables
    return ORXDBIF_DBInit(&params) == 0 && ORXDBIF_DBOpen(0, handle) == 0;
}

// Collects the tuned carrier; the carrier event that ends it (0 when none came).
inline u32 Collect(u32 handle, u32 nitOnScan) {
    CarrierEvents& e = Events();
    std::unique_lock<std::mutex> lock(e.mutex);
    e.events.clear();
    lock.unlock();
    if (ORXDBIF_StartCollectRequest(handle, 1, nitOnScan, 0) != 0) return 0;
    lock.lock();
    if (!e.cv.wait_for(lock, std::chrono::milliseconds(kCarrierWaitMs), [&e] { return !e.events.empty(); })) return 0;
    return e.events.front();
}

// What a scan did per carrier: its frequency, whether the NIT was collected with it, and the
// wall time of its collection (tuning left out).
struct CarrierTiming {
    u32 ui4Freq;
    bool bWithNit;
    double dSeconds;
};

inline u16 StoredServices() {
    u16 services = 0;
    ORXDB_GetTotalNoOfDigitalServices(&services);
    return services;
}

// Tunes and collects one carrier, telling on stderr how it goes (a long scan shows progress).
inline bool TuneAndCollect(u32 handle, u32 freq, u32 symbolRate, u32 modulation, u32 nitOnScan,
                           std::vector<CarrierTiming>* timings) {
    fprintf(stderr, "orxscan: %u kHz %u kS/s: tuning\n", (unsigned)freq, (unsigned)symbolRate);
    if (!orxtools::TuneAndWait(freq, symbolRate, modulation, kLockWaitMs)) {
        fprintf(stderr, "orxscan: %u kHz: not locked\n", (unsigned)freq);
        return false;
    }
    fprintf(stderr, "orxscan: %u kHz: locked, collecting\n", (unsigned)freq);
    u16 before = StoredServices();
    auto start = std::chrono::steady_clock::now();
    u32 event = Collect(handle, nitOnScan);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (timings) timings->push_back({freq, nitOnScan != 0, took.count()});
    if (event != ORXDB_EVENT_CARRIER_STORED) {
        fprintf(stderr, "orxscan: %u kHz: %s\n", (unsigned)freq, event ? "failed" : "gave no result");
        return false;
    }
    fprintf(stderr, "orxscan: %u kHz: stored, %d services\n", (unsigned)freq, (int)StoredServices() - (int)before);
    return true;
}

// What a NIT scan did: whether the carrier it started on was stored, and the NIT carriers
// that failed (did not lock or were not stored), in the NIT's order.
struct NitScanResult {
    bool bStartStored = false;
    std::vector<u32> failed;
};

// The NIT scan: the home carrier with its NIT, then every other carrier the NIT lists, in
// the NIT's order. An entry without a cable delivery descriptor (frequency 0, as operators
// list the home transport stream) is not tuned: like the home carrier it is already handled.
inline NitScanResult NitScan(u32 handle, const ORXSIM_Carrier& home, std::vector<CarrierTiming>* timings) {
    NitScanResult result;
    result.bStartStored =
        TuneAndCollect(handle, home.ui4FreqKhz, home.ui4SymbolRateKs, ModulationCode(home.ui4Qam), 1, timings);
    if (!result.bStartStored) return result;
    u16 listed = ORXDB_GetTotalTsFromNIT();
    std::vector<ORXDB_NitTsEntry> nit(listed);
    for (u16 i = 0; i < listed; ++i) {
        if (ORXDB_GetNITData(i, &nit[i]) != 0) nit[i].ui4Frequency = 0;
    }
    for (const ORXDB_NitTsEntry& e : nit) {
        if (e.ui4Frequency == 0 || e.ui4Frequency == home.ui4FreqKhz) continue;
        if (!TuneAndCollect(handle, e.ui4Frequency, e.ui4SymbolRate, e.ui4Modulation, 0, timings)) {
            result.failed.push_back(e.ui4Frequency);
        }
    }
    return result;
}

}  // namespace orxscan

#endif
