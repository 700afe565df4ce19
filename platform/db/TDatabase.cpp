/*
 * Manages one connection, reached through the session's alias. It opens SQLite directly, or
 * PostgreSQL after an optional login prompt, and closes with any open transaction rolled back.
 * StartTransaction, StartSnapshot, Commit and Rollback share one inTransaction_ flag, so a
 * connection never holds two transactions. connection() opens on demand, so most calls may connect
 * first. Attached datasets are told before the connection closes and when the database goes away.
 * Index lists are cached per table until Close clears them.
 */
#include "platform/db/TDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/db/Exception.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqlText.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TSession.h"
#include "platform/db/TypeNames.h"
#include "vok/messageLanguage.h"

TDatabase::TDatabase() = default;

// Close runs first, so datasets hear connectionClosing while the connection still exists;
// databaseClosing follows on a copy of the list, so a dataset can detach during the call.
TDatabase::~TDatabase() {
    Close();
    for (TDataSet* ds : std::vector<TDataSet*>(dataSets_)) ds->databaseClosing();
    Session().remove(*this);
}

void TDatabase::DatabaseName(std::string name) {
    databaseName_ = std::move(name);
    // The session finds databases by this name, so every rename registers again.
    Session().add(*this);
}

void TDatabase::AliasName(std::string name) {
    // An open connection would otherwise keep reaching the database of the old alias.
    if (Connected()) DatabaseError("Cannot change the alias of an open database");
    aliasName_ = std::move(name);
}

std::string TDatabase::DriverName() const { return Session().alias(aliasName_).driver; }

bool TDatabase::DatabaseExists() const {
    if (Connected()) return true;
    const AliasDefinition& alias = Session().alias(aliasName_);
    // Only a file that is plainly missing counts as no database; anything odd is for Open to tell.
    if (alias.driver != "sqlite") return true;
    const SqliteFile file = sqliteFile(alias.path);
    // An in-memory database counts as existing. access failing with any errno other than ENOENT,
    // such as EACCES, also counts as existing.
    return file.inMemory || ::access(file.name.c_str(), F_OK) == 0 || errno != ENOENT;
}

std::optional<std::time_t> TDatabase::LastWritten() const {
    const AliasDefinition& alias = Session().alias(aliasName_);
    if (alias.driver != "sqlite") return std::nullopt;
    const SqliteFile file = sqliteFile(alias.path);
    if (file.inMemory) return std::nullopt;
    std::optional<std::time_t> newest;
    // Looks at the main file and its write-ahead log; a file that cannot be stat'ed is skipped, so
    // with neither present the result is none.
    for (const char* suffix : {"", "-wal"}) {
        struct stat status {};
        if (::stat((file.name + suffix).c_str(), &status) != 0) continue;
        // opening the file makes an empty log: only one holding pages tells of a write
        const bool written = *suffix == '\0' || status.st_size > 0;
        // E.g. file mtime 100 and a non-empty log with mtime 200 give 200; a 0-byte log with mtime
        // 300 is ignored and 100 is returned.
        if (written && (!newest || status.st_mtime > *newest)) newest = status.st_mtime;
    }
    return newest;
}

void TDatabase::Open() {
    if (Connected()) return;
    const AliasDefinition& alias = Session().alias(aliasName_);
    if (alias.driver == "sqlite") {
        connection_ = std::make_unique<SqliteConnection>(alias.path, exclusive_);
    } else if (alias.driver == "postgresql") {
        // A copy, so the user and password appended below do not stay in the session's alias.
        auto keywords = alias.keywords;
        auto has = [&](const char* key) {
            return std::any_of(keywords.begin(), keywords.end(), [&](auto& kv) { return sameName(kv.first, key); });
        };
        TStrings login = params_;
        // The login starts from the user the alias names when the database's own parameters
        // name none, so that a login dialog shows him.
        if (login.Values("USER NAME").empty())
            for (const auto& [key, value] : keywords)
                if (sameName(key, "user")) login.SetValue("USER NAME", value);
        // The database's own OnLogin takes precedence over the session's LoginDialog.
        auto& prompt = OnLogin ? OnLogin : Session().LoginDialog;
        // Prompts only when neither the alias keywords nor the parameters carry a password; the
        // handler may fill in login.
        if (loginPrompt_ && prompt && !has("password") && login.Values("PASSWORD").empty()) prompt(*this, login);
        if (!login.Values("USER NAME").empty()) keywords.emplace_back("user", login.Values("USER NAME"));
        if (!login.Values("PASSWORD").empty()) keywords.emplace_back("password", login.Values("PASSWORD"));
        connection_ = std::make_unique<PgConnection>(keywords);
    } else {
        DatabaseError("Unknown database driver '" + alias.driver + "' of alias " + aliasName_);
    }
    // If setting the lock wait fails, the new connection is dropped, so Connected stays false and
    // a later Open tries again.
    if (const int wait = Session().LockTimeout(); wait > 0) {
        try {
            connection_->lockTimeout(wait);
        } catch (...) {
            connection_.reset();
            throw;
        }
    }
}

void TDatabase::Close() {
    if (!connection_) return;
    // Iterates a copy, since a dataset may detach while handling connectionClosing.
    for (TDataSet* ds : std::vector<TDataSet*>(dataSets_)) ds->connectionClosing();
    if (inTransaction_) {
        // Cleared before the rollback, so a failing rollback still leaves no transaction recorded.
        inTransaction_ = false;
        try {
            connection_->rollback();
        } catch (const EDatabaseError&) {
            // the connection goes away all the same, and with it the transaction
        }
    }
    // Cached index lists belong to this connection and are read again after the next Open.
    indexes_.clear();
    connection_.reset();
}

void TDatabase::CloseRemovingEmptyFile() {
    const AliasDefinition alias = Session().alias(aliasName_);
    bool empty = false;
    if (alias.driver == "sqlite" && Connected()) {
        try {
            // Emptiness is judged before Close, while tables can still be listed; a closed
            // database or a server's database is never removed.
            empty = connection_->listTables().empty();
        } catch (const EDatabaseError&) {
            // a file that cannot be read is no file this connection made
        }
    }
    Close();
    if (!empty) return;
    const std::string file = sqliteFile(alias.path).name;
    // unlink results are ignored, because some of the journal and log files usually do not exist.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((file + suffix).c_str());
}

Connection& TDatabase::connection() {
    // Open returns at once when already connected, so this only connects on first use.
    Open();
    return *connection_;
}

namespace {

// Another piece of work (an upload being booked, an import) still holds the connection's
// transaction: the user may try again once it has ended.
[[noreturn]] void anotherTransactionRuns() {
    DatabaseError(vok::inMessageLanguage(
        "Eine andere Änderung wird noch gespeichert. Versuchen Sie es gleich noch einmal.",
        "Another change is still being stored. Try again in a moment."));
}

}  // namespace

void TDatabase::StartTransaction() {
    // No nesting: a second start while the flag is set raises the retry message in the user's
    // language.
    if (inTransaction_) anotherTransactionRuns();
    connection().begin();
    inTransaction_ = true;
}

void TDatabase::StartSnapshot() {
    if (inTransaction_) anotherTransactionRuns();
    connection().beginSnapshot();
    inTransaction_ = true;
}

bool TDatabase::SameDatabase(TDatabase& other) {
    const AliasDefinition mine = Session().alias(aliasName_), theirs = Session().alias(other.aliasName_);
    // Different drivers never match, whatever the paths or keywords.
    if (mine.driver != theirs.driver) return false;
    if (mine.driver == "sqlite")
        return SqliteConnection::fileIdentity(mine.path) == SqliteConnection::fileIdentity(theirs.path);
    // Both databases are opened through connection(); a connection that is not a PgConnection
    // makes the result false.
    auto* own = dynamic_cast<PgConnection*>(&connection());
    auto* others = dynamic_cast<PgConnection*>(&other.connection());
    return own && others && own->reachesSameDatabase(*others);
}

void TDatabase::LockSession() { connection().lockSession(); }

void lockSessions(const std::vector<TDatabase*>& databases) {
    std::vector<std::pair<std::string, TDatabase*>> ordered;
    for (TDatabase* database : databases)
        ordered.emplace_back(namingAlias(database->AliasName(), [&] { return database->connection().sessionLockOrder(); }),
                             database);
    // Equal keys keep the given order; e.g. keys "b" then "a" lock the second database first.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, database] : ordered) namingAlias(database->AliasName(), [&] { database->LockSession(); });
}

void TDatabase::Commit() {
    if (!inTransaction_) DatabaseError("No transaction is active");
    connection().commit();
    // Cleared only after a successful commit, so after a failed commit the transaction is still
    // open for Rollback.
    inTransaction_ = false;
}

void TDatabase::Rollback() {
    if (!inTransaction_) DatabaseError("No transaction is active");
    // Cleared before rolling back, so even a failing rollback ends the transaction here.
    inTransaction_ = false;
    connection().rollback();
}

std::vector<TableIndex> TDatabase::indexes(const std::string& table) {
    // Table names compare without case; the first request for a table asks the catalogue and
    // caches the answer.
    for (const auto& [name, list] : indexes_)
        if (sameName(name, table)) return list;
    indexes_.emplace_back(table, connection().listIndexes(table));
    return indexes_.back().second;
}

std::vector<std::string> TDatabase::keyColumns(const std::string& table) {
    // The first index marked primary gives the key columns; a table without one gives an empty
    // list.
    for (auto& index : indexes(table))
        if (index.primary) return index.columns;
    return {};
}

int TDatabase::textSize(const std::string& table, const std::string& column) {
    // Asks the catalogue on every call, with no cache; column names compare without case.
    for (const TableColumn& c : connection().listColumns(table))
        if (sameName(c.name, column)) {
            const DeclaredType declared = fieldTypeOf(c.declaredType);
            // E.g. a declared type read as ftString of size 40 gives 40; a numeric column gives 0.
            return declared.type == ftString ? declared.size : 0;
        }
    return 0;
}

void TDatabase::attach(TDataSet& dataSet) {
    // Attaching the same dataset twice keeps one entry.
    if (std::find(dataSets_.begin(), dataSets_.end(), &dataSet) == dataSets_.end()) dataSets_.push_back(&dataSet);
}

void TDatabase::detach(TDataSet& dataSet) { std::erase(dataSets_, &dataSet); }
