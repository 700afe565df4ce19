/*
 * Wraps one connection's page cache for a bulk insert inside a transaction. The constructor
 * records the page size and the usual cache size. hold enlarges the cache, due measures it,
 * writeOut flushes it and ended restores it. holding_ ties these together: due stays false and
 * ended does nothing unless hold took effect.
 */
#include "platform/db/SqliteChangedPages.h"

#include <sqlite3.h>

#include <string>

#include "platform/db/Exception.h"
#include "platform/db/SqliteEngineLock.h"

namespace {

long pragmaValue(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    long value = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = static_cast<long>(sqlite3_column_int64(stmt, 0));
    // Finalize reports the error of the prepare or step that failed.
    const bool failed = sqlite3_finalize(stmt) != SQLITE_OK;
    if (failed) DatabaseError(sqlite3_errmsg(db));
    return value;
}

void setCacheSize(sqlite3* db, long size) {
    const std::string sql = "PRAGMA cache_size = " + std::to_string(size);
    const SqliteEngineLock lock(db);
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) DatabaseError(sqlite3_errmsg(db));
}

}  // namespace

SqliteChangedPages::SqliteChangedPages(sqlite3* db)
    : db_(db), pageSize_(static_cast<int>(pragmaValue(db, "PRAGMA page_size"))),
      usualCacheSize_(pragmaValue(db, "PRAGMA cache_size")) {}

void SqliteChangedPages::hold() {
    // Works only inside an open transaction, and only once until ended.
    if (holding_ || sqlite3_get_autocommit(db_)) return;
    // In pages; an insert of a few thousand rows reads and changes fewer than flushPages.
    setCacheSize(db_, 3L * flushPages);
    holding_ = true;
}

long SqliteChangedPages::heldPages() {
    // Releasing first leaves mostly changed pages in the count.
    sqlite3_db_release_memory(db_);  // unchanged pages only: changed ones stay until written
    int used = 0, highest = 0;
    sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    // The cache's bytes are divided by the page size. For example, 40 MB at 4096 bytes comes to
    // about 9765 pages, which is past flushPages.
    return pageSize_ > 0 ? used / pageSize_ : 0;
}

bool SqliteChangedPages::due() { return holding_ && heldPages() >= flushPages; }

void SqliteChangedPages::writeOut() {
    const SqliteEngineLock lock(db_);
    // SQLITE_BUSY is accepted, because pages a reader keeps back simply stay in the cache.
    if (const int rc = sqlite3_db_cacheflush(db_); rc != SQLITE_OK && rc != SQLITE_BUSY)
        DatabaseError(sqlite3_errmsg(db_));
    sqlite3_db_release_memory(db_);
}

void SqliteChangedPages::ended() {
    if (!holding_) return;
    holding_ = false;
    // Goes back to the size recorded at construction.
    setCacheSize(db_, usualCacheSize_);
}
