/*
 * Runs tshark as a child process and turns its PDML output into records of SDT, NIT and EIT
 * sections. TsharkRun gives each run a temporary folder, which serves as its home and holds its
 * output files, and returns the text once the child has ended. ReadPdml then walks that text line
 * by line, opens a record for each matching protocol element and passes its fields to ApplyField
 * or ApplyEitField. Those two depend on the order of the lines, because a nested field goes to the
 * entry opened last.
 */
#include "support/tshark.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/wait_until.h"

namespace {

// The longest one tshark run may take before it is killed.
const int kTimeoutSeconds = 60;

// Runs argv[0] with stdout and stderr in files; the exit status, -1 when it could not start
// or had to be stopped.
int RunToFiles(const std::vector<std::string>& args, const std::string& home, const std::string& out,
               const std::string& err) {
    // The pointers refer to the strings in `args`, which outlive the spawn. The list must end with
    // a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::string homeVar = "HOME=" + home;
    char pathVar[] = "PATH=/usr/bin:/bin";
    char langVar[] = "LC_ALL=C.UTF-8";
    // The child gets just these variables: a home of its own keeps the user's tshark settings out,
    // and a fixed locale keeps the output the same on every machine. posix_spawn does not search
    // PATH, so argv[0] must already be a path.
    char* envp[] = {const_cast<char*>(homeVar.c_str()), pathVar, langVar, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty stdin keeps the child from waiting for input. Output goes to files because a pipe
    // that nobody drains would block the child once full.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // With WNOHANG waitpid gives 0 while the child runs, so any other result ends the wait and
    // `status` is then filled in.
    if (!ORXTEST_WaitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, std::chrono::seconds(kTimeoutSeconds),
                           std::chrono::milliseconds(50))) {
        kill(pid, SIGKILL);
        // The killed child must still be waited for, or it would remain as a zombie.
        waitpid(pid, &status, 0);
        return -1;
    }
    // A child ended by a signal has no exit status and counts as -1, like one that never started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Undoes XML escapes in a single pass. Decoded text is not scanned again, so "&amp;lt;" becomes
// "&lt;" and not "<".
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Ordinary characters and an ampersand with no semicolon after it both leave `end` at npos
        // and are copied as they stand.
        size_t end = s[i] == '&' ? s.find(';', i) : std::string::npos;
        if (end == std::string::npos) {
            out += s[i];
            continue;
        }
        // The name lies between the ampersand and the semicolon. Numeric forms may be decimal or
        // hexadecimal, "&#65;" and "&#x41;" both giving "A"; an unknown name is copied whole with
        // its delimiters.
        std::string entity = s.substr(i + 1, end - i - 1);
        if (entity == "amp") out += '&';
        else if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity.size() > 1 && entity[0] == '#')
            out += (char)strtoul(entity.c_str() + 1 + (entity[1] == 'x'), nullptr, entity[1] == 'x' ? 16 : 10);
        else out += s.substr(i, end - i + 1);
        // Moves to the semicolon; the loop's own step then passes it.
        i = end;
    }
    return out;
}

// The value of attribute `name` on a PDML line; empty when absent.
std::string Attribute(const std::string& line, const char* name) {
    // The leading space keeps "name" from matching inside "showname".
    std::string key = std::string(" ") + name + "=\"";
    size_t from = line.find(key);
    if (from == std::string::npos) return std::string();
    from += key.size();
    // A quote inside the value is escaped in the XML, so the next plain one ends it. Unescaping
    // must therefore come after the cut.
    size_t to = line.find('"', from);
    return to == std::string::npos ? std::string() : Unescape(line.substr(from, to - from));
}

// Base 0 takes both notations: "0x42" gives 66 and "17" gives 17. Text that is no number gives 0.
unsigned Number(const std::string& show) { return (unsigned)strtoul(show.c_str(), nullptr, 0); }

// Applies one field of the section being read. Fields of a service, a transport stream or an
// LCN entry belong to the last one opened.
void ApplyField(TsharkSection& s, const std::string& field, const std::string& show) {
    // A service id, transport stream id or LCN service id opens a new entry, and later fields fill
    // it until the next id. The checks for empty lists drop a field that comes before its parent.
    // The network name is accepted only before the first transport stream.
    if (field == "mpeg_sect.tid") s.tableId = (uint8_t)Number(show);
    else if (field == "mpeg_sect.crc.status") s.crcGood = show == "1";
    else if (field == "dvb_sdt.tsid" || field == "dvb_nit.sid") s.extension = (uint16_t)Number(show);
    else if (field == "dvb_sdt.version" || field == "dvb_nit.version") s.version = (uint8_t)Number(show);
    else if (field == "dvb_sdt.sect_num" || field == "dvb_nit.sect_num") s.number = (uint8_t)Number(show);
    else if (field == "dvb_sdt.last_sect_num" || field == "dvb_nit.last_sect_num") s.last = (uint8_t)Number(show);
    else if (field == "dvb_sdt.original_nid") s.onId = (uint16_t)Number(show);
    else if (field == "dvb_sdt.svc.id") s.services.push_back(TsharkService{(uint16_t)Number(show)});
    else if (field == "mpeg_descr.svc.type" && !s.services.empty()) s.services.back().type = (int)Number(show);
    else if (field == "mpeg_descr.svc.provider_name" && !s.services.empty()) s.services.back().provider = show;
    else if (field == "mpeg_descr.svc.svc_name" && !s.services.empty()) s.services.back().name = show;
    else if (field == "mpeg_descr.net_name.name" && s.ts.empty()) s.networkName = show;
    else if (field == "dvb_nit.ts.id") s.ts.push_back(TsharkNitTs{(uint16_t)Number(show)});
    else if (field == "dvb_nit.ts.original_network_id" && !s.ts.empty()) s.ts.back().onId = (uint16_t)Number(show);
    else if (field == "mpeg_descr.nordig.lcd.svc_list.id" && !s.ts.empty())
        s.ts.back().lcns.push_back(TsharkLcn{(uint16_t)Number(show)});
    else if (field == "mpeg_descr.nordig.lcd.svc_list.visible" && !s.ts.empty() && !s.ts.back().lcns.empty())
        s.ts.back().lcns.back().visible = Number(show) != 0;
    else if (field == "mpeg_descr.nordig.lcd.svc_list.lcn" && !s.ts.empty() && !s.ts.back().lcns.empty())
        s.ts.back().lcns.back().number = (uint16_t)Number(show);
}

// PDML has one element a line: a section is the body of a <proto> element of one of
// `protos`; every field line inside it goes to `apply` with its name.
template <typename Section, typename Apply>
void ReadPdml(std::istream& in, std::initializer_list<const char*> protos, std::vector<Section>* sections,
              Apply apply) {
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // PDML indents by depth, so tags are compared from the first character that is not a
        // space.
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        if (line.compare(start, 7, "<proto ") == 0) {
            std::string proto = Attribute(line, "name");
            // A new protocol element ends the section before it, even if no closing tag was seen.
            inSection = false;
            for (const char* p : protos) inSection = inSection || proto == p;
            // Each matching element adds its own record, so several sections in one packet stay
            // apart. Records already in the vector are kept.
            if (inSection) sections->push_back(Section());
        } else if (line.compare(start, 8, "</proto>") == 0) {
            inSection = false;
        } else if (inSection && line.compare(start, 7, "<field ") == 0) {
            apply(sections->back(), line, Attribute(line, "name"));
        }
    }
}

// The bytes of a field's hex value.
std::string HexBytes(const std::string& hex) {
    std::string out;
    // Takes two digits at a time: "4142" becomes "AB". An odd digit at the end is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += (char)strtoul(hex.substr(i, 2).c_str(), nullptr, 16);
    return out;
}

// "Jan 23, 2019 09:18:11.000000000 UTC" as UTC seconds; 0 when it does not read.
uint32_t UtcOf(const std::string& show) {
    // Zeroed first because strptime sets only the fields its format names. Parsing stops after the
    // seconds, so the fraction and the zone are ignored, and timegm reads the result as UTC
    // whatever the machine's time zone.
    struct tm tm = {};
    if (!strptime(show.c_str(), "%b %d, %Y %H:%M:%S", &tm)) return 0;
    return (uint32_t)timegm(&tm);
}

// The "(hh:mm:ss)" tshark appends to a duration, in seconds.
uint32_t SecondsOf(const std::string& showname) {
    unsigned h = 0, m = 0, s = 0;
    // The last parenthesis is the one wanted, as earlier text may hold others. "(01:30:00)" gives
    // 5400; a duration that does not parse gives 0.
    size_t at = showname.rfind('(');
    if (at == std::string::npos || sscanf(showname.c_str() + at, "(%u:%u:%u)", &h, &m, &s) != 3) return 0;
    return h * 3600 + m * 60 + s;
}

void ApplyEitField(TsharkEitSection& s, const std::string& line, const std::string& field) {
    std::string show = Attribute(line, "show");
    // Null until the first event id. Section fields are tested before this pointer and work
    // without an event, while event fields arriving too early are dropped.
    TsharkEitEvent* e = s.events.empty() ? nullptr : &s.events.back();
    // Texts come from the hex in "value", which keeps the broadcast bytes rather than tshark's
    // rendering of them. The short text joins its encoding bytes and characters in order of
    // arrival, while the name and each extended part keep the two separately. A descriptor number
    // opens the extended part that later fields fill.
    if (field == "mpeg_sect.tid") s.tableId = (uint8_t)Number(show);
    else if (field == "mpeg_sect.crc.status") s.crcGood = show == "1";
    else if (field == "dvb_eit.sid") s.serviceId = (uint16_t)Number(show);
    else if (field == "dvb_eit.tsid") s.tsId = (uint16_t)Number(show);
    else if (field == "dvb_eit.version") s.version = (uint8_t)Number(show);
    else if (field == "dvb_eit.sect_num") s.number = (uint8_t)Number(show);
    else if (field == "dvb_eit.last_sect_num") s.last = (uint8_t)Number(show);
    else if (field == "dvb_eit.evt.id") s.events.push_back(TsharkEitEvent{(uint16_t)Number(show)});
    else if (!e) return;
    else if (field == "dvb_eit.evt.start_time") e->startUtc = UtcOf(show);
    else if (field == "dvb_eit.evt.duration") e->duration = SecondsOf(Attribute(line, "showname"));
    else if (field == "mpeg_descr.short_evt.name_enc") e->nameSelector = HexBytes(Attribute(line, "value"));
    else if (field == "mpeg_descr.short_evt.name") e->name = HexBytes(Attribute(line, "value"));
    else if (field == "mpeg_descr.short_evt.txt_enc" || field == "mpeg_descr.short_evt.txt")
        e->shortText += HexBytes(Attribute(line, "value"));
    else if (field == "mpeg_descr.ext_evt.descr_num") e->extended.push_back({(uint8_t)Number(show)});
    else if (field == "mpeg_descr.ext_evt.txt_enc" && !e->extended.empty())
        e->extended.back().selector = HexBytes(Attribute(line, "value"));
    else if (field == "mpeg_descr.ext_evt.txt" && !e->extended.empty())
        e->extended.back().text = HexBytes(Attribute(line, "value"));
}

}  // namespace

std::string TsharkFind() {
    const char* path = getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry in PATH stands for the current folder.
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/tshark";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::string();
}

bool TsharkRun(const std::string& tshark, const std::vector<std::string>& args, std::string* output, std::string* error) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char dir[] = "/tmp/orxtshark-XXXXXX";
    if (!mkdtemp(dir)) {
        *error = "no temporary folder for tshark";
        return false;
    }
    std::string out = std::string(dir) + "/out", err = std::string(dir) + "/err";
    std::vector<std::string> argv = {tshark};
    argv.insert(argv.end(), args.begin(), args.end());
    int rc = RunToFiles(argv, dir, out, err);
    std::ifstream outFile(out), errFile(err);
    std::stringstream outText, errText;
    // Both files must be read before the folder is removed below.
    outText << outFile.rdbuf();
    errText << errFile.rdbuf();
    *output = outText.str();
    // The output is handed over even after a failure, holding whatever was written by then. The
    // error text changes only when the run fails.
    if (rc != 0) *error = "tshark ended with " + std::to_string(rc) + ": " + errText.str();
    std::error_code ec;
    // With an error code passed in, a failed clean-up neither throws nor alters the result.
    std::filesystem::remove_all(dir, ec);
    return rc == 0;
}

bool TsharkReadSdtNit(const std::string& tshark, const std::string& capture, std::vector<TsharkSection>* sections,
                      std::string* error) {
    std::string pdml;
    // The CRC option makes tshark check each section, which the CRC status field depends on. Name
    // lookups are off, and the filter selects whole packets.
    if (!TsharkRun(tshark, {"-n", "-o", "mpeg_sect.verify_crc:TRUE", "-r", capture, "-Y", "dvb_sdt || dvb_nit", "-T", "pdml"},
                   &pdml, error))
        return false;
    std::istringstream in(pdml);
    // A selected packet may hold other protocols too, so the names are matched again here.
    ReadPdml(in, {"dvb_sdt", "dvb_nit"}, sections,
             [](TsharkSection& s, const std::string& line, const std::string& field) {
                 ApplyField(s, field, Attribute(line, "show"));
             });
    // True means that tshark ran well; a capture without these tables adds no records.
    return true;
}

bool TsharkReadEit(const std::string& tshark, const std::string& capture, std::vector<TsharkEitSection>* sections,
                   std::string* error) {
    std::string pdml;
    if (!TsharkRun(tshark, {"-n", "-o", "mpeg_sect.verify_crc:TRUE", "-r", capture, "-Y", "dvb_eit", "-T", "pdml"},
                   &pdml, error))
        return false;
    std::istringstream in(pdml);
    // The whole line is passed on, since EIT fields also need the "value" and "showname"
    // attributes.
    ReadPdml(in, {"dvb_eit"}, sections, ApplyEitField);
    return true;
}
