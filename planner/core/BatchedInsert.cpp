/*
 * Collects rows in memory and writes them in batches. Values set through operator[] are copied
 * into taken_ by add, which then clears the row, and flush sends all taken rows through one bulk
 * insert. Rows short of a full batch stay held until flush is called.
 */
#include "planner/core/BatchedInsert.h"

#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"

BatchedInsert::BatchedInsert(const std::string& databaseName, std::string table, std::vector<std::string> columns,
                             int rowsPerBatch)
    : databaseName_(databaseName),
      table_(std::move(table)),
      columns_(std::move(columns)),
      rowsPerBatch_(static_cast<std::size_t>(rowsPerBatch)) {
    for (const std::string& column : columns_) row_.emplace_back(column);
    taken_.reserve(rowsPerBatch_);
}

void BatchedInsert::add() {
    std::vector<FieldValue> values;
    values.reserve(row_.size());
    for (TParam& p : row_) {
        values.push_back(p.Value());
        // Clearing makes each column of the next row null unless it is set again.
        p.Clear();
    }
    taken_.push_back(std::move(values));
    if (taken_.size() >= rowsPerBatch_) flush();
}

void BatchedInsert::flush() {
    if (taken_.empty()) return;
    const std::unique_ptr<BulkInsert> rows =
        Session().findDatabase(databaseName_).connection().bulkInsert(table_, columns_);
    for (const std::vector<FieldValue>& values : taken_) rows->add(values);
    rows->finish();
    taken_.clear();
}
