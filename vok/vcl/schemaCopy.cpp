// Emptying and copying databases table by table, honouring their links: a table is emptied
// after the tables depending on it and filled after the tables it depends on.
#include "platform/db/Exception.h"
#include "platform/db/TTable.h"
#include "vok/formatNumber.h"
#include "vok/vcl/DatabaseSchema.h"
#include "vok/vcl/ProgressLoger.h"
#include "vok/vcl/schemaTransaction.h"
#include "vok/vcl/schemaWalk.h"

namespace vok::vcl {

namespace {

constexpr int progressStep = 1000;

void transferValue(const TField& from, TField& to) {
    switch (from.DataType()) {
        case ftString:
        case ftMemo: to.AsUtf8(from.AsUtf8()); return;  // a null arrives as empty text
        default: break;
    }
    if (from.IsNull()) return;  // the destination keeps what the insert gave it
    switch (from.DataType()) {
        case ftSmallint:
        case ftInteger: to.AsInteger(from.AsInteger()); return;
        case ftBoolean: to.AsBoolean(from.AsBoolean()); return;
        case ftFloat: to.AsFloat(from.AsFloat()); return;
        case ftDate:
        case ftDateTime: to.AsTimestamp(from.AsTimestamp()); return;
        default: throw Exception("Unknown Type");
    }
}

}  // namespace

std::unique_ptr<TDataSet> DatabaseSchema::openTable(const STRING& physicalName) {
    auto table = std::make_unique<TTable>();
    table->DatabaseName(connection_->DatabaseName());
    table->TableName(physicalName.toStdString());
    table->Open();
    return table;
}

void DatabaseSchema::closeTable(std::unique_ptr<TDataSet> dataSet, const STRING&) { dataSet->Close(); }

void DatabaseSchema::copyRecord(TDataSet& source, TDataSet& destination, const STRING& physicalName) {
    destination.Append();
    for (int i = 0; i < source.FieldCount(); ++i) {
        const TField& from = source.Fields(i);
        if (TField* to = destination.FindField(from.FieldName())) transferValue(from, *to);
    }
    beforePost(destination, physicalName);
    destination.Post();
}

int DatabaseSchema::copyTable(DatabaseSchema& source, const STRING& physicalName, ProgressLoger* logger) {
    if (logger) {
        logger->table = physicalName;
        logger->tableCount = 0;
        logger->showProgress();
        *logger->log << "Copy table " << physicalName.c_str();
    }
    int count = 0;
    try {
        inOwnTransaction(*connection_, [&] {
            std::unique_ptr<TDataSet> from = source.openTable(physicalName);
            std::unique_ptr<TDataSet> to = openTable(physicalName);
            for (; !from->Eof(); from->Next()) {
                if (!source.acceptRecord(*from, physicalName)) continue;
                ++count;
                if (logger) {
                    ++logger->tableCount;
                    ++logger->totalCount;
                    if (count % progressStep == 0) logger->showProgress();
                }
                copyRecord(*from, *to, physicalName);
            }
            closeTable(std::move(to), physicalName);
            closeTable(std::move(from), physicalName);
            return 0;
        });
    } catch (...) {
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
        return from.fields.isEmpty() ? 0 : copyTable(source, from.getPhysicalName(), logger);
    };
    return walkTable(*this, tableName, 1, copy);
}

int DatabaseSchema::copyDatabase(DatabaseSchema& source, ProgressLoger* logger) {
    emptyDatabase();
    return walkAllTables(*this, [&](const STRING& name) { return copyTableRecursive(source, name, logger); });
}

}  // namespace vok::vcl
