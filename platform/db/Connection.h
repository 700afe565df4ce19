#pragma once
// What a backend offers the layer: statements with positional parameters, transactions and
// the catalogue. One implementation over libsqlite3, one over libpq.
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/db/PackedValues.h"
#include "platform/db/TFieldType.h"

struct ColumnInfo {
    std::string name;
    TFieldType type = ftUnknown;  // ftUnknown: an expression; the values tell
    int size = 0;                 // characters of a string column
};

struct TableColumn {
    std::string name;
    std::string declaredType;  // as the table was created ("VARCHAR(64)", "integer", ...)
    bool notNull = false;
    // An insert without a value takes the highest + 1: SQLite's rowid key, or on PostgreSQL
    // the default <table>_<column>_NEXT() that the schema kit creates.
    bool autoKey = false;
};

struct TableIndex {
    std::string name;
    bool primary = false, unique = false, descending = false;
    std::vector<std::string> columns;
    bool caseInsensitive = false;  // orders and compares text without regard to case
    // The column a row must have a value in for the index to hold it; "" = every row.
    std::string notNullColumn = {};
};

struct ForeignKey {
    std::string name;
    std::string table, referencedTable;
    std::vector<std::string> columns, referencedColumns;
};

class Statement {
public:
    virtual ~Statement() = default;
    // Runs the statement with these values for its parameters 1..n.
    virtual void execute(const std::vector<FieldValue>& params) = 0;
    // Moves to the next row of the result; false at its end.
    virtual bool fetch() = 0;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    virtual FieldValue value(std::size_t column) const = 0;
    // The current row's values, packed into out.
    virtual void packRow(packed::Writer& out) const;
    // fetch() and packRow() as one step, which a backend may do at less cost than both; false
    // at the end of the result.
    virtual bool fetchRow(packed::Writer& out);
    virtual long rowsAffected() const = 0;
};

// Adds rows to one table as fast as the backend allows: SQLite through one prepared statement,
// PostgreSQL through COPY. The rows are complete only after finish().
class BulkInsert {
public:
    virtual ~BulkInsert() = default;
    // Values in the order of the columns named when it was made.
    virtual void add(const std::vector<FieldValue>& row) = 0;
    virtual void finish() = 0;
};

class Connection {
public:
    virtual ~Connection() = default;
    // The statement's parameters are written "?1".."?n" (SQLite) or "$1".."$n" (PostgreSQL).
    virtual char placeholder() const = 0;
    virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
    // A statement whose rows come from the database as the cursor moves rather than all at
    // once; nothing else may run on the connection until its last row is read.
    virtual std::unique_ptr<Statement> prepareStreaming(const std::string& sql) { return prepare(sql); }
    virtual std::unique_ptr<BulkInsert> bulkInsert(const std::string& table,
                                                   const std::vector<std::string>& columns) = 0;
    // Writes what the open transaction changed so far to where its commit will take it from,
    // and has that handed to the disk off this thread: ready once it is there, or at once where
    // nothing is written ahead. Waited for (on any thread, also after the connection is gone)
    // before the commit, it leaves the commit only its last writes to sync.
    virtual std::shared_future<void> writeAhead();
    // Starts the commit of the open transaction off this thread where a commit may take long
    // (an embedded database's, which writes and syncs what the transaction left in its cache);
    // ready once it ran. The commit() that follows ends it: it waits for it and raises its
    // error. Where commits are short, nothing starts here and that commit() commits.
    virtual std::shared_future<void> commitAside();
    // Ready at once, unless a write of the connection runs off its thread (a write-ahead, a
    // commit aside, the write-out of a large transaction's changes): then once that is done.
    // A statement on the connection meanwhile waits for it; a caller that must not wait looks
    // here first.
    virtual std::shared_future<void> busy();
    // A read-only transaction that sees the database as it was when it began.
    virtual void beginSnapshot() = 0;
    // How long a statement waits for a lock another session holds before it fails with
    // ELockTimeout.
    virtual void lockTimeout(int milliseconds) = 0;
    // The wait set; 0: the server's own.
    virtual int lockTimeout() const = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // A lock of this session that keeps every other session asking for it out of the
    // database until the connection closes: waits up to the lock time-out, then ELockTimeout
    // naming who holds it. Nothing where opening the database exclusively keeps others out
    // already (SQLite).
    virtual void lockSession() {}
    // What the session locks of several databases are taken in the order of, so that two
    // programs locking the same ones never wait for each other in a circle.
    virtual std::string sessionLockOrder() { return {}; }
    // The key a row got from the database when it was inserted without one (SQLite's rowid).
    virtual std::int64_t lastInsertKey() = 0;
    // PostgreSQL answers an insert with the key it gave through " returning <key>".
    virtual bool supportsReturning() const = 0;
    // Whether a statement whose rows are not all read yet keeps a read transaction open (an
    // SQLite snapshot), which the connection's own writes then fail on once others wrote.
    virtual bool unreadRowsHoldSnapshot() const { return false; }
    // The database could only be opened for reading (a file on a read-only medium).
    virtual bool readOnly() const { return false; }
    // Whether an ascending ORDER BY puts null before every value (SQLite) or after (PostgreSQL).
    virtual bool nullsSortFirst() const = 0;
    // An ORDER BY term that sorts a text column without regard to case.
    virtual std::string caseInsensitiveOrder(const std::string& column) const = 0;

    // The catalogue, by column names; Catalogue.h turns it into the engine's records.
    virtual std::vector<std::string> listTables() = 0;
    virtual std::vector<TableColumn> listColumns(const std::string& table) = 0;
    virtual std::vector<TableIndex> listIndexes(const std::string& table) = 0;
    // The foreign keys of the table and those of other tables that refer to it.
    virtual std::vector<ForeignKey> listForeignKeys(const std::string& table) = 0;

    // What this connection has done so far: how many statements ran (catalogue queries
    // included), how many result rows came back, and how often it tried to connect again
    // after the connection broke.
    struct Traffic {
        std::uint64_t statements = 0, rows = 0, reconnects = 0;
    };
    const Traffic& traffic() const { return traffic_; }

protected:
    Traffic traffic_;
};

// Every row of an executed statement, each value as text (the catalogue queries' results).
std::vector<std::vector<std::string>> textRows(Statement& executed);
