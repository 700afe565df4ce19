#pragma once
// The shared team server's backend over libpq. Values travel as text; the server infers
// each parameter's type from where it stands.
//
// The network may fail: connecting gives up after 10 seconds, TCP keep-alives find a dead
// peer, and a statement that has no answer after the statement time-out is given up. A
// connection found broken is reopened at the next statement when no transaction was open;
// the statement that met the break raises EConnectionLost with a German text and the server's
// own words as detail. Opening it again counts into the statement's time-out. Background work
// (Reconnect.h) never waits for the server: a thread of its own (PgReconnector.h) opens the
// connection again meanwhile and the next turn takes it; the first turn that meets the outage
// raises EOutageBegun, which nobody shows, and the later ones an EConnectionLost whose box
// closes by itself once the connection is made again.
//
// Every unqualified name reaches one schema, the first of the search path that exists when the
// session starts: the table list, every statement and the catalogue agree on where a table is.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/db/PgReconnector.h"

struct pg_conn;
struct pg_result;

class PgConnection : public Connection {
public:
    // libpq connection keywords, in order ("host", "dbname", "user", "password", ...).
    // connect_timeout and the keep-alive keywords the list does not give get their defaults.
    explicit PgConnection(const std::vector<std::pair<std::string, std::string>>& keywords);
    ~PgConnection() override;

    // How long the server may work on one statement before it stops it (60 s at the start);
    // the client waits that long and a little more for an answer.
    void statementTimeout(std::chrono::milliseconds timeout);
    // The time between two turns of background work (a minute at the start): an outage is
    // reported from the turn after the one that met it, and the connection is tried again at
    // random moments within a quarter of it.
    void backgroundReconnectInterval(std::chrono::milliseconds interval) { backgroundInterval_ = interval; }
    // How often the connection was tried again after it broke, in the background included.
    std::uint64_t reconnectAttempts() const;
    // Each result row as it arrives (libpq's single-row mode); the result is freed afterwards.
    using RowSink = std::function<void(const pg_result* row)>;
    // The result of a statement, run with these values for its parameters $1..$n: with a sink,
    // its rows go there one at a time and the result returned holds none of them.
    pg_result* exec(const std::string& sql, const std::vector<FieldValue>& params, const RowSink& sink = {});
    // The connection for a statement about to be sent, opened again first when it broke.
    pg_conn* ready() { return ready(std::chrono::steady_clock::now() + statementTimeout_); }
    // The same, opened again by the deadline at the latest.
    pg_conn* ready(std::chrono::steady_clock::time_point deadline);
    // Counts the connections closed for good: a statement begun on an earlier one has lost it.
    std::uint64_t generation() const { return generation_; }
    // A row of a streamed result arrived.
    void countRow() { ++traffic_.rows; }

    char placeholder() const override { return '$'; }
    std::unique_ptr<Statement> prepare(const std::string& sql) override;
    std::unique_ptr<Statement> prepareStreaming(const std::string& sql) override;
    std::unique_ptr<BulkInsert> bulkInsert(const std::string& table, const std::vector<std::string>& columns) override;
    void beginSnapshot() override;
    // Kept for the session: a connection opened again gets it too.
    void lockTimeout(int milliseconds) override;
    int lockTimeout() const override { return lockTimeout_; }
    // Whether the other connection reaches the database and schema this one reaches, however
    // each was reached (socket or network, host name, address family, login): a lock this
    // session takes, keyed by its schema and its own server process, is tried by the other.
    // Advisory locks belong to one database of one server, so the other gets it unless it
    // works in the very database and schema.
    bool reachesSameDatabase(PgConnection& other);
    void begin() override;
    void commit() override;
    void rollback() override;
    // An advisory lock on the schema the session's names reach, in this server database. A
    // connection that broke while it held the lock is not opened again silently: the
    // statement that finds it broken raises EConnectionLost.
    void lockSession() override;
    std::string sessionLockOrder() override;
    std::int64_t lastInsertKey() override;
    bool supportsReturning() const override { return true; }
    bool nullsSortFirst() const override { return false; }
    std::string caseInsensitiveOrder(const std::string& column) const override { return "lower(" + column + ")"; }

    std::vector<std::string> listTables() override;
    std::vector<TableColumn> listColumns(const std::string& table) override;
    std::vector<TableIndex> listIndexes(const std::string& table) override;
    std::vector<ForeignKey> listForeignKeys(const std::string& table) override;

private:
    std::vector<std::vector<std::string>> rows(const std::string& sql, const std::vector<FieldValue>& params);
    void configureSession();
    // Reopens a broken connection by the deadline, unless a transaction was open: that is gone
    // with it.
    void ensureConnected(std::chrono::steady_clock::time_point deadline);
    // The connection counts as broken from now on; its socket is closed.
    void markBroken();
    // Takes the connection opened in the background, when there is one.
    bool takeReconnected();
    // A connection made again replaces the broken one and is set up as the first was.
    void restored(pg_conn* made);
    void startReconnecting();
    void stopReconnecting();
    // Whether the outage began after the last turn of background work: not reported yet.
    bool outageUnreported() const;
    // Raises the lost connection: for background work outside a transaction, one that is
    // reported from its second turn on and closes its box once the connection is back.
    [[noreturn]] void raiseLost(const std::string& text);
    [[noreturn]] void connectionLost(const std::string& detail);
    // The server cannot be reached now: the last attempt's words, or that nothing answered.
    [[noreturn]] void unreachable(const std::string& reason);
    std::vector<std::pair<std::string, std::string>> keywords_;  // with the defaults added
    pg_conn* conn_ = nullptr;  // null while broken
    bool broken_ = false, inTransaction_ = false, sessionLocked_ = false;
    std::chrono::milliseconds statementTimeout_{60000}, connectTimeout_{10000}, backgroundInterval_{60000};
    std::chrono::steady_clock::time_point outageSince_{};
    std::shared_ptr<std::atomic<bool>> reconnected_;  // raised when the outage is over
    std::unique_ptr<PgReconnector> reconnector_;
    std::uint64_t stoppedReconnectorAttempts_ = 0, generation_ = 0;
    int lockTimeout_ = 0;  // 0: the server's own
};
