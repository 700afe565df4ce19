#pragma once
// The dependency-ordered walk that creation, dropping, emptying and copying share: a table is
// handled after the tables its links of one side name (eType 1: its masters; eType 0: the
// tables depending on it). In a cycle the table reached a second time is skipped there and
// handled when its own walk ends. Tables are looked up by name again after every step,
// because a lookup of a name the schema lacks inserts it and moves the others.
#include "platform/schema/DatabaseSchema.h"

namespace vok::vcl {

// Handles the table of that name after those its links name; handle (TableSchema&) returns
// a count, summed over the walk.
template <class Handle>
int walkTable(DatabaseSchema& schema, const STRING& tableName, int eType, Handle& handle) {
    TableSchema& table = schema.getTable(tableName);
    table.visiting = true;
    ArrayOfStrings others;
    table.getReferencedTables(others, eType);
    int total = 0;
    for (const STRING& other : others) {
        const TableSchema& next = schema.getTable(other);
        if (!next.visiting && !next.done) total += walkTable(schema, other, eType, handle);
    }
    total += handle(schema.getTable(tableName));
    TableSchema& finished = schema.getTable(tableName);
    finished.visiting = false;
    finished.done = true;
    return total;
}

// Every table present when the walk starts, in name order, that no earlier walk reached:
// walkOne (name) walks it and returns a count, summed.
template <class WalkOne>
int walkAllTables(DatabaseSchema& schema, WalkOne walkOne) {
    schema.clearFlags();
    ArrayOfStrings names;
    for (const TableSchema& table : schema.tables) names.push(table.name);
    int total = 0;
    for (const STRING& name : names) {
        const TableSchema& table = schema.getTable(name);
        if (!table.visiting && !table.done) total += walkOne(name);
    }
    return total;
}

}  // namespace vok::vcl
