// The section path shared by the fuzz targets: the box's pools as it starts them (with one
// stored carrier), and every parse entry fed with a set of sections, each in a heap block of
// exactly its size so that AddressSanitizer reports any read past what was received.
#ifndef ORX_TESTS_FUZZ_SI_FUZZ_PATH_H
#define ORX_TESTS_FUZZ_SI_FUZZ_PATH_H

#include <stdint.h>

#include <vector>

#include "platform/os/os_types.h"

typedef std::vector<uint8_t> ORXFUZZ_Bytes;

// Once, before the first input: kernel, module pools, the store and transport stream 100 of
// network 1 with one service.
void ORXFUZZ_StartBox();
u32 ORXFUZZ_ParserPoolFree();
// SDT first (it makes the records the others fill), then PAT, PMT, NIT, the present/following
// EIT, and the whole-table BAT and EIT decoders; the records are freed afterwards.
// `withSizes` hands the parsers the received sizes (otherwise a null size list).
void ORXFUZZ_RunParsers(const std::vector<ORXFUZZ_Bytes>& sections, bool withSizes);
// The section check of each, then the parsers; aborts when a parser-pool block is left behind.
void ORXFUZZ_CheckAndParse(const std::vector<ORXFUZZ_Bytes>& sections, bool withSizes);

#endif
