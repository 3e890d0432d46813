// The kinds of SI table request. Declared here, below the section-table manager that serves
// them, because the demux adaptation sets its channels up by kind too (no CRC check for TDT
// and TOT, a shorter filter for TDT).
#ifndef ORX_PLATFORM_HAL_TABLE_KINDS_H
#define ORX_PLATFORM_HAL_TABLE_KINDS_H

enum ORXTABLE_TableType {
    ORXTABLE_NIT_ACTUAL = 0,
    ORXTABLE_NIT_OTHER = 1,
    ORXTABLE_SDT_ACTUAL = 2,
    ORXTABLE_SDT_OTHER = 3,
    ORXTABLE_BAT = 4,
    ORXTABLE_EIT = 5,
    ORXTABLE_TDT = 6,
    ORXTABLE_TOT = 7,
    ORXTABLE_PAT = 8,
    ORXTABLE_PMT = 9,
    ORXTABLE_CAT = 10,
    ORXTABLE_DSMCC_DOWNLOAD = 13,
    ORXTABLE_DSMCC = 14,
    ORXTABLE_REFUSED = 15,
    ORXTABLE_DDB = 16,
    ORXTABLE_MAX_KIND = 26
};

#endif
