#pragma once
// Rows inserted in batches, for imports that store thousands: each batch goes to the database in
// one go, through the backend's fastest way of adding rows (SQLite one prepared statement,
// PostgreSQL COPY), which on a server saves a round trip and the parsing of a statement per row.
// A batch is written whole within one call, so nothing else uses the connection meanwhile.
// Rows are written in the order they were added.
#include <string>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/db/TParams.h"

class BatchedInsert {
public:
    // The columns of `table` that each row gives a value for, in this order.
    BatchedInsert(const std::string& databaseName, std::string table, std::vector<std::string> columns,
                  int rowsPerBatch = 1000);
    BatchedInsert(const BatchedInsert&) = delete;
    BatchedInsert& operator=(const BatchedInsert&) = delete;

    // The value of the i-th column of the row being filled; null unless set.
    TParam& operator[](int i) { return row_[static_cast<std::size_t>(i)]; }
    // Takes the row filled; writes the rows taken once they fill a batch.
    void add();
    // Writes the rows taken and not yet written.
    void flush();

private:
    std::string databaseName_, table_;
    std::vector<std::string> columns_;
    std::size_t rowsPerBatch_;
    std::vector<TParam> row_;
    std::vector<std::vector<FieldValue>> taken_;  // the rows taken
};
