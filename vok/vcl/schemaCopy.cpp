// Emptying and copying databases table by table, honouring their links: a table is emptied
// after the tables depending on it and filled after the tables it depends on.
#include "platform/db/Connection.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TTable.h"
#include "vok/formatNumber.h"
#include "vok/vcl/DatabaseSchema.h"
#include "vok/vcl/ProgressLoger.h"
#include "vok/vcl/schemaTransaction.h"
#include "vok/vcl/schemaWalk.h"

namespace vok::vcl {

namespace {

// A progress display is requested once per this many copied records of a table, counted after
// acceptRecord.
constexpr int progressStep = 1000;

// How the rows of one table travel: the destination's columns, each with the source column
// it takes its value from (none: it stays null), and whether a null must become empty text
// because the destination column requires a value.
struct ColumnPlan {
    // Column names and values of the current row, in destination column order; reused for every
    // row of the table.
    CopiedRecord record;
    std::vector<int> sourceColumn;
    std::vector<bool> emptyForNull;
    std::string select;

    // Example: destination columns A, B, C and a source that has only A and C give sourceColumn
    // {0, -1, 1} and "select A, C from" the physical name; read numbers the selected columns in
    // order.
    ColumnPlan(const TableSchema& from, const TableSchema& to, const STRING& physicalName) {
        std::string selected;
        int read = 0;
        for (const Bde::FLDDesc& field : to.fields) {
            const STRING name = recordName(field.szName);
            const Bde::VCHKDesc* check = to.findValidity(name);
            record.names.push_back(name.toStdString());
            emptyForNull.push_back(check && check->bRequired &&
                                   (field.iFldType == Bde::fldZSTRING || field.iFldType == Bde::fldBLOB));
            const Bde::FLDDesc* source = from.findField(name);
            sourceColumn.push_back(source ? read++ : -1);
            if (source) selected += (selected.empty() ? "" : ", ") + recordName(source->szName).toStdString();
        }
        record.values.resize(record.names.size());
        // When no column is shared, select stays empty and copyTable copies nothing.
        if (read > 0) select = "select " + selected + " from " + physicalName.toStdString();
    }

    // The current row of the source statement into the record.
    void take(Statement& row) {
        for (std::size_t i = 0; i < record.values.size(); ++i) {
            FieldValue value = sourceColumn[i] < 0 ? FieldValue() : row.value(static_cast<std::size_t>(sourceColumn[i]));
            // A required text or blob column gets empty text in place of null, because its
            // destination would refuse the null.
            if (value.isNull() && emptyForNull[i]) value = FieldValue(std::string());
            record.values[i] = std::move(value);
        }
    }
};

}  // namespace

void DatabaseSchema::copyRecord(CopiedRecord& record, BulkInsert& destination, const STRING& physicalName) {
    // beforePost runs on every record before it is added, so a schema subclass can fill in values
    // the destination needs.
    beforePost(record, physicalName);
    destination.add(record.values);
}

int DatabaseSchema::copyTable(DatabaseSchema& source, const STRING& physicalName, ProgressLoger* logger) {
    if (logger) {
        logger->table = physicalName;
        logger->tableCount = 0;
        // The display shows the new table at zero before any row is read.
        logger->showProgress();
        *logger->log << "Copy table " << physicalName.c_str();
    }
    int count = 0;
    try {
        inOwnTransaction(*connection_, [&] {
            const STRING name = getTableName(physicalName);
            ColumnPlan plan(source.getTable(name), getTable(name), physicalName);
            // No shared column: the transaction ends without any statement being prepared.
            if (plan.select.empty()) return 0;
            const std::unique_ptr<Statement> rows = source.connection()->connection().prepareStreaming(plan.select);
            const std::unique_ptr<BulkInsert> insert =
                connection_->connection().bulkInsert(physicalName.toStdString(), plan.record.names);
            rows->execute({});
            while (rows->fetch()) {
                plan.take(*rows);
                // Rows refused by the source are not counted and are not written.
                if (!source.acceptRecord(plan.record, physicalName)) continue;
                ++count;
                if (logger) {
                    ++logger->tableCount;
                    ++logger->totalCount;
                    if (count % progressStep == 0) logger->showProgress();
                }
                copyRecord(plan.record, *insert, physicalName);
            }
            // The bulk insert is finished inside the transaction, so its rows are committed with
            // it.
            insert->finish();
            return 0;
        });
    } catch (...) {
        // The log line that began with "Copy table" is closed with " error" before the failure
        // propagates.
        if (logger) *logger->log << " error\n";
        throw;
    }
    if (logger) *logger->log << " " << formatNumber(count).c_str() << " record(s)\n";
    return count;
}

void DatabaseSchema::emptyTable(const STRING& tableName) {
    auto empty = [this](const TableSchema& table) {
        return inOwnTransaction(*connection_, [&] {
            TTable dataSet;
            dataSet.DatabaseName(connection_->DatabaseName());
            dataSet.TableName(table.getPhysicalName().toStdString());
            dataSet.EmptyTable();
            return 0;
        });
    };
    walkTable(*this, tableName, 0, empty);
}

void DatabaseSchema::emptyDatabase() {
    walkAllTables(*this, [this](const STRING& name) {
        emptyTable(name);
        return 0;
    });
}

int DatabaseSchema::copyTableRecursive(DatabaseSchema& source, const STRING& tableName, ProgressLoger* logger) {
    auto copy = [&](const TableSchema& table) {
        const TableSchema& from = source.getTable(table.name);
        // A table whose source schema has no fields is skipped and adds 0.
        return from.fields.isEmpty() ? 0 : copyTable(source, from.getPhysicalName(), logger);
    };
    return walkTable(*this, tableName, 1, copy);
}

int DatabaseSchema::copyDatabase(DatabaseSchema& source, ProgressLoger* logger) {
    TDatabase& from = *source.connection();
    // A snapshot is started only when the source is not already in a transaction; an open
    // transaction is left to its owner.
    const bool snapshot = !from.InTransaction();
    if (snapshot) from.StartSnapshot();
    try {
        // a destination is never left half emptied or half filled
        const int copied = inOwnTransaction(*connection_, [&] {
            emptyDatabase();
            return walkAllTables(*this, [&](const STRING& name) { return copyTableRecursive(source, name, logger); });
        });
        if (snapshot) from.Commit();  // it only read
        return copied;
    } catch (...) {
        // Only a snapshot this method started is rolled back, and only while it is still open.
        if (snapshot && from.InTransaction()) from.Rollback();
        throw;
    }
}

}  // namespace vok::vcl
