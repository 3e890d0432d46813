// A database fixture for parsing the tables of whole streams (generated or captured): the
// parsers in their start-up settings (any network, no channel numbers from service ids, no
// callback), an empty NIT list, and instance 0's working records freed after each test.
#ifndef ORX_TESTS_DB_CAPTURE_PARSE_FIXTURE_H
#define ORX_TESTS_DB_CAPTURE_PARSE_FIXTURE_H

#include <string.h>

#include <string>

#include "db/si_parse.h"
#include "db_fixture.h"

class CaptureParseTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ORXDB_ParserConfig c = {ORXDB_NETWORK_ANY, 0, 0, 0, 0, 0, 0, nullptr};
        ORXDB_SetParserConfig(&c);
        ORXDB_ResetTotalNIT();
    }
    void TearDown() override {
        ORXDB_FreeRAMServiceStruct(0);
        DbTest::TearDown();
    }
    // A name field as text: up to its terminator or its full width.
    static std::string Name(const char* field) { return std::string(field, strnlen(field, ORXDB_NAME_LEN)); }
};

#endif
