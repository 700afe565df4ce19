#pragma once
// Holds the engine's own lock of a connection opened serialized, and nothing for one that is
// not: a call and the reading of its error stay one step while another thread may use the
// connection (SqliteWriteThread.h).
#include <sqlite3.h>

class SqliteEngineLock {
public:
    explicit SqliteEngineLock(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
    ~SqliteEngineLock() { sqlite3_mutex_leave(mutex_); }
    SqliteEngineLock(const SqliteEngineLock&) = delete;
    SqliteEngineLock& operator=(const SqliteEngineLock&) = delete;

private:
    sqlite3_mutex* mutex_;
};
