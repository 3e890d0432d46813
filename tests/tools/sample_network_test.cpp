// The bundled sample network checked against an independent decoder (tshark from Debian):
// the services our acquisition path reads from the home carrier's SDT are the ones tshark
// reads from the same file, and tshark finds nothing malformed in the stream.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "si/table_fixture.h"
#include "support/tshark.h"

TableClientTest* TableClientTest::current = nullptr;

namespace {

// tshark's standard output for the arguments; a failed run fails the test and gives "".
std::string RunTshark(const std::vector<std::string>& args) {
    std::string output, error;
    EXPECT_TRUE(TsharkRun(TsharkFind(), args, &output, &error)) << error;
    return output;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

// service id -> name, from the SDT actual of the home carrier as tshark reads it.
std::map<unsigned, std::string> TsharkServices(const std::string& file) {
    std::string text = RunTshark({"-r", file, "-c", "30000", "-Y", "dvb_sdt.tsid == 1", "-T", "fields", "-e",
                            "dvb_sdt.svc.id", "-e", "mpeg_descr.svc.svc_name"});
    std::map<unsigned, std::string> services;
    for (const std::string& line : Split(text, '\n')) {
        std::vector<std::string> fields = Split(line, '\t');
        if (fields.size() != 2) continue;
        std::vector<std::string> ids = Split(fields[0], ','), names = Split(fields[1], ',');
        for (size_t i = 0; i < ids.size() && i < names.size(); ++i) services[(unsigned)std::stoul(ids[i], nullptr, 16)] = names[i];
    }
    return services;
}

// service id -> name from an SDT section.
std::map<unsigned, std::string> SdtServices(const std::vector<uint8_t>& s) {
    std::map<unsigned, std::string> services;
    size_t end = s.size() - 4;
    for (size_t pos = 11; pos + 5 <= end;) {
        unsigned id = (s[pos] << 8) | s[pos + 1];
        size_t loopEnd = pos + 5 + (((s[pos + 3] & 0x0F) << 8) | s[pos + 4]);
        for (size_t d = pos + 5; d + 2 <= loopEnd && loopEnd <= end; d += 2 + s[d + 1]) {
            if (s[d] != 0x48) continue;
            size_t provider = s[d + 3];
            size_t nameAt = d + 4 + provider;
            services[id] = std::string(s.begin() + nameAt + 1, s.begin() + nameAt + 1 + s[nameAt]);
        }
        pos = loopEnd;
    }
    return services;
}

class IndependentDecoderTest : public TableClientTest {};

TEST_F(IndependentDecoderTest, ServiceNamesAndIdsAgreeWithTshark) {
    if (TsharkFind().empty()) GTEST_SKIP() << "tshark is not installed";
    std::string home = ORXTEST_SampleNetworkDir() + "/home.ts";
    std::map<unsigned, std::string> theirs = TsharkServices(home);
    ASSERT_EQ(theirs.size(), 5u);
    ASSERT_TRUE(ORXTEST_Tune(306000, 6875, 7));
    uint32_t id = CreateAndStart(Params(ORXTABLE_SDT_ACTUAL, 0, ORXTABLE_MODE_WHOLE_ONCE, 15000));
    std::vector<TableDelivery> got = WaitFor(id, 1);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].status, (uint32_t)ORXTABLE_COMPLETE);
    EXPECT_EQ(SdtServices(got[0].sections.at(0)), theirs);
}

TEST_F(IndependentDecoderTest, TsharkFindsNothingMalformedOnAnyCarrier) {
    if (TsharkFind().empty()) GTEST_SKIP() << "tshark is not installed";
    for (const char* file :
         {"home.ts", "c314000.ts", "c322000.ts", "newer-software/home.ts", "changed-services/c314000.ts"}) {
        SCOPED_TRACE(file);
        std::string path = ORXTEST_SampleNetworkDir() + "/" + file;
        std::string bad = RunTshark({"-r", path, "-c", "60000", "-Y", "_ws.malformed || _ws.expert.severity >= warning"});
        EXPECT_EQ(bad, "");
        std::string tables = RunTshark({"-r", path, "-c", "60000", "-Y", "dvb_nit || dvb_bat || dvb_tot || dvb_eit",
                                  "-T", "fields", "-e", "_ws.col.Info"});
        EXPECT_NE(tables.find("Network Information Table"), std::string::npos);
        EXPECT_NE(tables.find("Time Offset Table"), std::string::npos);
    }
}

}  // namespace
