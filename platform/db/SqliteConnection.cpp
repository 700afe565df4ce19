#include "platform/db/SqliteConnection.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <utility>

#include "platform/db/Exception.h"
#include "platform/db/SqliteEngineLock.h"
#include "vok/privateDirectory.h"
#include "platform/db/SqlText.h"
#include "platform/db/TypeNames.h"
#include "vok/messageLanguage.h"

namespace {

constexpr std::size_t kStoredTimestampLength = 23;  // YYYY-MM-DD HH:MM:SS.mmm

// Whether a write found no room: the file system holding the database is full, or a file of
// it reached the process's file-size limit. The engine tells a full disk apart, but a write the
// size limit refused (EFBIG) only as an I/O error, and the error number may be gone by then.
bool noRoomLeft(sqlite3* db) {
    const char* name = sqlite3_db_filename(db, "main");
    if (!name || !*name) return false;
    constexpr std::uintmax_t room = 64 * 1024;  // more than a write of the engine takes
    struct statvfs system {};
    if (::statvfs(name, &system) == 0 && std::uintmax_t{system.f_bavail} * system.f_frsize < room) return true;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    for (const char* suffix : {"", "-wal", "-journal"}) {
        struct stat file {};
        if (::stat((std::string(name) + suffix).c_str(), &file) == 0 &&
            static_cast<std::uintmax_t>(file.st_size) + room > limit.rlim_cur)
            return true;
    }
    return false;
}

// What the engine's (extended) result code means, in plain words where the engine's message
// would hide the cause; empty otherwise.
std::string plainCause(sqlite3* db, int code, int systemError) {
    const int primary = code & 0xff;
    const bool noRoom = systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
    if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && (noRoom || noRoomLeft(db))))
        return vok::inMessageLanguage("der Datenträger ist voll", "the disk is full");
    if (primary == SQLITE_READONLY || (primary == SQLITE_IOERR && systemError == EROFS))
        return vok::inMessageLanguage("die Datenbank ist schreibgeschützt", "the database is read-only");
    return {};
}

// The engine's message for its result code; a clash on a unique key is told apart, and a
// storage that refused a write is named.
[[noreturn]] void raise(sqlite3* db, int code, int systemError, const std::string& message) {
    if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE) throw EKeyViolation(message);
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) throw ELockTimeout(message);
    if (std::string cause = plainCause(db, code, systemError); !cause.empty()) throw EStorageError(cause);
    DatabaseError(message);
}

[[noreturn]] void fail(sqlite3* db) {
    raise(db, sqlite3_extended_errcode(db), sqlite3_system_errno(db), sqlite3_errmsg(db));
}

// A new database file is made by hand first, readable by its user alone: the engine would
// make it (and, after its mode, its journal and log files) readable by every user.
void makeParentDirectoryAndFile(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) vok::makePrivateDirectory(path.substr(0, slash));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);  // an empty file is an empty database
}

class SqliteStatement : public Statement {
public:
    SqliteStatement(sqlite3* db, const std::string& sql, Connection::Traffic& traffic) : db_(db), traffic_(traffic) {
        const SqliteEngineLock lock(db);
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) fail(db);
        if (!stmt_) DatabaseError("Empty statement");
        for (int i = 0, n = sqlite3_column_count(stmt_); i < n; ++i) {
            const char* decl = sqlite3_column_decltype(stmt_, i);
            DeclaredType t = fieldTypeOf(decl ? decl : "");
            columns_.push_back({sqlite3_column_name(stmt_, i), t.type, t.size});
        }
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void execute(const std::vector<FieldValue>& params) override {
        ++traffic_.statements;
        const SqliteEngineLock lock(db_);
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        for (std::size_t i = 0; i < params.size(); ++i) bind(static_cast<int>(i + 1), params[i]);
        pending_ = step();
        changes_ = sqlite3_stmt_readonly(stmt_) ? 0 : sqlite3_changes(db_);
    }

    bool fetch() override {
        const SqliteEngineLock lock(db_);
        return next();
    }

    // The engine's lock is taken once for the step and the row's values: each value's own call
    // then only counts it again.
    bool fetchRow(packed::Writer& out) override {
        const SqliteEngineLock lock(db_);
        if (!next()) return false;
        pack(out);
        return true;
    }

    const std::vector<ColumnInfo>& columns() const override { return columns_; }

    FieldValue value(std::size_t column) const override {
        packed::OneValue one;
        read(column, one);
        return std::move(one.value);
    }

    void packRow(packed::Writer& out) const override {
        const SqliteEngineLock lock(db_);
        pack(out);
    }

    long rowsAffected() const override { return changes_; }

private:
    // The next row of the result; the caller holds the engine's lock.
    bool next() {
        if (pending_) {
            pending_ = false;
            return true;
        }
        return step();
    }

    // Packs each value as the engine gives it, without a value of its own in between; the caller
    // holds the engine's lock.
    void pack(packed::Writer& out) const {
        out.begin(columns_.size());
        for (std::size_t i = 0; i < columns_.size(); ++i) read(i, out);
    }

    // Gives the column's value of the current row to out, by its kind.
    template <class Out>
    void read(std::size_t column, Out& out) const {
        // The column's value once; the value's own getters skip the statement's checks per call.
        sqlite3_value* value = sqlite3_column_value(stmt_, static_cast<int>(column));
        switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER:
                return out.integer(sqlite3_value_int64(value));
            case SQLITE_FLOAT:
                return out.real(sqlite3_value_double(value));
            case SQLITE_NULL:
                return out.null();
            default: {
                const char* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
                const std::string_view text(bytes, static_cast<std::size_t>(sqlite3_value_bytes(value)));
                // Date-times in the one stored form become values; anything else stays text as it is,
                // so that a row found again by its original values matches byte for byte.
                if ((columns_[column].type == ftDateTime || columns_[column].type == ftDate) &&
                    text.size() == kStoredTimestampLength)
                    if (auto t = parseTimestamp(text)) return out.timestamp(*t);
                return out.text(text);
            }
        }
    }

    void bind(int index, const FieldValue& v) {
        int rc;
        if (auto i = v.integer())
            rc = sqlite3_bind_int64(stmt_, index, *i);
        else if (auto d = v.real())
            rc = sqlite3_bind_double(stmt_, index, *d);
        else if (v.isNull())
            rc = sqlite3_bind_null(stmt_, index);
        else {
            std::string text = v.toSqlText();
            rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) fail(db_);
    }

    // The caller holds the engine's lock, so that the error read is the step's.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            ++traffic_.rows;
            return true;
        }
        if (rc == SQLITE_DONE) return false;
        const int code = sqlite3_extended_errcode(db_), systemError = sqlite3_system_errno(db_);
        std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(stmt_);
        raise(db_, code, systemError, message);
    }

    sqlite3* db_;
    Connection::Traffic& traffic_;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<ColumnInfo> columns_;
    bool pending_ = false;
    long changes_ = 0;
};

// The rows go through one statement prepared once, each row's values bound anew.
class SqliteBulkInsert : public BulkInsert {
public:
    SqliteBulkInsert(sqlite3* db, const std::string& table, const std::vector<std::string>& columns,
                     Connection::Traffic& traffic, SqliteChangedPages* changes, std::function<void()> inserted)
        : statement_(db, insertStatement(table, columns), traffic), changes_(changes), inserted_(std::move(inserted)) {
        if (changes_) changes_->hold();
    }
    void add(const std::vector<FieldValue>& row) override { statement_.execute(row); }
    void finish() override { inserted_(); }

private:
    static std::string insertStatement(const std::string& table, const std::vector<std::string>& columns) {
        std::string names, values;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            names += (i ? ", " : "") + columns[i];
            values += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        return "insert into " + table + " (" + names + ") values (" + values + ")";
    }
    SqliteStatement statement_;
    SqliteChangedPages* changes_;
    std::function<void()> inserted_;
};

// Whether the process may not write the file, or the folder that holds it where the engine
// would have to make its log and index files; false for a file that is not there yet.
bool cannotWrite(const std::string& name) {
    if (::access(name.c_str(), F_OK) != 0) return false;
    if (::access(name.c_str(), W_OK) != 0) return true;
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    if (::access(folder.c_str(), W_OK) == 0) return false;
    return ::access((name + "-wal").c_str(), W_OK) != 0 || ::access((name + "-shm").c_str(), W_OK) != 0;
}

// The URI that opens the file for reading only. Immutable, the engine takes no locks and needs
// no files beside it; only a log left with content beside the file must be read as well.
std::string readOnlyUri(const std::string& name) {
    std::string uri = "file:";
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("/-._~", c)) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 15];
        }
    }
    struct stat log {};
    const bool logWithContent = ::stat((name + "-wal").c_str(), &log) == 0 && log.st_size > 0;
    return uri + (logWithContent ? "?mode=ro" : "?mode=ro&immutable=1");
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

SqliteFile sqliteFile(const std::string& aliasPath) {
    if (aliasPath.empty() || aliasPath == ":memory:") return {"", true};
    if (aliasPath.rfind("file:", 0) != 0) return {aliasPath, false};
    std::string rest = aliasPath.substr(5);
    if (rest.rfind("//", 0) == 0) {
        const std::size_t slash = rest.find('/', 2);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    const std::size_t end = rest.find_first_of("?#");
    const std::string query = end == std::string::npos ? std::string() : rest.substr(end);
    rest = rest.substr(0, end);
    std::string name;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const bool escaped = rest[i] == '%' && i + 2 < rest.size();
        const int high = escaped ? hexDigit(rest[i + 1]) : -1, low = escaped ? hexDigit(rest[i + 2]) : -1;
        if (high >= 0 && low >= 0) {
            name += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            name += rest[i];
        }
    }
    const bool memory = name.empty() || name == ":memory:" || query.find("mode=memory") != std::string::npos;
    return {memory ? std::string() : name, memory};
}

SqliteConnection::SqliteConnection(const std::string& path, bool exclusive) : path_(path) {
    const SqliteFile file = sqliteFile(path);
    if (!file.inMemory) makeParentDirectoryAndFile(file.name);
    readOnly_ = !file.inMemory && cannotWrite(file.name);
    // A file others may open too has its long writes done on a thread of the connection's
    // (below): the engine then keeps its calls in step.
    const bool writesAside = !file.inMemory && !exclusive && !readOnly_;
    const int opened = readOnly_ ? sqlite3_open_v2(readOnlyUri(file.name).c_str(), &db_,
                                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr)
                                 : sqlite3_open_v2(path.c_str(), &db_,
                                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                                       (writesAside ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX),
                                                   nullptr);
    if (opened != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        DatabaseError(message + ": " + path);
    }
    sqlite3_busy_timeout(db_, lockTimeout_);
    if (readOnly_) return;  // nothing is written, so nothing is to be set up for writing
    try {
        run("PRAGMA foreign_keys = ON");
        if (exclusive) run("PRAGMA locking_mode = EXCLUSIVE");
        // A dataset reads its rows as its cursor moves; with the write-ahead log such an open
        // cursor does not keep other programs from writing to the file.
        run("PRAGMA journal_mode = WAL");
        // The log of a file others may open too is copied back into it on a thread of its own
        // (SqliteCheckpointer.h); an exclusive file is closed to that thread's connection.
        if (writesAside) {
            checkpointer_ = std::make_unique<SqliteCheckpointer>(path);
            checkpointer_->watch(db_);
            changes_ = std::make_unique<SqliteChangedPages>(db_);
            writes_ = std::make_unique<SqliteWriteThread>();
        }
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    writes_.reset();  // what it was asked to write is written before the file's threads end
    checkpointer_.reset();  // its thread is done with the file before this connection goes
    sqlite3_close(db_);
}

std::unique_ptr<Statement> SqliteConnection::prepare(const std::string& sql) {
    return std::make_unique<SqliteStatement>(db_, sql, traffic_);
}

void SqliteConnection::run(const std::string& sql) {
    ++traffic_.statements;
    const SqliteEngineLock lock(db_);
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_);
}

std::unique_ptr<BulkInsert> SqliteConnection::bulkInsert(const std::string& table,
                                                         const std::vector<std::string>& columns) {
    return std::make_unique<SqliteBulkInsert>(db_, table, columns, traffic_, changes_.get(), [this] { inserted(); });
}

bool SqliteConnection::inTransaction() {
    const SqliteEngineLock lock(db_);
    return !sqlite3_get_autocommit(db_);
}

void SqliteConnection::inserted() {
    if (!writes_ || !changes_->due()) return;
    // One write-out at a time: its outcome is looked at before the next, or at the end.
    writesDone();
    writtenOut_ = writes_->run([this] { changes_->writeOut(); });
}

void SqliteConnection::writesDone() {
    if (!writes_) return;
    writes_->busy().wait();
    if (writtenOut_.valid()) std::exchange(writtenOut_, {}).get();
}

std::shared_future<void> SqliteConnection::writeAhead() {
    if (!writes_ || !inTransaction()) return Connection::writeAhead();
    auto synced = std::make_shared<std::promise<void>>();
    std::shared_future<void> done = synced->get_future().share();
    writtenOut_ = writes_->run([this, synced] {
        try {
            changes_->writeOut();
        } catch (...) {
            synced->set_exception(std::current_exception());
            throw;
        }
        checkpointer_->syncLogLater(std::move(*synced));
    });
    return done;
}

std::shared_future<void> SqliteConnection::commitAside() {
    if (!writes_ || !inTransaction()) return Connection::commitAside();
    ++traffic_.statements;
    committing_ = writes_->run([this] {
        const SqliteEngineLock lock(db_);
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_);
    });
    return committing_;
}

std::shared_future<void> SqliteConnection::busy() { return writes_ ? writes_->busy() : Connection::busy(); }

void SqliteConnection::beginSnapshot() {
    run("BEGIN");
    // the read begins, and with it the snapshot, at the first statement that reads
    run("select count(*) from sqlite_master");
}

void SqliteConnection::lockTimeout(int milliseconds) {
    sqlite3_busy_timeout(db_, milliseconds);
    lockTimeout_ = milliseconds;
}

std::string SqliteConnection::fileIdentity(const std::string& path) {
    const SqliteFile file = sqliteFile(path);
    if (file.inMemory) return "sqlite memory " + path;
    struct stat found {};
    if (::stat(file.name.c_str(), &found) == 0)
        return "sqlite file " + std::to_string(found.st_dev) + ":" + std::to_string(found.st_ino);
    std::error_code error;
    const std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(file.name), error);
    return "sqlite path " + (error ? file.name : full.string());
}

void SqliteConnection::begin() { run("BEGIN"); }
void SqliteConnection::commit() {
    if (committing_.valid()) {
        writes_->busy().wait();
        writtenOut_ = {};  // what the commit wrote out anew, it raised itself
        std::exchange(committing_, {}).get();
    } else {
        writesDone();
        run("COMMIT");
    }
    if (changes_) changes_->ended();
}

void SqliteConnection::rollback() {
    // What was still being written or committed is given up: the outcome is the rollback's.
    if (writes_) writes_->busy().wait();
    writtenOut_ = committing_ = {};
    // after a full disk or an I/O error the engine may have rolled the transaction back itself
    if (inTransaction()) run("ROLLBACK");
    if (changes_) changes_->ended();
}

std::int64_t SqliteConnection::lastInsertKey() { return sqlite3_last_insert_rowid(db_); }

std::vector<std::vector<std::string>> SqliteConnection::rows(const std::string& sql, const std::string& param) {
    SqliteStatement stmt(db_, sql, traffic_);
    std::vector<FieldValue> params;
    if (!param.empty()) params.emplace_back(param);
    stmt.execute(params);
    return textRows(stmt);
}

std::vector<std::string> SqliteConnection::listTables() {
    std::vector<std::string> names;
    for (auto& row : rows("select name from sqlite_master where type = 'table' and name not like 'sqlite_%' "
                          "order by name"))
        names.push_back(row[0]);
    return names;
}

std::vector<TableColumn> SqliteConnection::listColumns(const std::string& table) {
    std::vector<TableColumn> columns;
    // cid, name, type, notnull, dflt_value, pk
    int keyColumns = 0;
    for (auto& row : rows("select name, type, \"notnull\", pk from pragma_table_info(?1) order by cid", table)) {
        keyColumns += row[3] != "0";
        // the rowid itself: the one key column, declared exactly INTEGER
        columns.push_back({row[0], row[1], row[2] == "1", row[3] == "1" && sameName(row[1], "integer")});
    }
    if (keyColumns != 1)
        for (auto& column : columns) column.autoKey = false;
    return columns;
}

std::vector<TableIndex> SqliteConnection::listIndexes(const std::string& table) {
    std::vector<TableIndex> indexes;
    // An INTEGER PRIMARY KEY is the rowid itself and has no index of its own.
    bool keyIndexed = false;
    for (auto& row :
         rows("select l.name, l.\"unique\", l.origin, coalesce(substr(m.sql, instr(upper(m.sql), ' WHERE ')), '') "
              "from pragma_index_list(?1) l left join sqlite_master m on m.type = 'index' and m.name = l.name "
              "and l.partial order by l.name",
              table)) {
        TableIndex index{row[0], row[2] == "pk", row[1] == "1", false, {}};
        index.notNullColumn = notNullColumnOf(row[3]);
        keyIndexed = keyIndexed || index.primary;
        for (auto& key :
             rows("select name, \"desc\", coll from pragma_index_xinfo(?1) where key = 1 order by seqno", row[0])) {
            index.columns.push_back(key[0]);
            index.descending = index.descending || key[1] == "1";
            index.caseInsensitive = index.caseInsensitive || sameName(key[2], "nocase");
        }
        if (index.primary) index.name.clear();  // an engine-made name nobody could use
        indexes.push_back(std::move(index));
    }
    if (!keyIndexed) {
        TableIndex key{"", true, true, false, {}};
        for (auto& row : rows("select name from pragma_table_info(?1) where pk > 0 order by pk", table))
            key.columns.push_back(row[0]);
        if (!key.columns.empty()) indexes.insert(indexes.begin(), std::move(key));
    }
    return indexes;
}

std::string SqliteConnection::tableSql(const std::string& table) {
    auto found = rows("select sql from sqlite_master where type = 'table' and name = ?1 collate nocase", table);
    return found.empty() ? std::string() : found[0][0];
}

namespace {

// The names of "CONSTRAINT name FOREIGN KEY (columns)" clauses of a CREATE TABLE text, by
// their first column; SQLite keeps them nowhere else.
std::string constraintNameFor(const std::string& createSql, const std::string& firstColumn) {
    std::string lower;
    for (char c : createSql) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t at = lower.find("constraint"); at != std::string::npos; at = lower.find("constraint", at + 1)) {
        std::size_t p = at + 10;
        while (p < lower.size() && std::isspace(static_cast<unsigned char>(lower[p]))) ++p;
        std::size_t nameStart = p;
        while (p < lower.size() && !std::isspace(static_cast<unsigned char>(lower[p])) && lower[p] != '(') ++p;
        std::string name = createSql.substr(nameStart, p - nameStart);
        std::size_t fk = lower.find_first_not_of(" \t\r\n", p);
        if (fk == std::string::npos || lower.compare(fk, 7, "foreign") != 0) continue;
        std::size_t open = lower.find('(', fk);
        std::size_t first = lower.find_first_not_of(" \t\r\n", open + 1);
        std::size_t end = lower.find_first_of(",) \t\r\n", first);
        if (open != std::string::npos && sameName(createSql.substr(first, end - first), firstColumn)) return name;
    }
    return {};
}

}  // namespace

std::vector<ForeignKey> SqliteConnection::listForeignKeys(const std::string& table) {
    std::vector<ForeignKey> keys;
    for (const auto& other : listTables()) {
        std::vector<ForeignKey> own;
        // id, seq, table, from, to, ...
        for (auto& row : rows("select id, \"table\", \"from\", \"to\" from pragma_foreign_key_list(?1) "
                              "order by id, seq",
                              other)) {
            if (own.empty() || own.back().name != row[0]) own.push_back({row[0], other, row[1], {}, {}});
            own.back().columns.push_back(row[2]);
            own.back().referencedColumns.push_back(row[3]);
        }
        for (auto& key : own) {
            if (!sameName(key.table, table) && !sameName(key.referencedTable, table)) continue;
            // "to" is empty when the key names the other table's primary key implicitly
            if (key.referencedColumns[0].empty())
                for (std::size_t i = 0; i < key.referencedColumns.size(); ++i)
                    key.referencedColumns[i] = listIndexes(key.referencedTable).at(0).columns.at(i);
            std::string name = constraintNameFor(tableSql(other), key.columns[0]);
            key.name = name.empty() ? other + "_" + key.referencedTable + "_FK" : name;
            keys.push_back(std::move(key));
        }
    }
    return keys;
}
