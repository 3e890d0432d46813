// The glue to libdvbpsi and our own descriptor and EIT decoders.
#include <gtest/gtest.h>

#include <string.h>

#include <map>

#include "platform/os/memory.h"
#include "si/dvbpsi_additions.h"
#include "support/orx_test_env.h"
#include "support/si_sections.h"
#include "support/test_data.h"

namespace {

// The tests build sections and descriptors byte by byte, or read them from a capture, and run them
// through the section check, the descriptor decoders and the table decoders. Small builders nest
// into each other: descriptors go into a service or transport-stream entry, entries into a body,
// and the body into a section. Decoded records come from a module memory pool, whose free space
// the fixture compares before and after each test. Whatever a test decodes must therefore be
// released before its body ends.
u32 ParserPoolFree() {
    ORXOS_PartitionStatus st = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_DB, &st);
    return st.ui4Free;
}

class DvbpsiAdditionsTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        poolFree_ = ParserPoolFree();
    }
    void TearDown() override {
        // Runs after the test body's locals are destroyed, so what the Descriptor and PfCalls
        // destructors release is already back in the pool.
        EXPECT_EQ(ParserPoolFree(), poolFree_) << "parser pool blocks left behind";
        OrxSandboxTest::TearDown();
    }
    u32 poolFree_ = 0;
};

// A library descriptor over crafted bytes, freed with what our decoders attached.
struct Descriptor {
    // The size goes into one byte, so data may hold at most 255 bytes.
    explicit Descriptor(uint8_t tag, const Bytes& data)
        : d(dvbpsi_NewDescriptor(tag, (uint8_t)data.size(), const_cast<uint8_t*>(data.data()))) {}
    ~Descriptor() {
        // The decoded record is reached through the descriptor, so it has to go while the
        // descriptor still exists.
        ORXDVBPSI_ReleaseDecoded(d);
        dvbpsi_DeleteDescriptors(d);
    }
    dvbpsi_descriptor_t* d;
};

Bytes SdtService(uint16_t id, const Bytes& descriptors) {
    // The loop length has 12 bits: the upper four share a byte with the status bits 0x80, which
    // mean running and not scrambled. 300 bytes of descriptors, 0x12C, give 0x81 0x2C.
    return SiU16(id) + Bytes{0xFC, (uint8_t)(0x80 | (descriptors.size() >> 8)), (uint8_t)descriptors.size()} +
           descriptors;
}

// Both strings carry a one-byte length in front. Provider "P" and name "One" with type 1 give 1,
// 1, 'P', 3, 'O', 'n', 'e', so the descriptor's payload is 7 bytes.
Bytes ServiceDr(uint8_t type, const std::string& provider, const std::string& name) {
    Bytes b = {type, (uint8_t)provider.size()};
    b.insert(b.end(), provider.begin(), provider.end());
    b.push_back((uint8_t)name.size());
    b.insert(b.end(), name.begin(), name.end());
    return SiDescriptor(0x48, b);
}

// The original network id 1 and a reserved byte come before the first service, which puts the
// services at byte 11 of the section.
Bytes SdtBody(const Bytes& services) { return SiU16(0x0001) + Bytes{0xFF} + services; }

// Both loops are always written, also when empty, because the decoder finds the second by the
// length of the first.
Bytes NitBody(const Bytes& networkDescriptors, const Bytes& tsEntries) {
    return SiLoop(networkDescriptors) + SiLoop(tsEntries);
}

Bytes NitTs(uint16_t tsId, uint16_t onId, const Bytes& descriptors) { return SiU16(tsId) + SiU16(onId) + SiLoop(descriptors); }

struct CheckCase {
    const char* name;
    Bytes section;
    uint32_t received;   // 0: the section's own size
    // 0 for a section that is accepted, 1 for one that is refused.
    int expected;
};

TEST_F(DvbpsiAdditionsTest, SectionsAreCheckedAgainstTheBytesReceivedAndTheirLayout) {
    Bytes goodSdt = SiSection(0x42, 7, 1, 0, 0, SdtBody(SdtService(1, ServiceDr(1, "P", "One"))));
    Bytes badCrc = goodSdt;
    // Byte 10 is the reserved byte before the services, so the layout stays valid and just the CRC
    // gives the damage away.
    badCrc[10] ^= 0x01;
    // A descriptor whose length runs past its service's loop: the loop says 5, the
    // descriptor claims 9.
    Bytes overlong = SiSection(0x42, 7, 1, 0, 0, SdtBody(SiU16(1) + Bytes{0xFC, 0x80, 5, 0x48, 9, 1, 0, 0}));
    // A NIT whose transport-stream loop length claims more than the section holds.
    Bytes nitLoopPast = SiSection(0x40, 1, 0, 0, 0, SiLoop({}) + Bytes{0xF0, 0x40} + NitTs(1, 1, {}));
    // A length of 5 covers the rest of the long header but leaves no room for the 4 CRC bytes.
    Bytes shortSyntax = {0x42, 0xB0, 0x05, 0, 1, 0xC1, 0, 0};
    // The buffer is longer than the 4097 bytes the section claims, so this is not a case of too
    // few bytes received.
    Bytes oversize(4100, 0);
    oversize[0] = 0x42;
    oversize[1] = 0xBF;
    oversize[2] = 0xFE;   // 4094 + 3 bytes
    // PAT entries take 4 bytes each; the fifth byte here starts an entry that never ends.
    Bytes patOdd = SiSection(0x00, 1, 0, 0, 0, {0, 1, 0xE0, 0x10, 0x55});
    Bytes sdtNoSyntax = goodSdt;
    // Bit 7 of the second byte says that the long header and the CRC are present, which an SDT
    // must have.
    sdtNoSyntax[1] &= 0x7F;
    // The event's descriptor loop claims 8 bytes, but only the two bytes 0x4D and 2 stand before
    // the CRC.
    Bytes eitTruncated = SiSection(0x4E, 5, 0, 0, 1, SiU16(7) + SiU16(1) + Bytes{1, 0x4E} +
                                                         Bytes{0, 1, 0xE6, 0x5A, 0x12, 0, 0, 0, 1, 0, 0, 0x80, 0x08, 0x4D, 2});
    // A TDT has the short form: 3 header bytes and a length of 5 make 8 bytes with nothing after
    // the time.
    Bytes tdt = {0x70, 0x70, 0x05, 0xE6, 0x5A, 0x12, 0x35, 0x05};
    const CheckCase cases[] = {
        {"good SDT", goodSdt, 0, 0},
        {"length past the bytes received", goodSdt, (uint32_t)goodSdt.size() - 1, 1},
        {"head only", Bytes{0x42, 0xB0}, 0, 1},
        {"bad CRC", badCrc, 0, 1},
        {"descriptor longer than its loop", overlong, 0, 1},
        {"transport-stream loop past the section", nitLoopPast, 0, 1},
        {"section_length below the header", shortSyntax, 0, 1},
        {"oversize", oversize, (uint32_t)oversize.size(), 1},
        {"PAT entry cut short", patOdd, 0, 1},
        {"SDT without section syntax", sdtNoSyntax, 0, 1},
        {"EIT event descriptors past the section", eitTruncated, 0, 1},
        {"TDT has no CRC", tdt, 0, 0},
    };
    for (const CheckCase& c : cases) {
        uint32_t size = c.received ? c.received : (uint32_t)c.section.size();
        uint32_t total = 0;
        EXPECT_EQ(ORXDVBPSI_CheckSection(c.section.data(), size, &total), c.expected) << c.name;
        if (c.expected == 0) {
            // The total is looked at for accepted sections only; a refused one promises no value
            // there.
            EXPECT_EQ(total, c.section.size()) << c.name;
        }
        dvbpsi_psi_section_t* s = ORXDVBPSI_NewSection(c.section.data(), size);
        // NewSection has to agree with CheckSection: a section that fails the check gives null.
        EXPECT_EQ(s != nullptr, c.expected == 0) << c.name;
        // Also reached with null for the refused cases, where the library has no list to walk and
        // does nothing.
        dvbpsi_DeletePSISections(s);
    }
}

// An entry is 4 bytes: the service id, then a word with the visible flag in its top bit and the
// number in its low 10 bits. 0xFC15 gives visible and 0x015; 0x4316 gives hidden and 0x316.
TEST_F(DvbpsiAdditionsTest, LogicalChannelNumbers) {
    // The reserved bits (set in the first entry, as broadcasters send them) are no part of
    // the number.
    Descriptor lcn(0x83, {0x00, 0x01, 0xFC, 0x15, 0x00, 0x02, 0x43, 0x16});
    ORXDVBPSI_LcnDr* dr = ORXDVBPSI_DecodeLCNDr(lcn.d);
    ASSERT_NE(dr, nullptr);
    ASSERT_EQ(dr->ui1Count, 2);
    EXPECT_EQ(dr->astEntries[0].ui4ServiceId, 1u);
    EXPECT_EQ(dr->astEntries[0].ui4Visible, 1u);
    EXPECT_EQ(dr->astEntries[0].ui4Lcn, 0x15u);
    EXPECT_EQ(dr->astEntries[1].ui4ServiceId, 2u);
    EXPECT_EQ(dr->astEntries[1].ui4Visible, 0u);
    EXPECT_EQ(dr->astEntries[1].ui4Lcn, 0x316u);
    // Measured after the first decode, so that the second one must find the record already
    // attached to the descriptor.
    u32 free = ParserPoolFree();
    EXPECT_EQ(ORXDVBPSI_DecodeLCNDr(lcn.d), dr);
    EXPECT_EQ(ParserPoolFree(), free) << "a second decode allocates nothing";

    // Tag 0x82 is read with the same layout: 0x8003 is visible, number 3.
    Descriptor private82(0x82, {0x00, 0x07, 0x80, 0x03});
    ASSERT_NE(ORXDVBPSI_DecodeLCNDr(private82.d), nullptr);
    EXPECT_EQ(ORXDVBPSI_DecodeLCNDr(private82.d)->astEntries[0].ui4Lcn, 3u);
    // Six bytes are one and a half entries. The whole descriptor is refused, although its first
    // entry is complete.
    Descriptor six(0x83, {0, 1, 0xFC, 0x15, 0, 2});
    EXPECT_EQ(ORXDVBPSI_DecodeLCNDr(six.d), nullptr);
    Descriptor otherTag(0x48, {0, 1, 0xFC, 0x15});
    EXPECT_EQ(ORXDVBPSI_DecodeLCNDr(otherTag.d), nullptr);
}

TEST_F(DvbpsiAdditionsTest, CableDeliveryInKilohertzAndKilosymbols) {
    // Frequency and symbol rate are BCD digits. 03 06 00 00 reads 306.0000 MHz, thus 306000 kHz.
    // The last four bytes hold seven digits, 006.8750 Msymbol/s or 6875 in thousands, and the
    // final half byte 5 is the inner FEC. The low half of 0xF2 is the outer FEC.
    Bytes bytes = {0x03, 0x06, 0x00, 0x00, 0xFF, 0xF2, 0x03, 0x00, 0x68, 0x75, 0x05};
    Descriptor cable(0x44, bytes);
    ORXDVBPSI_CableDelivDr* dr = ORXDVBPSI_DecodeCableDelivSysDr(cable.d);
    ASSERT_NE(dr, nullptr);
    EXPECT_EQ(dr->ui4FrequencyKHz, 306000u);
    EXPECT_EQ(dr->ui4SymbolRateKS, 6875u);
    EXPECT_EQ(dr->ui1FecInner, 5);
    EXPECT_EQ(dr->ui1FecOuter, 2);
    EXPECT_EQ(dr->ui4Modulation, 3u);
    u32 free = ParserPoolFree();
    EXPECT_EQ(ORXDVBPSI_DecodeCableDelivSysDr(cable.d), dr);
    EXPECT_EQ(ParserPoolFree(), free);

    // One byte short of the 11 that the layout needs.
    Descriptor shortCable(0x44, Bytes(bytes.begin(), bytes.end() - 1));
    EXPECT_EQ(ORXDVBPSI_DecodeCableDelivSysDr(shortCable.d), nullptr);
    Descriptor otherTag(0x43, bytes);
    EXPECT_EQ(ORXDVBPSI_DecodeCableDelivSysDr(otherTag.d), nullptr);
}

TEST_F(DvbpsiAdditionsTest, OtaLinkage) {
    // Three 16-bit ids and the linkage type fill the minimum of 7 bytes. Whatever follows is
    // private data; without it the length is 0 and the pointer null.
    Descriptor bare(0x4A, {0x00, 0x04, 0x20, 0xFA, 0x01, 0x02, 0x09});
    ORXDVBPSI_LinkageDr* dr = ORXDVBPSI_DecodeDvbLinkageDr(bare.d);
    ASSERT_NE(dr, nullptr);
    EXPECT_EQ(dr->ui2TsId, 4);
    EXPECT_EQ(dr->ui2OrigNetworkId, 0x20FA);
    EXPECT_EQ(dr->ui2ServiceId, 0x0102);
    EXPECT_EQ(dr->ui1LinkageType, 9);
    EXPECT_EQ(dr->ui1PrivateLength, 0);
    EXPECT_EQ(dr->pu1Private, nullptr);

    Descriptor withData(0x4A, {0, 1, 0, 2, 0, 3, 0x09, 0xAA, 0xBB, 0xCC});
    dr = ORXDVBPSI_DecodeDvbLinkageDr(withData.d);
    ASSERT_NE(dr, nullptr);
    ASSERT_EQ(dr->ui1PrivateLength, 3);
    EXPECT_EQ(memcmp(dr->pu1Private, "\xAA\xBB\xCC", 3), 0);
    // A repeated decode returns the attached record, so the private bytes are not allocated a
    // second time either.
    EXPECT_EQ(ORXDVBPSI_DecodeDvbLinkageDr(withData.d), dr);

    // The linkage type is missing, so even the three complete ids are not handed out.
    Descriptor six(0x4A, {0, 1, 0, 2, 0, 3});
    EXPECT_EQ(ORXDVBPSI_DecodeDvbLinkageDr(six.d), nullptr);
    Descriptor otherTag(0x4B, {0, 1, 0, 2, 0, 3, 9});
    EXPECT_EQ(ORXDVBPSI_DecodeDvbLinkageDr(otherTag.d), nullptr);
}

// An EIT event: id, start (MJD 0xE65A = 2019-01-22, 12:00:00), one hour, running, one
// descriptor loop.
Bytes EitEvent(uint16_t id, const Bytes& descriptors) {
    // The fixed part is 12 bytes, so an event without descriptors is exactly that long. The 0x80
    // carries running status 4 above the loop length's upper four bits.
    return SiU16(id) + Bytes{0xE6, 0x5A, 0x12, 0x00, 0x00, 0x01, 0x00, 0x00,
                             (uint8_t)(0x80 | (descriptors.size() >> 8)), (uint8_t)descriptors.size()} +
           descriptors;
}

// Service, version 3 and last section number 1 are fixed, so that sections 0 and 1 belong to the
// same table.
Bytes EitSection(uint8_t number, const Bytes& events) {
    return SiSection(0x4E, 0x0401, 3, number, 1, SiU16(4) + SiU16(0x20FA) + Bytes{1, 0x4E} + events);
}

// Owns the records it is given and deletes them when it goes out of scope, which must happen
// before the fixture compares the pool.
struct PfCalls {
    std::vector<ORXDVBPSI_Eit*> records;
    // Static, so that it fits the decoder's plain function pointer; the object itself comes back
    // through data.
    static void Collect(void* data, ORXDVBPSI_Eit* eit) { static_cast<PfCalls*>(data)->records.push_back(eit); }
    ~PfCalls() {
        for (ORXDVBPSI_Eit* e : records) ORXDVBPSI_DeleteEIT(e);
    }
};

// Keeps the order of the linked list, so a comparison also checks the order in which events were
// added.
std::vector<std::pair<int, int>> EventsOf(const ORXDVBPSI_Eit* eit) {
    std::vector<std::pair<int, int>> out;
    for (const ORXDVBPSI_EitEvent* e = eit->p_first_event; e; e = e->p_next) out.push_back({e->i_event_id, e->i_section_number});
    return out;
}

TEST_F(DvbpsiAdditionsTest, PresentFollowingSectionsAreHandedOnOneByOne) {
    Bytes shortEvent = SiDescriptor(0x4D, {'f', 'r', 'e', 1, 'A', 0});
    Bytes present = EitSection(0, EitEvent(100, shortEvent));
    // The following section's last event has an empty loop and ends the section exactly.
    Bytes following = EitSection(1, EitEvent(200, shortEvent) + EitEvent(201, {}));
    PfCalls calls;
    // One decoder takes both sections. Its remaining fields are its own state and start empty.
    ORXDVBPSI_PfEitDecoder decoder = {PfCalls::Collect, &calls, false, nullptr, 0, 0};
    for (const Bytes* b : {&present, &following}) {
        dvbpsi_psi_section_t* s = ORXDVBPSI_NewSection(b->data(), (u32)b->size());
        ASSERT_NE(s, nullptr);
        ORXDVBPSI_GatherPfEITSections(&decoder, s);
        // The section is deleted before the record is examined, so a record must not depend on the
        // section's memory.
        dvbpsi_DeletePSISections(s);
    }
    // One record for each section: the present event is handed on without waiting for the
    // following one.
    ASSERT_EQ(calls.records.size(), 2u);
    EXPECT_EQ(EventsOf(calls.records[0]), (std::vector<std::pair<int, int>>{{100, 0}}));
    EXPECT_EQ(EventsOf(calls.records[1]), (std::vector<std::pair<int, int>>{{200, 1}, {201, 1}}));
    const ORXDVBPSI_Eit* eit = calls.records[0];
    EXPECT_EQ(eit->i_service_id, 0x0401);
    EXPECT_EQ(eit->i_ts_id, 4);
    EXPECT_EQ(eit->i_network_id, 0x20FA);
    EXPECT_EQ(eit->i_version, 3);
    const ORXDVBPSI_EitEvent* e = eit->p_first_event;
    // 40 bits: the day number 0xE65A, then 12:00:00 as BCD digits. The duration below stays BCD as
    // well, so 0x010000 is one hour and not 65536 seconds.
    EXPECT_EQ(e->i_start_time, 0xE65A120000ull);
    EXPECT_EQ(e->i_duration, 0x010000u);
    EXPECT_EQ(e->i_running_status, 4);
    ASSERT_NE(e->p_first_descriptor, nullptr);
    EXPECT_EQ(e->p_first_descriptor->i_tag, 0x4D);
    EXPECT_EQ(e->p_first_descriptor->i_length, 6);
}

TEST_F(DvbpsiAdditionsTest, ScheduleSectionsMakeOneRecordWithTheirSectionNumbers) {
    SiSectionSet set;
    // The sections come in the order 1, 0 and then one of service 0x0999. The first decides which
    // service the record is for, and the events keep the order of arrival instead of being sorted.
    set.sections = {EitSection(1, EitEvent(2, {})), EitSection(0, EitEvent(1, {})),
                    SiSection(0x4E, 0x0999, 3, 0, 0, SiU16(4) + SiU16(1) + Bytes{0, 0x4E} + EitEvent(9, {}))};
    ORXDVBPSI_SectionList list = set.list();
    ORXDVBPSI_Eit* eit = ORXDVBPSI_DecodeEIT(&list);
    ASSERT_NE(eit, nullptr);
    EXPECT_EQ(EventsOf(eit), (std::vector<std::pair<int, int>>{{2, 1}, {1, 0}})) << "another service's section is dropped";
    ORXDVBPSI_DeleteEIT(eit);
}

struct TableCase {
    const char* name;
    std::vector<int> order;   // section numbers handed over, in this order
    bool complete;
};

// An SDT of three sections, two services each.
TEST_F(DvbpsiAdditionsTest, ATableOfSeveralSectionsCompletesInOneDecoder) {
    std::vector<Bytes> sdt;
    for (int n = 0; n < 3; ++n) {
        // Section n carries services 10n + 1 and 10n + 2, so the ids in the result tell which
        // section they came from.
        Bytes services = SdtService((uint16_t)(10 * n + 1), ServiceDr(1, "P", "A")) +
                         SdtService((uint16_t)(10 * n + 2), ServiceDr(2, "P", "B"));
        sdt.push_back(SiSection(0x42, 7, 1, (uint8_t)n, 2, SdtBody(services)));
    }
    Bytes damaged = sdt[1];
    // Hits the low byte of the first service id and leaves the CRC as it was, so the section must
    // be dropped and the table stays incomplete.
    damaged[12] ^= 0xFF;
    const TableCase cases[] = {
        {"in order", {0, 1, 2}, true},
        {"out of order", {2, 0, 1}, true},
        {"one missing", {0, 2}, false},
        {"one with a bad CRC", {0, -1, 2}, false},
        {"another table's section in between", {0, 1, -2, 2}, true},
    };
    // Same table id but extension 8, so it belongs to another transport stream and must neither
    // join the table nor disturb it.
    Bytes otherTs = SiSection(0x42, 8, 1, 0, 0, SdtBody(SdtService(99, {})));
    for (const TableCase& c : cases) {
        SiSectionSet set;
        // In an order list -1 stands for the damaged section 1 and -2 for the other table's
        // section.
        for (int n : c.order) set.sections.push_back(n == -1 ? damaged : n == -2 ? otherTs : sdt[n]);
        // The list is tried with and without the section sizes, and both forms must give the same
        // result.
        for (bool withSizes : {true, false}) {
            ORXDVBPSI_SectionList list = set.list(withSizes);
            dvbpsi_sdt_t* table = ORXDVBPSI_DecodeSDT(&list);
            ASSERT_EQ(table != nullptr, c.complete) << c.name;
            // An incomplete table gives null and leaves nothing to delete; the fixture's pool
            // check would show parts left behind.
            if (!table) continue;
            std::vector<int> ids;
            for (dvbpsi_sdt_service_t* s = table->p_first_service; s; s = s->p_next) ids.push_back(s->i_service_id);
            // The ids are in section order even when the sections were handed over as 2, 0, 1.
            EXPECT_EQ(ids, (std::vector<int>{1, 2, 11, 12, 21, 22})) << c.name;
            EXPECT_EQ(table->i_extension, 7);
            ORXDVBPSI_DeleteSDT(table);
        }
    }
}

TEST_F(DvbpsiAdditionsTest, DeletingANitFreesOurDecodedDescriptors) {
    Bytes cable = SiDescriptor(0x44, {0x03, 0x06, 0x00, 0x00, 0xFF, 0xF2, 0x03, 0x00, 0x68, 0x75, 0x05});
    Bytes lcn = SiDescriptor(0x83, {0x00, 0x01, 0xFC, 0x15});
    Bytes linkage = SiDescriptor(0x4A, {0, 1, 0, 2, 0, 3, 0x09, 0xAA});
    SiSectionSet set;
    // Linkage sits in the network's own loop, cable and channel numbers in the transport stream's,
    // so the delete has to clean up both levels.
    set.sections = {SiSection(0x40, 0x10, 2, 0, 0, NitBody(linkage, NitTs(1, 1, cable + lcn)))};
    ORXDVBPSI_SectionList list = set.list();
    dvbpsi_nit_t* nit = ORXDVBPSI_DecodeNIT(&list);
    ASSERT_NE(nit, nullptr);
    ASSERT_NE(nit->p_first_ts, nullptr);
    EXPECT_NE(ORXDVBPSI_DecodeDvbLinkageDr(nit->p_first_descriptor), nullptr);
    for (dvbpsi_descriptor_t* d = nit->p_first_ts->p_first_descriptor; d; d = d->p_next) {
        // A tag without a decoder here yields the descriptor itself, which is not null and passes
        // the check.
        void* decoded = d->i_tag == 0x44   ? (void*)ORXDVBPSI_DecodeCableDelivSysDr(d)
                        : d->i_tag == 0x83 ? (void*)ORXDVBPSI_DecodeLCNDr(d)
                                           : d;
        EXPECT_NE(decoded, nullptr) << "tag " << (int)d->i_tag;
    }
    // Makes sure that decoding really took pool memory; otherwise the check after the delete would
    // prove nothing.
    EXPECT_LT(ParserPoolFree(), poolFree_);
    ORXDVBPSI_DeleteNIT(nit);   // the fixture checks that the pool is whole again
}

// The real French capture: the NIT's transport-stream loops carry 0x83 descriptors.
TEST_F(DvbpsiAdditionsTest, RealCaptureLogicalChannelNumbers) {
    std::string path = SiCapturePath("fr-dvbt-multi4-si.ts");
    ORXTEST_NEED(!path.empty(), "capture not found");
    // PID 0x10 with table id 0x40 is the NIT of the actual network.
    SiSectionSet set = SiCaptureTable(path, 0x10, 0x40);
    ASSERT_FALSE(set.sections.empty());
    ORXDVBPSI_SectionList list = set.list();
    dvbpsi_nit_t* nit = ORXDVBPSI_DecodeNIT(&list);
    ASSERT_NE(nit, nullptr);
    EXPECT_EQ(nit->i_network_id, 8442);
    std::map<u32, u32> lcns;
    int tsCount = 0;
    for (dvbpsi_nit_ts_t* ts = nit->p_first_ts; ts; ts = ts->p_next, ++tsCount) {
        for (dvbpsi_descriptor_t* d = ts->p_first_descriptor; d; d = d->p_next) {
            ORXDVBPSI_LcnDr* dr = d->i_tag == 0x83 ? ORXDVBPSI_DecodeLCNDr(d) : nullptr;
            // A null record ends the loop before it starts. If a service id turns up twice, the
            // later number replaces the earlier one.
            for (u32 i = 0; dr && i < dr->ui1Count; ++i) lcns[dr->astEntries[i].ui4ServiceId] = dr->astEntries[i].ui4Lcn;
        }
    }
    EXPECT_EQ(tsCount, 7);
    // A service that was not found reads as 0 from the map and fails here.
    EXPECT_EQ(lcns[1025], 6u);
    EXPECT_EQ(lcns[1045], 5u);
    ORXDVBPSI_DeleteNIT(nit);
}

// The same capture's EIT sections through the present/following decoder: the section with
// the bad CRC is dropped, every other one gives a record.
TEST_F(DvbpsiAdditionsTest, RealCaptureEitSections) {
    std::string path = SiCapturePath("fr-dvbt-multi4-si.ts");
    ORXTEST_NEED(!path.empty(), "capture not found");
    PfCalls calls;
    ORXDVBPSI_PfEitDecoder decoder = {PfCalls::Collect, &calls, false, nullptr, 0, 0};
    int pf = 0;
    int dropped = 0;
    // PID 0x12 carries the schedule tables too; 0x4E and 0x4F are present/following for the actual
    // and for other transport streams.
    for (const Bytes& b : SiCaptureSections(path, 0x12)) {
        if (b[0] != 0x4E && b[0] != 0x4F) continue;
        ++pf;
        dvbpsi_psi_section_t* s = ORXDVBPSI_NewSection(b.data(), (u32)b.size());
        if (!s) {
            ++dropped;
            continue;
        }
        ORXDVBPSI_GatherPfEITSections(&decoder, s);
        dvbpsi_DeletePSISections(s);
    }
    // Without this a capture with no such sections would satisfy the comparison below with 0
    // records.
    EXPECT_GT(pf, 0);
    EXPECT_EQ(calls.records.size(), (size_t)(pf - dropped));
    EXPECT_EQ(dropped, 1) << "the capture holds exactly one section with a bad CRC";
    for (ORXDVBPSI_Eit* eit : calls.records) {
        // The section number is stored in the event as well as in its record, and the two must
        // agree.
        for (ORXDVBPSI_EitEvent* e = eit->p_first_event; e; e = e->p_next) EXPECT_EQ(e->i_section_number, eit->i_section_number);
    }
}

}  // namespace
