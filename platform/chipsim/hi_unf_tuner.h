// The cable tuner of the chip, as the host stand-in provides it over the simulated cable
// network (network.h). Only the calls the tuner front end and the demodulator manager make.
#ifndef ORX_PLATFORM_CHIPSIM_HI_UNF_TUNER_H
#define ORX_PLATFORM_CHIPSIM_HI_UNF_TUNER_H

#include "platform/chipsim/hi_type.h"

// Signal type of a connection: cable.
#define HI_UNF_TUNER_SIG_TYPE_CAB 1u

// QAM constellations of the cable front end.
enum HI_UNF_MODULATION_TYPE_E {
    HI_UNF_MOD_TYPE_QAM_16 = 0x100,
    HI_UNF_MOD_TYPE_QAM_32 = 0x101,
    HI_UNF_MOD_TYPE_QAM_64 = 0x102,
    HI_UNF_MOD_TYPE_QAM_128 = 0x103,
    HI_UNF_MOD_TYPE_QAM_256 = 0x104
};

enum HI_UNF_TUNER_LOCK_STATUS_E {
    HI_UNF_TUNER_SIGNAL_DROPPED = 0,
    HI_UNF_TUNER_SIGNAL_LOCKED = 1,
    HI_UNF_TUNER_SIGNAL_BUTT = 2
};

// One connection: signal type, frequency kHz, symbol rate in symbols/s, modulation, spare.
struct HI_UNF_TUNER_CONNECT_PARA_S {
    HI_U32 enSigType;
    HI_U32 u32Freq;
    HI_U32 u32SymbolRate;
    HI_U32 enModType;
    HI_U32 u32Reserved;
};

struct HI_UNF_TUNER_STATUS_S {
    HI_U32 enLockStatus;                    // HI_UNF_TUNER_LOCK_STATUS_E
    HI_UNF_TUNER_CONNECT_PARA_S stConnectPara;   // what the front end is tuned to
};

// Front-end attributes: signal type first; the words after it describe the board.
struct HI_UNF_TUNER_ATTR_S {
    HI_U32 au32Word[16];
};

#ifdef __cplusplus
extern "C" {
#endif

HI_S32 HI_UNF_TUNER_Init(void);
HI_S32 HI_UNF_TUNER_DeInit(void);
HI_S32 HI_UNF_TUNER_Open(HI_U32 port);
HI_S32 HI_UNF_TUNER_Close(HI_U32 port);
HI_S32 HI_UNF_TUNER_GetDeftAttr(HI_U32 port, HI_UNF_TUNER_ATTR_S* attr);
HI_S32 HI_UNF_TUNER_SetAttr(HI_U32 port, const HI_UNF_TUNER_ATTR_S* attr);
// Starts tuning; with timeoutMs 0 it returns at once, otherwise it waits up to that long for
// the lock and fails with HI_ERR_TIMEOUT when none comes.
HI_S32 HI_UNF_TUNER_Connect(HI_U32 port, const HI_UNF_TUNER_CONNECT_PARA_S* para, HI_U32 timeoutMs);
HI_S32 HI_UNF_TUNER_GetStatus(HI_U32 port, HI_UNF_TUNER_STATUS_S* status);
// Bit-error rate as {integer part, four fractional digits, negative power of ten}.
HI_S32 HI_UNF_TUNER_GetBER(HI_U32 port, HI_U32 ber[3]);
HI_S32 HI_UNF_TUNER_GetSNR(HI_U32 port, HI_U32* snrDb);
HI_S32 HI_UNF_TUNER_GetSignalStrength(HI_U32 port, HI_U32* levelDbuv);

#ifdef __cplusplus
}
#endif

#endif
