#include "platform/chipsim/sim_record.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <deque>
#include <map>
#include <mutex>

namespace {

constexpr size_t kRecordLimit = 8192;

struct Fault {
    uint32_t code;
    unsigned remaining;   // 0: until cleared
};

struct SimRecord {
    std::mutex lock;
    std::deque<std::string> lines;
    std::map<std::string, Fault> faults;
};

// Never destroyed: driver threads record until the process ends.
SimRecord& Record() {
    static SimRecord* record = new SimRecord();
    return *record;
}

std::vector<ORXSIM_ResetFn>& ResetList() {
    static std::vector<ORXSIM_ResetFn> list;
    return list;
}

std::mutex& ResetListLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

void ORXSIM_Record(const char* call, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    ORXSIM_RecordV(call, fmt, ap);
    va_end(ap);
}

ORXSIM_Call::ORXSIM_Call(std::mutex& lock, const char* call, const char* fmt, ...) : guard_(lock) {
    va_list ap;
    va_start(ap, fmt);
    ORXSIM_RecordV(call, fmt, ap);
    va_end(ap);
    fault_ = ORXSIM_TakeFault(call);
}

void ORXSIM_RecordV(const char* call, const char* fmt, va_list ap) {
    char args[256];
    vsnprintf(args, sizeof(args), fmt, ap);
    std::string line(call);
    if (args[0] != '\0') {
        line += ' ';
        line += args;
    }
    SimRecord& r = Record();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.lines.size() == kRecordLimit) r.lines.pop_front();
    r.lines.push_back(std::move(line));
}

std::vector<std::string> ORXSIM_RecordLines() {
    SimRecord& r = Record();
    std::lock_guard<std::mutex> guard(r.lock);
    return std::vector<std::string>(r.lines.begin(), r.lines.end());
}

std::vector<std::string> ORXSIM_RecordMatching(const char* prefix) {
    std::vector<std::string> out;
    size_t n = strlen(prefix);
    if (n == 0) return ORXSIM_RecordLines();
    for (const std::string& line : ORXSIM_RecordLines()) {
        if (line.compare(0, n, prefix) != 0) continue;
        // "HI_UNF_DISP_Open" must not match "HI_UNF_DISP_OpenX": the prefix ends at a word.
        if (line.size() == n || line[n] == ' ' || prefix[n - 1] == ' ') out.push_back(line);
    }
    return out;
}

unsigned ORXSIM_RecordCount(const char* prefix) {
    return (unsigned)ORXSIM_RecordMatching(prefix).size();
}

void ORXSIM_RecordClear() {
    SimRecord& r = Record();
    std::lock_guard<std::mutex> guard(r.lock);
    r.lines.clear();
}

void ORXSIM_InjectFault(const char* call, uint32_t code, unsigned times) {
    SimRecord& r = Record();
    std::lock_guard<std::mutex> guard(r.lock);
    r.faults[call] = Fault{code, times};
}

void ORXSIM_ClearFaults() {
    SimRecord& r = Record();
    std::lock_guard<std::mutex> guard(r.lock);
    r.faults.clear();
}

uint32_t ORXSIM_TakeFault(const char* call) {
    SimRecord& r = Record();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.faults.find(call);
    if (it == r.faults.end()) return 0;
    uint32_t code = it->second.code;
    if (it->second.remaining != 0 && --it->second.remaining == 0) r.faults.erase(it);
    return code;
}

bool ORXSIM_RegisterReset(ORXSIM_ResetFn fn) {
    std::lock_guard<std::mutex> guard(ResetListLock());
    ResetList().push_back(fn);
    return true;
}

void ORXSIM_ResetAll() {
    std::vector<ORXSIM_ResetFn> fns;
    {
        std::lock_guard<std::mutex> guard(ResetListLock());
        fns = ResetList();
    }
    for (ORXSIM_ResetFn fn : fns) fn();
    ORXSIM_ClearFaults();
    ORXSIM_RecordClear();
}
