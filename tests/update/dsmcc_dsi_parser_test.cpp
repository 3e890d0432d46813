// The DSI parser: which version a download-server-initiate message announces for this box,
// from DSIs built byte by byte for the edge cases that matter (a hardware word not zero, an
// OUI of another maker, no group list, several groups), the header refusals, and sections cut
// or lying about their lengths, each parsed from a buffer of exactly the bytes received so that
// AddressSanitizer catches any read past them.
#include "update/dsmcc_detector.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/common/ota_identity.h"
#include "tools/ota_stream.h"

namespace {

using orxota::Bytes;
using orxota::BoxCompatibility;
using orxota::Compatibility;
using orxota::CompatibilityEntry;
using orxota::DsiSection;
using orxota::Group;

const u32 kOtherOui = 0x00015A;

DSMCC_ParseContext BoxContext() {
    DSMCC_ParseContext ctx = {};
    ctx.stBox.u32OUIId = ORXOTA_BOX_OUI;
    ctx.stBox.stHWInfo.u16HWModel = ORXOTA_BOX_HARDWARE;
    ctx.stBox.stSWInfo.u16SWVersion = ORXOTA_BOX_SOFTWARE;
    return ctx;
}

// Parses the first `size` bytes from a heap copy of exactly that size.
u32 Parse(DSMCC_ParseContext* ctx, const Bytes& section, size_t size) {
    std::unique_ptr<u8[]> copy(new u8[size ? size : 1]);
    if (size) memcpy(copy.get(), section.data(), size);
    return DSMCC_ParseDSIWith(ctx, copy.get(), (u32)size);
}

u32 Parse(DSMCC_ParseContext* ctx, const Bytes& section) { return Parse(ctx, section, section.size()); }

Bytes Hardware(u32 oui, u16 version, u16 model) { return CompatibilityEntry(1, oui, version, model); }
Bytes Software(u32 oui, u16 version) { return CompatibilityEntry(2, oui, 0, version); }

struct Expect {
    u8 match;
    u16 software;   // staged software version
    u32 groupId;    // staged trailing words
};

TEST(DsmccDsiParserTest, WhatADsiAnnouncesForThisBox) {
    struct Case {
        const char* what;
        Bytes section;
        Expect expect;
    };
    const Case cases[] = {
        {"the sample network's newer DSI", orxota::Dsi(2), {1, 2, 1}},
        {"hardware words 6-7 not zero: no match",
         DsiSection({0, 0}, {Group(7, Compatibility({Hardware(ORXOTA_BOX_OUI, 1, ORXOTA_BOX_HARDWARE),
                                                     Software(ORXOTA_BOX_OUI, 2)}))}),
         {0, 2, 0}},
        {"another maker's OUI: skipped whole",
         DsiSection({0, 0}, {Group(7, Compatibility({Hardware(kOtherOui, 0, ORXOTA_BOX_HARDWARE),
                                                     Software(kOtherOui, 2)}))}),
         {0, 0, 0}},
        {"other hardware model: no match",
         DsiSection({0, 0}, {Group(7, Compatibility({Hardware(ORXOTA_BOX_OUI, 0, 2), Software(ORXOTA_BOX_OUI, 2)}))}),
         {0, 2, 0}},
        {"privateDataLength 0: only the top-level descriptor",
         DsiSection(BoxCompatibility(3), {Group(7, BoxCompatibility(4))}, false), {1, 3, 0}},
        {"the first group matches: the second is not read",
         DsiSection({0, 0}, {Group(7, BoxCompatibility(4)), Group(8, BoxCompatibility(5))}), {1, 4, 7}},
        {"the second group matches after another maker's",
         DsiSection({0, 0}, {Group(7, Compatibility({Hardware(kOtherOui, 0, 1), Software(kOtherOui, 9)})),
                             Group(8, BoxCompatibility(5))}),
         {1, 5, 8}},
        {"NumberOfGroups 0", DsiSection({0, 0}, {}), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DSMCC_ParseContext ctx = BoxContext();
        EXPECT_EQ(Parse(&ctx, c.section), DSMCC_OK);
        EXPECT_EQ(ctx.u8HWMatch, c.expect.match);
        EXPECT_EQ(ctx.stStaged.stSWInfo.u16SWVersion, c.expect.software);
        EXPECT_EQ(ctx.stStaged.u32DownloadId, c.expect.groupId);
        EXPECT_EQ(ctx.stStaged.u32DownloadIdLow, c.expect.groupId);
        EXPECT_EQ(ctx.stStaged.u32OUIId, c.expect.match ? ORXOTA_BOX_OUI : 0u);
    }
}

// A box entry's sub-descriptors are passed by their own lengths, so the entry after them is
// read where it starts.
TEST(DsmccDsiParserTest, SubDescriptorsOfABoxEntryArePassed) {
    Bytes hw = Hardware(ORXOTA_BOX_OUI, 0, ORXOTA_BOX_HARDWARE);
    hw[1] = 9 + 5;
    hw[10] = 2;   // two sub-descriptors: 3 and 2 bytes
    hw.insert(hw.end(), {0x01, 1, 0xEE, 0x02, 0});
    const Bytes section = DsiSection({0, 0}, {Group(3, Compatibility({hw, Software(ORXOTA_BOX_OUI, 6)}))});
    DSMCC_ParseContext ctx = BoxContext();
    EXPECT_EQ(Parse(&ctx, section), DSMCC_OK);
    EXPECT_EQ(ctx.u8HWMatch, 1);
    EXPECT_EQ(ctx.stStaged.stSWInfo.u16SWVersion, 6);
    EXPECT_EQ(ctx.stStaged.u32DownloadId, 3u);
}

TEST(DsmccDsiParserTest, SectionsThatAreNotADsiAreRefused) {
    struct Case {
        const char* what;
        size_t offset;
        u8 value;
        u32 result;
    };
    const Case cases[] = {
        {"table id 0x3C is taken", 0, 0x3C, DSMCC_OK},
        {"table id 0x42", 0, 0x42, DSMCC_REFUSED},
        {"protocol discriminator 0x12", 8, 0x12, DSMCC_REFUSED},
        {"DSM-CC type 4", 9, 0x04, DSMCC_REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes section = orxota::Dsi(2);
        section[c.offset] = c.value;
        DSMCC_ParseContext ctx = BoxContext();
        EXPECT_EQ(Parse(&ctx, section), c.result);
        EXPECT_EQ(ctx.u8HWMatch, c.result == DSMCC_OK ? 1 : 0);
    }
}

// Every cut of the sample DSI: nothing read past the cut, and a match only once the group's
// descriptor is wholly there.
TEST(DsmccDsiParserTest, CutAtEveryByteReadsNothingPastTheCut) {
    const Bytes whole = orxota::Dsi(2);
    const size_t matchFrom = whole.size() - 4 /* CRC */ - 4 /* the group's two empty lengths */;
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        DSMCC_ParseContext ctx = BoxContext();
        // The table id, section length and the 12-byte DSM-CC header (bytes 8 to 19) first.
        EXPECT_EQ(Parse(&ctx, whole, cut), cut < 20 ? DSMCC_REFUSED : DSMCC_OK);
        EXPECT_EQ(ctx.u8HWMatch, cut >= matchFrom ? 1 : 0);
    }
}

// Lengths that lie: the section's own length bounds the parse even with more bytes received,
// and a descriptor whose lengths pass its container ends the walk there.
TEST(DsmccDsiParserTest, DeclaredLengthsBoundTheWalk) {
    struct Case {
        const char* what;
        Bytes section;
        u8 match;
    };
    Bytes shortSection = orxota::Dsi(2);
    shortSection[1] = (u8)(shortSection[1] & 0xF0);
    shortSection[2] = 45;   // section_length + 3 ends inside the group list
    Bytes manyEntries = BoxCompatibility(2);
    manyEntries[3] = 200;   // descriptorCount far above the entries there
    Bytes longEntry = Compatibility({Hardware(kOtherOui, 0, 1)});
    longEntry[5] = 250;     // another maker's entry claiming more than its descriptor holds
    Bytes longGroupList = orxota::Dsi(2);
    const size_t groupCount = 8 + 12 + 20 + 2 + 2;
    longGroupList[groupCount] = 0xFF;   // 65,000 groups, in a section of one
    longGroupList[groupCount + 1] = 0xFF;
    const Case cases[] = {
        {"section_length cut short", shortSection, 0},
        {"descriptor count above the entries", DsiSection({0, 0}, {Group(1, manyEntries)}), 1},
        {"entry longer than its descriptor", DsiSection({0, 0}, {Group(1, longEntry)}), 0},
        {"group count above the groups", longGroupList, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DSMCC_ParseContext ctx = BoxContext();
        EXPECT_EQ(Parse(&ctx, c.section), DSMCC_OK);
        EXPECT_EQ(ctx.u8HWMatch, c.match);
    }
}

TEST(DsmccDsiParserTest, MessageKindsAndTheRequiredTable) {
    struct Case {
        u16 messageId;
        u32 kind;
        u32 required;
    };
    const Case cases[] = {{0x1002, DSMCC_TABLE_DII, 0}, {0x1003, DSMCC_TABLE_DDB, 0}, {0x1004, 0, 0},
                          {0x1005, 4, 0},                {0x1006, DSMCC_TABLE_DSI, 1}, {0x1007, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messageId);
        Bytes section = orxota::Dsi(2);
        section[10] = (u8)(c.messageId >> 8);
        section[11] = (u8)c.messageId;
        EXPECT_EQ(DSMCC_WhichTableItIs(section.data(), (u32)section.size()), c.kind);
        EXPECT_EQ(DSMCC_IsTableRequired(section.data(), (u32)section.size()), c.required);
    }
    Bytes wrongType = orxota::Dsi(2);
    wrongType[9] = 2;
    EXPECT_EQ(DSMCC_IsTableRequired(wrongType.data(), (u32)wrongType.size()), 0u);
    EXPECT_EQ(DSMCC_WhichTableItIs(wrongType.data(), 10), 0u) << "too short for a message id";
}

}  // namespace
