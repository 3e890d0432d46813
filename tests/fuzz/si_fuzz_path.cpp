// The section path shared by the fuzz targets.
#include "fuzz/si_fuzz_path.h"

#include <stdio.h>
#include <stdlib.h>

#include "app/bootprocess.h"
#include "db/records.h"
#include "db/si_parse.h"
#include "platform/chipsim/sandbox.h"
#include "platform/os/memory.h"
#include "platform/os/task.h"
#include "si/dvbpsi_additions.h"

namespace {

const uint16_t kStoredTsId = 100;
const uint16_t kStoredOnId = 1;

void NoReboot() {}

}  // namespace

// The kernel and module pools as the box starts them, and one stored carrier so that an SDT
// other of transport stream 100, network 1 has a transponder to fill.
void ORXFUZZ_StartBox() {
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

u32 ORXFUZZ_ParserPoolFree() {
    ORXOS_PartitionStatus st = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_DB, &st);
    return st.ui4Free;
}

namespace {

// The sections of the given table ids, as a list for the parsers.
struct Group {
    std::vector<const u8*> pointers;
    std::vector<u32> sizes;
    bool withSizes;
    ORXDVBPSI_SectionList list;

    Group(const std::vector<ORXFUZZ_Bytes>& sections, bool (*wanted)(uint8_t), bool sized) : withSizes(sized) {
        for (const ORXFUZZ_Bytes& s : sections) {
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

}  // namespace

void ORXFUZZ_RunParsers(const std::vector<ORXFUZZ_Bytes>& sections, bool withSizes) {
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


void ORXFUZZ_CheckAndParse(const std::vector<ORXFUZZ_Bytes>& sections, bool withSizes) {
    for (const ORXFUZZ_Bytes& s : sections) {
        u32 sectionSize = 0;
        ORXDVBPSI_CheckSection(s.data(), (u32)s.size(), &sectionSize);
    }
    // Parser-pool blocks are invisible to the leak checker: count them here.
    u32 poolFree = ORXFUZZ_ParserPoolFree();
    ORXFUZZ_RunParsers(sections, withSizes);
    if (ORXFUZZ_ParserPoolFree() != poolFree) {
        fprintf(stderr, "fuzz: %u bytes of the parser pool left behind\n", (unsigned)(poolFree - ORXFUZZ_ParserPoolFree()));
        abort();
    }
}

// libFuzzer's runtime refers to system() for its fork and merge modes, which the script does
// not use; the build's guard against system() stays: any call ends the program.
extern "C" int __wrap_system(const char*) {
    fprintf(stderr, "fuzz: system() is not allowed\n");
    abort();
}
