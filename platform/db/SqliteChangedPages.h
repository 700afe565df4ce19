#pragma once
// Keeps the pages a long transaction changes in the connection's cache until it writes them to
// the log at once, ahead of its commit (SqliteConnection::writeAhead), so that each page goes to
// the log once. A page logged and then changed again is rewritten in its place there, and its
// commit then reads back every frame the transaction logged from that one on to seal them anew
// (their checksums are chained) and syncs all of them again: the whole transaction, in the
// committing call. The changes are written out before the commit's write-ahead only when they
// pass flushPages, so that no single write-out is long; a transaction that large pays for its
// rewritten pages at its commit.
struct sqlite3;

class SqliteChangedPages {
public:
    static constexpr int flushPages = 5000;

    explicit SqliteChangedPages(sqlite3* db);
    SqliteChangedPages(const SqliteChangedPages&) = delete;
    SqliteChangedPages& operator=(const SqliteChangedPages&) = delete;

    // A bulk insert begins within a transaction: from now on the cache holds flushPages changed
    // pages and what one more insert reads, rather than spilling pages to the log itself.
    void hold();
    // A bulk insert's rows are in: the pages it only read leave the cache, and the changed ones
    // are written to the log once they are flushPages or more.
    void inserted();
    // Writes the changed pages to the log now; uncommitted, they stay the transaction's own. A
    // page that another connection's read keeps from being written stays in the cache.
    void writeOut();
    // The transaction ended (committed or rolled back): the cache is as large as before.
    void ended();

private:
    // The changed pages and the ones in use, as the cache's memory counts them (a little more
    // than their number): whatever else it held is dropped first.
    long heldPages();

    sqlite3* db_;
    int pageSize_ = 0;
    long usualCacheSize_ = 0;  // the connection's setting, as `pragma cache_size` gives it
    bool holding_ = false;
};
