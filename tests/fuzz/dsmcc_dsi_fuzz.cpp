// libFuzzer target over the DSI parser of the software-update side: the input is one section
// as received, in a heap block of exactly its size, so that AddressSanitizer reports any read
// past it. The box's words are the sample box's, so that mutations of the sample DSI reach the
// matching paths (the hardware match, the group list).
#include <stdint.h>
#include <string.h>

#include <vector>

#include "platform/common/ota_identity.h"
#include "update/dsmcc_detector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> section(data, data + size);
    DSMCC_ParseContext ctx;
    memset(&ctx, 0, sizeof(ctx));
    ctx.stBox.u32OUIId = ORXOTA_BOX_OUI;
    ctx.stBox.stHWInfo.u16HWModel = ORXOTA_BOX_HARDWARE;
    ctx.stBox.stSWInfo.u16SWVersion = ORXOTA_BOX_SOFTWARE;
    DSMCC_ParseDSIWith(&ctx, section.empty() ? nullptr : section.data(), (uint32_t)section.size());
    DSMCC_IsTableRequired(section.empty() ? nullptr : section.data(), (uint32_t)section.size());
    DSMCC_WhichTableItIs(section.empty() ? nullptr : section.data(), (uint32_t)section.size());
    return 0;
}
