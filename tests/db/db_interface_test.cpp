// The event registry of the database interface: an id has its fixed slot, the slot's
// notification calls what was registered last for that id, and nothing else is called.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "db/db_interface.h"

namespace {

std::vector<std::pair<u32, u32>> gCalls;   // (event id, user value)
void Record(u32 eventId, u32 userValue) { gCalls.emplace_back(eventId, userValue); }
void Other(u32 eventId, u32) { gCalls.emplace_back(eventId, 999); }

class EventRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    void TearDown() override {
        for (u32 id : {15u, 16u, 35u, 36u}) ORXDBIF_EventRegister(id, nullptr, 0);
    }
    std::vector<std::pair<u32, u32>> Notify(u32 slot) {
        gCalls.clear();
        ORXDBIF_EventNotify(slot);
        return gCalls;
    }
};

TEST_F(EventRegistryTest, EachSlotCallsWhatItsIdRegistered) {
    EXPECT_EQ(ORXDBIF_EventRegister(15, Record, 1), 0u);
    EXPECT_EQ(ORXDBIF_EventRegister(16, Other, 2), 0u);
    EXPECT_EQ(ORXDBIF_EventRegister(16, Record, 3), 0u);   // replaces the first
    EXPECT_EQ(ORXDBIF_EventRegister(35, Record, 4), 0u);
    EXPECT_EQ(ORXDBIF_EventRegister(36, Record, 5), 0u);
    EXPECT_EQ(ORXDBIF_EventRegister(28, Record, 6), 0u);   // no slot: ignored
    EXPECT_EQ(ORXDBIF_EventRegister(14, Record, 7), 0u);

    using Calls = std::vector<std::pair<u32, u32>>;
    struct Case {
        u32 slot;
        Calls expected;
    } cases[] = {
        {ORXDBIF_SLOT_DATABASE_EMPTY, {{15, 1}}},
        {ORXDBIF_SLOT_HAS_SERVICES, {{16, 3}}},
        {2, {}},    // id 17: nothing registered
        {13, {}},   // id 29
        {17, {{35, 4}}},
        {18, {{36, 5}}},
        {ORXDBIF_REGISTRY_SLOTS, {}},
        {0xFFFFFFFFu, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Notify(c.slot), c.expected) << "slot " << c.slot;
}

}  // namespace
