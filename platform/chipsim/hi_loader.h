// The chip vendor's boot loader interface as the system reads it, and the simulated loader
// area behind it. The loader keeps its parameter block and the box information in the flash
// partition "otaconfig": the 252-byte parameter block in the first 256 bytes, whose last four
// bytes hold the software version whose download this box requested (0 or erased: none), and
// the 60-byte box information in the 64 bytes after it. An area never written reads as the
// loader's factory values. Stored records: fixed width, little-endian words on the PC as on
// the box.
#ifndef ORX_PLATFORM_CHIPSIM_HI_LOADER_H
#define ORX_PLATFORM_CHIPSIM_HI_LOADER_H

#include <stddef.h>
#include <stdint.h>

#include "platform/common/ota_identity.h"

#define HI_LOADER_PARTITION "otaconfig"
#define HI_LOADER_PARAM_OFFSET 0u
#define HI_LOADER_PARAM_AREA_SIZE 256u
#define HI_LOADER_REQUESTED_VERSION_OFFSET 252u
#define HI_LOADER_STBINFO_OFFSET 256u
#define HI_LOADER_STBINFO_AREA_SIZE 64u

// The download carrier of a request over cable (offsets 4 to 23 of the block).
typedef struct {
    uint32_t ui4SignalType;      // 1: cable
    uint32_t ui4Pid;
    uint32_t ui4FrequencyKhz;
    uint32_t ui4SymbolRateKs;
    uint32_t ui4Modulation;      // loader code 0..4: 16- to 256-QAM
} HiSi_LdrdbCableParams;

// The loader parameter block: mode at 0, the cable carrier or a USB file name from 4, the
// installed image's software version at 228; the other bytes are the loader's own and are
// written back as read.
typedef struct {
    uint32_t ui4Mode;            // 0 download over cable, 2 USB download
    union {
        HiSi_LdrdbCableParams stCable;
        char acUsbFileName[128]; // byte 127 (offset 131) kept 0
    } uParams;
    uint8_t au1LoaderOwn1[96];   // offsets 132 to 227
    uint32_t ui4SoftwareVersion; // offset 228: the box's software download number
    uint8_t au1LoaderOwn2[20];   // offsets 232 to 251
} HiSi_LdrdbParamBlock;
static_assert(sizeof(HiSi_LdrdbParamBlock) == 252, "HiSi_LdrdbParamBlock size");
static_assert(offsetof(HiSi_LdrdbParamBlock, uParams) == 4, "HiSi_LdrdbParamBlock params offset");
static_assert(offsetof(HiSi_LdrdbParamBlock, ui4SoftwareVersion) == 228, "HiSi_LdrdbParamBlock version offset");

// The loader's box information: manufacturer id in word 0, hardware version in word 2.
typedef struct {
    uint32_t ui4ManufacturerId;
    uint32_t ui4LoaderOwn;
    uint32_t ui4HardwareVersion;
    uint8_t au1LoaderOwn[48];
} HiSi_LdrStbInfo;
static_assert(sizeof(HiSi_LdrStbInfo) == 60, "HiSi_LdrStbInfo size");
static_assert(offsetof(HiSi_LdrStbInfo, ui4HardwareVersion) == 8, "HiSi_LdrStbInfo hardware offset");

#ifdef __cplusplus
extern "C" {
#endif

// Each fills the whole record from the loader area; 0 on success, HI_FAILURE (-1) for a null
// record or an unreadable area (the record is then left as it was). Any task.
int32_t HI_LOADER_ReadParameters(HiSi_LdrdbParamBlock* block);
int32_t HI_LOADER_ReadSTBInfo(HiSi_LdrStbInfo* info);
// Writes the whole block into the loader area (the requested-version word and the box
// information after it are kept); 0, or HI_FAILURE for a null block or a failed erase or
// write (an injected flash fault may leave the area cut). Recorded. Any task.
int32_t HI_LOADER_WriteParameters(const HiSi_LdrdbParamBlock* block);
// The word after the block: the software version whose download this box requested. An
// erased word reads as 0 (none). 0, or HI_FAILURE for a null out or an unreadable area.
int32_t HI_LOADER_ReadRequestedVersion(uint32_t* version);
// Writes that word (block and box information kept); 0 or HI_FAILURE. Recorded.
int32_t HI_LOADER_WriteRequestedVersion(uint32_t version);

// ---- Simulation controls (tests and tools) ----
// What an area never written reads as: the box the sample network announces for.
#define ORXSIM_LOADER_FACTORY_SW_VERSION ORXOTA_BOX_SOFTWARE
#define ORXSIM_LOADER_FACTORY_MANUFACTURER ORXOTA_BOX_OUI
#define ORXSIM_LOADER_FACTORY_HW_VERSION ORXOTA_BOX_HARDWARE

// The setting ORX_LOADER_INSTALL=<version>: when the block asks for a download over cable (mode
// 0, signal type 1), the first read of the block in a process finds that software version
// installed at offset 228, as the loader leaves it after the download it was asked for
// (0 or unset: nothing installed). Looked at once per process.
#define ORXSIM_LOADER_INSTALL_SETTING "ORX_LOADER_INSTALL"

// Sets the installed image's software version in the loader area of the current box root
// (the rest of the block as it reads now); 0, or -1 when the partition cannot be written.
int ORXSIM_LoaderSetSoftwareVersion(uint32_t version);
// Fills a whole "otaconfig" image (size bytes, at least the two areas) as a box whose loader
// holds the factory values with this software version; a test or tool writes it as the
// partition's file before the box starts. 0, or -1 when size is too small.
int ORXSIM_LoaderFormatPartition(uint8_t* image, size_t size, uint32_t softwareVersion);

#ifdef __cplusplus
}
#endif

#endif
