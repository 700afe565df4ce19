// Emptying and copying databases table by table, honouring their links: a table is emptied
// after the tables depending on it and filled after the tables it depends on.
#include <cmath>
#include <limits>

#include "platform/db/Connection.h"
#include "platform/db/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TTable.h"
#include "vok/charset.h"
#include "vok/formatNumber.h"
#include "platform/schema/DatabaseSchema.h"
#include "platform/schema/ProgressLoger.h"
#include "platform/schema/schemaTransaction.h"
#include "platform/schema/schemaWalk.h"

namespace vok::vcl {

namespace {

constexpr int progressStep = 1000;

// How the rows of one table travel: the destination's columns, each with the source column
// it takes its value from (none: it stays null), and whether a null must become empty text
// because the destination column requires a value.
struct ColumnPlan {
    CopiedRecord record;
    std::vector<int> sourceColumn;
    std::vector<bool> emptyForNull;
    std::vector<const Bde::FLDDesc*> destination;
    std::vector<std::size_t> key;  // the destination's primary key columns
    std::string select;

    ColumnPlan(const TableSchema& from, const TableSchema& to, const STRING& physicalName) {
        std::string selected;
        int read = 0;
        std::vector<int> column(to.fields.getCount() + 1, -1);  // by field number: the record's column
        for (std::uint32_t number = 1; number <= to.fields.getCount(); ++number) {
            const Bde::FLDDesc& field = to.fields[number - 1];
            const STRING name = recordName(field.szName);
            const Bde::FLDDesc* source = from.findField(name);
            // a key the destination makes itself is left to it
            if (!source && field.bAutoKey) continue;
            const Bde::VCHKDesc* check = to.findValidity(name);
            column[number] = static_cast<int>(record.names.size());
            record.names.push_back(name.toStdString());
            destination.push_back(&field);
            emptyForNull.push_back(check && check->bRequired &&
                                   (field.iFldType == Bde::fldZSTRING || field.iFldType == Bde::fldBLOB));
            sourceColumn.push_back(source ? read++ : -1);
            if (source) selected += (selected.empty() ? "" : ", ") + recordName(source->szName).toStdString();
        }
        if (const Bde::IDXDesc* primary = to.findPrimaryIndex())
            for (unsigned k = 0; k < primary->iFldsInKey && k < 16; ++k)
                if (primary->aiKeyFld[k] < column.size() && column[primary->aiKeyFld[k]] >= 0)
                    key.push_back(static_cast<std::size_t>(column[primary->aiKeyFld[k]]));
        record.values.resize(record.names.size());
        if (read > 0) select = "select " + selected + " from " + physicalName.toStdString();
    }

    // The current row of the source statement into the record.
    void take(Statement& row) {
        for (std::size_t i = 0; i < record.values.size(); ++i) {
            FieldValue value =
                sourceColumn[i] < 0 ? FieldValue() : row.value(static_cast<std::size_t>(sourceColumn[i]));
            if (value.isNull() && emptyForNull[i]) value = FieldValue(std::string());
            record.values[i] = std::move(value);
        }
    }

    // The record's key as "ID=5" ("A=1, B=2" for a key of several columns; every column
    // when the table has no key).
    std::string rowKey() const {
        std::string text;
        const auto add = [&](std::size_t column) {
            const FieldValue& value = record.values[column];
            text +=
                (text.empty() ? "" : ", ") + record.names[column] + "=" + (value.isNull() ? "null" : value.toSqlText());
        };
        if (key.empty())
            for (std::size_t i = 0; i < record.names.size(); ++i) add(i);
        for (std::size_t column : key) add(column);
        return text;
    }

    // What the record holds that the destination would not keep as it is: on PostgreSQL an
    // integer beyond its column's width, a text longer than its column's size, a NUL byte or
    // bytes that are no UTF-8 (a server refuses them); on SQLite a NaN (it would become null).
    // Empty when everything fits.
    std::string misfit(bool postgres) const {
        for (std::size_t i = 0; i < record.values.size(); ++i) {
            const FieldValue& value = record.values[i];
            if (!postgres) {
                if (const double* real = value.real(); real && std::isnan(*real))
                    return "the column " + record.names[i] + " holds NaN (not a number), which SQLite cannot store";
                continue;
            }
            const Bde::FLDDesc& field = *destination[i];
            const std::int64_t* integer = value.integer();
            const bool narrow = field.iFldType == Bde::fldINT16;
            if (integer && (field.iFldType == Bde::fldINT32 || narrow)) {
                const std::int64_t low =
                    narrow ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min();
                const std::int64_t high =
                    narrow ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
                if (*integer < low || *integer > high)
                    return "value \"" + std::to_string(*integer) + "\" is out of range for the integer column " +
                           record.names[i];
            }
            const std::string* text = value.text();
            if (!text) continue;
            std::size_t characters = 0;
            bool nul = false, invalid = false;
            forEachUTF8Character(text->data(), text->data() + text->size(), [&](std::uint32_t code) {
                ++characters;
                nul = nul || code == 0;
                invalid = invalid || code == invalidUTF8;
            });
            if (nul) return "the text of column " + record.names[i] + " holds a NUL byte, which PostgreSQL cannot store";
            if (invalid) return "the text of column " + record.names[i] + " is not valid UTF-8";
            if (field.iFldType == Bde::fldZSTRING && field.iUnits1 > 0) {
                if (characters > static_cast<std::size_t>(field.iUnits1))
                    return "value too long for the column " + record.names[i] + " of " + std::to_string(field.iUnits1) +
                           " characters";
            }
        }
        return {};
    }
};

// The error of a destination that refused a row or a table, naming the alias, the table and,
// when known, the row's key.
[[noreturn]] void refused(const std::string& alias, const STRING& physicalName, const std::string& row,
                          const std::string& message) {
    throw EAliasError(alias + ": table " + physicalName.toStdString() + (row.empty() ? "" : ", row " + row) + ": " +
                      message);
}

}  // namespace

void DatabaseSchema::copyRecord(CopiedRecord& record, BulkInsert& destination, const STRING& physicalName) {
    beforePost(record, physicalName);
    destination.add(record.values);
}

int DatabaseSchema::copyTable(DatabaseSchema& source, const STRING& physicalName, ProgressLoger* logger) {
    if (logger) {
        logger->table = physicalName;
        logger->tableCount = 0;
        logger->showProgress();
        *logger->log << "Copy table " << physicalName.c_str();
    }
    int count = 0;
    const std::string from = source.connection()->AliasName(), to = connection_->AliasName();
    // the destination is given no value it would refuse or change, so that the row is named
    const bool postgres = connection_->DriverName() == "postgresql";
    try {
        inOwnTransaction(*connection_, [&] {
            const STRING name = getTableName(physicalName);
            ColumnPlan plan(source.getTable(name), getTable(name), physicalName);
            if (plan.select.empty()) return 0;
            const std::unique_ptr<Statement> rows = namingAlias(from, [&] {
                auto statement = source.connection()->connection().prepareStreaming(plan.select);
                statement->execute({});
                return statement;
            });
            const std::unique_ptr<BulkInsert> insert = namingAlias(to, [&] {
                return connection_->connection().bulkInsert(physicalName.toStdString(), plan.record.names);
            });
            while (namingAlias(from, [&] { return rows->fetch(); })) {
                plan.take(*rows);
                if (!source.acceptRecord(plan.record, physicalName)) continue;
                ++count;
                if (logger) {
                    ++logger->tableCount;
                    ++logger->totalCount;
                    if (count % progressStep == 0) logger->showProgress();
                }
                try {
                    if (const std::string misfit = plan.misfit(postgres); !misfit.empty())
                        refused(to, physicalName, plan.rowKey(), misfit);
                    copyRecord(plan.record, *insert, physicalName);
                } catch (const EAliasError&) {
                    throw;
                } catch (const EStorageError& error) {
                    refused(to, physicalName, std::string(), error.what());
                } catch (const EDatabaseError& error) {
                    refused(to, physicalName, plan.rowKey(), error.what());
                }
            }
            try {
                insert->finish();
            } catch (const EAliasError&) {
                throw;
            } catch (const EDatabaseError& error) {
                refused(to, physicalName, std::string(), error.what());
            }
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
        if (table.fields.isEmpty()) return 0;  // not one of the schema's tables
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

std::int64_t DatabaseSchema::countRecords(const STRING& tableName) {
    const std::string physical = getTable(tableName).getPhysicalName().toStdString();
    return namingAlias(connection_->AliasName(), [&] {
        const std::unique_ptr<Statement> count = connection_->connection().prepare("select count(*) from " + physical);
        count->execute({});
        if (!count->fetch()) return std::int64_t{0};
        const FieldValue value = count->value(0);
        const std::int64_t* number = value.integer();
        return number ? *number : std::int64_t{0};
    });
}

int DatabaseSchema::copyTableRecursive(DatabaseSchema& source, const STRING& tableName, ProgressLoger* logger) {
    auto copy = [&](const TableSchema& table) {
        if (table.fields.isEmpty()) return 0;  // not one of the schema's tables
        const TableSchema& from = source.getTable(table.name);
        return from.fields.isEmpty() ? 0 : copyTable(source, from.getPhysicalName(), logger);
    };
    return walkTable(*this, tableName, 1, copy);
}

int DatabaseSchema::copyDatabase(DatabaseSchema& source, ProgressLoger* logger) {
    TDatabase& from = *source.connection();
    const bool snapshot = !from.InTransaction();
    if (snapshot) namingAlias(from.AliasName(), [&] { from.StartSnapshot(); });
    try {
        // a destination is never left half emptied or half filled
        const int copied = inOwnTransaction(*connection_, [&] {
            emptyDatabase();
            return walkAllTables(*this, [&](const STRING& name) { return copyTableRecursive(source, name, logger); });
        });
        if (snapshot) from.Commit();  // it only read
        return copied;
    } catch (...) {
        if (snapshot && from.InTransaction()) from.Rollback();
        throw;
    }
}

}  // namespace vok::vcl
