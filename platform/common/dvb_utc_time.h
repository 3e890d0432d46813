// The 40-bit UTC_time field of TDT, TOT and EIT (16 bits MJD, 24 bits BCD hhmmss) to and from
// UTC seconds since 1970, for every layer: the simulated broadcast writes it, the SI layer reads
// it. Header-only and pure; any task.
#ifndef ORX_PLATFORM_COMMON_DVB_UTC_TIME_H
#define ORX_PLATFORM_COMMON_DVB_UTC_TIME_H

#include <stdint.h>

// MJD of 1 January 1970.
constexpr uint32_t ORXUTC_MJD_UNIX_EPOCH = 40587;

inline uint32_t ORXUTC_BcdByte(uint8_t b) { return (uint32_t)(b >> 4) * 10 + (b & 0x0F); }
inline uint8_t ORXUTC_ToBcd(uint32_t v) { return (uint8_t)(((v / 10) % 10) << 4 | (v % 10)); }

// The five bytes at `field` in UTC seconds; 0 before 1970.
inline uint32_t ORXUTC_Read(const uint8_t* field) {
    const uint32_t mjd = (uint32_t)field[0] << 8 | field[1];
    if (mjd < ORXUTC_MJD_UNIX_EPOCH) return 0;
    return 86400u * (mjd - ORXUTC_MJD_UNIX_EPOCH) + ORXUTC_BcdByte(field[2]) * 3600 + ORXUTC_BcdByte(field[3]) * 60 +
           ORXUTC_BcdByte(field[4]);
}

inline void ORXUTC_Write(uint32_t seconds, uint8_t* field) {
    const uint32_t mjd = ORXUTC_MJD_UNIX_EPOCH + seconds / 86400, s = seconds % 86400;
    field[0] = (uint8_t)(mjd >> 8);
    field[1] = (uint8_t)mjd;
    field[2] = ORXUTC_ToBcd(s / 3600);
    field[3] = ORXUTC_ToBcd(s / 60 % 60);
    field[4] = ORXUTC_ToBcd(s % 60);
}

#endif
