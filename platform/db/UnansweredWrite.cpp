/*
 * Reads back the row under the sent key with one select of the sent columns, then compares each
 * column with valuesMatch, exactly and case-sensitively.
 */
#include "platform/db/UnansweredWrite.h"

#include "platform/db/NamedStatement.h"
#include "platform/db/ValueCompare.h"

bool storedAsSent(Connection& connection, const std::string& table, const SentValues& sent) {
    // No columns, or a null key, cannot name a row, so the write counts as not stored.
    if (sent.empty() || sent.front().second.isNull()) return false;
    std::string sql = "select ";
    for (std::size_t i = 0; i < sent.size(); ++i) sql += (i ? ", " : "") + sent[i].first;
    sql += " from " + table + " where " + sent.front().first + " = :theKey";
    auto row = executeNamed(connection, sql, {"theKey"}, {sent.front().second});
    // No row under the key means the first attempt did not land.
    if (!row->fetch()) return false;
    for (std::size_t i = 0; i < sent.size(); ++i)
        if (!valuesMatch(row->value(i), sent[i].second, false, false)) return false;
    return true;
}
