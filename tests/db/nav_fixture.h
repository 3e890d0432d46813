// Small service databases for the navigation tests: services described one a line, stored
// carrier by carrier, and bouquets written straight into the BAT partition.
#ifndef ORX_TESTS_DB_NAV_FIXTURE_H
#define ORX_TESTS_DB_NAV_FIXTURE_H

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "db/bouquets.h"
#include "db/db_fixture.h"
#include "db/service_lists.h"
#include "db/switching.h"

// One service: carrier (0, 1, ...), programme number, class (0 TV, 1 radio), channel number
// (with bit 15 when it came from the network), flags byte 62, favourite and genre bits.
struct NavService {
    // Index handed to DbTestCarrier. Store appends carriers from 0 up to the highest one named, so
    // a skipped index still becomes a carrier, with no services.
    u32 tp;
    u16 prog;
    u8 svcClass;
    u16 lcn;
    u8 flags = 0;
    u32 fav = 0;
    u32 genre = 0;
    std::string name = "";
};

// Net(7) gives 0x8007: the number stays in the low bits and bit 15 marks its origin.
inline u16 Net(u16 number) { return (u16)(ORXDB_LCN_FROM_NETWORK | number); }

struct NavBouquet {
    u16 id;
    std::string name;
    std::vector<ORXDB_BouquetServiceEntry> entries;
    u8 subBouquets = 0;   // non-zero: entries name sub-bouquets by id in their first field
};

class NavTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        CreatefakeLCN = 0;
        ui1IsFirstSwitch = 1;
    }

    // Services on the carriers of DbTestCarrier.
    void Store(const std::vector<NavService>& services) {
        // Grouping keeps the given order within a carrier but not across carriers: services on
        // carriers 1, 0, 1 are stored as second, first, third, and the stored indices follow that.
        std::map<u32, std::vector<ORXDB_ServiceInfo>> byTp;
        u32 lastTp = 0;
        for (const NavService& s : services) {
            ORXDB_ServiceInfo svc = {};
            std::string name = s.name.empty() ? "S" + std::to_string(s.prog) : s.name;
            memcpy(svc.acName, name.data(), std::min(name.size(), sizeof(svc.acName)));
            svc.ui2ProgNo = s.prog;
            svc.ui1ServiceClass = s.svcClass;
            svc.ui2Lcn = s.lcn;
            svc.ui1Flags62 = s.flags;
            svc.ui4FavBits = s.fav;
            svc.ui4GenreBits = s.genre;
            // The PIDs derive from the programme number: 5 gives PMT 0x105, PCR and video 0x205,
            // audio 0x305. Programme numbers below 0x100 keep these ranges from overlapping
            // between services.
            svc.ui2PmtPid = (u16)(0x100 + s.prog);
            svc.ui2PcrPid = (u16)(0x200 + s.prog);
            svc.ui2VideoPid = s.svcClass == 0 ? (u16)(0x200 + s.prog) : (u16)ORXDB_NO_PID;
            svc.ui2VideoType = s.svcClass == 0 ? 2 : 0;
            // The audio PID takes the low 13 bits and the next 13 are all ones: programme 5 gives
            // 0x03FFE305.
            svc.ui4AudioWord = (u32)(0x300 + s.prog) | (0x1FFFu << 13);
            svc.ui2AudioType = 3;
            svc.ui2AudioCount = 1;
            svc.aui2AudioPids[0] = (u16)(0x300 + s.prog);
            byTp[s.tp].push_back(svc);
            if (s.tp > lastTp) lastTp = s.tp;
        }
        // Without services lastTp is still 0, and the second condition keeps carrier 0 from being
        // stored.
        for (u32 t = 0; t <= lastTp && !services.empty(); ++t) {
            ORXDB_TransponderInfo tp = DbTestCarrier(t);
            std::vector<ORXDB_ServiceInfo>& list = byTp[t];
            ASSERT_EQ(ORXDB_AppendTransponder(&tp, list.data(), (u32)list.size()), 0);
        }
    }

    void StoreBouquets(const std::vector<NavBouquet>& bouquets) {
        // Runs on across the bouquets: with 3 and 2 entries the first-entry fields are 0 and 3,
        // and the total stored at the end is 5.
        u16 entry = 0;
        for (u32 i = 0; i < bouquets.size(); ++i) {
            const NavBouquet& b = bouquets[i];
            ORXDB_BouquetRecord record = {};
            record.ui2BouquetId = b.id;
            record.ui2Sequence = (u16)i;
            record.ui2EntryCount = (u16)b.entries.size();
            record.ui2FirstEntry = entry;
            memcpy(record.acName, b.name.data(), std::min(b.name.size(), sizeof(record.acName)));
            record.ui1SubBouquetCount = b.subBouquets;
            // Raised before the record is written, so index i already lies within the count.
            gpstUserDBInfoStruct->ui2StoredBouquets = (u16)(i + 1);
            ASSERT_EQ(ORXDB_SetSpecificIndexBATInformation((u16)i, &record), 0);
            for (const ORXDB_BouquetServiceEntry& e : b.entries) {
                memcpy(gpui1BATDataPartionArray + ORXDB_BOUQUET_ENTRY_SIZE * entry++, &e, sizeof(e));
            }
        }
        gpstUserDBInfoStruct->ui2StoredBouquetEntries = entry;
    }

    static std::vector<u16> ProgsOf(u32 mode) {
        std::vector<u16> progs;
        u16 count = mode == 0 ? gpstUserDBInfoStruct->ui2ActiveTv : gpstUserDBInfoStruct->ui2ActiveRadio;
        for (u16 i = 0; i < count; ++i) {
            ORXDB_ServiceInfo svc;
            // A failed read cuts the list short, so a comparison with the expected programmes
            // shows it.
            if (ORXDB_GetSpecificServiceInfoByASL(&svc, i, mode) != 0) break;
            progs.push_back(svc.ui2ProgNo);
        }
        return progs;
    }

    static ORXDB_ServiceInfo Stored(u16 n) {
        ORXDB_ServiceInfo svc = {};
        // A fatal assertion needs a void function, so a failure is recorded here and the caller
        // still gets a record.
        EXPECT_EQ(ORXDB_GetServiceInfo(0, n, &svc), 0);
        return svc;
    }
};

#endif
