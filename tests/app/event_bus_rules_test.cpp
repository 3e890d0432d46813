// The event bus's rules over (bits, table): what each event does to the condition bits, which
// indication is withdrawn and which one is selected. Bits are written as byte.bit from the
// bus's own tables, not derived from the code under test.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "app/event_bus.h"

namespace {

using BitList = std::initializer_list<std::pair<int, int>>;

// Builds a condition set from byte.bit pairs, starting from all zero, so an empty list gives a set
// with no condition active. The byte index is not checked, so a pair must stay within aui1Bits,
// and the bit must be 0 to 7.
ORX_EVENT_Conditions Bits(BitList bits) {
    ORX_EVENT_Conditions c = {};
    // The shift and the OR work on promoted integers, hence the cast back to a byte. The OR keeps
    // earlier pairs of the same byte: {0, 1} and {0, 2} together give 0x06.
    for (auto [byte, bit] : bits) c.aui1Bits[byte] = (u8)(c.aui1Bits[byte] | (1u << bit));
    return c;
}

// Compares whole sets, so a test also fails when an event touches a bit its row does not name.
bool Same(const ORX_EVENT_Conditions& a, const ORX_EVENT_Conditions& b) {
    for (u32 i = 0; i < ORX_MESSENGER_CONDITION_BYTES; ++i) {
        if (a.aui1Bits[i] != b.aui1Bits[i]) return false;
    }
    return true;
}

// The application's configuration, callback aside.
struct ConfiguredTable {
    // No callback is needed because these tests call the rule functions directly and start no bus.
    ConfiguredTable() { ORXAPPL_BuildMessengerConfig(&params, nullptr); }
    // Points into params, so a test's edits are seen by the next rule call, and the pointer must
    // not outlive this object.
    ORX_MESSENGER_EventSlot* slots() { return params.astSlots; }
    void Show(u32 slot) { params.astSlots[slot].stEvent.ui1Shown = 1; }
    ORX_MESSENGER_InitParams params;
};

TEST(EventBusRules, InitialConditionsHoldTheStartBits) {
    ORX_EVENT_Conditions c;
    ORX_EVENT_InitialConditions(&c);
    EXPECT_TRUE(Same(c, Bits({{0, 0}, {2, 2}, {2, 3}, {2, 4}, {2, 6}})));
}

// A BitList does not own its pairs. The arrays behind them live as long as the local case array,
// so a case must not be kept beyond its test.
struct EventCase {
    u32 id;
    BitList before;
    BitList after;
};

TEST(EventBusRules, EachEventSetsAndClearsItsBits) {
    // The before bits are those the event has to clear. Event 3, for example, starts with 0.4 and
    // 0.5 set and must leave 0.3 alone, which shows that 0.3 to 0.5 exclude each other. An empty
    // before list tests a plain set, an empty after list a plain clear.
    const EventCase cases[] = {
        {0, {{0, 1}, {0, 2}}, {{0, 0}}},
        {1, {{0, 0}, {0, 2}}, {{0, 1}}},
        {2, {{0, 0}}, {{0, 1}}},
        {3, {{0, 4}, {0, 5}}, {{0, 3}}},
        {4, {{0, 3}, {0, 5}}, {{0, 4}}},
        {5, {{0, 3}, {0, 4}}, {{0, 5}}},
        {6, {{0, 7}}, {{0, 6}}},
        {7, {{0, 6}}, {{0, 7}}},
        {8, {{1, 1}}, {{1, 0}}},
        {9, {{1, 0}}, {{1, 1}}},
        {10, {}, {{1, 2}}},
        {11, {{1, 2}}, {}},
        {12, {}, {{1, 5}}},
        {13, {}, {{1, 6}}},
        {14, {}, {{1, 7}}},
        {15, {}, {{2, 0}}},
        {16, {{2, 0}}, {}},
        {17, {}, {{2, 1}}},
        {19, {}, {{2, 2}}},
        {20, {{2, 2}}, {}},
        {21, {}, {{2, 3}}},
        {22, {}, {{2, 4}}},
        {23, {{2, 5}}, {}},
        {24, {}, {{2, 5}}},
        {25, {{2, 6}}, {}},
        {26, {}, {{2, 6}}},
        {27, {}, {{3, 0}}},
        {28, {}, {{2, 7}}},
        {29, {}, {{3, 1}}},
        {30, {}, {{3, 2}}},
        {31, {}, {{3, 3}}},
        {32, {}, {{3, 4}}},
        {33, {{3, 4}}, {}},
        {34, {}, {{3, 5}}},
        {35, {}, {{3, 6}}},
        {36, {{3, 6}}, {}},
        {37, {{4, 0}}, {}},
        {38, {}, {{4, 0}}},
        {61, {}, {{6, 3}}},
        {62, {{6, 3}}, {}},
        {64, {}, {{8, 0}}},
        {65, {{8, 0}}, {}},
    };
    for (const EventCase& c : cases) {
        ORX_EVENT_Conditions bits = Bits(c.before);
        ORX_EVENT_ApplyEvent(&bits, c.id);
        EXPECT_TRUE(Same(bits, Bits(c.after))) << "event " << c.id;
    }
}

TEST(EventBusRules, EventsWithoutMeaningChangeNothing) {
    // Some bits are set at the start so that a wrong clear shows as well as a wrong set.
    const ORX_EVENT_Conditions start = Bits({{0, 1}, {2, 0}, {3, 6}, {6, 3}, {8, 0}, {11, 7}});
    for (u32 id : {18u, 39u, 46u, 47u, 48u, 58u, 60u, 63u, 66u, 70u, 0xFFFFFFFFu}) {
        // A fresh copy per id keeps one id's change from being blamed on the next.
        ORX_EVENT_Conditions bits = start;
        ORX_EVENT_ApplyEvent(&bits, id);
        EXPECT_TRUE(Same(bits, start)) << "event " << id;
    }
}

struct SelectCase {
    const char* what;
    BitList bits;
    u32 selected;
};

TEST(EventBusRules, SelectionTakesTheClassThenTheFirstHigherSubPriority) {
    // The low byte of a priority is the class and the byte above it the sub-priority. With 0.1 and
    // 2.0 set, slot 0 (0x0C0E) and slot 5 (0x0E0E) share class 14, so sub-priority 14 beats 12 and
    // slot 5 wins. On equal priorities the lower slot stays selected.
    const SelectCase cases[] = {
        {"nothing active", {}, ORX_EVENT_NO_SLOT},
        {"the start bits show nothing", {{0, 0}, {2, 2}, {2, 3}, {2, 4}, {2, 6}}, ORX_EVENT_NO_SLOT},
        {"no signal", {{0, 1}}, 0},
        {"no signal and no service", {{0, 1}, {2, 0}}, 5},
        {"no signal and HD channel", {{0, 1}, {3, 6}}, 0},
        {"slots 10 and 11 share a bit", {{3, 0}}, 10},
        {"several of sub-priority 1: the lowest", {{2, 5}, {1, 3}, {3, 2}}, 4},
        {"no service alone", {{2, 0}}, 5},
        {"HD channel alone", {{3, 6}}, 15},
    };
    ConfiguredTable table;
    for (const SelectCase& c : cases) {
        const ORX_EVENT_Conditions bits = Bits(c.bits);
        EXPECT_EQ(ORX_EventHandlerSelect(&bits, table.slots()), c.selected) << c.what;
    }
}

TEST(EventBusRules, SecondaryIsTheFirstHigherSlotNotTheHighest) {
    ConfiguredTable table;
    // Slot 3 of sub-priority 5 comes before slot 5 of sub-priority 14: above slot 0's 12 only
    // slot 5 counts; above a primary of sub-priority 1, slot 3 comes first although 5 is higher.
    table.slots()[3].stEvent.ui4Priority = 0x050E;
    const ORX_EVENT_Conditions bits = Bits({{0, 6}, {2, 0}, {2, 1}});
    EXPECT_EQ(ORX_EventHandlerSecondaryProcess(&bits, table.slots(), 0x010E, 6), 3u);
    EXPECT_EQ(ORX_EventHandlerSecondaryProcess(&bits, table.slots(), 0x0C0E, 0), 5u);
    // The secondary must be strictly higher than the primary, and nothing active exceeds
    // sub-priority 14.
    EXPECT_EQ(ORX_EventHandlerSecondaryProcess(&bits, table.slots(), 0x0E0E, 5), ORX_EVENT_NO_SLOT);
}

TEST(EventBusRules, HigherClassWinsOverSubPriority) {
    ConfiguredTable table;
    // Class 15 with sub-priority 1. Compared as plain numbers, 0x010F would lose to slot 5's
    // 0x0E0E, so this catches a comparison that does not look at the class first.
    table.slots()[16].stEvent.ui4Priority = 0x010F;
    const ORX_EVENT_Conditions bits = Bits({{0, 1}, {2, 0}, {4, 0}});
    EXPECT_EQ(ORX_EventHandlerSelect(&bits, table.slots()), 16u);
}

TEST(EventBusRules, WithdrawalOnlyForShownSlotsWhoseBitCleared) {
    struct Case {
        u32 slot;
        bool withdrawn;
    };
    // False marks slots that are not withdrawn even though they are shown and no condition bit is
    // set.
    const Case cases[] = {{0, true},  {2, false}, {3, true},  {4, true},   {5, true},   {6, true},  {7, true},
                          {9, false}, {10, false}, {11, false}, {12, true}, {13, false}, {15, true}, {16, true},
                          {1, false}, {8, false},  {14, false}, {17, false}, {26, false}};
    for (const Case& c : cases) {
        // A new table per case leaves exactly one slot shown, so the answer can come from no
        // other.
        ConfiguredTable table;
        table.Show(c.slot);
        const ORX_EVENT_Conditions none = {};
        EXPECT_EQ(ORX_EventHandlerFindWithdrawal(&none, table.slots()), c.withdrawn ? c.slot : ORX_EVENT_NO_SLOT)
            << "slot " << c.slot;
    }
}

TEST(EventBusRules, NoWithdrawalWhileTheConditionHoldsOrNothingIsShown) {
    ConfiguredTable table;
    const ORX_EVENT_Conditions noSignal = Bits({{0, 1}});
    const ORX_EVENT_Conditions none = {};
    // All conditions are clear here, so the missing shown flag alone prevents a withdrawal.
    EXPECT_EQ(ORX_EventHandlerFindWithdrawal(&none, table.slots()), ORX_EVENT_NO_SLOT);
    table.Show(0);
    EXPECT_EQ(ORX_EventHandlerFindWithdrawal(&noSignal, table.slots()), ORX_EVENT_NO_SLOT);
}

TEST(EventBusRules, OnePassWithdrawsTheFirstShownAndSkipsDisabledSlots) {
    ConfiguredTable table;
    // Slot 15 is marked first, yet slot 5 is expected: the search goes by slot number, not by the
    // order of showing.
    table.Show(15);
    table.Show(5);
    const ORX_EVENT_Conditions noSignal = Bits({{0, 1}});
    ORX_EVENT_PassResult pass = ORX_EventHandlerPass(&noSignal, table.slots());
    EXPECT_EQ(pass.ui4Withdraw, 5u);
    // One pass answers both questions independently, withdrawing slot 5 while selecting slot 0 for
    // the active bit 0.1.
    EXPECT_EQ(pass.ui4Select, 0u);

    table.slots()[5].stEvent.ui1Enabled = 0;
    table.slots()[0].stEvent.ui1Enabled = 0;
    pass = ORX_EventHandlerPass(&noSignal, table.slots());
    EXPECT_EQ(pass.ui4Withdraw, ORX_EVENT_NO_SLOT);
    // Bit 0.1 still holds, so it is the cleared enable flag that keeps slot 0 from being selected.
    EXPECT_EQ(pass.ui4Select, ORX_EVENT_NO_SLOT);
}

TEST(EventBusRules, ConfigurationFillsSlotsZeroToFortyAndTheHeadEndEntries) {
    ConfiguredTable table;
    for (u32 slot = 0; slot < ORX_MESSENGER_SLOTS; ++slot) {
        const ORX_MESSENGER_EventDesc& ev = table.slots()[slot].stEvent;
        // Slots 41 to 45 and those from 49 on must stay zero. An id of 0 alone does not tell an
        // unused slot from slot 0, so the enable flag is checked too.
        const bool configured = slot <= 40 || (slot >= 46 && slot <= 48);
        EXPECT_EQ(ev.ui1Enabled, configured ? 1u : 0u) << slot;
        EXPECT_EQ(ev.ui4Id, configured ? slot : 0u) << slot;
        EXPECT_EQ(ev.ui4MsgWord, configured ? 0x00030200u : 0u) << slot;
        const u32 prio = slot == 0 ? 0x0C0Eu : slot == 5 ? 0x0E0Eu : 0x010Eu;
        EXPECT_EQ(ev.ui4Priority, configured ? prio : 0u) << slot;
    }
    // Both arrays run in step with slots 46, 47 and 48.
    const u32 params[] = {9, 12, 13};
    const u16 tables[] = {0x82, 0x91, 0x83};
    for (u32 i = 0; i < 3; ++i) {
        const ORX_MESSENGER_HeadEndDesc& he = table.slots()[46 + i].stHeadEnd;
        EXPECT_EQ(he.ui4HeadEndId, 46 + i);
        EXPECT_EQ(he.ui4Parameter, params[i]);
        EXPECT_EQ(he.ui2TableId, tables[i]);
        EXPECT_EQ(he.ui2DescriptorTag, 0x40u);
        EXPECT_EQ(he.ui1Active, 1u);
        EXPECT_NE(he.pfParser, nullptr);
    }
    // Slot 49 is the first after the head-end entries, so this catches a fill that runs one too
    // far.
    EXPECT_EQ(table.slots()[49].stHeadEnd.ui4HeadEndId, 0u);
}

}  // namespace
