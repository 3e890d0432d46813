// Test support for the acquisition path: the kernel, the bundled sample network behind the
// simulated tuner, and the demodulator manager, demux adaptation, demux manager and
// section-table manager started as the first start-up step starts them (once per process).
#ifndef ORX_TESTS_SUPPORT_ACQUISITION_ENV_H
#define ORX_TESTS_SUPPORT_ACQUISITION_ENV_H

#include <stdint.h>

#include <functional>
#include <string>

// The generated sample network of this build (build/<flavour>/network).
std::string ORXTEST_SampleNetworkDir();

// A network of two carriers whose streams are missing (each locks and carries nothing): the
// home carrier 306,000 kHz and 314,000 kHz, both 6,875 kS/s 64-QAM, for tests that store
// their own services on them. Made once per test program, removed when it ends; empty when
// it cannot be made.
std::string ORXTEST_TwoCarrierNetworkDir();

// Starts everything once per program; the stream replays `speed` times faster than real time.
// Every call also undoes what an earlier test of the program may have left: the sample network
// loaded again after a test of its own network, the tuner's lock delay, the replay running.
void ORXTEST_StartAcquisition(double speed);

// Tunes a carrier through the demodulator manager and waits (up to 10 s) for the lock.
// True when it locked.
bool ORXTEST_Tune(uint32_t freqKhz, uint32_t symbolRateKs, uint32_t modulationCode);

// Stops the replay of the locked carrier's stream and waits (up to 5 s) until demux 0 takes
// no more of its packets: a chunk may still be on its way when the replay is switched off.
// True when the replay went quiet.
bool ORXTEST_StopReplay();

// Feeds a real capture to demux 0 in small chunks, paced so that no channel overflows.
// A broadcast's carousel comes at a rate its receiver keeps up with; a test that reads
// beyond the channels gives `ready`, and each chunk waits (up to 10 s) until it says so.
// False when the capture is missing.
bool ORXTEST_InjectCapture(const char* name, const std::function<bool()>& ready = nullptr);

// A test of the simulated chip itself, in a program whose other tests run the driver on it:
// while the lease lives the test has the tuner to itself (load a network, reset, connect) and
// demux ORXTEST_LEASED_DMX on the tuner's port, which only the leasing thread's waits see.
// Its end gives the tuner state back and the demux free; the test destroys its own channels.
// Neither step touches demux 0, whose channels belong to the driver.
constexpr uint32_t ORXTEST_LEASED_DMX = 2;
class ORXTEST_ChipLease {
public:
    ORXTEST_ChipLease();
    ~ORXTEST_ChipLease();
    ORXTEST_ChipLease(const ORXTEST_ChipLease&) = delete;
    ORXTEST_ChipLease& operator=(const ORXTEST_ChipLease&) = delete;
    // True when the demux could be taken.
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

#endif
