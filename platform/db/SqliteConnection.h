#pragma once
// The embedded backend over libsqlite3. Foreign keys are enforced on every connection. A
// connection belongs to the thread that uses the database, so SQLite's own locking is off. A
// commit leaves the copy of the write-ahead log into the file to a thread of the connection's; a
// long transaction's changes go to the log (SqliteChangedPages.h), and it is committed, on a
// thread of the connection's that the engine's own lock keeps in step (SqliteWriteThread.h).
#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/SqliteChangedPages.h"
#include "platform/db/SqliteCheckpointer.h"
#include "platform/db/SqliteWriteThread.h"

struct sqlite3;

// The file an alias's path names: the path itself, or what a "file:" URI names as the engine
// reads it (an empty or "localhost" authority, %HH escapes, no query or fragment). A path that
// names a database in memory has no file.
struct SqliteFile {
    std::string name;
    bool inMemory = false;
};
SqliteFile sqliteFile(const std::string& aliasPath);

class SqliteConnection : public Connection {
public:
    // Creates the file (and its directory, mode 0700) when missing. A file the process may not
    // write, or in a folder it may not write, is opened for reading only, as a file nothing
    // changes meanwhile.
    SqliteConnection(const std::string& path, bool exclusive);
    ~SqliteConnection() override;

    char placeholder() const override { return '?'; }
    std::unique_ptr<Statement> prepare(const std::string& sql) override;
    std::unique_ptr<BulkInsert> bulkInsert(const std::string& table, const std::vector<std::string>& columns) override;
    std::shared_future<void> writeAhead() override;
    std::shared_future<void> commitAside() override;
    std::shared_future<void> busy() override;
    void beginSnapshot() override;
    void lockTimeout(int milliseconds) override;
    int lockTimeout() const override { return lockTimeout_; }
    // The file by device and inode, so that links, URIs and other spellings of its path count
    // as the same; the full path without links when there is no file yet.
    static std::string fileIdentity(const std::string& path);
    void begin() override;
    void commit() override;
    void rollback() override;
    std::int64_t lastInsertKey() override;
    bool supportsReturning() const override { return false; }
    bool unreadRowsHoldSnapshot() const override { return true; }
    bool readOnly() const override { return readOnly_; }
    bool nullsSortFirst() const override { return true; }
    std::string caseInsensitiveOrder(const std::string& column) const override { return column + " collate nocase"; }

    std::vector<std::string> listTables() override;
    std::vector<TableColumn> listColumns(const std::string& table) override;
    std::vector<TableIndex> listIndexes(const std::string& table) override;
    std::vector<ForeignKey> listForeignKeys(const std::string& table) override;

private:
    int lockTimeout_ = 5000;  // another program may be writing for a moment
    void run(const std::string& sql);
    // Rows of a statement with one text parameter, as texts.
    std::vector<std::vector<std::string>> rows(const std::string& sql, const std::string& param = {});
    std::string tableSql(const std::string& table);
    bool inTransaction();
    // A bulk insert's rows are in: a large transaction's changes go to the log off this thread.
    void inserted();
    // Waits for the writes off this thread; raises what a write-out of changes raised.
    void writesDone();
    sqlite3* db_ = nullptr;
    std::string path_;
    bool readOnly_ = false;
    // Both none for a database in memory or held exclusively.
    std::unique_ptr<SqliteCheckpointer> checkpointer_;
    std::unique_ptr<SqliteChangedPages> changes_;
    // None where there is no checkpointer; goes first, its writes still done.
    std::unique_ptr<SqliteWriteThread> writes_;
    std::shared_future<void> writtenOut_, committing_;
};
