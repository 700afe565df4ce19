#pragma once
// Keeps the pages a long transaction changes in the connection's cache until it writes them to
// the log at once, ahead of its commit (SqliteConnection::writeAhead), so that each page goes to
// the log once. A page logged and then changed again is rewritten in its place there, and its
// commit then reads back every frame the transaction logged from that one on to seal them anew
// (their checksums are chained) and syncs all of them again. The changes are written out before
// the commit's write-ahead only when they pass flushPages, which bounds the cache; a transaction
// that large pays for its rewritten pages at its commit. Write-outs and such commits run off the
// owner's thread (SqliteWriteThread.h).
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
    // After a bulk insert's rows: the pages it only read leave the cache; whether the changed
    // ones are flushPages or more and are to be written out.
    bool due();
    // Writes the changed pages to the log now (any thread, the engine keeping its calls in
    // step); uncommitted, they stay the transaction's own, and leave the cache. A page that
    // another connection's read keeps from being written stays in the cache.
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
