// The simulated cable network: the carriers of a folder's network.conf.
#include "platform/chipsim/network.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/chipsim/chipsim_internal.h"
#include "platform/chipsim/hi_unf_tuner.h"

namespace {

// Guards the four variables below. LoadLine changes the table without locking, relying on
// ORXSIM_NetworkLoad to hold this mutex.
std::mutex gNetworkMutex;
ORXSIM_Carrier gastCarriers[ORXSIM_MAX_CARRIERS];
int giCarrierCount = 0;
bool gbLoaded = false;
// Grows with each successful load only; unloading or writing new figures leaves it as it was.
uint32_t gui4Generation = 0;

// A carrier line's limits: those of a DVB-C front end, and plausible signal figures.
constexpr uint32_t kMinFreqKhz = 47000, kMaxFreqKhz = 862000;
constexpr uint32_t kMinSymbolRateKs = 1000, kMaxSymbolRateKs = 7200;
constexpr uint32_t kMaxLevelDbuv = 120, kMaxSnrDb = 60, kMaxBerPower = 15;
constexpr uint32_t kMinBitRate = 1000, kMaxBitRate = 200000000;

// A plain decimal number (digits only: no sign, no blanks) within [min, max].
bool ParseNumber(const std::string& text, uint32_t min, uint32_t max, uint32_t* value) {
    // Ten digits at most fit easily in unsigned long long, so the range check below sees the true
    // number before it is narrowed to 32 bits.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned long long number = strtoull(text.c_str(), nullptr, 10);
    if (number < min || number > max) return false;
    *value = (uint32_t)number;
    return true;
}

// "x.yyyye-n": one digit, one to four fractional digits, a negative power of ten.
bool ParseBer(const std::string& text, uint32_t ber[3]) {
    size_t dot = text.find('.');
    size_t exp = text.find("e-");
    // The dot must be at index 1 and "e-" two to five places after it. "1.25e-6" has them at 1 and
    // 4, which leaves the two fractional digits "25".
    if (dot != 1 || exp == std::string::npos || exp <= dot + 1 || exp > dot + 5) return false;
    std::string frac = text.substr(dot + 1, exp - dot - 1);
    uint32_t whole, fraction, power;
    if (!ParseNumber(text.substr(0, 1), 0, 9, &whole) || !ParseNumber(frac, 0, 9999, &fraction) ||
        !ParseNumber(text.substr(exp + 2), 0, kMaxBerPower, &power)) {
        return false;
    }
    // Padding on the right keeps the value of a short fraction: "25" becomes "2500", so "1.25e-6"
    // is stored as {1, 2500, 6}. Without it, .25 would be read as .0025.
    frac.resize(4, '0');
    ber[0] = whole;
    ber[1] = (uint32_t)strtoul(frac.c_str(), nullptr, 10);
    ber[2] = power;
    return true;
}

// One key=value figure; false with the reason in *why.
bool ParseOption(const std::string& option, ORXSIM_Carrier* carrier, std::string* why) {
    size_t eq = option.find('=');
    // Without a '=' the whole option is the key and the value stays empty, which both parsers
    // refuse, so a bare "level" is a bad figure.
    std::string key = option.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : option.substr(eq + 1);
    bool ok = false;
    if (key == "ber") ok = ParseBer(value, carrier->aui4Ber);
    else if (key == "level") ok = ParseNumber(value, 0, kMaxLevelDbuv, &carrier->ui4LevelDbuv);
    else if (key == "snr") ok = ParseNumber(value, 0, kMaxSnrDb, &carrier->ui4SnrDb);
    else if (key == "rate") ok = ParseNumber(value, kMinBitRate, kMaxBitRate, &carrier->ui4BitRate);
    else {
        *why = "unknown figure \"" + option + "\" (level=, snr=, ber=, rate=)";
        return false;
    }
    if (!ok) *why = "bad figure \"" + option + "\"";
    return ok;
}

// Needed beside the range 16 to 256, which alone would let 17 or 100 through.
bool IsQamOrder(uint32_t qam) { return qam == 16 || qam == 32 || qam == 64 || qam == 128 || qam == 256; }

// The three tuning fields; false with the reason in *why.
bool ParseTuning(const std::string& freq, const std::string& rate, const std::string& qam, ORXSIM_Carrier* carrier,
                 std::string* why) {
    if (!ParseNumber(freq, kMinFreqKhz, kMaxFreqKhz, &carrier->ui4FreqKhz)) {
        *why = "frequency \"" + freq + "\" is not 47000 to 862000 kHz";
    } else if (!ParseNumber(rate, kMinSymbolRateKs, kMaxSymbolRateKs, &carrier->ui4SymbolRateKs)) {
        *why = "symbol rate \"" + rate + "\" is not 1000 to 7200 kS/s";
    } else if (!ParseNumber(qam, 16, 256, &carrier->ui4Qam) || !IsQamOrder(carrier->ui4Qam)) {
        *why = "modulation \"" + qam + "\" is not 16, 32, 64, 128 or 256";
    } else {
        return true;
    }
    return false;
}

// Fills the carrier in place, so after a false return it may be half written; the caller must not
// count it then.
bool ParseCarrierLine(const std::string& folder, const std::string& line, ORXSIM_Carrier* carrier, std::string* why) {
    std::istringstream in(line);
    std::string freq, rate, qam, file;
    if (!(in >> freq >> rate >> qam >> file)) {
        *why = "not \"FREQ_KHZ SYMBOL_RATE_KS QAM TS_FILE [figures]\"";
        return false;
    }
    // Defaults come before the figures so that a figure on the line replaces them; a repeated key
    // keeps its last value. Error rate and bit rate stay 0 when not given.
    memset(carrier, 0, sizeof(*carrier));
    carrier->ui4LevelDbuv = 70;
    carrier->ui4SnrDb = 38;
    if (!ParseTuning(freq, rate, qam, carrier, why)) return false;
    // A relative TS path is taken from the network's folder, not from the working directory.
    std::string path = file[0] == '/' ? file : folder + "/" + file;
    if (path.size() >= sizeof(carrier->acTsPath)) {
        *why = "TS file path too long";
        return false;
    }
    memcpy(carrier->acTsPath, path.c_str(), path.size() + 1);
    std::string option;
    while (in >> option) {
        // One bad figure rejects the whole line, even when its tuning fields were good.
        if (!ParseOption(option, carrier, why)) return false;
    }
    return true;
}

// Adds the carrier of one line (comment stripped), or says why the line is skipped. A
// carrier whose TS file is missing is kept: it locks and carries nothing.
void LoadLine(const std::string& conf, const std::string& folder, int lineNo, std::string line) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    if (line.find_first_not_of(" \t\r\n") == std::string::npos) return;
    // Preset for the full table, the one case in which ParseCarrierLine is not called to give its
    // own reason.
    std::string why = "more than " + std::to_string(ORXSIM_MAX_CARRIERS) + " carriers";
    ORXSIM_Carrier* carrier = &gastCarriers[giCarrierCount];
    // The count is tested first: with a full table the pointer is one past the last slot and must
    // not be written through.
    if (giCarrierCount == ORXSIM_MAX_CARRIERS || !ParseCarrierLine(folder, line, carrier, &why)) {
        fprintf(stderr, "chipsim: %s line %d skipped: %s\n", conf.c_str(), lineNo, why.c_str());
        return;
    }
    if (access(carrier->acTsPath, R_OK) != 0) {
        fprintf(stderr, "chipsim: %s line %d: warning: cannot read %s; the carrier locks and carries nothing\n",
                conf.c_str(), lineNo, carrier->acTsPath);
    }
    // Only now does the slot belong to the table; a skipped line leaves the count alone and the
    // next line reuses its slot.
    ++giCarrierCount;
}

uint32_t ModTypeOfQam(uint32_t qam) {
    switch (qam) {
    case 16: return HI_UNF_MOD_TYPE_QAM_16;
    case 32: return HI_UNF_MOD_TYPE_QAM_32;
    case 64: return HI_UNF_MOD_TYPE_QAM_64;
    case 128: return HI_UNF_MOD_TYPE_QAM_128;
    // Stands for 256, as ParseTuning admits only the five orders.
    default: return HI_UNF_MOD_TYPE_QAM_256;
    }
}

}  // namespace

extern "C" int ORXSIM_NetworkLoad(const char* folder) {
    std::string conf = std::string(folder) + "/network.conf";
    std::ifstream file(conf);
    // Tested before anything is changed, so a missing file leaves the carriers of an earlier load
    // in place. A file without one good line still counts as loaded, with no carriers.
    if (!file) {
        fprintf(stderr, "chipsim: no cable network at %s\n", conf.c_str());
        return -1;
    }
    std::lock_guard<std::mutex> lock(gNetworkMutex);
    giCarrierCount = 0;
    std::string line;
    for (int lineNo = 1; std::getline(file, line); ++lineNo) LoadLine(conf, folder, lineNo, line);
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
        // The block ends before the load because ORXSIM_NetworkLoad takes the same mutex, which is
        // not recursive. After a failed load gbLoaded is unchanged, so a later call tries again.
        if (gbLoaded) return;
    }
    const char* folder = getenv("ORX_NETWORK");
    ORXSIM_NetworkLoad(folder && *folder ? folder : "network");
}

void ORXSIM_NetworkUnload(void) {
    std::lock_guard<std::mutex> lock(gNetworkMutex);
    giCarrierCount = 0;
    // Lets the next ORXSIM_NetworkLoadDefault read the configuration again.
    gbLoaded = false;
}

int ORXSIM_NetworkWriteFigures(int index, uint32_t levelDbuv, uint32_t snrDb, const uint32_t ber[3]) {
    std::lock_guard<std::mutex> lock(gNetworkMutex);
    // The same limits as for figures in the file, with the error rate in its stored form. A
    // refused call changes nothing, and the next load replaces what was written here.
    if (index < 0 || index >= giCarrierCount || !ber || levelDbuv > kMaxLevelDbuv || snrDb > kMaxSnrDb ||
        ber[0] > 9 || ber[1] > 9999 || ber[2] > kMaxBerPower) {
        return -1;
    }
    ORXSIM_Carrier& carrier = gastCarriers[index];
    carrier.ui4LevelDbuv = levelDbuv;
    carrier.ui4SnrDb = snrDb;
    memcpy(carrier.aui4Ber, ber, sizeof(carrier.aui4Ber));
    return 0;
}

extern "C" int ORXSIM_NetworkCarrierCount(void) {
    std::lock_guard<std::mutex> lock(gNetworkMutex);
    return giCarrierCount;
}

// Hands out a copy made under the lock, so the caller can use it while the table is reloaded.
// Returns 1 when filled, 0 for a null out or an index out of range.
extern "C" int ORXSIM_NetworkCarrier(int index, ORXSIM_Carrier* out) {
    std::lock_guard<std::mutex> lock(gNetworkMutex);
    if (!out || index < 0 || index >= giCarrierCount) return 0;
    *out = gastCarriers[index];
    return 1;
}

// Takes the symbol rate in symbols per second and the tuner's modulation code, while the table
// holds kS/s and the QAM order. The first matching carrier wins, and its index holds only until
// the next load or unload.
extern "C" int ORXSIM_NetworkFind(uint32_t freqKhz, uint32_t symbolRate, uint32_t modType) {
    std::lock_guard<std::mutex> lock(gNetworkMutex);
    for (int i = 0; i < giCarrierCount; ++i) {
        const ORXSIM_Carrier& c = gastCarriers[i];
        // A demodulator recovers the symbol clock within a small tolerance, not a wrong rate.
        long rateError = (long)symbolRate - (long)c.ui4SymbolRateKs * 1000L;
        // The frequency must match exactly, the symbol rate within 500 symbols/s: a carrier of
        // 6875 kS/s answers to 6874500 up to 6875500.
        if (c.ui4FreqKhz == freqKhz && labs(rateError) <= 500 && ModTypeOfQam(c.ui4Qam) == modType) {
            return i;
        }
    }
    return -1;
}
