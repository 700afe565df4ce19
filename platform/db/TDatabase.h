#pragma once
// One connection, found by datasets through its DatabaseName, reaching a database by alias.
#include <functional>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/TStrings.h"

class TDataSet;

enum TTransIsolation { tiDirtyRead, tiReadCommitted, tiRepeatableRead };

class TDatabase {
public:
    TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;
    ~TDatabase();

    const std::string& DatabaseName() const { return databaseName_; }
    void DatabaseName(std::string name);
    const std::string& AliasName() const { return aliasName_; }
    void AliasName(std::string name);
    // "USER NAME" and "PASSWORD" lines.
    TStrings& Params() { return params_; }
    // With a login prompt the login handler may fill in user and password before connecting.
    bool LoginPrompt() const { return loginPrompt_; }
    void LoginPrompt(bool v) { loginPrompt_ = v; }
    std::function<void(TDatabase&, TStrings& loginParams)> OnLogin;
    bool Exclusive() const { return exclusive_; }
    void Exclusive(bool v) { exclusive_ = v; }
    // Accepted; every backend reads committed rows at least.
    TTransIsolation TransIsolation() const { return isolation_; }
    void TransIsolation(TTransIsolation v) { isolation_ = v; }

    // Connects; the connection waits for other programs' locks as long as the session says.
    void Open();
    void Close();
    // Closes the database; an SQLite file that holds no table, as opening an alias of a missing
    // file leaves one, goes with its journal and log files. A server's database stays.
    void CloseRemovingEmptyFile();
    bool Connected() const { return connection_ != nullptr; }
    void Connected(bool on) { on ? Open() : Close(); }
    // Statements run through an SQL engine, and transactions wrap them.
    bool IsSQLBased() const { return true; }
    // "sqlite" or "postgresql", from the alias.
    std::string DriverName() const;
    // Whether the alias reaches a database that is already there, without making one: the
    // SQLite file exists; a server's database is there when connecting makes nothing anyway.
    bool DatabaseExists() const;
    // When the database was last written to: the newer time of the SQLite file and its
    // write-ahead log, when that holds anything. None for a server's database or one in memory.
    std::optional<std::time_t> LastWritten() const;
    // How many statements ran on the open connection, and how many result rows they read
    // (0 when closed).
    std::uint64_t StatementCount() const { return connection_ ? connection_->traffic().statements : 0; }
    std::uint64_t RowsRead() const { return connection_ ? connection_->traffic().rows : 0; }

    void StartTransaction();
    // A read-only transaction that sees the database as it was when it began; Commit or
    // Rollback ends it.
    void StartSnapshot();
    // Whether the other database is this one, however its alias reaches it: an SQLite file by
    // device and inode, found without opening either; a PostgreSQL database and schema through
    // both connections, which opens them.
    bool SameDatabase(TDatabase& other);
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }
    // Keeps every other program that locks the database the same way out of it until Close
    // (Connection::lockSession); opens it first.
    void LockSession();

    // The open connection; opens the database when it is closed.
    Connection& connection();
    // The indexes of a table as the catalogue reported them when first asked on this connection.
    std::vector<TableIndex> indexes(const std::string& table);
    // Primary key columns of a table, none when it has no primary key.
    std::vector<std::string> keyColumns(const std::string& table);
    // Characters a text column of a table holds, as the catalogue declares it: what a text
    // bound to a parameter for that column is cut to. 0 for no limit, another type or no column.
    int textSize(const std::string& table, const std::string& column);
    void attach(TDataSet& dataSet);
    void detach(TDataSet& dataSet);

private:
    std::string databaseName_, aliasName_;
    TStrings params_;
    bool loginPrompt_ = true, exclusive_ = false, inTransaction_ = false;
    TTransIsolation isolation_ = tiReadCommitted;
    std::unique_ptr<Connection> connection_;
    std::vector<std::pair<std::string, std::vector<TableIndex>>> indexes_;
    std::vector<TDataSet*> dataSets_;
};

// The session lock of every database given, taken in an order that depends on the databases
// alone, not on the order given: two programs that lock the same databases wait for each
// other at most once. An error names the alias of the database it met.
void lockSessions(const std::vector<TDatabase*>& databases);
