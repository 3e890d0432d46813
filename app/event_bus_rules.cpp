// The event bus's rules as pure functions: how an event id changes the condition bits, which
// bit each indication follows, and the handler's withdrawal and two-step selection. The tasks
// call them; tests drive them as tables.
#include "app/event_bus.h"

#include <string.h>

#include <initializer_list>

namespace {

// Two constant tables hold the rules: one maps an event id to the bit it sets and the bits it
// clears, the other maps an indication slot to its bit and to whether its withdrawal is announced.
// ORX_EVENT_ApplyEvent changes a condition set through the first; the handler functions only read
// the set and a slot table through the second. ORX_EventHandlerPass joins the search for a
// withdrawal with the selection. Nothing is kept between calls, so the caller owns both the set
// and the table.
constexpr int Bit(int byte, int bit) { return byte * 8 + bit; }
constexpr int kNoBit = -1;

struct EventRule {
    u32 ui4Id;
    int i4Set;
    int ai4Clear[2];
};

// Ids 18, 63 and those outside the table have no meaning and change nothing.
constexpr EventRule kEventRules[] = {
    {0, Bit(0, 0), {Bit(0, 1), Bit(0, 2)}},  {1, Bit(0, 1), {Bit(0, 0), Bit(0, 2)}},
    {2, Bit(0, 1), {Bit(0, 0), Bit(0, 2)}},  {3, Bit(0, 3), {Bit(0, 4), Bit(0, 5)}},
    {4, Bit(0, 4), {Bit(0, 3), Bit(0, 5)}},  {5, Bit(0, 5), {Bit(0, 3), Bit(0, 4)}},
    {6, Bit(0, 6), {Bit(0, 7), kNoBit}},     {7, Bit(0, 7), {Bit(0, 6), kNoBit}},
    {8, Bit(1, 0), {Bit(1, 1), kNoBit}},     {9, Bit(1, 1), {Bit(1, 0), kNoBit}},
    {10, Bit(1, 2), {kNoBit, kNoBit}},       {11, kNoBit, {Bit(1, 2), kNoBit}},
    {12, Bit(1, 5), {kNoBit, kNoBit}},       {13, Bit(1, 6), {kNoBit, kNoBit}},
    {14, Bit(1, 7), {kNoBit, kNoBit}},       {15, Bit(2, 0), {kNoBit, kNoBit}},
    {16, kNoBit, {Bit(2, 0), kNoBit}},       {17, Bit(2, 1), {kNoBit, kNoBit}},
    {19, Bit(2, 2), {kNoBit, kNoBit}},       {20, kNoBit, {Bit(2, 2), kNoBit}},
    {21, Bit(2, 3), {kNoBit, kNoBit}},       {22, Bit(2, 4), {kNoBit, kNoBit}},
    {23, kNoBit, {Bit(2, 5), kNoBit}},       {24, Bit(2, 5), {kNoBit, kNoBit}},
    {25, kNoBit, {Bit(2, 6), kNoBit}},       {26, Bit(2, 6), {kNoBit, kNoBit}},
    {27, Bit(3, 0), {kNoBit, kNoBit}},       {28, Bit(2, 7), {kNoBit, kNoBit}},
    {29, Bit(3, 1), {kNoBit, kNoBit}},       {30, Bit(3, 2), {kNoBit, kNoBit}},
    {31, Bit(3, 3), {kNoBit, kNoBit}},       {32, Bit(3, 4), {kNoBit, kNoBit}},
    {33, kNoBit, {Bit(3, 4), kNoBit}},       {34, Bit(3, 5), {kNoBit, kNoBit}},
    {35, Bit(3, 6), {kNoBit, kNoBit}},       {36, kNoBit, {Bit(3, 6), kNoBit}},
    {37, kNoBit, {Bit(4, 0), kNoBit}},       {38, Bit(4, 0), {kNoBit, kNoBit}},
    {61, Bit(6, 3), {kNoBit, kNoBit}},       {62, kNoBit, {Bit(6, 3), kNoBit}},
    {64, Bit(8, 0), {kNoBit, kNoBit}},       {65, kNoBit, {Bit(8, 0), kNoBit}},
};

// The rows ascend by slot, and ORX_EventHandlerFindWithdrawal relies on that to return the lowest
// one. Two slots may follow one bit: 10 and 11 both follow 3.0 and become active together.
struct IndicationRule {
    u32 ui4Slot;
    int i4Bit;
    bool bWithdrawn;
};

// Slots 2, 9, 10, 11 and 13 stay until something replaces them: their withdrawal is never sent.
constexpr IndicationRule kIndications[] = {
    {0, Bit(0, 1), true},  {2, Bit(0, 3), false},  {3, Bit(0, 6), true},   {4, Bit(1, 3), true},
    {5, Bit(2, 0), true},  {6, Bit(2, 1), true},   {7, Bit(2, 5), true},   {9, Bit(2, 7), false},
    {10, Bit(3, 0), false}, {11, Bit(3, 0), false}, {12, Bit(3, 2), true}, {13, Bit(3, 3), false},
    {15, Bit(3, 6), true}, {16, Bit(4, 0), true},
};

// kNoBit has to be skipped, since a shift by -1 % 8 is undefined. Bit(2, 6) is 22: 22 / 8 picks
// byte 2 and 22 % 8 gives the mask 0x40.
void SetBit(ORX_EVENT_Conditions* bits, int bit) {
    if (bit != kNoBit) bits->aui1Bits[bit / 8] = (u8)(bits->aui1Bits[bit / 8] | (1u << (bit % 8)));
}

void ClearBit(ORX_EVENT_Conditions* bits, int bit) {
    if (bit != kNoBit) bits->aui1Bits[bit / 8] = (u8)(bits->aui1Bits[bit / 8] & ~(1u << (bit % 8)));
}

// kNoBit counts as clear, so a slot without a rule is never active.
bool BitSet(const ORX_EVENT_Conditions* bits, int bit) {
    return bit != kNoBit && ((bits->aui1Bits[bit / 8] >> (bit % 8)) & 1u) != 0;
}

// Only the value 1 counts as shown. A relaxed load is enough because the flag is read for itself
// and orders no other data.
bool Shown(const ORX_MESSENGER_EventSlot& slot) {
    return __atomic_load_n(&slot.stEvent.ui1Shown, __ATOMIC_RELAXED) == 1;
}

}  // namespace

extern "C" {

void ORX_EVENT_InitialConditions(ORX_EVENT_Conditions* bits) {
    // The set must be zeroed first because SetBit only adds bits. The result is byte 0 = 0x01 and
    // byte 2 = 0x5C; no row of kIndications follows one of these bits, so no indication is active
    // at the start.
    memset(bits, 0, sizeof(*bits));
    for (int bit : {Bit(0, 0), Bit(2, 2), Bit(2, 3), Bit(2, 4), Bit(2, 6)}) SetBit(bits, bit);
}

void ORX_EVENT_ApplyEvent(ORX_EVENT_Conditions* bits, u32 eventId) {
    for (const EventRule& rule : kEventRules) {
        if (rule.ui4Id != eventId) continue;
        // No row clears the bit it sets, so the order of the two steps does not matter. Event 1 on
        // the initial set turns byte 0 from 0x01 into 0x02, which makes slot 0 active.
        SetBit(bits, rule.i4Set);
        for (int bit : rule.ai4Clear) ClearBit(bits, bit);
        return;
    }
}

// withdrawn may be null. A slot without a row, such as 1, gives kNoBit and a withdrawn value of 0.
int ORX_EVENT_SlotCondition(u32 slot, u32* withdrawn) {
    for (const IndicationRule& rule : kIndications) {
        if (rule.ui4Slot != slot) continue;
        if (withdrawn) *withdrawn = rule.bWithdrawn ? 1u : 0u;
        return rule.i4Bit;
    }
    if (withdrawn) *withdrawn = 0;
    return kNoBit;
}

u32 ORX_EVENT_SlotActive(const ORX_EVENT_Conditions* bits, u32 slot) {
    return BitSet(bits, ORX_EVENT_SlotCondition(slot, nullptr)) ? 1u : 0u;
}

u32 ORX_EventHandlerFindWithdrawal(const ORX_EVENT_Conditions* bits, const ORX_MESSENGER_EventSlot* table) {
    // One slot is returned per call. It stays a match until its shown flag is cleared or its bit
    // is set again, so several withdrawals take several passes.
    for (const IndicationRule& rule : kIndications) {
        if (rule.bWithdrawn && !BitSet(bits, rule.i4Bit) && Shown(table[rule.ui4Slot])) return rule.ui4Slot;
    }
    return ORX_EVENT_NO_SLOT;
}

u32 ORX_EventHandlerPrimaryProcess(const ORX_EVENT_Conditions* bits, const ORX_MESSENGER_EventSlot* table) {
    // The counter is signed so that the loop can end below 0. Class outranks slot number: with
    // slot 5 in class 3 and slot 15 in class 7 both active, 15 is returned. Within one class the
    // lowest slot wins.
    for (int prioClass = 15; prioClass >= 0; --prioClass) {
        for (u32 slot = 0; slot < ORX_MESSENGER_INDICATION_SLOTS; ++slot) {
            if (ORX_MESSENGER_PRIO_CLASS(table[slot].stEvent.ui4Priority) == (u32)prioClass &&
                ORX_EVENT_SlotActive(bits, slot)) {
                return slot;
            }
        }
    }
    return ORX_EVENT_NO_SLOT;
}

u32 ORX_EventHandlerSecondaryProcess(const ORX_EVENT_Conditions* bits, const ORX_MESSENGER_EventSlot* table,
                                     u32 primaryPriority, u32 primaryId) {
    // The first greater sub-priority ends the search, not the greatest: for a primary with 1,
    // active slot 5 with 2 is returned even if active slot 7 has 9.
    for (u32 slot = 0; slot < ORX_MESSENGER_INDICATION_SLOTS; ++slot) {
        const ORX_MESSENGER_EventDesc& ev = table[slot].stEvent;
        if (ORX_MESSENGER_PRIO_CLASS(ev.ui4Priority) == ORX_MESSENGER_PRIO_CLASS(primaryPriority) &&
            ORX_MESSENGER_PRIO_SUB(ev.ui4Priority) > ORX_MESSENGER_PRIO_SUB(primaryPriority) &&
            ev.ui4Id != primaryId && ORX_EVENT_SlotActive(bits, slot)) {
            return slot;
        }
    }
    return ORX_EVENT_NO_SLOT;
}

u32 ORX_EventHandlerSelect(const ORX_EVENT_Conditions* bits, const ORX_MESSENGER_EventSlot* table) {
    const u32 primary = ORX_EventHandlerPrimaryProcess(bits, table);
    // ORX_EVENT_NO_SLOT must not reach the table access below, where it would index far outside
    // the table.
    if (primary == ORX_EVENT_NO_SLOT) return primary;
    const ORX_MESSENGER_EventDesc& ev = table[primary].stEvent;
    const u32 secondary = ORX_EventHandlerSecondaryProcess(bits, table, ev.ui4Priority, ev.ui4Id);
    return secondary != ORX_EVENT_NO_SLOT ? secondary : primary;
}

ORX_EVENT_PassResult ORX_EventHandlerPass(const ORX_EVENT_Conditions* bits, const ORX_MESSENGER_EventSlot* table) {
    ORX_EVENT_PassResult result = {ORX_EventHandlerFindWithdrawal(bits, table), ORX_EventHandlerSelect(bits, table)};
    // The enabled flag is tested after the search has ended, so a disabled slot leaves its half of
    // the result empty and no other slot takes its place.
    if (result.ui4Withdraw != ORX_EVENT_NO_SLOT && !table[result.ui4Withdraw].stEvent.ui1Enabled) {
        result.ui4Withdraw = ORX_EVENT_NO_SLOT;
    }
    if (result.ui4Select != ORX_EVENT_NO_SLOT && !table[result.ui4Select].stEvent.ui1Enabled) {
        result.ui4Select = ORX_EVENT_NO_SLOT;
    }
    return result;
}

}  // extern "C"
