// DVB's coded numbers, decoded in one place: BCD digits (times, durations, offsets, delivery
// frequencies) and the Modified Julian Date of the UTC_time fields of EIT, TDT and TOT.
// Header-only and pure: any task, no locks.
#ifndef ORX_SI_BCD_MJD_H
#define ORX_SI_BCD_MJD_H

#include "platform/common/dvb_utc_time.h"
#include "platform/os/os_types.h"

// MJD of 1 January 1970, the first day UTC seconds count.
constexpr u32 ORXSI_MJD_UNIX_EPOCH = ORXUTC_MJD_UNIX_EPOCH;

// One BCD digit: the high or the low nibble of a byte. A nibble above 9 is taken as it stands.
inline u32 ORXSI_BcdDigit(u8 b, bool high) { return high ? (u32)(b >> 4) : (u32)(b & 0x0F); }

// Two BCD digits of one byte (0x59 is 59).
inline u32 ORXSI_BcdByte(u8 b) { return ORXUTC_BcdByte(b); }

// A 24-bit BCD hhmmss (start times, durations) in seconds.
inline u32 ORXSI_BcdSeconds(u32 hhmmss) {
    return ORXSI_BcdByte((u8)(hhmmss >> 16)) * 3600 + ORXSI_BcdByte((u8)(hhmmss >> 8)) * 60 +
           ORXSI_BcdByte((u8)hhmmss);
}

// A 16-bit BCD hhmm (the TOT's offsets) in seconds.
inline u32 ORXSI_BcdHhmmSeconds(u32 hhmm) {
    return ORXSI_BcdByte((u8)(hhmm >> 8)) * 3600 + ORXSI_BcdByte((u8)hhmm) * 60;
}

struct ORXSI_MjdDate {
    i32 i4Year;     // years since 1900
    i32 i4Month;    // 1-12
    i32 i4Day;      // 1-31
    i32 i4Weekday;  // 0 = Sunday
};

// ETSI EN 300 468 Annex C, in double precision with truncation toward zero.
inline ORXSI_MjdDate ORXSI_DecodeMjd(i32 mjd) {
    i32 y = (i32)((mjd - 15078.2) / 365.25);
    i32 m = (i32)((mjd - 14956.1 - (i32)(y * 365.25)) / 30.6001);
    i32 k = (m == 14 || m == 15) ? 1 : 0;
    ORXSI_MjdDate date;
    date.i4Day = mjd - 14956 - (i32)(y * 365.25) - (i32)(m * 30.6001);
    date.i4Year = y + k;
    date.i4Month = m - 1 - 12 * k;
    date.i4Weekday = ((mjd + 2) % 7 + 1) % 7;
    return date;
}

// A 40-bit UTC_time (16 bits MJD, 24 bits BCD hhmmss) in UTC seconds since 1970; 0 before 1970.
inline u32 ORXSI_UtcTimeSeconds(u64 utcTime) {
    const u8 field[5] = {(u8)(utcTime >> 32), (u8)(utcTime >> 24), (u8)(utcTime >> 16), (u8)(utcTime >> 8), (u8)utcTime};
    return ORXUTC_Read(field);
}

#endif
