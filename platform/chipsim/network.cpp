// The simulated cable network: the carriers of a folder's network.conf.
#include "platform/chipsim/network.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/chipsim/chipsim_internal.h"
#include "platform/chipsim/hi_unf_tuner.h"

namespace {

std::mutex gNetworkMutex;
ORXSIM_Carrier gastCarriers[ORXSIM_MAX_CARRIERS];
int giCarrierCount = 0;
bool gbLoaded = false;
uint32_t gui4Generation = 0;

bool ParseBer(const std::string& text, uint32_t ber[3]) {
    unsigned whole = 0, frac = 0, power = 0;
    char fracText[8] = {0};
    if (sscanf(text.c_str(), "%u.%4[0-9]e-%u", &whole, fracText, &power) != 3) return false;
    std::string digits(fracText);
    digits.resize(4, '0');
    frac = (unsigned)strtoul(digits.c_str(), nullptr, 10);
    ber[0] = whole;
    ber[1] = frac;
    ber[2] = power;
    return true;
}

bool ParseOption(const std::string& option, ORXSIM_Carrier* carrier) {
    size_t eq = option.find('=');
    if (eq == std::string::npos) return false;
    std::string key = option.substr(0, eq);
    std::string value = option.substr(eq + 1);
    char* end = nullptr;
    if (key == "ber") return ParseBer(value, carrier->aui4Ber);
    unsigned long number = strtoul(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '\0') return false;
    if (key == "level") carrier->ui4LevelDbuv = (uint32_t)number;
    else if (key == "snr") carrier->ui4SnrDb = (uint32_t)number;
    else if (key == "rate") carrier->ui4BitRate = (uint32_t)number;
    else return false;
    return true;
}

bool ParseCarrierLine(const std::string& folder, const std::string& line, ORXSIM_Carrier* carrier) {
    std::istringstream in(line);
    std::string file;
    unsigned long freq = 0, rate = 0, qam = 0;
    if (!(in >> freq >> rate >> qam >> file)) return false;
    if (qam != 16 && qam != 32 && qam != 64 && qam != 128 && qam != 256) return false;
    memset(carrier, 0, sizeof(*carrier));
    carrier->ui4FreqKhz = (uint32_t)freq;
    carrier->ui4SymbolRateKs = (uint32_t)rate;
    carrier->ui4Qam = (uint32_t)qam;
    carrier->ui4LevelDbuv = 70;
    carrier->ui4SnrDb = 38;
    std::string path = file[0] == '/' ? file : folder + "/" + file;
    if (path.size() >= sizeof(carrier->acTsPath)) return false;
    memcpy(carrier->acTsPath, path.c_str(), path.size() + 1);
    std::string option;
    while (in >> option) {
        if (!ParseOption(option, carrier)) return false;
    }
    return true;
}

uint32_t ModTypeOfQam(uint32_t qam) {
    switch (qam) {
    case 16: return HI_UNF_MOD_TYPE_QAM_16;
    case 32: return HI_UNF_MOD_TYPE_QAM_32;
    case 64: return HI_UNF_MOD_TYPE_QAM_64;
    case 128: return HI_UNF_MOD_TYPE_QAM_128;
    default: return HI_UNF_MOD_TYPE_QAM_256;
    }
}

}  // namespace

extern "C" int ORXSIM_NetworkLoad(const char* folder) {
    std::string conf = std::string(folder) + "/network.conf";
    FILE* file = fopen(conf.c_str(), "r");
    if (!file) {
        fprintf(stderr, "chipsim: no cable network at %s\n", conf.c_str());
        return -1;
    }
    std::lock_guard<std::mutex> lock(gNetworkMutex);
    giCarrierCount = 0;
    char buffer[1024];
    int lineNo = 0;
    while (fgets(buffer, sizeof(buffer), file)) {
        ++lineNo;
        std::string line(buffer);
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        if (giCarrierCount == ORXSIM_MAX_CARRIERS ||
            !ParseCarrierLine(folder, line, &gastCarriers[giCarrierCount])) {
            fprintf(stderr, "chipsim: %s line %d skipped\n", conf.c_str(), lineNo);
            continue;
        }
        ++giCarrierCount;
    }
    fclose(file);
    gbLoaded = true;
    ++gui4Generation;
    return 0;
}

uint32_t ORXSIM_NetworkGeneration(void) {
    std::lock_guard<std::mutex> lock(gNetworkMutex);
    return gui4Generation;
}

void ORXSIM_NetworkLoadDefault(void) {
    {
        std::lock_guard<std::mutex> lock(gNetworkMutex);
        if (gbLoaded) return;
    }
    const char* folder = getenv("ORX_NETWORK");
    ORXSIM_NetworkLoad(folder && *folder ? folder : "network");
}

void ORXSIM_NetworkUnload(void) {
    std::lock_guard<std::mutex> lock(gNetworkMutex);
    giCarrierCount = 0;
    gbLoaded = false;
}

extern "C" int ORXSIM_NetworkCarrierCount(void) {
    std::lock_guard<std::mutex> lock(gNetworkMutex);
    return giCarrierCount;
}

extern "C" const ORXSIM_Carrier* ORXSIM_NetworkCarrier(int index) {
    std::lock_guard<std::mutex> lock(gNetworkMutex);
    return index >= 0 && index < giCarrierCount ? &gastCarriers[index] : nullptr;
}

extern "C" int ORXSIM_NetworkFind(uint32_t freqKhz, uint32_t symbolRate, uint32_t modType) {
    std::lock_guard<std::mutex> lock(gNetworkMutex);
    for (int i = 0; i < giCarrierCount; ++i) {
        const ORXSIM_Carrier& c = gastCarriers[i];
        // A demodulator recovers the symbol clock within a small tolerance, not a wrong rate.
        long rateError = (long)symbolRate - (long)c.ui4SymbolRateKs * 1000L;
        if (c.ui4FreqKhz == freqKhz && labs(rateError) <= 500 && ModTypeOfQam(c.ui4Qam) == modType) {
            return i;
        }
    }
    return -1;
}
