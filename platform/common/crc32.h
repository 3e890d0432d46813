// CRC-32/MPEG-2 of sections, the one implementation for every layer: the simulated demux's
// channel check (a library of its own, below the middleware) and the middleware's SI glue both
// include it, so it is header-only and depends on nothing but the C types.
#ifndef ORX_PLATFORM_COMMON_CRC32_H
#define ORX_PLATFORM_COMMON_CRC32_H

#include <stddef.h>
#include <stdint.h>

namespace orxcrc32 {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

struct Table {
    uint32_t entry[256];
};

constexpr Table BuildTable() {
    Table table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ kPolynomial : crc << 1;
        table.entry[i] = crc;
    }
    return table;
}

inline constexpr Table kTable = BuildTable();

}  // namespace orxcrc32

// Over a whole section including its last four bytes (the CRC) the result is 0 when it is intact;
// over the section without them it is the CRC to write. Pure; any task.
inline uint32_t ORXOS_Crc32(const uint8_t* data, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) crc = (crc << 8) ^ orxcrc32::kTable.entry[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

#endif
