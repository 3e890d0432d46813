// The DSI parser: the software version a download-server-initiate message announces for this
// box. The section comes from the broadcast, so every read is checked against the bytes
// received and against section_length + 3; a length that would reach past them ends the parse,
// and a descriptor walk that would pass its declared length ends that walk.
#include "update/dsmcc_detector.h"

namespace {

const u8 kTableDsi = 0x3B;
const u8 kTableDdb = 0x3C;
const u8 kProtocolDiscriminator = 0x11;
const u8 kDownloadType = 3;
const u16 kMessageDsi = 0x1006;
const u32 kSectionHeaderBytes = 8;
const u32 kDsmccHeaderBytes = 12;
const u32 kServerIdBytes = 20;
const u32 kCompatibilityStart = kSectionHeaderBytes + kDsmccHeaderBytes + kServerIdBytes;   // 40
const u32 kDescriptorFixedBytes = 11;   // type .. sub-descriptor count
const u32 kGroupFixedBytes = 12;        // group id and the words not read
const u8 kHardwareDescriptor = 1;
const u8 kSoftwareDescriptor = 2;

u16 Get16(const u8* p) { return (u16)((p[0] << 8) | p[1]); }
u32 Get24(const u8* p) { return ((u32)p[0] << 16) | ((u32)p[1] << 8) | p[2]; }
u32 Get32(const u8* p) { return ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3]; }

// The bytes of a parse: the section and the end no read may pass.
struct Cursor {
    const u8* pu1Section;
    u32 ui4End;
    bool Has(u32 at, u32 n) const { return at <= ui4End && n <= ui4End - at; }
};

// The end of the parse: the bytes received, cut to the section's own length.
u32 ParseEnd(const u8* section, u32 size) {
    const u32 declared = (((u32)section[1] & 0x0F) << 8 | section[2]) + 3;
    return declared < size ? declared : size;
}

// A compatibility entry of the box's OUI at D (its fixed 11 bytes in range): stages what it says.
void StageEntry(DSMCC_ParseContext* ctx, const u8* d, u32 oui) {
    const u16 first = Get16(d + 6);
    const u16 second = Get16(d + 8);
    if (d[0] == kHardwareDescriptor) {
        ctx->stStaged.stHWInfo.u16HWVersion = first;
        ctx->stStaged.stHWInfo.u16HWModel = second;
        if (second == ctx->stBox.stHWInfo.u16HWModel && first == 0) {
            ctx->u8HWMatch = 1;
            ctx->stStaged.u32OUIId = oui;
        }
    } else if (d[0] == kSoftwareDescriptor) {
        ctx->stStaged.stSWInfo.u16SWFirstWord = first;
        ctx->stStaged.stSWInfo.u16SWVersion = second;
    }
}

// Bytes an entry of the box's OUI at `at` takes: 11 and its sub-descriptors; 0 when they
// would pass `walkEnd`.
u32 BoxEntryLength(const Cursor& c, u32 at, u32 walkEnd) {
    u32 length = kDescriptorFixedBytes;
    u32 subs = c.pu1Section[at + 10];
    while (subs-- > 0) {
        if (at + length + 2 > walkEnd) return 0;
        length += DSMCC_ParseSubDescriptor(c.pu1Section + at + length);
        if (at + length > walkEnd) return 0;
    }
    return length;
}

// One entry at `at`: its length in the walk, 0 when it would pass the walk's end.
u32 WalkEntry(DSMCC_ParseContext* ctx, const Cursor& c, u32 at, u32 walkEnd) {
    if (at + 2 > walkEnd) return 0;
    const u8* d = c.pu1Section + at;
    const u32 ownLength = (u32)d[1] + 2;
    if (at + 6 > walkEnd) return 0;
    const u32 oui = Get24(d + 3);
    if (oui != ctx->stBox.u32OUIId) return at + ownLength > walkEnd ? 0 : ownLength;
    if (at + kDescriptorFixedBytes > walkEnd) return 0;
    StageEntry(ctx, d, oui);
    return BoxEntryLength(c, at, walkEnd);
}

// The compatibility descriptor at C: false when its declared length passes the parse's end.
// Its total length (L + 2) goes to *length.
bool WalkCompatibility(DSMCC_ParseContext* ctx, const Cursor& c, u32 at, u32* length) {
    if (!c.Has(at, 2)) return false;
    const u32 declared = Get16(c.pu1Section + at);
    if (!c.Has(at, declared + 2)) return false;
    *length = declared + 2;
    if (declared < 2) return true;
    const u32 walkEnd = at + 2 + declared;
    u32 count = Get16(c.pu1Section + at + 2);
    i32 remaining = (i32)declared - 2;
    u32 next = at + 4;
    while (count > 0 && remaining > 0) {
        const u32 entry = WalkEntry(ctx, c, next, walkEnd);
        if (entry == 0) break;
        next += entry;
        remaining -= (i32)entry;
        --count;
    }
    return true;
}

// The group list at G. Ends on the first group after whose descriptor the box matches.
void WalkGroups(DSMCC_ParseContext* ctx, const Cursor& c, u32 at) {
    if (!c.Has(at, 2)) return;
    u32 groups = Get16(c.pu1Section + at);
    u32 next = at + 2;
    while (groups-- > 0) {
        if (!c.Has(next, kGroupFixedBytes)) return;
        const u32 groupId = Get32(c.pu1Section + next);
        u32 compatibility = 0;
        if (!WalkCompatibility(ctx, c, next + kGroupFixedBytes, &compatibility)) return;
        if (ctx->u8HWMatch) {
            ctx->stStaged.u32DownloadId = groupId;
            ctx->stStaged.u32DownloadIdLow = groupId;
            return;
        }
        next += kGroupFixedBytes + compatibility;
        if (!c.Has(next, 2)) return;
        next += DSMCC_ParseGroupInfoByte(c.pu1Section + next);
        if (!c.Has(next, 2)) return;
        next += 2 + Get16(c.pu1Section + next);
    }
}

}  // namespace

extern "C" {

u32 DSMCC_ParseSectionHeader(const u8* section, u32 size, u16* length) {
    if (!section || size < 3 || (section[0] != kTableDsi && section[0] != kTableDdb)) return DSMCC_REFUSED;
    if (length) *length = (u16)(((section[1] & 0x0F) << 8) | section[2]);
    return DSMCC_OK;
}

u32 DSMCC_ParseDSMCCHeader(const u8* header, u32 size, u8* type, u16* messageId, u32* transactionId,
                           u16* messageLength, u32* headerLength) {
    if (!header || size < kDsmccHeaderBytes || header[0] != kProtocolDiscriminator) return DSMCC_REFUSED;
    if (type) *type = header[1];
    if (messageId) *messageId = Get16(header + 2);
    if (transactionId) *transactionId = Get32(header + 4);
    if (messageLength) *messageLength = Get16(header + 10);
    if (headerLength) *headerLength = kDsmccHeaderBytes;
    return DSMCC_OK;
}

u32 DSMCC_ParseAdaptationHeader(const u8* /*header*/) { return 0; }
u32 DSMCC_ParseServerIDBytes(const u8* /*bytes*/) { return kServerIdBytes; }
u32 DSMCC_ParseSubDescriptor(const u8* sub) { return (u32)sub[1] + 2; }
u32 DSMCC_ParseGroupInfoByte(const u8* info) { return (u32)Get16(info) + 2; }

u32 DSMCC_IsTableRequired(const u8* section, u32 size) {
    if (DSMCC_ParseSectionHeader(section, size, nullptr) != DSMCC_OK || size < kSectionHeaderBytes + 4) return 0;
    const u8* h = section + kSectionHeaderBytes;
    return h[1] == kDownloadType && Get16(h + 2) == kMessageDsi;
}

u32 DSMCC_ParseDSIWith(DSMCC_ParseContext* ctx, const u8* section, u32 size) {
    if (!ctx || DSMCC_ParseSectionHeader(section, size, nullptr) != DSMCC_OK) return DSMCC_REFUSED;
    const Cursor c = {section, ParseEnd(section, size)};
    u8 type = 0;
    if (!c.Has(kSectionHeaderBytes, kDsmccHeaderBytes) ||
        DSMCC_ParseDSMCCHeader(section + kSectionHeaderBytes, kDsmccHeaderBytes, &type, nullptr, nullptr, nullptr,
                               nullptr) != DSMCC_OK ||
        type != kDownloadType) {
        return DSMCC_REFUSED;
    }
    u32 compatibility = 0;
    if (!WalkCompatibility(ctx, c, kCompatibilityStart, &compatibility)) return DSMCC_OK;
    const u32 privateData = kCompatibilityStart + compatibility;
    if (!c.Has(privateData, 2) || Get16(section + privateData) == 0) return DSMCC_OK;
    WalkGroups(ctx, c, privateData + 2);
    return DSMCC_OK;
}

u32 DSMCC_WhichTableItIs(const u8* section, u32 size) {
    if (DSMCC_ParseSectionHeader(section, size, nullptr) != DSMCC_OK || size < kSectionHeaderBytes + 4 ||
        section[kSectionHeaderBytes] != kProtocolDiscriminator) {
        return 0;
    }
    switch (Get16(section + kSectionHeaderBytes + 2)) {
        case 0x1002: return DSMCC_TABLE_DII;
        case 0x1003: return DSMCC_TABLE_DDB;
        case 0x1005: return 4;
        case 0x1006: return DSMCC_TABLE_DSI;
        default: return 0;   // 0x1004 among them
    }
}

u32 DSMCC_Descriptors(const u8* descriptor, u32 kind) {
    if (kind != 3) return 0;
    u32 length = 0;
    DSMCC_CarouselDescriptor(descriptor, &length);
    return length;
}

u32 DSMCC_NameDescriptor(const u8* /*descriptor*/) { return 0; }
u32 DSMCC_CrcDescriptor(const u8* /*descriptor*/) { return 0; }
u32 DSMCC_CompressedDescriptor(const u8* /*descriptor*/) { return 0; }

}  // extern "C"
