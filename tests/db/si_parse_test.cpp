// SI table parsing into the working records of a database instance: crafted tables, real
// captures, and the real captures compared with what tshark (an independent decoder from
// Debian) reads from the same files.
#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "capture_parse_fixture.h"
#include "db/si_parse.h"
#include "db_fixture.h"
#include "support/si_sections.h"
#include "support/test_data.h"
#include "support/tshark.h"

namespace {

u32 ParserPoolFree() {
    // Zeroing first means that a status call which fills nothing in reads as 0 free.
    ORXOS_PartitionStatus st = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_DB, &st);
    return st.ui4Free;
}

// One call of the parser's event callback. The sixth argument is not kept, as no test looks at it.
struct EventCall {
    u32 instance, event;
    uintptr_t arg2;
    u32 arg3, arg4;
};
// This is a global because the callback is a plain function pointer and cannot carry the fixture
// with it. SetUp empties it for each test.
std::vector<EventCall> gEvents;
int RecordEvent(u32 instance, u32 event, uintptr_t a2, u32 a3, u32 a4, u32) {
    gEvents.push_back({instance, event, a2, a3, a4});
    return 0;
}

// Parsed records live in global parser instances and not in the fixture, so SetUp and TearDown
// both free them. The pool's free figure from before the test must be reached again afterwards.
class SiParseTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // What an earlier test of the program parsed is freed first, so that the pool figure
        // counts this test's blocks only.
        for (u32 i = 0; i < ORXDB_PARSER_INSTANCES; ++i) ORXDB_FreeRAMServiceStruct(i);
        poolFree_ = ParserPoolFree();
        gEvents.clear();
        // The default accepts all networks, takes channel numbers from the service id and sets the
        // manufacturer word to 0, which keeps software announcements silent until a test
        // configures another value.
        Configure(ORXDB_NETWORK_ANY, 1, 0);
        // The carrier list is read without an instance number, so entries left by an earlier test
        // would be counted in this one.
        ORXDB_ResetTotalNIT();
    }
    void TearDown() override {
        // All instances are freed before the pool is compared, otherwise the records of the last
        // parse would count as blocks left behind.
        for (u32 i = 0; i < ORXDB_PARSER_INSTANCES; ++i) {
            ORXDB_FreeRAMServiceStruct(i);
            ORXDB_ClearNitRejected(i);
        }
        EXPECT_EQ(ParserPoolFree(), poolFree_) << "parser pool blocks left behind";
        DbTest::TearDown();
    }
    void Configure(u8 filter, u8 lcnFromId, u16 manufacturer) {
        // 0x515A, 65, 4 and 272 have their counterparts in OtaDr: an announcement must carry the
        // same 0x515A and a version above 272 to raise the event.
        ORXDB_ParserConfig c = {filter, lcnFromId, 0x515A, manufacturer, 65, 4, 272, RecordEvent};
        ORXDB_SetParserConfig(&c);
    }
    // Wraps crafted sections in a section list and returns the entry's own code. In these tests 0
    // means parsed, 1 an incomplete table, 2 a wrong table or instance and 3 no sections.
    int Parse(int (*entry)(u32, const ORXDVBPSI_SectionList*), std::vector<Bytes> sections, u32 instance = 0) {
        SiSectionSet set;
        set.sections = std::move(sections);
        ORXDVBPSI_SectionList list = set.list();
        return entry(instance, &list);
    }
    // Looks the record array up anew on each call, as a parse may have replaced it. The index is
    // not checked: it may reach RamCount() only if the parsed table had more services than were
    // kept.
    ORXDB_RamServiceStruct* Ram(u16 n) { return &ORXDB_GetRamServiceStruct(0)[n]; }
    u16 RamCount() { return ORXDB_GetTranspStruct(0)->ui2StoredServices; }
    u32 poolFree_ = 0;
};

// Gives the characters without a terminator, since SI strings carry their length in front.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Service descriptor: the type, then provider and name, each behind a one-byte length. The lengths
// here always fit, so tests of wrong lengths build the descriptor by hand.
Bytes ServiceDr(uint8_t type, const Bytes& provider, const Bytes& name) {
    return SiDescriptor(0x48, Bytes{type, (uint8_t)provider.size()} + provider + Bytes{(uint8_t)name.size()} + name);
}

Bytes SdtService(uint16_t id, const Bytes& descriptors) {
    // 0xFC is the reserved bits with both EIT flags off. The next byte holds running status 4 and
    // a clear free_CA bit above the top four bits of the 12-bit loop length: 300 bytes (0x12C)
    // would give 0x81, 0x2C.
    return SiU16(id) + Bytes{0xFC, (uint8_t)(0x80 | (descriptors.size() >> 8)), (uint8_t)descriptors.size()} + descriptors;
}

Bytes Sdt(uint8_t tableId, uint16_t tsId, uint16_t onId, const Bytes& services, uint8_t number = 0, uint8_t last = 0) {
    // The fixed 1 is the table version. After the original network id comes one reserved byte, and
    // then the service loop starts.
    return SiSection(tableId, tsId, 1, number, last, SiU16(onId) + Bytes{0xFF} + services);
}

Bytes Pat(uint16_t tsId, const std::vector<std::pair<uint16_t, uint16_t>>& programmes, uint8_t number = 0, uint8_t last = 0) {
    Bytes body;
    // A PID has 13 bits and the three reserved bits above it are set: 0x100 is written as 0xE100.
    // Programme 0 names the network PID and not a service.
    for (auto& [prog, pid] : programmes) body = body + SiU16(prog) + SiU16((uint16_t)(0xE000 | pid));
    return SiSection(0x00, tsId, 2, number, last, body);
}

Bytes Es(uint8_t type, uint16_t pid, const Bytes& descriptors) {
    return Bytes{type} + SiU16((uint16_t)(0xE000 | pid)) + SiLoop(descriptors);
}

Bytes Pmt(uint16_t prog, uint16_t pcr, const Bytes& programmeDescriptors, const Bytes& streams) {
    // The programme loop stands ahead of the streams and has its own length, which SiLoop writes
    // even when the loop is empty.
    return SiSection(0x02, prog, 5, 0, 0, SiU16((uint16_t)(0xE000 | pcr)) + SiLoop(programmeDescriptors) + streams);
}

Bytes NitTs(uint16_t tsId, uint16_t onId, const Bytes& descriptors) { return SiU16(tsId) + SiU16(onId) + SiLoop(descriptors); }

Bytes Nit(uint16_t networkId, const Bytes& networkDescriptors, const Bytes& ts, uint8_t number = 0, uint8_t last = 0) {
    // Both loops carry a length of their own: network descriptors first, then the transport
    // streams, each of which was already given its descriptor loop by NitTs.
    return SiSection(0x40, networkId, 3, number, last, SiLoop(networkDescriptors) + SiLoop(ts));
}

// 306 MHz, 64-QAM (3), 6.875 Msymbol/s, FEC inner 5.
Bytes CableDr(uint32_t mhzBcd = 0x03060000) {
    // Frequency and symbol rate are BCD digits. 0x03060000 reads 0306.0000 MHz, stored as 306000
    // kHz, and the digits 0068750 read 006.8750 Msymbol/s, stored as 6875. The last half byte is
    // the inner FEC, and the 2 in 0xF2 is the outer FEC.
    return SiDescriptor(0x44, {(uint8_t)(mhzBcd >> 24), (uint8_t)(mhzBcd >> 16), (uint8_t)(mhzBcd >> 8), (uint8_t)mhzBcd,
                               0xFF, 0xF2, 0x03, 0x00, 0x68, 0x75, 0x05});
}

// A name that fills the whole field has no terminator, so the length is bounded by the field size.
std::string Name(const char* field) { return std::string(field, strnlen(field, ORXDB_NAME_LEN)); }

// serviceClass and name are compared only when kept is true. The rows of dropped services just
// fill them with 0 and an empty string.
struct SdtCase {
    const char* what;
    Bytes descriptors;
    bool kept;
    u8 serviceClass;
    std::string name;
};

TEST_F(SiParseTest, SdtServicesNamesAndTypes) {
    // The name of 40 characters begins with these same 32, so cutting it must give exactly this
    // string.
    std::string full(32, 'N');
    // A name may open with a character table selector that is not text: 0x05 stands alone, 0x1F
    // takes one more byte and 0x10 two more. If nothing follows the selector, the name counts as
    // empty and the service is dropped. A length reaching past the descriptor drops the service
    // too, instead of yielding a shortened name.
    const SdtCase cases[] = {
        {"television", ServiceDr(0x01, Text("Prov"), Text("One")), true, 0, "One"},
        {"H.264 HD television", ServiceDr(0x19, Text("Prov"), Text("HD")), true, 0, "HD"},
        {"MPEG-2 HD television", ServiceDr(0x11, Text("Prov"), Text("M2HD")), true, 0, "M2HD"},
        {"H.264 SD television", ServiceDr(0x16, Text("Prov"), Text("SD")), true, 0, "SD"},
        {"radio", ServiceDr(0x02, Text("Prov"), Text("Radio")), true, 1, "Radio"},
        {"advanced codec radio", ServiceDr(0x0A, Text("Prov"), Text("AAC")), true, 1, "AAC"},
        {"data service", ServiceDr(0x0C, Text("Prov"), Text("Data")), false, 0, ""},
        {"empty name", ServiceDr(0x01, Text("Prov"), {}), false, 0, ""},
        {"no descriptor", {}, false, 0, ""},
        {"32 characters fill the field", ServiceDr(0x01, Text("Prov"), Text(full)), true, 0, full},
        {"40 characters are cut", ServiceDr(0x01, Text("Prov"), Text(full + "XXXXXXXX")), true, 0, full},
        {"selector 0x05 skipped", ServiceDr(0x01, Text("Prov"), Bytes{0x05} + Text("Tuerk")), true, 0, "Tuerk"},
        {"selector 0x10 skips three bytes", ServiceDr(0x01, Text("Prov"), Bytes{0x10, 0x00, 0x01} + Text("Latin")), true, 0,
         "Latin"},
        {"selector 0x1F skips two bytes", ServiceDr(0x01, Text("Prov"), Bytes{0x1F, 0x01} + Text("Enc")), true, 0, "Enc"},
        {"selector alone", ServiceDr(0x01, Text("Prov"), Bytes{0x10, 0x00}), false, 0, ""},
        {"name length past the descriptor", SiDescriptor(0x48, Bytes{0x01, 1, 'P', 9, 'A', 'B'}), false, 0, ""},
        {"provider length past the descriptor", SiDescriptor(0x48, Bytes{0x01, 9, 'P', 1, 'A'}), false, 0, ""},
    };
    for (const SdtCase& c : cases) {
        // The case's service between two plain ones: a dropped service leaves no gap.
        Bytes services = SdtService(0x101, ServiceDr(1, Text("First"), Text("A"))) + SdtService(0x4202, c.descriptors) +
                         SdtService(0x103, ServiceDr(2, Text("Prov"), Text("C")));
        // Each pass parses into the same instance, so the counts below also show that a new SDT
        // replaces the services of the previous case.
        ASSERT_EQ(Parse(ORXDB_ParseSDTData, {Sdt(0x42, 77, 1, services)}), 0) << c.what;
        ASSERT_EQ(RamCount(), c.kept ? 3 : 2) << c.what;
        EXPECT_EQ(ORXDB_GetTranspStruct(0)->ui2SdtServices, RamCount());
        EXPECT_EQ(ORXDB_GetTranspStruct(0)->ui2TsId, 77);
        EXPECT_EQ(Name(Ram(0)->stService.acName), "A");
        EXPECT_EQ(Name(Ram(c.kept ? 2 : 1)->stService.acName), "C") << c.what;
        // The service after the tested one moves up to index 1 when that one is dropped, so it is
        // looked for at either place.
        EXPECT_EQ(Ram(c.kept ? 2 : 1)->stService.ui2ProgNo, 0x103);
        if (!c.kept) {
            // The records hold room for the section's three services: the dropped one leaves
            // the last record empty (with all three kept there is no record past them to read).
            EXPECT_EQ(Ram(RamCount())->stService.ui2ProgNo, 0) << c.what << ": nothing past the kept services";
            continue;
        }
        const ORXDB_ServiceInfo& svc = Ram(1)->stService;
        EXPECT_EQ(Name(svc.acName), c.name) << c.what;
        EXPECT_EQ(svc.ui1ServiceClass, c.serviceClass) << c.what;
        EXPECT_EQ(svc.ui2ProgNo, 0x4202);
        // Service id 0x4202 has bit 14 set to make the cut visible: 0x4202 & 0x3FFF is 0x0202, and
        // with the top bit the stored word is 0x8202.
        EXPECT_EQ(svc.ui2Lcn, 0x8000 | 0x0202) << "the low 14 bits of the service id";
        EXPECT_EQ(Ram(1)->ui2TsId, 77);
        EXPECT_EQ(svc.ui2TpIndex, 0) << "the tuning fields stay for the store";
    }
    // The provider field holds the last provider, terminated after a longer earlier one.
    EXPECT_STREQ(ORXDB_GetTranspStruct(0)->acProviderName, "Prov");
}

TEST_F(SiParseTest, SdtOfNoNamedServiceAndWithoutLcnSwitch) {
    // The second argument turns off channel numbers made from the service id; the rest equals the
    // default.
    Configure(ORXDB_NETWORK_ANY, 0, 0);
    // One service has an empty name and the other no descriptor at all. A table without a usable
    // service is still a successful parse, with a count of 0.
    ASSERT_EQ(Parse(ORXDB_ParseSDTData, {Sdt(0x42, 5, 1, SdtService(1, ServiceDr(1, {}, {})) + SdtService(2, {}))}), 0);
    EXPECT_EQ(RamCount(), 0);
    ASSERT_EQ(Parse(ORXDB_ParseSDTData, {Sdt(0x42, 5, 1, SdtService(9, ServiceDr(1, {}, Text("X"))))}), 0);
    EXPECT_EQ(Ram(0)->stService.ui2Lcn, 0) << "no channel number without the switch";
}

TEST_F(SiParseTest, EntriesRefuseWrongTablesAndMissingSections) {
    ORXDVBPSI_SectionList none = {0, nullptr, nullptr};
    EXPECT_EQ(ORXDB_ParseSDTData(0, &none), 3);
    EXPECT_EQ(ORXDB_ParsePATData(0, nullptr), 3);
    // A well-formed PAT is handed to the other three entries, so the refusal can only come from
    // its table id.
    Bytes pat = Pat(1, {{1, 0x100}});
    EXPECT_EQ(Parse(ORXDB_ParseSDTData, {pat}), 2);
    EXPECT_EQ(Parse(ORXDB_ParseNITData, {pat}), 2);
    EXPECT_EQ(Parse(ORXDB_ParsePMTData, {pat}), 2);
    EXPECT_EQ(Parse(ORXDB_ParsePATData, {Sdt(0x42, 1, 1, {})}), 2);
    // Two parser instances are in use, 0 and 1, so 2 is the first number out of range.
    EXPECT_EQ(Parse(ORXDB_ParseSDTData, {Sdt(0x42, 1, 1, {})}, 2), 2) << "no third instance";
    // A second section announced but never delivered.
    EXPECT_EQ(Parse(ORXDB_ParseSDTData, {Sdt(0x42, 1, 1, SdtService(1, ServiceDr(1, {}, Text("A"))), 0, 1)}), 1);
    // The table id is right, but two bytes end inside the three-byte section header, so the
    // section has to be refused by its size.
    Bytes header = {0x42, 0xB0};
    EXPECT_EQ(Parse(ORXDB_ParseSDTData, {header}), 2);
}

TEST_F(SiParseTest, PatGivesPmtPidsOnlyAfterTheSdt) {
    Bytes services = SdtService(1, ServiceDr(1, {}, Text("A"))) + SdtService(2, ServiceDr(1, {}, Text("B"))) +
                     SdtService(3, ServiceDr(2, {}, Text("C")));
    // Before the SDT: records are made for the PAT's programmes, nothing is applied.
    ASSERT_EQ(Parse(ORXDB_ParsePATData, {Pat(9, {{0, 0x10}, {1, 0x100}})}), 0);
    EXPECT_EQ(Ram(0)->stService.ui2PmtPid, 0);
    EXPECT_EQ(Ram(0)->ui4PmtState, 0u);
    // The SDT decides which services exist. The PAT parsed before it left no PMT PID, so it has to
    // be parsed again after this point.
    ASSERT_EQ(Parse(ORXDB_ParseSDTData, {Sdt(0x42, 9, 1, services)}), 0);
    // A PAT of two sections, delivered as one table.
    ASSERT_EQ(Parse(ORXDB_ParsePATData, {Pat(9, {{0, 0x10}, {1, 0x100}}, 0, 1), Pat(9, {{3, 0x300}}, 1, 1)}), 0);
    EXPECT_EQ(Ram(0)->stService.ui2PmtPid, 0x100);
    EXPECT_EQ(Ram(0)->ui4PmtState, ORXDB_PMT_PENDING);
    EXPECT_EQ(Ram(2)->stService.ui2PmtPid, 0x300);
    // Service 2 is in the SDT but in neither PAT section. Its PIDs are set to ORXDB_NO_PID and not
    // left at 0, and it is still marked as pending.
    const ORXDB_ServiceInfo& missing = Ram(1)->stService;
    EXPECT_EQ(missing.ui2PmtPid, ORXDB_NO_PID);
    EXPECT_EQ(missing.ui2PcrPid, ORXDB_NO_PID);
    EXPECT_EQ(missing.ui2VideoPid, ORXDB_NO_PID);
    // The PID takes the low 13 bits of the audio word, so the other bits are masked off before the
    // comparison.
    EXPECT_EQ(missing.ui4AudioWord & 0x1FFF, ORXDB_NO_PID);
    EXPECT_EQ(Ram(1)->ui4PmtState, ORXDB_PMT_PENDING);
}

// audioPids are the expected tracks in stream order. A videoPid of ORXDB_NO_PID means that the
// table has no video stream, which the record shows as 0.
struct PmtCase {
    const char* what;
    Bytes streams;
    Bytes programmeDescriptors;
    u16 tracks;
    std::vector<u16> audioPids;
    u16 videoPid;
    u8 serviceClass;
    bool scrambled;
};

TEST_F(SiParseTest, PmtStreamsAndAudioTracks) {
    // These descriptors decide what a stream counts as. In private streams of type 0x06, AC-3
    // (0x6A) makes an audio track while teletext (0x56) and subtitling (0x59) do not. CA (0x09)
    // marks the service as scrambled, and 0x0A gives the language.
    Bytes ca = SiDescriptor(0x09, {0x0B, 0x00, 0xE1, 0x00});
    Bytes ac3 = SiDescriptor(0x6A, {0x00});
    Bytes teletext = SiDescriptor(0x56, {'d', 'e', 'u', 0x09, 0x00});
    Bytes subtitles = SiDescriptor(0x59, {'d', 'e', 'u', 0x10, 0, 1, 0, 1});
    Bytes german = SiDescriptor(0x0A, {'d', 'e', 'u', 0x00});
    Bytes eleven;
    std::vector<u16> ten;
    // One stream more than a record has tracks for: PIDs 0x200 to 0x209 are expected to stay and
    // 0x20A to be dropped.
    for (u16 i = 0; i < 11; ++i) {
        eleven = eleven + Es(0x04, (u16)(0x200 + i), {});
        if (i < 10) ten.push_back((u16)(0x200 + i));
    }
    // The SDT below declares type 1, television, for all cases, so the expected class shows the
    // PMT overruling it: 0 with video and audio, 1 with audio alone, 2 with video alone.
    const PmtCase cases[] = {
        {"video and audio", Es(0x02, 0x100, {}) + Es(0x03, 0x101, {}), {}, 1, {0x101}, 0x100, 0, false},
        {"eleven audio streams make ten tracks", Es(0x1B, 0x100, {}) + eleven, {}, 10, ten, 0x100, 0, false},
        {"only video", Es(0x02, 0x100, {}), {}, 0, {}, 0x100, 2, false},
        {"only audio", Es(0x03, 0x101, {}), {}, 1, {0x101}, ORXDB_NO_PID, 1, false},
        {"teletext first is no track", Es(0x02, 0x100, {}) + Es(0x06, 0x102, teletext) + Es(0x06, 0x103, ac3), {}, 1, {0x103},
         0x100, 0, false},
        {"subtitles are no track", Es(0x02, 0x100, {}) + Es(0x06, 0x104, subtitles) + Es(0x04, 0x105, {}), {}, 1, {0x105},
         0x100, 0, false},
        {"stream type 0 is no track", Es(0x02, 0x100, {}) + Es(0x00, 0x106, {}) + Es(0x11, 0x107, {}), {}, 1, {0x107}, 0x100, 0,
         false},
        {"E-AC-3, AAC and DTS in private streams", Es(0x06, 0x110, SiDescriptor(0x7A, {0})) + Es(0x06, 0x111, SiDescriptor(0x7C, {0, 0})) +
             Es(0x06, 0x112, SiDescriptor(0x7B, {0, 0, 0, 0, 0})),
         {}, 3, {0x110, 0x111, 0x112}, ORXDB_NO_PID, 1, false},
        {"CA on the programme", Es(0x02, 0x100, {}) + Es(0x03, 0x101, {}), ca, 1, {0x101}, 0x100, 0, true},
        {"CA on the audio track", Es(0x02, 0x100, {}) + Es(0x03, 0x101, ca), {}, 1, {0x101}, 0x100, 0, true},
    };
    for (const PmtCase& c : cases) {
        // A new SDT and PAT for each case give the service a new record, and the PAT comes second
        // because it needs the SDT's services.
        ASSERT_EQ(Parse(ORXDB_ParseSDTData, {Sdt(0x42, 9, 1, SdtService(7, ServiceDr(1, {}, Text("A"))))}), 0);
        ASSERT_EQ(Parse(ORXDB_ParsePATData, {Pat(9, {{7, 0x50}})}), 0);
        // Monitoring parses the PMT again: nothing of the first pass may stay.
        ASSERT_EQ(Parse(ORXDB_ParsePMTData, {Pmt(7, 0x1FF, {}, eleven)}), 0) << c.what;
        // The first table filled all ten tracks and set PCR PID 0x1FF. Whatever this second pass
        // does not overwrite or clear shows up in the checks below.
        ASSERT_EQ(Parse(ORXDB_ParsePMTData, {Pmt(7, 0x100, c.programmeDescriptors, c.streams)}), 0) << c.what;
        const ORXDB_RamServiceStruct* rec = Ram(0);
        const ORXDB_ServiceInfo& svc = rec->stService;
        ASSERT_EQ(svc.ui2AudioCount, c.tracks) << c.what;
        EXPECT_EQ(rec->ui1AudioCount, c.tracks);
        // The loop covers all ten slots and not just the expected tracks, because unused ones must
        // be back at 0 after holding PIDs from 0x200 up.
        for (u16 i = 0; i < 10; ++i) {
            u16 expected = i < c.audioPids.size() ? c.audioPids[i] : 0;
            EXPECT_EQ(svc.aui2AudioPids[i], expected) << c.what << " track " << i;
            EXPECT_EQ(rec->astAudio[i].ui4PidWord & 0x1FFF, expected) << c.what;
        }
        // Without a track the main audio word holds ORXDB_NO_PID, whereas the unused slots of the
        // track list hold 0.
        EXPECT_EQ(svc.ui4AudioWord & 0x1FFF, c.tracks ? c.audioPids[0] : ORXDB_NO_PID) << c.what;
        // After a PMT without video the field is 0. This differs from a programme missing in the
        // PAT, whose video PID becomes ORXDB_NO_PID.
        EXPECT_EQ(svc.ui2VideoPid, c.videoPid == ORXDB_NO_PID ? 0 : c.videoPid) << c.what;
        EXPECT_EQ(svc.ui1ServiceClass, c.serviceClass) << c.what;
        // Bit 0x40 is set by a CA descriptor on the programme or on a single stream; bit 0x10,
        // checked next, is set from two tracks upwards.
        EXPECT_EQ((svc.ui1Flags62 & 0x40) != 0, c.scrambled) << c.what;
        EXPECT_EQ((svc.ui1Flags62 & 0x10) != 0, c.tracks > 1) << c.what;
        EXPECT_EQ(svc.ui2PcrPid, 0x100);
        EXPECT_EQ(svc.ui1PmtVersion, 5);
    }
    // Languages belong to the audio track whose loop carries them, not to a teletext stream.
    ASSERT_EQ(Parse(ORXDB_ParsePMTData, {Pmt(7, 0x100, {}, Es(0x03, 0x101, german) +
                                                          Es(0x06, 0x102, teletext + SiDescriptor(0x0A, {'f', 'r', 'a', 0})))}),
              0);
    // The table has two language descriptors, but the second sits in the teletext stream, so the
    // audio track must end with one language, the German one.
    EXPECT_EQ(Ram(0)->astAudio[0].ui1LanguageCount, 1);
    EXPECT_EQ(std::string(Ram(0)->astAudio[0].astLanguages[0].acCode, 3), "deu");
    // A PMT of a programme not in the SDT changes nothing.
    ASSERT_EQ(Parse(ORXDB_ParsePMTData, {Pmt(8, 0x222, {}, Es(0x02, 0x333, {}))}), 0);
    // PCR PID 0x222 belongs to programme 8, which has no record, so service 7 keeps its own 0x100.
    EXPECT_EQ(Ram(0)->stService.ui2PcrPid, 0x100);
}

TEST_F(SiParseTest, NitCarrierListNameAndFilter) {
    // The SDT comes first because it gives the instance its transport stream id, 2, by which the
    // NIT parse recognises the collected stream among those listed.
    ASSERT_EQ(Parse(ORXDB_ParseSDTData, {Sdt(0x42, 2, 1, SdtService(1, ServiceDr(1, {}, Text("A"))))}), 0);
    Bytes name = SiDescriptor(0x40, Text("Orvex Net"));
    // Two sections: the collected stream (2) comes in the second.
    Bytes first = Nit(0x0123, name, NitTs(1, 1, CableDr(0x03060000)) + NitTs(3, 1, {}), 0, 1);
    Bytes second = Nit(0x0123, name, NitTs(2, 1, CableDr(0x03140000)) + NitTs(4, 1, CableDr(0x03220000)), 1, 1);
    // 0x0123 and 0x23 share their low byte, so comparing just eight bits would accept the network.
    // A rejected NIT still returns 0, so the rejection shows in the flag and the empty list.
    Configure(0x23, 1, 0);
    ASSERT_EQ(Parse(ORXDB_ParseNITData, {first, second}), 0);
    EXPECT_EQ(ORXDB_GetNitRejected(0), 1) << "0x0123 is not network 0x23";
    EXPECT_EQ(ORXDB_GetTotalTsFromNIT(), 0);
    Configure(ORXDB_NETWORK_ANY, 1, 0);
    // The sections are passed in reverse, yet stream 1 of section 0 must come out as entry 0: the
    // order follows the section numbers and not the arrival.
    ASSERT_EQ(Parse(ORXDB_ParseNITData, {second, first}), 0);
    ASSERT_EQ(ORXDB_GetTotalTsFromNIT(), 3) << "the stream without a delivery descriptor is not listed";
    ORXDB_NitTsEntry e;
    ASSERT_EQ(ORXDB_GetNITData(0, &e), 0);
    EXPECT_EQ(e.ui4Frequency, 306000u);
    EXPECT_EQ(e.ui4SymbolRate, 6875u);
    // The record uses a numbering of its own: modulation 3 of the descriptor becomes 7, and the
    // inner FEC 5 is reported as 0.
    EXPECT_EQ(e.ui4Modulation, 7u) << "64-QAM";
    EXPECT_EQ(e.ui4Fec, 0u);
    EXPECT_EQ(e.ui2TsId, 1);
    EXPECT_EQ(e.ui2NetworkId, 0x0123);
    EXPECT_EQ(e.ui4DeliverySystem, 2u);
    ASSERT_EQ(ORXDB_GetNITData(1, &e), 0);
    EXPECT_EQ(e.ui2TsId, 2);
    EXPECT_EQ(e.ui4Frequency, 314000u);
    // Three entries have the indices 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(ORXDB_GetNITData(3, &e), 2);
    const ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(0);
    EXPECT_EQ(tp->ui2NetworkId, 0x0123);
    // The collected stream's record takes its tuning data from its own NIT entry, BCD 0314.0000
    // MHz, and not from the first one listed.
    EXPECT_EQ(tp->ui4Frequency, 314000u);
    EXPECT_EQ(tp->ui1Modulation, 7);
    EXPECT_STREQ(tp->acNetworkName, "Orvex Net");
    // The network name is kept twice, in the transponder record and in this global.
    EXPECT_STREQ(gui1NWName, "Orvex Net");
    // 3 is the table version that the Nit helper writes into its sections.
    EXPECT_EQ(ORXDBMGR_GetCurrentNitVersion(0), 3);
}

TEST_F(SiParseTest, NitListHoldsFiftyCarriers) {
    ASSERT_EQ(Parse(ORXDB_ParseSDTData, {Sdt(0x42, 1000, 1, SdtService(1, ServiceDr(1, {}, Text("A"))))}), 0);
    std::vector<Bytes> sections;
    // Sixty streams are needed to pass the limit. Each takes 19 bytes, six of its own and 13 for
    // the delivery descriptor, so all would need 1140 bytes, more than the 1024 a NIT section may
    // have. Split into three, a section carries 380.
    for (int s = 0; s < 3; ++s) {
        Bytes ts;
        // The ids run from 1 to 60 without a repeat, so no entry can be taken for a duplicate. The
        // collected stream, 1000, is not among them.
        for (int i = 0; i < 20; ++i) ts = ts + NitTs((u16)(20 * s + i + 1), 1, CableDr());
        sections.push_back(Nit(1, {}, ts, (u8)s, 2));
    }
    ASSERT_EQ(Parse(ORXDB_ParseNITData, sections), 0);
    // The streams past the fiftieth are left out and the parse still succeeds.
    EXPECT_EQ(ORXDB_GetTotalTsFromNIT(), 50);
    ORXDB_ResetTotalNIT();
    EXPECT_EQ(ORXDB_GetTotalTsFromNIT(), 0);
}

// Software announcement descriptor with a 28-byte body: 15 bytes up to the symbol rate, then the
// PID, the 0x515A counterpart, 65, 4 and the version in the last two bytes.
Bytes OtaDr(u16 oui, u16 version, u16 manufacturer = 0x0A4F) {
    Bytes b = SiU16(manufacturer) + Bytes{0x44, 0, 0x03, 0x06, 0x00, 0x00, 0, 0, 0x03, 0x00, 0x68, 0x75, 0x00};
    // The 13-bit PID stands in the upper bits of its word with a 1 below it: 0x1FF1 << 3 | 1 is
    // 0xFF89.
    b = b + SiU16((u16)((0x1FF1 << 3) | 1)) + Bytes{0} + SiU16(oui) + SiU16(65) + SiU16(4) + Bytes{0, 0} + SiU16(version);
    return SiDescriptor(0xA1, b);
}

TEST_F(SiParseTest, SoftwareAnnouncementOnlyForThisBoxAndANewerVersion) {
    ASSERT_EQ(Parse(ORXDB_ParseSDTData, {Sdt(0x42, 2, 1, SdtService(1, ServiceDr(1, {}, Text("A"))))}), 0);
    // Puts the descriptor into the network loop of a NIT and returns how many events that parse
    // raised. The list is emptied first, so the results do not add up over the calls, and gEvents
    // still holds the last one afterwards.
    auto announce = [&](const Bytes& dr) {
        gEvents.clear();
        EXPECT_EQ(Parse(ORXDB_ParseNITData, {Nit(1, dr, NitTs(2, 1, CableDr()))}), 0);
        return gEvents.size();
    };
    EXPECT_EQ(announce(OtaDr(0x515A, 273)), 0u) << "the configuration's manufacturer word is 0";
    Configure(ORXDB_NETWORK_ANY, 1, 0x0A4F);
    // The version equals the configured 272, and an update has to be greater, so 273 is the
    // smallest that counts.
    EXPECT_EQ(announce(OtaDr(0x515A, 272)), 0u) << "not newer";
    EXPECT_EQ(announce(OtaDr(0x1234, 273)), 0u) << "another OUI";
    Bytes cut = OtaDr(0x515A, 273);
    // Taking off the last byte halves the version field. The length byte is corrected to 27 so
    // that the descriptor stays well formed and is refused for being too short.
    cut.resize(cut.size() - 1);
    cut[1] = (u8)(cut.size() - 2);
    EXPECT_EQ(announce(cut), 0u) << "27 bytes";
    // The same bytes raised nothing at the start of the test. The manufacturer word set since then
    // is what lets them through.
    ASSERT_EQ(announce(OtaDr(0x515A, 273)), 1u);
    EXPECT_EQ(gEvents[0].event, ORXDB_EVENT_DOWNLOAD);
    EXPECT_EQ(gEvents[0].arg2, 306000u);
    EXPECT_EQ(gEvents[0].arg3, 6875u);
    // The last argument packs three values: modulation 3 in the low bits, 1 from bit 8 and the PID
    // from bit 16, together 0x1FF10103.
    EXPECT_EQ(gEvents[0].arg4, 0x03u | (1u << 8) | (0x1FF1u << 16));
}

TEST_F(SiParseTest, SdtOtherFillsThePairOfAStoredTransponder) {
    StoreChannels({1, 2});   // transport streams 100 and 101, original network 1
    // The second service is a data service, which is dropped as in the actual table, so one stored
    // service is expected.
    Bytes services = SdtService(5, ServiceDr(1, Text("P"), Text("Other A"))) + SdtService(6, ServiceDr(0x0C, {}, Text("D")));
    // Table id 0x46 describes another transport stream. Its stream and original network ids must
    // match a stored transponder: 101 is the second one, index 1.
    ASSERT_EQ(Parse(ORXDB_ParseSDTData, {Sdt(0x46, 101, 1, services)}), 0);
    EXPECT_EQ(ORXDB_GetSDTOtherTpIndex(0), 1);
    const ORXDB_TransponderInfo* tp = ORXDB_GetTranspForSDTStruct(0);
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(tp->ui2TsId, 101);
    EXPECT_EQ(tp->ui4Frequency, 314000u) << "the stored transponder's record";
    EXPECT_EQ(tp->ui2StoredServices, 1);
    EXPECT_STREQ(ORXDB_GetRamSDTServiceStruct(0)[0].stService.acName, "Other A");
    // SetUp freed the actual records and this test parses no table 0x42, so the pointer must still
    // be null.
    EXPECT_EQ(ORXDB_GetRamServiceStruct(0), nullptr) << "the actual records are untouched";
    // A transport stream that is not stored.
    ASSERT_EQ(Parse(ORXDB_ParseSDTData, {Sdt(0x46, 555, 1, services)}), 0);
    // The parse of an unknown stream returns 0 and leaves the index of the earlier table in place,
    // so the return code alone does not tell a caller that the index belongs to the table just
    // parsed.
    EXPECT_EQ(ORXDB_GetSDTOtherTpIndex(0), 1);
}

TEST(SiValues, TimesDatesAndTexts) {
    // The time is six BCD digits, two each for hours, minutes and seconds, so the hexadecimal
    // digits read as 12:34:56.
    EXPECT_EQ(si_time(0x123456), 12u * 3600 + 34 * 60 + 56);
    // The upper 16 bits are the Modified Julian Date and the lower 24 the BCD time. 0x9E8B is day
    // 40587, 1 January 1970, where Unix time starts. One second earlier would be negative and is
    // returned as 0.
    EXPECT_EQ(si_date(0x9E8B000000ull), 0u) << "MJD 40587, 00:00:00";
    EXPECT_EQ(si_date(0x9E8A235959ull), 0u) << "before 1970";
    // 0xE489 is day 58505, 17918 days after 1970 began. 17918 * 86400 + 46269 seconds for 12:51:09
    // gives 1548161469.
    EXPECT_EQ(si_date(0xE489125109ull), 1548161469u) << "2019-01-22 12:51:09 UTC";
    // size is the room in the output including the terminator, so "Hello" with size 4 comes out as
    // "Hel".
    struct TextCase {
        Bytes in;
        u32 size;
        std::string out;
    } cases[] = {
        {Text("Hello"), 16, "Hello"},  {Text("Hello"), 4, "Hel"},           {Bytes{0x05} + Text("Tr"), 16, "Tr"},
        {Bytes{0x10, 0, 2, 'x'}, 16, "x"}, {Bytes{0x1F, 1, 'y'}, 16, "y"},   {Bytes{0x10}, 16, ""},
        {{}, 16, ""},
    };
    for (const TextCase& c : cases) {
        char out[16];
        // The buffer is filled with a letter, so that the end of the string can only come from a
        // terminator written by cp_si.
        memset(out, 'Z', sizeof(out));
        cp_si(out, c.size, c.in.data(), (u32)c.in.size());
        EXPECT_EQ(std::string(out), c.out);
    }
}

// ---- the real captures ----

TEST_F(SiParseTest, RealCaptureMediasetServices) {
    std::string path = SiCapturePath("it-dvbs-mediaset-si.ts");
    ORXTEST_NEED(!path.empty(), "capture not found");
    // PID 0x11 carries the SDT and 0x42 is the table of the received stream itself.
    SiSectionSet sdt = SiCaptureTable(path, 0x11, 0x42);
    ASSERT_FALSE(sdt.sections.empty());
    ORXDVBPSI_SectionList list = sdt.list(false);
    ASSERT_EQ(ORXDB_ParseSDTData(0, &list), 0);
    EXPECT_EQ(RamCount(), 20);
    EXPECT_STREQ(ORXDB_GetTranspStruct(0)->acProviderName, "Mediaset");
    EXPECT_EQ(ORXDB_GetTranspStruct(0)->ui2TsId, 6000);
    EXPECT_EQ(ORXDB_GetTranspStruct(0)->ui2OrigNetworkId, 272);
    std::vector<std::string> names;
    for (u16 i = 0; i < RamCount(); ++i) names.push_back(Name(Ram(i)->stService.acName));
    // The three names are looked up wherever they stand, so this check does not depend on the
    // order of the twenty services.
    for (const char* expected : {"Italia 1", "Canale 5", "Rete 4"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    SiSectionSet nit = SiCaptureTable(path, 0x10, 0x40);
    ASSERT_FALSE(nit.sections.empty());
    list = nit.list(false);
    ASSERT_EQ(ORXDB_ParseNITData(0, &list), 0);
    EXPECT_STREQ(gui1NWName, "Mediaset");
    ASSERT_GE(ORXDB_GetTotalTsFromNIT(), 1);
    ORXDB_NitTsEntry e;
    ASSERT_EQ(ORXDB_GetNITData(0, &e), 0);
    // Cable streams give delivery system 2 in the tests above. Here the capture's satellite
    // descriptor must give 0.
    EXPECT_EQ(e.ui4DeliverySystem, 0u) << "satellite";
}

TEST_F(SiParseTest, RealCaptureFrenchMultiplex) {
    std::string path = SiCapturePath("fr-dvbt-multi4-si.ts");
    ORXTEST_NEED(!path.empty(), "capture not found");
    SiSectionSet sdt = SiCaptureTable(path, 0x11, 0x42);
    ORXDVBPSI_SectionList list = sdt.list(false);
    ASSERT_EQ(ORXDB_ParseSDTData(0, &list), 0);
    ASSERT_EQ(RamCount(), 5);
    std::vector<std::string> names;
    for (u16 i = 0; i < RamCount(); ++i) names.push_back(Name(Ram(i)->stService.acName));
    // Unlike the check on the other capture, this one compares the whole list and so fixes the
    // service order as well.
    EXPECT_EQ(names, (std::vector<std::string>{"M6", "W9", "Arte", "France 5", "6ter"}));
    EXPECT_STREQ(ORXDB_GetTranspStruct(0)->acProviderName, "Multi4");
    SiSectionSet nit = SiCaptureTable(path, 0x10, 0x40);
    list = nit.list(false);
    ASSERT_EQ(ORXDB_ParseNITData(0, &list), 0);
    EXPECT_STREQ(gui1NWName, "F");
    EXPECT_EQ(ORXDB_GetTranspStruct(0)->ui2NetworkId, 8442);
    // Terrestrial delivery is none of ours: only the collected stream is listed.
    ASSERT_EQ(ORXDB_GetTotalTsFromNIT(), 1);
    ORXDB_NitTsEntry e;
    ASSERT_EQ(ORXDB_GetNITData(0, &e), 0);
    EXPECT_EQ(e.ui2TsId, 4);
    // 0x20FA is 8442, so original network and network id have the same value in this capture.
    EXPECT_EQ(e.ui2OrigNetworkId, 0x20FA);
}

}  // namespace

// ---- the real captures against tshark: SDT-actual services with names and provider, the
// NIT's network, transport streams and the logical channel numbers of its 0x83 descriptors ----

namespace {

// Rows are tuples, so comparing two vectors checks all fields, the number of rows and their order
// at once.
typedef std::tuple<unsigned, std::string, unsigned> ServiceRow;   // id, name, class
typedef std::tuple<unsigned, unsigned> TsRow;                      // ts id, original network
typedef std::tuple<unsigned, unsigned, bool, unsigned> LcnRow;     // ts id, service id, visible, number

// The receiver's class of a DVB service type (TV 0, radio 1); -1 for the types it skips.
int ClassOfType(int type) {
    // The types are written out here and not taken from the parser, so that a wrong mapping in the
    // parser cannot agree with itself.
    static const std::set<int> kTv = {0x01, 0x11, 0x16, 0x19}, kRadio = {0x02, 0x0A};
    return kTv.count(type) ? 0 : kRadio.count(type) ? 1 : -1;
}

// tshark's first whole table of the table id: the version of its first good section, one
// section of each number, in number order; empty when it never completes.
std::vector<const TsharkSection*> TsharkTable(const std::vector<TsharkSection>& all, uint8_t tableId) {
    // The map puts the sections into number order whatever order the capture has them in. It holds
    // pointers into the caller's vector, which must therefore outlive the returned table.
    std::map<uint8_t, const TsharkSection*> byNumber;
    const TsharkSection* first = nullptr;
    for (const TsharkSection& s : all) {
        if (s.tableId != tableId || !s.crcGood) continue;
        if (!first) first = &s;
        // The first good section fixes the table id extension and version. Sections of a different
        // stream or a later version are passed over, so no table is mixed from two.
        if (s.extension != first->extension || s.version != first->version) continue;
        // emplace leaves an existing entry alone, so of a section repeated in the capture the
        // first copy is kept.
        byNumber.emplace(s.number, &s);
        // last is the highest section number and counting starts at 0, so last = 1 needs two
        // sections.
        if (byNumber.size() == (size_t)first->last + 1) break;
    }
    std::vector<const TsharkSection*> table;
    if (first && byNumber.size() == (size_t)first->last + 1) {
        for (auto& [number, s] : byNumber) table.push_back(s);
    }
    return table;
}

// Both helpers return void because the ASSERT macros need it. A failed ASSERT leaves just the
// helper, so the test goes on to its next step.
class SiTsharkTest : public CaptureParseTest {
protected:
    void CompareSdt(const std::string& path, const std::vector<TsharkSection>& theirs);
    void CompareNit(const std::string& path, const std::vector<TsharkSection>& theirs);
};

void SiTsharkTest::CompareSdt(const std::string& path, const std::vector<TsharkSection>& theirs) {
    std::vector<const TsharkSection*> table = TsharkTable(theirs, 0x42);
    ASSERT_FALSE(table.empty()) << "tshark decodes no whole SDT actual";
    std::vector<unsigned> theirIds;
    std::vector<ServiceRow> theirKept;
    std::string theirProvider;
    for (const TsharkSection* s : table) {
        for (const TsharkService& svc : s->services) {
            theirIds.push_back(svc.id);
            // The parser's provider field ends up with the last provider of the table, so tshark's
            // side also keeps the last one that is not empty.
            if (!svc.provider.empty()) theirProvider = svc.provider;
            // Applies the parser's own rule to tshark's rows: TV and radio types with a name are
            // kept, the others dropped.
            if (ClassOfType(svc.type) >= 0 && !svc.name.empty())
                theirKept.push_back({svc.id, svc.name, (unsigned)ClassOfType(svc.type)});
        }
    }
    ASSERT_FALSE(theirKept.empty());
    // The extension from tshark's table is passed along, so that both sides read the same table if
    // the capture carries several.
    SiSectionSet ours = SiCaptureTable(path, 0x11, 0x42, table[0]->extension);
    ASSERT_EQ(ours.sections.size(), table.size());
    ORXDVBPSI_SectionList list = ours.list(false);

    // The decoded table still has the services that the parser drops, so the full id list can be
    // compared here before the filtered one further down.
    dvbpsi_sdt_t* sdt = ORXDVBPSI_DecodeSDT(&list);
    ASSERT_NE(sdt, nullptr);
    std::vector<unsigned> ourIds;
    for (dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next) ourIds.push_back(s->i_service_id);
    ORXDVBPSI_DeleteSDT(sdt);
    EXPECT_EQ(ourIds, theirIds) << "every service of the table";

    // The same section list is used again for the parser, so decoding and parsing are judged on
    // identical input.
    ASSERT_EQ(ORXDB_ParseSDTData(0, &list), 0);
    const ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(0);
    std::vector<ServiceRow> ourKept;
    for (u16 i = 0; i < tp->ui2StoredServices; ++i) {
        const ORXDB_ServiceInfo& svc = ORXDB_GetRamServiceStruct(0)[i].stService;
        ourKept.push_back({svc.ui2ProgNo, Name(svc.acName), svc.ui1ServiceClass});
    }
    EXPECT_EQ(ourKept, theirKept) << "the TV and radio services the receiver keeps";
    EXPECT_EQ(Name(tp->acProviderName), theirProvider);
    EXPECT_EQ(tp->ui2TsId, table[0]->extension);
    EXPECT_EQ(tp->ui2OrigNetworkId, table[0]->onId);
}

// Runs after CompareSdt: the NIT parse fills the records the SDT made.
void SiTsharkTest::CompareNit(const std::string& path, const std::vector<TsharkSection>& theirs) {
    std::vector<const TsharkSection*> table = TsharkTable(theirs, 0x40);
    ASSERT_FALSE(table.empty()) << "tshark decodes no whole NIT actual";
    std::vector<TsRow> theirTs;
    std::vector<LcnRow> theirLcns;
    for (const TsharkSection* s : table) {
        for (const TsharkNitTs& ts : s->ts) {
            // The stream is recorded before its channel numbers are looked at, so a stream without
            // any still appears in the comparison.
            theirTs.push_back({ts.tsId, ts.onId});
            // tshark reads the NorDig 14-bit number; the EICTA number is its low 10 bits.
            for (const TsharkLcn& l : ts.lcns) theirLcns.push_back({ts.tsId, l.serviceId, l.visible, l.number & 0x3FFu});
        }
    }
    ASSERT_FALSE(theirTs.empty());
    SiSectionSet ours = SiCaptureTable(path, 0x10, 0x40, table[0]->extension);
    ASSERT_EQ(ours.sections.size(), table.size());
    ORXDVBPSI_SectionList list = ours.list(false);

    ASSERT_EQ(ORXDB_ParseNITData(0, &list), 0);
    EXPECT_EQ(std::string(gui1NWName), table[0]->networkName);
    EXPECT_EQ(ORXDB_GetTranspStruct(0)->ui2NetworkId, table[0]->extension);

    // The name and network id checked above come from the parsed records. The full stream list and
    // the channel numbers are read from a separate decoding of the same sections.
    dvbpsi_nit_t* nit = ORXDVBPSI_DecodeNIT(&list);
    ASSERT_NE(nit, nullptr);
    std::vector<TsRow> ourTs;
    std::vector<LcnRow> ourLcns;
    for (dvbpsi_nit_ts_t* ts = nit->p_first_ts; ts; ts = ts->p_next) {
        ourTs.push_back({ts->i_ts_id, ts->i_orig_network_id});
        for (dvbpsi_descriptor_t* d = ts->p_first_descriptor; d; d = d->p_next) {
            // Other descriptors, and a 0x83 that does not decode, leave dr null, and the loop
            // condition below then adds no rows.
            ORXDVBPSI_LcnDr* dr = d->i_tag == 0x83 ? ORXDVBPSI_DecodeLCNDr(d) : nullptr;
            for (u32 i = 0; dr && i < dr->ui1Count; ++i) {
                const ORXDVBPSI_LcnEntry& e = dr->astEntries[i];
                ourLcns.push_back({ts->i_ts_id, e.ui4ServiceId, e.ui4Visible != 0, e.ui4Lcn});
            }
        }
    }
    // The rows hold copies of the values, so the decoded table can be released before they are
    // compared.
    ORXDVBPSI_DeleteNIT(nit);
    EXPECT_EQ(ourTs, theirTs);
    EXPECT_EQ(ourLcns, theirLcns);
}

TEST_F(SiTsharkTest, RealCapturesDecodeAsTsharkReadsThem) {
    std::string tshark = TsharkFind();
    ORXTEST_NEED(!tshark.empty(), "tshark is not installed (Debian package tshark, see scripts/install-deps.sh)");
    for (const char* capture : {"it-dvbs-mediaset-si.ts", "fr-dvbt-multi4-si.ts"}) {
        SCOPED_TRACE(capture);
        std::string path = SiCapturePath(capture);
        ORXTEST_NEED(!path.empty(), std::string(capture) + " not found beside the project");
        // Declared inside the loop, so that each capture is compared with its own sections and not
        // with those of the one before.
        std::vector<TsharkSection> theirs;
        std::string error;
        ASSERT_TRUE(TsharkReadSdtNit(tshark, path, &theirs, &error)) << error;
        // The order matters: CompareNit reads the transponder record that the SDT parse in
        // CompareSdt creates.
        CompareSdt(path, theirs);
        CompareNit(path, theirs);
    }
}

}  // namespace
