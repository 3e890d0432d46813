// Test support for SI decoding: crafted sections (with their CRC) and the sections of a
// real capture, assembled from its TS packets.
#ifndef ORX_TESTS_SUPPORT_SI_SECTIONS_H
#define ORX_TESTS_SUPPORT_SI_SECTIONS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "si/dvbpsi_additions.h"

using Bytes = std::vector<uint8_t>;

// A syntax section: head, extension, version (current), section numbers, body and CRC.
Bytes SiSection(uint8_t tableId, uint16_t extension, uint8_t version, uint8_t number, uint8_t last, const Bytes& body);
// A descriptor: tag, length and data.
Bytes SiDescriptor(uint8_t tag, const Bytes& data);
// A descriptor loop with its 12-bit length in front.
Bytes SiLoop(const Bytes& body);
// Big-endian 16-bit value.
Bytes SiU16(uint16_t v);
// Concatenation.
Bytes operator+(Bytes a, const Bytes& b);
// Recomputes the CRC of a whole section in place.
void SiFixCrc(Bytes& section);

// Keeps the section buffers and hands them out as a list for the parsers.
struct SiSectionSet {
    std::vector<Bytes> sections;
    std::vector<const uint8_t*> pointers;
    std::vector<uint32_t> sizes;
    ORXDVBPSI_SectionList list(bool withSizes = true);
};

// Host path of a capture in shared/testdata/real/ beside the project root (or one level
// further up, for worktrees); empty when absent.
std::string SiCapturePath(const char* name);
// Every whole section on `pid` of the capture, in order of arrival.
std::vector<Bytes> SiCaptureSections(const std::string& path, uint16_t pid);
// One table to gather from a capture: PID, table id and extension (-1: that of the first
// section of the table id seen).
struct SiTableRequest {
    uint16_t pid;
    uint8_t tableId;
    int extension;
};
// The sections of each requested table, of one version, by section number: the first
// complete set found in the capture (empty when it never completes). One pass over the file,
// ending as soon as every table is complete.
std::vector<SiSectionSet> SiCaptureTables(const std::string& path, const std::vector<SiTableRequest>& requests);
SiSectionSet SiCaptureTable(const std::string& path, uint16_t pid, uint8_t tableId, int extension = -1);

#endif
