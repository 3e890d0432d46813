// The boundary table helper: a registration is a copy and a null one unsets every entry.
#include <gtest/gtest.h>

#include "platform/os/ops_table.h"

namespace {

struct TwoOps {
    int (*pfFirst)(void);
    int (*pfSecond)(void);
};

int One() { return 1; }
int Two() { return 2; }

TEST(OpsTableTest, StartsUnsetCopiesRegistrationsAndNullUnsets) {
    ORXOS_OpsTable<TwoOps> table;
    EXPECT_EQ(ORXOS_CurrentOps(table).pfFirst, nullptr);
    EXPECT_EQ(ORXOS_CurrentOps(table).pfSecond, nullptr);

    TwoOps ops = {One, nullptr};
    ORXOS_PublishOps(&table, &ops);
    ops.pfFirst = Two;   // the caller's table is not kept
    EXPECT_EQ(ORXOS_CurrentOps(table).pfFirst, One);
    EXPECT_EQ(ORXOS_CurrentOps(table).pfSecond, nullptr);

    ORXOS_PublishOps(&table, &ops);
    EXPECT_EQ(ORXOS_CurrentOps(table).pfFirst, Two);

    ORXOS_PublishOps(&table, static_cast<const TwoOps*>(nullptr));
    EXPECT_EQ(ORXOS_CurrentOps(table).pfFirst, nullptr);
}

}  // namespace
