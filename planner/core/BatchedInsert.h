#pragma once
// Rows inserted many to a statement, for imports that store thousands: the database is asked
// once for a whole batch, which on a server saves a round trip per row. The statement repeats
// the row's value list once per row, each copy with parameter names of its own; the rows left at
// the end go with a statement of their own size. Rows are written in the order they were added.
#include <string>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/db/TQuery.h"

class BatchedInsert {
public:
    // head: "insert into t (a, b) values"; row: one row's value list, "(:a, :b, 'x')", each of its
    // parameter names once.
    BatchedInsert(const std::string& databaseName, std::string head, std::string row, int rowsPerStatement = 100);
    BatchedInsert(const BatchedInsert&) = delete;
    BatchedInsert& operator=(const BatchedInsert&) = delete;

    // The i-th parameter of the row being filled, in the order the row names them.
    TParam& operator[](int i) { return row_[static_cast<std::size_t>(i)]; }
    // Takes the row filled; writes the rows taken once they fill a statement.
    void add();
    // Writes the rows taken and not yet written.
    void flush();

private:
    void write(TQuery& statement, int rows);
    std::string text(int rows) const;

    std::string databaseName_, head_, rowText_;
    std::vector<std::string> names_;
    int rowsPerStatement_;
    std::vector<TParam> row_;
    std::vector<FieldValue> taken_;  // the rows taken, one after the other
    TQuery full_;                    // for rowsPerStatement_ rows, kept prepared
};
