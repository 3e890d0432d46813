// The demux manager's pass-through family: the argument checks, and otherwise the demux
// adaptation's answer of the same name.
#include <gtest/gtest.h>

#include <functional>

#include "si/demux_passthrough.h"

namespace {

// One table drives the whole test: a row holds a call with a bad argument, a call that should go
// through, and the adaptation's own call with the same arguments. The loop expects ORX_BAD_PARAM
// from the first and equal answers from the other two. Nothing is allocated beforehand, so the
// handle-based rows compare how both layers answer for a handle that the driver does not know.
const u32 kNone = 0xFFFFFFFFu;
const u32 kHandle = 0x1234;   // no channel, buffer or signal of the driver

TEST(DemuxPassThroughTest, RefusesNoHandleOrNoPointerElsePassesTheAdaptationsAnswer) {
    // The rows capture this by reference and share it as their output. Its content is not
    // compared, just the returned codes.
    u32 out = 0;
    // As long as the length of 8 that the BufferReadSection row passes.
    u8 data[8];
    // Lets the SlotAllocate row fail on its null output pointer alone; the row's second call then
    // gives a valid output and a null request.
    DmxHal_SlotRequest slot = {};
    // To cover another entry, add a row whose last two calls take identical arguments.
    // SlotAllocate differs: its second call is a refusal too, so its third function returns
    // ORX_BAD_PARAM instead of asking the adaptation.
    struct Case {
        const char* what;
        std::function<u32()> refused;   // null: the entry checks nothing
        std::function<u32()> passed;
        std::function<u32()> adaptation;
    } cases[] = {
        {"BufferSetOverflowControl", [] { return ORXDEMUX_BufferSetOverflowControl(kNone, 0); },
         [] { return ORXDEMUX_BufferSetOverflowControl(kHandle, 1); }, [] { return DmxHalBufferSetOverflowControl(kHandle, 1); }},
        {"BufferAllocateManual", [] { return ORXDEMUX_BufferAllocateManual(0, 64, 0, nullptr); },
         [&] { return ORXDEMUX_BufferAllocateManual(0, 64, 0, &out); }, [&] { return DmxHalBufferAllocateManual(0, 64, 0, &out); }},
        {"BufferDeallocate", nullptr, [] { return ORXDEMUX_BufferDeallocate(kNone); }, [] { return DmxHalBufferDeallocate(kNone); }},
        {"BufferAllocate", [] { return ORXDEMUX_BufferAllocate(0, 64, 0, nullptr); },
         [&] { return ORXDEMUX_BufferAllocate(0, 64, 0, &out); }, [&] { return DmxHalBufferAllocate(0, 64, 0, &out); }},
        {"BufferPacketCount", [&] { return ORXDEMUX_BufferPacketCount(kHandle, nullptr); },
         [&] { return ORXDEMUX_BufferPacketCount(kHandle, &out); }, [&] { return DmxHalBufferPacketCount(kHandle, &out); }},
        {"BufferFlush", [] { return ORXDEMUX_BufferFlush(kNone); }, [] { return ORXDEMUX_BufferFlush(kHandle); },
         [] { return DmxHalBufferFlush(kHandle); }},
        {"BufferReadSection", [&] { return ORXDEMUX_BufferReadSection(kHandle, nullptr, 8); },
         [&] { return ORXDEMUX_BufferReadSection(kHandle, data, 8); }, [&] { return DmxHalBufferReadSection(kHandle, data, 8); }},
        {"SlotUpdatePid", [] { return ORXDEMUX_SlotUpdatePid(kNone, 0x11); }, [] { return ORXDEMUX_SlotUpdatePid(kHandle, 0x11); },
         [] { return DmxHalSlotUpdatePid(kHandle, 0x11); }},
        {"SlotUnLink", [] { return ORXDEMUX_SlotUnLink(kNone); }, [] { return ORXDEMUX_SlotUnLink(kHandle); },
         [] { return DmxHalSlotUnLink(kHandle); }},
        {"SlotSetPid", [] { return ORXDEMUX_SlotSetPid(kNone, 0x11); }, [] { return ORXDEMUX_SlotSetPid(kHandle, 0x11); },
         [] { return DmxHalSlotSetPid(kHandle, 0x11); }},
        {"SlotDeallocate", [] { return ORXDEMUX_SlotDeallocate(kNone); }, [] { return ORXDEMUX_SlotDeallocate(kHandle); },
         [] { return DmxHalSlotDeallocate(kHandle); }},
        {"SlotClearPid", [] { return ORXDEMUX_SlotClearPid(kNone); }, [] { return ORXDEMUX_SlotClearPid(kHandle); },
         [] { return DmxHalSlotClearPid(kHandle); }},
        {"SlotAllocate", [&] { return ORXDEMUX_SlotAllocate(0, nullptr, &slot, 4096, 0); },
         [&] { return ORXDEMUX_SlotAllocate(0, &out, nullptr, 4096, 0); }, [] { return (u32)ORX_BAD_PARAM; }},
        {"SlotQuery", [&] { return ORXDEMUX_SlotQuery(kNone, &out); }, [&] { return ORXDEMUX_SlotQuery(kHandle, &out); },
         [&] { return DmxHalSlotQuery(kHandle, &out); }},
        {"SlotLinkToBuffer", [] { return ORXDEMUX_SlotLinkToBuffer(kHandle, kNone); },
         [] { return ORXDEMUX_SlotLinkToBuffer(kHandle, kHandle); }, [] { return DmxHalSlotLinkToBuffer(kHandle, kHandle); }},
        {"SignalWaitBuffer", [] { return ORXDEMUX_SignalWaitBuffer(kNone, 10); }, [] { return ORXDEMUX_SignalWaitBuffer(kHandle, 10); },
         [] { return DmxHalSignalWaitBuffer(kHandle, 10); }},
        {"SignalDisassociateBuffer", [] { return ORXDEMUX_SignalDisassociateBuffer(kNone, kHandle); },
         [] { return ORXDEMUX_SignalDisassociateBuffer(kHandle, kHandle); },
         [] { return DmxHalSignalDisassociateBuffer(kHandle, kHandle); }},
        {"SignalDeallocate", [] { return ORXDEMUX_SignalDeallocate(kNone); }, [] { return ORXDEMUX_SignalDeallocate(kHandle); },
         [] { return DmxHalSignalDeallocate(kHandle); }},
        {"SignalAllocate", [] { return ORXDEMUX_SignalAllocate(0, nullptr); }, [&] { return ORXDEMUX_SignalAllocate(0, &out); },
         [&] { return DmxHalSignalAllocate(0, &out); }},
        {"SignalAssociateBuffer", [] { return ORXDEMUX_SignalAssociateBuffer(kHandle, kNone); },
         [] { return ORXDEMUX_SignalAssociateBuffer(kHandle, kHandle); }, [] { return DmxHalSignalAssociateBuffer(kHandle, kHandle); }},
        {"SignalAbort", [] { return ORXDEMUX_SignalAbort(kNone); }, [] { return ORXDEMUX_SignalAbort(kHandle); },
         [] { return DmxHalSignalAbort(kHandle); }},
    };
    for (const Case& c : cases) {
        // The calls hide behind std::function, so a failure would not tell which entry it came
        // from without this name.
        SCOPED_TRACE(c.what);
        // An empty std::function converts to false. Calling it would throw, so the
        // BufferDeallocate row, which passes even kNone on, skips this check.
        if (c.refused) {
            EXPECT_EQ(c.refused(), (u32)ORX_BAD_PARAM);
        }
        // Both calls really run, and C++ does not fix which goes first. A row must therefore give
        // equal answers in either order, also where the calls could change the driver's state.
        EXPECT_EQ(c.passed(), c.adaptation());
    }
    // Takes no argument that could be refused and its result is not compared; the test just shows
    // that the call returns.
    ORXDEMUX_GetDemuxPartition();
}

}  // namespace
