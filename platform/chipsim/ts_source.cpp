// Replays the TS file of the carrier the tuner holds locked into TS port 0, in a loop, paced
// at the file's own bit rate (from its PCR) times the speed factor.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/chipsim/chipsim_internal.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/network_time.h"
#include "platform/chipsim/ts_sync.h"

namespace {

constexpr size_t kTsPacket = 188;
constexpr uint32_t kDefaultBitRate = 2000000;   // files without PCR
constexpr size_t kChunkPackets = 64;

std::mutex gSourceMutex;
// Never destroyed: the replay may still run when the process exits.
std::thread* gSourceThread = nullptr;
std::atomic<bool> gbRunning{false};
std::atomic<bool> gbEnabled{true};
std::atomic<double> gSpeed{-1.0};   // < 0: not set yet, read from ORX_TS_SPEED
std::atomic<uint32_t> gui4PhaseSeed{0};   // 0: every lock starts the file at its beginning

struct Stream {
    int iCarrier = -1;
    uint32_t ui4Generation = 0;  // of the network the file was read from
    std::vector<uint8_t> data;
    double bitRate = kDefaultBitRate;
    size_t next = 0;             // packet index in the file
    uint64_t startMs = 0;
    uint64_t sent = 0;           // packets sent since startMs
    double streamSeconds = 0;    // stream (PCR) time fed since the network was loaded
    std::vector<uint8_t> chunk;  // the packets of one feed, their time tables restamped
};

bool ReadPcr(const uint8_t* pkt, uint32_t* pid, uint64_t* pcr) {
    if (pkt[0] != 0x47 || !(pkt[3] & 0x20) || pkt[4] < 7 || !(pkt[5] & 0x10)) return false;
    *pid = ((pkt[1] & 0x1F) << 8) | pkt[2];
    uint64_t base = ((uint64_t)pkt[6] << 25) | ((uint64_t)pkt[7] << 17) | ((uint64_t)pkt[8] << 9) |
                    ((uint64_t)pkt[9] << 1) | (pkt[10] >> 7);
    uint64_t ext = ((uint64_t)(pkt[10] & 1) << 8) | pkt[11];
    *pcr = base * 300 + ext;
    return true;
}

// Bit rate between the first and the last PCR of the first PCR PID of the file.
double BitRateFromPcr(const std::vector<uint8_t>& data) {
    size_t packets = data.size() / kTsPacket;
    bool found = false;
    uint32_t pcrPid = 0;
    size_t firstIndex = 0, lastIndex = 0;
    uint64_t firstPcr = 0, lastPcr = 0;
    for (size_t i = 0; i < packets; ++i) {
        uint32_t pid;
        uint64_t pcr;
        if (!ReadPcr(&data[i * kTsPacket], &pid, &pcr)) continue;
        if (!found) {
            found = true;
            pcrPid = pid;
            firstIndex = i;
            firstPcr = pcr;
        } else if (pid == pcrPid && pcr > firstPcr) {
            lastIndex = i;
            lastPcr = pcr;
        }
    }
    if (!found || lastIndex <= firstIndex) return 0;
    double seconds = (double)(lastPcr - firstPcr) / 27000000.0;
    return (double)(lastIndex - firstIndex) * kTsPacket * 8 / seconds;
}

// Replaces the raw bytes of a file with its packets as the TS input finds them, and says what
// it passed over, so that a damaged capture plays and is not silently shorter.
void TakeSyncedPackets(const char* path, std::vector<uint8_t>* data) {
    std::vector<uint8_t> packets(data->size());
    ORXSIM_TsSyncStats st;
    size_t count = ORXSIM_TsSyncPackets(data->data(), data->size(), packets.data(), &st);
    packets.resize(count * kTsPacket);
    if (count == 0 || st.ui4SyncLosses || st.ui4CutBytes || st.ui8SkippedBytes > st.ui4Stride - kTsPacket) {
        fprintf(stderr, "chipsim: %s: %zu packets of %u bytes, %llu bytes without sync, %u sync losses, last %u bytes cut\n",
                path, count, (unsigned)st.ui4Stride, (unsigned long long)st.ui8SkippedBytes, (unsigned)st.ui4SyncLosses,
                (unsigned)st.ui4CutBytes);
    }
    data->swap(packets);
}

bool LoadStream(int carrierIndex, Stream* s) {
    ORXSIM_Carrier carrier;
    s->data.clear();
    if (!ORXSIM_NetworkCarrier(carrierIndex, &carrier)) return false;
    FILE* file = fopen(carrier.acTsPath, "rb");
    if (!file) {
        fprintf(stderr, "chipsim: cannot read %s\n", carrier.acTsPath);
        return false;
    }
    uint8_t buffer[kTsPacket * 256];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) s->data.insert(s->data.end(), buffer, buffer + got);
    fclose(file);
    TakeSyncedPackets(carrier.acTsPath, &s->data);
    double fromPcr = BitRateFromPcr(s->data);
    s->bitRate = carrier.ui4BitRate ? carrier.ui4BitRate : fromPcr > 0 ? fromPcr : kDefaultBitRate;
    return !s->data.empty();
}

double Speed() {
    double speed = gSpeed.load();
    if (speed < 0) {
        const char* env = getenv("ORX_TS_SPEED");
        speed = env && *env ? atof(env) : 1.0;
        if (speed < 0) speed = 1.0;
        gSpeed = speed;
    }
    return speed;
}

void Restart(Stream* s, bool loop) {
    s->next = 0;
    s->startMs = ORXSIM_NowMs();
    s->sent = 0;
    ORXSIM_DmxRestartPort(0, loop);
}

// The packet a lock starts the replay at: the file's first, or with a phase seed set a random
// one, as a receiver that tunes in meets the broadcast anywhere in its repetitions. Only the
// replay thread calls it.
size_t StartPacket(const Stream& s) {
    static std::minstd_rand rng;
    static uint32_t seeded = 0;
    uint32_t seed = gui4PhaseSeed.load();
    size_t packets = s.data.size() / kTsPacket;
    if (seed == 0 || packets == 0) return 0;
    if (seed != seeded) {
        rng.seed(seed);
        seeded = seed;
    }
    return rng() % packets;
}

// Packets the stream owes the port by now.
uint64_t PacketsDue(const Stream& s, double speed) {
    if (speed <= 0) return s.sent + kChunkPackets;
    double elapsed = (double)(ORXSIM_NowMs() - s.startMs) / 1000.0;
    return (uint64_t)(elapsed * s.bitRate * speed / (kTsPacket * 8));
}

// Feeds `count` packets from the stream's position, each TDT and TOT carrying the running
// network time, and advances the stream time by their length at the file's bit rate.
void FeedChunk(Stream* s, size_t count, bool waitForRoom) {
    const double packetSeconds = kTsPacket * 8 / s->bitRate;
    s->chunk.assign(s->data.begin() + (long)(s->next * kTsPacket), s->data.begin() + (long)((s->next + count) * kTsPacket));
    for (size_t i = 0; i < count; ++i) ORXSIM_NetTimeRestamp(&s->chunk[i * kTsPacket], s->streamSeconds + i * packetSeconds);
    ORXSIM_DmxFeedPort(0, s->chunk.data(), count, waitForRoom);
    s->streamSeconds += count * packetSeconds;
}

void SourceLoop() {
    // The simulator's threads carry "sim-", so the product's share of the processor shows apart.
    pthread_setname_np(pthread_self(), "sim-replay");
    Stream s;
    while (gbRunning) {
        int carrier = gbEnabled ? ORXSIM_TunerLockedCarrier() : -1;
        uint32_t generation = ORXSIM_NetworkGeneration();
        if (carrier != s.iCarrier || generation != s.ui4Generation) {
            // The network time runs on over retunes; a new network starts its own.
            if (generation != s.ui4Generation) {
                ORXSIM_NetTimeReset();
                s.streamSeconds = 0;
            }
            s.iCarrier = carrier;
            s.ui4Generation = generation;
            if (carrier >= 0 && !LoadStream(carrier, &s)) s.data.clear();
            Restart(&s, false);
            s.next = StartPacket(s);
        }
        if (s.iCarrier < 0 || s.data.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        double speed = Speed();
        uint64_t due = PacketsDue(s, speed);
        if (due <= s.sent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        size_t total = s.data.size() / kTsPacket;
        size_t count = (size_t)(due - s.sent);
        if (count > kChunkPackets) count = kChunkPackets;
        if (count > total - s.next) count = total - s.next;
        FeedChunk(&s, count, speed <= 0);
        s.next += count;
        s.sent += count;
        if (s.next == total) {
            // Keep the pacing clock running across the loop so the rate stays even.
            uint64_t sent = s.sent, start = s.startMs;
            Restart(&s, true);
            s.sent = sent;
            s.startMs = start;
        }
    }
}

}  // namespace

void ORXSIM_TsSourceStart(void) {
    std::lock_guard<std::mutex> lock(gSourceMutex);
    if (gbRunning) return;
    gbRunning = true;
    gSourceThread = new std::thread(SourceLoop);
}

void ORXSIM_TsSourceStop(void) {
    std::lock_guard<std::mutex> lock(gSourceMutex);
    if (!gbRunning) return;
    gbRunning = false;
    gSourceThread->join();
    delete gSourceThread;
    gSourceThread = nullptr;
}

extern "C" void ORXSIM_DmxSetSpeed(double factor) { gSpeed = factor < 0 ? 0 : factor; }

extern "C" void ORXSIM_DmxSetStreamEnabled(int enabled) { gbEnabled = enabled != 0; }

extern "C" void ORXSIM_DmxSetRandomPhase(uint32_t seed) { gui4PhaseSeed = seed; }
