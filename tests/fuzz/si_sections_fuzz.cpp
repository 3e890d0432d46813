// libFuzzer target over the SI decoding: the section check and every parse entry, fed with the
// sections of one input. Each section sits in a heap block of exactly its size, so that
// AddressSanitizer reports any read past what was received.
//
// Input: one flags byte, then sections back to back, each as long as its own section_length
// says (the last one cut where the input ends).
//   flags bit 0: recompute each section's CRC, so that mutations reach the table decoders
//                instead of ending at the CRC check;
//   flags bit 1: hand the parsers the received sizes (otherwise a null size list, with each
//                buffer padded to the length its header states, as the demux delivers them).
// Sections go to the entry of their table id: SDT first (it makes the records the others
// fill), then PAT, PMT, NIT, the present/following EIT, and the whole-table BAT and EIT
// decoders.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "app/bootprocess.h"
#include "db/records.h"
#include "db/si_parse.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/sandbox.h"
#include "platform/os/memory.h"
#include "platform/os/task.h"
#include "si/dvbpsi_additions.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const uint16_t kStoredTsId = 100;
const uint16_t kStoredOnId = 1;

void NoReboot() {}

// The kernel and module pools as the box starts them, and one stored carrier so that an SDT
// other of transport stream 100, network 1 has a transponder to fill.
void StartBox() {
    char root[] = "/tmp/orxfuzz-XXXXXX";
    if (!mkdtemp(root)) abort();
    ORXSBX_SetRoot(root);
    ORXSBX_SetRebootAction(NoReboot);
    ORXOS_KernelInit();
    ORXOS_KernelStart();
    BOOTPROCESS_InitMemoryForModules();
    if (ORXDB_InitStore(ORXDB_SERVICE_CAPACITY) != ORX_OK) return;
    ORXDB_TransponderInfo tp = {};
    tp.ui4Frequency = 306000;
    tp.ui4SymbolRate = 6875;
    tp.ui2TsId = kStoredTsId;
    tp.ui2OrigNetworkId = kStoredOnId;
    tp.ui4DeliverySystem = 2;
    ORXDB_ServiceInfo svc = {};
    svc.ui2ProgNo = 1;
    ORXDB_AppendTransponder(&tp, &svc, 1);
}

u32 ParserPoolFree() {
    ORXOS_PartitionStatus st = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_DB, &st);
    return st.ui4Free;
}

void FixCrc(Bytes& s) {
    if (s.size() < 8) return;
    uint32_t crc = ORXSIM_Crc32(s.data(), s.size() - 4);
    for (int i = 0; i < 4; ++i) s[s.size() - 4 + i] = (uint8_t)(crc >> (24 - 8 * i));
}

// The sections of the input, each its own exactly sized block.
std::vector<Bytes> SplitSections(const uint8_t* data, size_t size, bool fixCrc, bool withSizes) {
    std::vector<Bytes> out;
    size_t pos = 0;
    while (pos + 3 <= size && out.size() < 64) {
        size_t stated = 3 + (((size_t)(data[pos + 1] & 0x0F) << 8) | data[pos + 2]);
        size_t taken = stated < size - pos ? stated : size - pos;
        Bytes s(data + pos, data + pos + taken);
        if (!withSizes) s.resize(stated, 0);
        if (fixCrc) FixCrc(s);
        out.push_back(std::move(s));
        pos += taken;
    }
    return out;
}

// The sections of the given table ids, as a list for the parsers.
struct Group {
    std::vector<const u8*> pointers;
    std::vector<u32> sizes;
    bool withSizes;
    ORXDVBPSI_SectionList list;

    Group(const std::vector<Bytes>& sections, bool (*wanted)(uint8_t), bool sized) : withSizes(sized) {
        for (const Bytes& s : sections) {
            if (!wanted(s[0])) continue;
            pointers.push_back(s.data());
            sizes.push_back((u32)s.size());
        }
        list = {(u32)pointers.size(), pointers.data(), withSizes ? sizes.data() : nullptr};
    }
    bool empty() const { return pointers.empty(); }
};

bool IsPat(uint8_t t) { return t == 0x00; }
bool IsPmt(uint8_t t) { return t == 0x02; }
bool IsSdt(uint8_t t) { return t == 0x42 || t == 0x46; }
bool IsNit(uint8_t t) { return t == 0x40 || t == 0x41; }
bool IsBat(uint8_t t) { return t == 0x4A; }
bool IsEit(uint8_t t) { return t >= 0x4E && t <= 0x6F; }

void DropEit(void*, ORXDVBPSI_Eit* eit) { ORXDVBPSI_DeleteEIT(eit); }

// Every descriptor of a NIT through our own decoders, as the scan and the update check do.
void DecodeOurDescriptors(dvbpsi_descriptor_t* list) {
    for (dvbpsi_descriptor_t* d = list; d; d = d->p_next) {
        ORXDVBPSI_DecodeLCNDr(d);
        ORXDVBPSI_DecodeDvbLinkageDr(d);
        ORXDVBPSI_DecodeCableDelivSysDr(d);
    }
}

void RunParsers(const std::vector<Bytes>& sections, bool withSizes) {
    Group sdt(sections, IsSdt, withSizes), pat(sections, IsPat, withSizes), pmt(sections, IsPmt, withSizes),
        nit(sections, IsNit, withSizes), bat(sections, IsBat, withSizes), eit(sections, IsEit, withSizes);
    if (!sdt.empty()) ORXDB_ParseSDTData(0, &sdt.list);
    if (!pat.empty()) ORXDB_ParsePATData(0, &pat.list);
    if (!pmt.empty()) ORXDB_ParsePMTData(0, &pmt.list);
    if (!nit.empty()) {
        ORXDB_ParseNITData(0, &nit.list);
        if (dvbpsi_nit_t* table = ORXDVBPSI_DecodeNIT(&nit.list)) {
            DecodeOurDescriptors(table->p_first_descriptor);
            for (dvbpsi_nit_ts_t* ts = table->p_first_ts; ts; ts = ts->p_next) DecodeOurDescriptors(ts->p_first_descriptor);
            ORXDVBPSI_DeleteNIT(table);
        }
    }
    if (!bat.empty()) {
        if (dvbpsi_bat_t* table = ORXDVBPSI_DecodeBAT(&bat.list)) ORXDVBPSI_DeleteBAT(table);
    }
    if (!eit.empty()) {
        ORXDVBPSI_PfEitDecoder pf = {DropEit, nullptr, false, nullptr, 0, 0};
        ORXDB_ParseEITPfSections(&eit.list, &pf);
        if (ORXDVBPSI_Eit* table = ORXDVBPSI_DecodeEIT(&eit.list)) ORXDVBPSI_DeleteEIT(table);
    }
    ORXDB_FreeRAMServiceStruct(0);
}

}  // namespace

// libFuzzer's runtime refers to system() for its fork and merge modes, which the script does
// not use; the build's guard against system() stays: any call ends the program.
extern "C" int __wrap_system(const char*) {
    fprintf(stderr, "si_sections_fuzz: system() is not allowed\n");
    abort();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartBox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    bool fixCrc = data[0] & 0x01;
    bool withSizes = data[0] & 0x02;
    std::vector<Bytes> sections = SplitSections(data + 1, size - 1, fixCrc, withSizes);
    for (const Bytes& s : sections) {
        u32 sectionSize = 0;
        ORXDVBPSI_CheckSection(s.data(), (u32)s.size(), &sectionSize);
    }
    // Parser-pool blocks are invisible to the leak checker: count them here.
    u32 poolFree = ParserPoolFree();
    RunParsers(sections, withSizes);
    if (ParserPoolFree() != poolFree) {
        fprintf(stderr, "si_sections_fuzz: %u bytes of the parser pool left behind\n", (unsigned)(poolFree - ParserPoolFree()));
        abort();
    }
    return 0;
}
