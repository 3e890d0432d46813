// A table of operations that a higher layer registers with a lower one at start-up: the one
// way a lower layer calls up where the design names such a call. The lower layer keeps its
// own copy; a registration fills the spare copy and then publishes it, so a task reading the
// table meanwhile never sees a half-written one. Registrations are rare and come one at a time
// (the start-up thread, a test); reads come from any task.
#ifndef ORX_PLATFORM_OS_OPS_TABLE_H
#define ORX_PLATFORM_OS_OPS_TABLE_H

#include <atomic>

template <typename Table>
struct ORXOS_OpsTable {
    Table astCopies[2] = {};
    std::atomic<const Table*> pstInUse{&astCopies[0]};
};

// Copies the registered table (null: every entry unset) and publishes the copy.
template <typename Table>
void ORXOS_PublishOps(ORXOS_OpsTable<Table>* table, const Table* ops) {
    Table* next = table->pstInUse.load() == &table->astCopies[0] ? &table->astCopies[1] : &table->astCopies[0];
    *next = ops ? *ops : Table{};
    table->pstInUse.store(next);
}

// The table in use; its unset entries are null.
template <typename Table>
const Table& ORXOS_CurrentOps(const ORXOS_OpsTable<Table>& table) {
    return *table.pstInUse.load();
}

#endif
