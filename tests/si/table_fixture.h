// A table client for tests: records every delivery and waits for them.
#ifndef ORX_TESTS_SI_TABLE_FIXTURE_H
#define ORX_TESTS_SI_TABLE_FIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/chipsim/dmx_sim.h"
#include "si/demux_interface.h"
#include "support/acquisition_env.h"
#include "tools/ts_mux.h"

// A NIT section of `network`; its number goes into the body too, so each section is distinct.
inline orxts::Bytes Nit(uint8_t version, uint8_t number, uint8_t last, uint16_t network = 0x1001,
                        bool currentNext = true) {
    orxts::Bytes body = {0xF0, 0x00, 0xF0, 0x00};
    body.push_back(number);
    return orxts::LongSection(0x40, network, version, number, last, body, currentNext);
}

struct TableDelivery {
    uint32_t request;
    uint32_t status;
    uint32_t userParam;
    uint32_t kind;
    std::vector<std::vector<uint8_t>> sections;   // empty slots stay empty
};

// Guards the current fixture and its deliveries; never destroyed, since table tasks may still
// call back while the program exits.
inline std::mutex& TableClientMutex() {
    static std::mutex* m = new std::mutex();
    return *m;
}

class TableClientTest : public ::testing::Test {
protected:
    static inline TableClientTest* current = nullptr;

    void SetUp() override {
        ORXTEST_StartAcquisition(8.0);
        {
            std::lock_guard<std::mutex> lock(TableClientMutex());
            current = this;
        }
        ASSERT_EQ(ORXDMXIF_TableClientRegister(&client_, &TableClientTest::Callback), 0u);
    }
    void TearDown() override {
        ORXDMXIF_TableClientUnRegister(client_);
        std::lock_guard<std::mutex> lock(TableClientMutex());
        current = nullptr;
        ORXSIM_DmxSetStreamEnabled(1);
    }

    // While held, a delivery waits in the callback, so its serving task takes nothing more.
    void HoldDeliveries(bool hold) {
        std::lock_guard<std::mutex> lock(TableClientMutex());
        hold_ = hold;
        cv_.notify_all();
    }
    size_t HeldCallbacks() {
        std::lock_guard<std::mutex> lock(TableClientMutex());
        return held_;
    }

    static void Callback(uint32_t, uint32_t request, uint32_t status, uint32_t userParam,
                         ORXTABLE_SectionArray* sections, uint32_t kind) {
        {
            std::unique_lock<std::mutex> lock(TableClientMutex());
            TableClientTest* self = current;
            if (self && self->hold_) {
                ++self->held_;
                self->cv_.wait(lock, [self] { return !self->hold_; });
            }
        }
        TableDelivery d = {request, status, userParam, kind, {}};
        if (sections) {
            for (uint32_t i = 0; i < sections->ui4Count; ++i) {
                const uint8_t* s = sections->ppu1Sections[i];
                size_t len = s ? 3 + (((s[1] & 0x0F) << 8) | s[2]) : 0;
                d.sections.emplace_back(s, s + len);
            }
            ORXDMXIF_TableFreeBuffer(sections);
        }
        std::lock_guard<std::mutex> lock(TableClientMutex());
        TableClientTest* self = current;
        if (!self) return;
        self->deliveries_.push_back(d);
        self->cv_.notify_all();
    }

    ORXTABLE_RequestParams Params(int32_t kind, int16_t pid, uint32_t mode, uint32_t timeoutMs) {
        ORXTABLE_RequestParams p;
        memset(&p, 0, sizeof(p));
        p.i4Kind = kind;
        p.i2Pid = pid;
        p.ui4Mode = mode;
        p.ui4TimeoutMs = timeoutMs;
        p.i2FirstSection = -1;
        p.i2SectionCount = 1;
        return p;
    }

    uint32_t Create(const ORXTABLE_RequestParams& p, uint32_t user = 0) {
        uint32_t id = 0;
        EXPECT_EQ(ORXTABLE_RequestCreate(client_, &p, user, &id), 0);
        return id;
    }

    uint32_t CreateAndStart(const ORXTABLE_RequestParams& p, uint32_t user = 0) {
        uint32_t id = Create(p, user);
        EXPECT_EQ(ORXTABLE_RequestStart(client_, id), 0u);
        return id;
    }

    // Waits until `count` deliveries of the request arrived (or the time is up).
    std::vector<TableDelivery> WaitFor(uint32_t request, size_t count, int seconds = 20) {
        std::unique_lock<std::mutex> lock(TableClientMutex());
        auto mine = [&] {
            std::vector<TableDelivery> out;
            for (const TableDelivery& d : deliveries_) {
                if (d.request == request) out.push_back(d);
            }
            return out;
        };
        cv_.wait_for(lock, std::chrono::seconds(seconds), [&] { return mine().size() >= count; });
        return mine();
    }

    size_t DeliveryCount(uint32_t request) {
        std::lock_guard<std::mutex> lock(TableClientMutex());
        size_t n = 0;
        for (const TableDelivery& d : deliveries_) n += d.request == request;
        return n;
    }

    uint32_t client_ = 0;
    bool hold_ = false;
    size_t held_ = 0;
    std::condition_variable cv_;
    std::vector<TableDelivery> deliveries_;
};

// A table client with the stream's replay stopped: the test injects every section itself.
class CraftedTableTest : public TableClientTest {
protected:
    void SetUp() override {
        TableClientTest::SetUp();
        ASSERT_TRUE(ORXTEST_StopReplay());
    }
    static void Inject(uint32_t pid, const std::vector<uint8_t>& s) {
        ASSERT_EQ(ORXSIM_DmxInjectSection(0, pid, s.data(), s.size()), 0);
    }
};

// A table client on the home carrier of the bundled sample network, its stream replaying.
class SampleNetworkTableTest : public TableClientTest {
protected:
    void SetUp() override {
        TableClientTest::SetUp();
        ASSERT_TRUE(ORXTEST_Tune(306000, 6875, 7));
    }
};

#endif
