/*
 * Keeps a bounded log of the calls made to the simulated drivers and a table of faults that make
 * chosen calls fail. A driver call enters through ORXSIM_Call, which takes the driver's own lock,
 * logs the call and then picks up a fault due for it; tests read the log back by prefix. Log and
 * faults share one mutex, held only inside each function, so it is always taken after a driver's
 * lock. Reset functions sit in a separate list with its own mutex, and ORXSIM_ResetAll runs them
 * before it empties the log and the faults.
 */
#include "platform/chipsim/sim_record.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <deque>
#include <map>
#include <mutex>

#include "platform/chipsim/chipsim_internal.h"

namespace {

constexpr size_t kRecordLimit = 8192;

struct Fault {
    uint32_t code;
    unsigned remaining;   // 0: until cleared
};

struct Line {
    uint64_t ui8Ms;       // since the record began
    std::string text;
};

struct SimRecord {
    std::mutex lock;
    // Set once, when the record is first used; clearing the lines does not restart it.
    const uint64_t ui8StartMs = ORXSIM_NowMs();
    std::deque<Line> lines;
    std::map<std::string, Fault> faults;
};

// Never destroyed: driver threads record until the process ends.
SimRecord& Record() {
    static SimRecord* record = new SimRecord();
    return *record;
}

// A static inside the function is built on first use, so registrations made while other files'
// globals are initialised find the list ready.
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

// The call is logged before the fault is looked up, so a call made to fail still appears in the
// record.
ORXSIM_Call::ORXSIM_Call(std::mutex& lock, const char* call, const char* fmt, ...) : guard_(lock) {
    va_list ap;
    va_start(ap, fmt);
    ORXSIM_RecordV(call, fmt, ap);
    va_end(ap);
    fault_ = ORXSIM_TakeFault(call);
}

void ORXSIM_RecordV(const char* call, const char* fmt, va_list ap) {
    // Arguments beyond 255 characters are cut off; the call name is not.
    char args[256];
    vsnprintf(args, sizeof(args), fmt, ap);
    std::string line(call);
    if (args[0] != '\0') {
        line += ' ';
        line += args;
    }
    SimRecord& r = Record();
    std::lock_guard<std::mutex> guard(r.lock);
    // Testing for equality is enough because lines are added only here, one at a time. The oldest
    // line makes room.
    if (r.lines.size() == kRecordLimit) r.lines.pop_front();
    r.lines.push_back(Line{ORXSIM_NowMs() - r.ui8StartMs, std::move(line)});
}

std::vector<std::string> ORXSIM_RecordLines() {
    SimRecord& r = Record();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<std::string> out;
    out.reserve(r.lines.size());
    for (const Line& line : r.lines) out.push_back(line.text);
    return out;
}

namespace {

// "HI_UNF_DISP_Open" must not match "HI_UNF_DISP_OpenX": the prefix ends at a word.
bool MatchesPrefix(const std::string& line, const char* prefix, size_t n) {
    // An empty prefix matches every line, and returning here also keeps prefix[n - 1] below within
    // the string.
    if (n == 0) return true;
    if (line.compare(0, n, prefix) != 0) return false;
    return line.size() == n || line[n] == ' ' || prefix[n - 1] == ' ';
}

}  // namespace

std::vector<std::string> ORXSIM_RecordMatching(const char* prefix) {
    std::vector<std::string> out;
    size_t n = strlen(prefix);
    for (const std::string& line : ORXSIM_RecordLines()) {
        if (MatchesPrefix(line, prefix, n)) out.push_back(line);
    }
    return out;
}

// Walks the record itself under the lock, since the copy from ORXSIM_RecordLines has no times. A
// result reads "1520 HI_UNF_DISP_Open", in milliseconds since the record began.
std::vector<std::string> ORXSIM_RecordStamped(const char* prefix) {
    std::vector<std::string> out;
    size_t n = strlen(prefix);
    SimRecord& r = Record();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const Line& line : r.lines) {
        if (MatchesPrefix(line.text, prefix, n)) out.push_back(std::to_string(line.ui8Ms) + " " + line.text);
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

// A second fault for the same call replaces the first, along with its remaining count.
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
    // With times = 2 the first take leaves 1, the second reaches 0 and erases the entry, and the
    // third finds none. A count of 0 skips the decrement and stays until cleared.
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
        // Copied so that the functions run without the list's lock and may themselves register
        // another.
        fns = ResetList();
    }
    for (ORXSIM_ResetFn fn : fns) fn();
    // Cleared last, so calls that the reset functions log do not remain in the fresh record.
    ORXSIM_ClearFaults();
    ORXSIM_RecordClear();
}
