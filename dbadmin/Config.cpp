/*
 * Fills each query of the config module with its SQL at construction, adding one SQL line per
 * call. The statements use named parameters that callers set before running them.
 */
#include "dbadmin/Config.h"

#include <initializer_list>

namespace {
void lines(TQuery& query, std::initializer_list<const char*> sql) {
    for (const char* line : sql) query.SQL().Add(line);
}
}  // namespace

TConfigDataModule::TConfigDataModule() {
    lines(deleteSQL, {"delete from config where entry_name = :theName"});
    lines(selectStringSQL, {"select string_value from config where entry_name = :theName"});
    lines(selectIntSQL, {"select int_value from config where entry_name = :theName"});
    lines(updateStringSQL, {"update config", "set string_value = :theString", "where entry_name = :theName"});
    // The insert queries name their parameters after the columns, while the updates use :theName,
    // so callers bind different names for the two.
    lines(insertStringSQL, {"insert into config", "( entry_name, string_value )", "values", "( :entry_name, :string_value )"});
    lines(updateIntSQL, {"update config", "set int_value = :theInteger", "where entry_name = :theName"});
    lines(insertIntSQL, {"insert into config", "( entry_name, int_value)", "values", "( :entry_name, :int_value )"});
}
