/*
 * Keeps named integer and string values in a config table through one query object per statement.
 * The constructor writes the SQL, setDatabase points every query at a database, and it must run
 * before any read or write. readInteger falls back to the default when the value can't be read,
 * but rethrows lock timeouts. writeInteger updates first and inserts only when no row matched.
 * emptyDatabase combines both to empty the tables while keeping the stored version.
 */
#include "common/Config.h"

#include <initializer_list>

#include "platform/db/Exception.h"
#include "platform/db/TDatabase.h"
#include "vok/exceptions.h"
#include "platform/schema/DatabaseSchema.h"
#include "platform/schema/schemaTransaction.h"

namespace {
// Each string becomes its own SQL line, in the given order.
void lines(TQuery& query, std::initializer_list<const char*> sql) {
    for (const char* line : sql) query.SQL().Add(line);
}
}  // namespace

TConfigDataModule::TConfigDataModule() {
    lines(deleteSQL, {"delete from config where entry_name = :theName"});
    lines(selectStringSQL, {"select string_value from config where entry_name = :theName"});
    lines(selectIntSQL, {"select int_value from config where entry_name = :theName"});
    lines(updateStringSQL, {"update config", "set string_value = :theString", "where entry_name = :theName"});
    lines(insertStringSQL,
          {"insert into config", "( entry_name, string_value )", "values", "( :entry_name, :string_value )"});
    lines(updateIntSQL, {"update config", "set int_value = :theInteger", "where entry_name = :theName"});
    lines(insertIntSQL, {"insert into config", "( entry_name, int_value)", "values", "( :entry_name, :int_value )"});
}

void TConfigDataModule::setDatabase(TDatabase* db) {
    database = db;
    if (!db) return;
    for (TQuery* query : {&deleteSQL, &selectStringSQL, &selectIntSQL, &updateStringSQL, &insertStringSQL,
                          &updateIntSQL, &insertIntSQL}) {
        // Closed before repointing so that no query stays open on the previous database.
        query->Close();
        query->DatabaseName(db->DatabaseName());
    }
}

int TConfigDataModule::readInteger(const vok::STRING& name, int defaultValue) {
    int result = defaultValue;
    try {
        selectIntSQL.ParamByName("theName").AsString(name);
        selectIntSQL.Open();
        if (!selectIntSQL.Eof()) {
            TField& value = selectIntSQL.Fields(0);
            // A row with a NULL value gives 0, not the default; only a missing row keeps the
            // default.
            result = value.IsNull() ? 0 : value.AsInteger();
        }
    } catch (const ELockTimeout&) {
        selectIntSQL.Close();
        throw;  // a table another program holds locked is no absence of a value
    } catch (const Exception&) {
        result = defaultValue;  // no table, no connection: the caller reads "no version"
    } catch (const vok::LibraryException&) {
        result = defaultValue;
    }
    selectIntSQL.Close();
    return result;
}

void TConfigDataModule::writeInteger(const vok::STRING& name, int value) {
    updateIntSQL.ParamByName("theInteger").AsInteger(value);
    updateIntSQL.ParamByName("theName").AsString(name);
    updateIntSQL.ExecSQL();
    // When the update matched a row, the insert is skipped, so repeated writes of one name change
    // its existing row.
    if (updateIntSQL.RowsAffected() > 0) return;
    insertIntSQL.ParamByName("entry_name").AsString(name);
    insertIntSQL.ParamByName("int_value").AsInteger(value);
    insertIntSQL.ExecSQL();
}

vok::ArrayOfStrings TConfigDataModule::emptyDatabase(TDatabase* db, const vok::vcl::DatabaseSchema& schema) {
    setDatabase(db);
    // Read before emptying, -1 when unreadable, and written back in the same transaction: a
    // version of 7 is still 7 afterwards.
    const int version = readInteger("dbVersion", -1);
    vok::vcl::DatabaseSchema emptied;
    emptied.readFromDatabase(db);
    vok::ArrayOfStrings left = emptied.keepOnly(schema);
    // all tables or none, and never without the version row
    vok::vcl::inOwnTransaction(*db, [&] {
        emptied.emptyDatabase();
        writeInteger("dbVersion", version);
        return 0;
    });
    return left;
}
