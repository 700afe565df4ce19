#include "platform/db/PgConnection.h"

#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>

#include "platform/db/Exception.h"
#include "platform/db/PackedValues.h"
#include "platform/db/Reconnect.h"
#include "platform/db/RowMemory.h"
#include "platform/db/SqlText.h"
#include "platform/db/TypeNames.h"
#include "vok/messageLanguage.h"

namespace {

std::string connectionBroken() {
    return vok::inMessageLanguage("Die Verbindung zum Datenbankserver ist unterbrochen.",
                                  "The connection to the database server is broken.");
}

// Type ids of the server's built-in types.
enum : Oid {
    BOOLOID = 16,
    INT8OID = 20,
    INT2OID = 21,
    INT4OID = 23,
    TEXTOID = 25,
    FLOAT4OID = 700,
    FLOAT8OID = 701,
    BPCHAROID = 1042,
    VARCHAROID = 1043,
    DATEOID = 1082,
    TIMESTAMPOID = 1114,
    NUMERICOID = 1700
};

ColumnInfo columnOf(const PGresult* res, int i) {
    ColumnInfo c{PQfname(res, i), ftUnknown, 0};
    switch (PQftype(res, i)) {
        case BOOLOID:
            c.type = ftBoolean;
            break;
        case INT2OID:
            c.type = ftSmallint;
            break;
        case INT4OID:
        case INT8OID:
            c.type = ftInteger;
            break;
        case FLOAT4OID:
        case FLOAT8OID:
        case NUMERICOID:
            c.type = ftFloat;
            break;
        case BPCHAROID:
        case VARCHAROID:
            c.type = ftString;
            c.size = PQfmod(res, i) > 4 ? PQfmod(res, i) - 4 : 0;  // the modifier counts a 4-byte header
            break;
        case TEXTOID:
            c.type = ftMemo;
            break;
        case DATEOID:
            c.type = ftDate;
            break;
        case TIMESTAMPOID:
            c.type = ftDateTime;
            break;
        default:
            break;
    }
    return c;
}

// The columns of a result, in order.
std::vector<ColumnInfo> columnsOf(const PGresult* res) {
    std::vector<ColumnInfo> columns;
    for (int i = 0, n = PQnfields(res); i < n; ++i) columns.push_back(columnOf(res, i));
    return columns;
}

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(PGresult* r) : r_(r) {}
    PgResult(PgResult&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
    PgResult& operator=(PgResult&& o) noexcept {
        std::swap(r_, o.r_);
        return *this;
    }
    ~PgResult() { PQclear(r_); }
    PGresult* get() const { return r_; }
    PGresult* release() { return std::exchange(r_, nullptr); }

private:
    PGresult* r_ = nullptr;
};

// Gives the value of one cell of a result to out (a packed::Writer or packed::OneValue), typed
// by its column.
template <class Out>
void readCell(const PGresult* res, int row, int c, Out& out) {
    if (PQgetisnull(res, row, c)) return out.null();
    std::string_view text(PQgetvalue(res, row, c), static_cast<std::size_t>(PQgetlength(res, row, c)));
    switch (PQftype(res, c)) {
        case BOOLOID:
            return out.integer(text == "t" ? 1 : 0);
        case INT2OID:
        case INT4OID:
        case INT8OID: {
            std::int64_t v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            return out.integer(v);
        }
        case FLOAT4OID:
        case FLOAT8OID:
        case NUMERICOID: {
            double v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            return out.real(v);
        }
        case DATEOID:
        case TIMESTAMPOID:
            if (auto t = parseTimestamp(text)) return out.timestamp(*t);
            break;
        default:
            break;
    }
    out.text(text);
}

FieldValue cellValue(const PGresult* res, int row, int c) {
    packed::OneValue one;
    readCell(res, row, c, one);
    return std::move(one.value);
}

// The parameters as texts, null as a null pointer.
class ParamTexts {
public:
    explicit ParamTexts(const std::vector<FieldValue>& params) {
        texts_.reserve(params.size());
        for (const auto& p : params) texts_.push_back(p.toSqlText());
        for (std::size_t i = 0; i < params.size(); ++i)
            values_.push_back(params[i].isNull() ? nullptr : texts_[i].c_str());
    }
    int count() const { return static_cast<int>(values_.size()); }
    const char* const* values() const { return values_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<const char*> values_;
};

// The server's own words for a failed result, else the connection's (no result, or one the
// client made up).
std::string errorText(pg_conn* conn, const PGresult* res) {
    std::string primary = res ? trimmedMessage(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY)) : std::string();
    return primary.empty() ? trimmedMessage(PQerrorMessage(conn)) : primary;
}

[[noreturn]] void failWith(pg_conn* conn, const PGresult* res) { DatabaseError(errorText(conn, res)); }

// Reads and frees every result still pending on the connection.
void drain(pg_conn* conn) {
    while (PGresult* left = PQgetResult(conn)) PQclear(left);
}

// The server's SQLSTATE codes the layer tells apart.
constexpr std::string_view kUniqueViolation = "23505", kQueryCanceled = "57014", kLockNotAvailable = "55P03";

std::string field(const PGresult* res, int code) {
    const char* text = PQresultErrorField(res, code);
    return text ? text : "";
}

// Packed records one after the other in chunks, read once from the first to the last: a chunk is
// freed once the reader has moved past it, so that rows handed on are not held twice. After the
// first chunk, each is a huge page (RowMemory.h).
class PackedQueue {
public:
    void push(const packed::Writer& record) {
        if (chunks_.empty() || chunks_.back().size - chunks_.back().used < record.size()) {
            const std::size_t size = std::max(chunks_.empty() ? kFirstChunk : rowMemory::kHugePage, record.size());
            chunks_.push_back({rowMemory::block<unsigned char>(size), size, 0});
        }
        Chunk& chunk = chunks_.back();
        std::memcpy(chunk.bytes.get() + chunk.used, record.data(), record.size());
        chunk.used += record.size();
    }
    // Moves to the next record; false after the last.
    bool next() {
        if (!chunks_.empty() && read_ == chunks_.front().used) {
            chunks_.pop_front();
            read_ = 0;
        }
        if (chunks_.empty()) return current_ = nullptr, false;
        current_ = chunks_.front().bytes.get() + read_;
        read_ += packed::length(current_);
        return true;
    }
    // The record moved to last; null before the first and after the last.
    const unsigned char* current() const { return current_; }
    void clear() {
        chunks_.clear();
        read_ = 0;
        current_ = nullptr;
    }

private:
    struct Chunk {
        rowMemory::Block<unsigned char> bytes;
        std::size_t size = 0, used = 0;
    };
    static constexpr std::size_t kFirstChunk = 64 * 1024;
    std::deque<Chunk> chunks_;
    std::size_t read_ = 0;  // bytes of the first chunk moved past
    const unsigned char* current_ = nullptr;
};

// Every row is on the client after the call, each packed as it arrived (libpq's own result is
// freed row by row); the rows go as the cursor moves past them, so that a dataset that keeps
// what it read holds them once.
class PgStatement : public Statement {
public:
    PgStatement(PgConnection& connection, std::string sql) : connection_(connection), sql_(std::move(sql)) {}

    void execute(const std::vector<FieldValue>& params) override {
        rows_.clear();
        packed::Writer writer;
        PgResult end;
        try {
            end = PgResult(connection_.exec(sql_, params, [&](const PGresult* row) {
                const int n = PQnfields(row);
                writer.begin(static_cast<std::size_t>(n));
                for (int c = 0; c < n; ++c) readCell(row, 0, c, writer);
                rows_.push(writer);
            }));
        } catch (...) {
            rows_.clear();  // a statement that failed half way has no rows
            throw;
        }
        columns_ = columnsOf(end.get());
        const char* tuples = PQcmdTuples(end.get());
        affected_ = *tuples ? std::atol(tuples) : 0;
    }

    bool fetch() override { return rows_.next(); }

    const std::vector<ColumnInfo>& columns() const override { return columns_; }

    FieldValue value(std::size_t column) const override {
        return rows_.current() ? packed::at(rows_.current(), column) : FieldValue();
    }
    void packRow(packed::Writer& out) const override { out.record(rows_.current()); }

    long rowsAffected() const override { return affected_; }

private:
    PgConnection& connection_;
    std::string sql_;
    PackedQueue rows_;
    std::vector<ColumnInfo> columns_;
    long affected_ = 0;
};

// Rows arrive one at a time (libpq's single-row mode): a table of any size takes the memory of
// one row.
class PgStreamingStatement : public Statement {
public:
    PgStreamingStatement(PgConnection& connection, std::string sql) : connection_(connection), sql_(std::move(sql)) {}
    ~PgStreamingStatement() override { finishResults(); }

    void execute(const std::vector<FieldValue>& params) override {
        finishResults();
        conn_ = connection_.ready();
        generation_ = connection_.generation();
        const ParamTexts texts(params);
        if (!PQsendQueryParams(conn_, sql_.c_str(), texts.count(), nullptr, texts.values(), nullptr, nullptr, 0))
            failWith(conn_, nullptr);
        PQsetSingleRowMode(conn_);
        pending_ = true;
    }

    bool fetch() override {
        if (!pending_) return false;
        if (connection_.generation() != generation_) {
            pending_ = false;  // its connection was closed meanwhile
            throw EConnectionLost(connectionBroken());
        }
        res_ = PgResult(PQgetResult(conn_));
        switch (PQresultStatus(res_.get())) {
            case PGRES_SINGLE_TUPLE:
                takeColumns();
                connection_.countRow();
                return true;
            case PGRES_TUPLES_OK:
            case PGRES_COMMAND_OK:
                takeColumns();
                finishResults();
                return false;
            default: {
                const std::string message = errorText(conn_, res_.get());
                finishResults();
                DatabaseError(message);
            }
        }
    }

    const std::vector<ColumnInfo>& columns() const override { return columns_; }
    FieldValue value(std::size_t column) const override { return cellValue(res_.get(), 0, static_cast<int>(column)); }
    void packRow(packed::Writer& out) const override {
        const int n = PQnfields(res_.get());
        out.begin(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c) readCell(res_.get(), 0, c, out);
    }
    long rowsAffected() const override { return 0; }

private:
    void takeColumns() {
        if (columns_.empty()) columns_ = columnsOf(res_.get());
    }
    // A statement left before its last row reads the rest away, so that the connection is free.
    void finishResults() {
        if (!pending_) return;
        pending_ = false;
        if (connection_.generation() == generation_) drain(conn_);
    }

    PgConnection& connection_;
    pg_conn* conn_ = nullptr;
    std::uint64_t generation_ = 0;
    std::string sql_;
    PgResult res_;
    bool pending_ = false;
    std::vector<ColumnInfo> columns_;
};

// COPY ... FROM STDIN in text form: each row one line, values separated by tabs, null as \N.
class PgCopyInsert : public BulkInsert {
public:
    PgCopyInsert(pg_conn* conn, const std::string& table, const std::vector<std::string>& columns) : conn_(conn) {
        std::string names;
        for (const auto& c : columns) names += (names.empty() ? "" : ", ") + c;
        PgResult res(PQexec(conn_, ("copy " + table + " (" + names + ") from stdin").c_str()));
        if (PQresultStatus(res.get()) != PGRES_COPY_IN) failWith(conn_, res.get());
        open_ = true;
    }
    ~PgCopyInsert() override {
        if (!open_) return;
        PQputCopyEnd(conn_, "abandoned");  // the copy fails and leaves the connection usable
        drain(conn_);
    }

    void add(const std::vector<FieldValue>& row) override {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) buffer_ += '\t';
            if (row[i].isNull()) {
                buffer_ += "\\N";
                continue;
            }
            for (char c : row[i].toSqlText()) {
                switch (c) {
                    case '\\':
                        buffer_ += "\\\\";
                        break;
                    case '\t':
                        buffer_ += "\\t";
                        break;
                    case '\n':
                        buffer_ += "\\n";
                        break;
                    case '\r':
                        buffer_ += "\\r";
                        break;
                    default:
                        buffer_ += c;
                }
            }
        }
        buffer_ += '\n';
        if (buffer_.size() >= kBatchBytes) send();
    }

    void finish() override {
        send();
        open_ = false;
        if (PQputCopyEnd(conn_, nullptr) != 1) failWith(conn_, nullptr);
        PgResult res(PQgetResult(conn_));
        const bool ok = PQresultStatus(res.get()) == PGRES_COMMAND_OK;
        const std::string message = ok ? std::string() : errorText(conn_, res.get());
        drain(conn_);
        if (!ok) DatabaseError(message);
    }

private:
    static constexpr std::size_t kBatchBytes = 256 * 1024;
    void send() {
        if (buffer_.empty()) return;
        if (PQputCopyData(conn_, buffer_.data(), static_cast<int>(buffer_.size())) != 1) failWith(conn_, nullptr);
        buffer_.clear();
    }

    pg_conn* conn_;
    std::string buffer_;
    bool open_ = false;
};

void ignoreNotice(void*, const char*) {}

std::vector<int> numbersOf(const std::string& list) {  // "1 2" or "{1,2}"
    std::vector<int> out;
    std::string digits;
    for (char c : list + " ") {
        if ((c >= '0' && c <= '9') || c == '-') {
            digits += c;
        } else if (!digits.empty()) {
            out.push_back(std::atoi(digits.c_str()));
            digits.clear();
        }
    }
    return out;
}

// The table's visible relation, by name without regard to case.
const char* const kTableOid =
    "(select c.oid from pg_class c where lower(c.relname) = lower($1) and c.relkind in ('r', 'p') "
    "and pg_table_is_visible(c.oid) limit 1)";

}  // namespace

namespace {

// Gives up on a peer that does not answer, unless the alias says otherwise.
std::vector<std::pair<std::string, std::string>> withNetworkDefaults(
    std::vector<std::pair<std::string, std::string>> keywords) {
    for (auto [key, value] : {std::pair{"connect_timeout", "10"},
                              {"keepalives", "1"},
                              {"keepalives_idle", "30"},
                              {"keepalives_interval", "10"},
                              {"keepalives_count", "3"}}) {
        bool given = false;
        for (const auto& kv : keywords) given = given || sameName(kv.first, key);
        if (!given) keywords.emplace_back(key, value);
    }
    keywords.emplace_back("client_encoding", "UTF8");
    return keywords;
}

std::string noConnection() {
    return vok::inMessageLanguage("Keine Verbindung zum Datenbankserver.", "No connection to the database server.");
}

std::string noAnswer() {
    return vok::inMessageLanguage("Der Datenbankserver antwortet nicht.", "The database server does not answer.");
}

// The server an attempt went to: host (or socket folder) and port, as libpq took them.
std::string serverOf(pg_conn* conn) {
    const char* host = PQhost(conn);
    const char* port = PQport(conn);
    const std::string name = host && *host ? host : "localhost";
    return port && *port ? name + ":" + port : name;
}

// What failed, in the program's language, and the client library's words on a line of their own.
std::string notConnectedText(const std::string& server, const std::string& words) {
    struct Cause {
        const char* said;
        const char* german;
        const char* english;
    };
    static const Cause causes[] = {
        {"Connection refused", "Verbindung abgelehnt", "connection refused"},
        {"timeout expired", "keine Antwort", "no answer"},
        {"could not translate host name", "Name unbekannt", "unknown name"},
        {"No such file or directory", "kein Server unter dieser Adresse", "no server at this address"},
        {"Network is unreachable", "Netz nicht erreichbar", "network unreachable"},
        {"No route to host", "Netz nicht erreichbar", "network unreachable"},
    };
    for (const Cause& cause : causes)
        if (words.find(cause.said) != std::string::npos)
            return vok::inMessageLanguage("Der Datenbankserver ", "The database server ") + server +
                   vok::inMessageLanguage(" ist nicht erreichbar (", " cannot be reached (") +
                   vok::inMessageLanguage(cause.german, cause.english) + ")\n" + words;
    return std::string(vok::inMessageLanguage("Keine Verbindung zum Datenbankserver ",
                                              "No connection to the database server ")) +
           server + "\n" + words;
}

}  // namespace

PgConnection::PgConnection(const std::vector<std::pair<std::string, std::string>>& keywords)
    : keywords_(withNetworkDefaults(keywords)) {
    for (const auto& [k, v] : keywords_)
        if (sameName(k, "connect_timeout")) {
            // libpq's rule: no limit for 0, at least two seconds
            const int seconds = std::atoi(v.c_str());
            connectTimeout_ = seconds > 0 ? std::chrono::seconds(std::max(seconds, 2)) : std::chrono::hours(24);
        }
    const PgKeywordArrays arrays(keywords_);
    conn_ = PQconnectdbParams(arrays.names.data(), arrays.values.data(), 0);
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string text = notConnectedText(serverOf(conn_), trimmedMessage(PQerrorMessage(conn_)));
        PQfinish(conn_);
        conn_ = nullptr;
        throw EConnectionLost(text);
    }
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    try {
        configureSession();
    } catch (...) {
        PQfinish(conn_);
        throw;
    }
}

PgConnection::~PgConnection() { PQfinish(conn_); }

void PgConnection::configureSession() {
    PgResult(exec("set datestyle to ISO, YMD", {}));
    PgResult(exec("set extra_float_digits to 3", {}));
    PgResult(
        exec("select pg_catalog.set_config('search_path', pg_catalog.quote_ident(pg_catalog.current_schema()), "
             "false) where pg_catalog.current_schema() is not null",
             {}));
    statementTimeout(statementTimeout_);
    if (lockTimeout_ > 0) lockTimeout(lockTimeout_);
}

void PgConnection::statementTimeout(std::chrono::milliseconds timeout) {
    statementTimeout_ = timeout;
    // The server stops a statement somewhat before the time-out, so that on a live link its
    // answer is here within it; the client waits no longer than the time-out itself.
    const auto margin = std::min<std::chrono::milliseconds>(std::chrono::seconds(5), timeout / 2);
    PgResult(exec("set statement_timeout to " + std::to_string((timeout - margin).count()), {}));
}

void PgConnection::connectionLost(const std::string& detail) {
    const bool inTransaction = inTransaction_;
    markBroken();
    std::string text = inTransaction ? vok::inMessageLanguage(
                                           "Die Verbindung zum Datenbankserver ist unterbrochen; die begonnene "
                                           "Änderung wurde nicht gespeichert.",
                                           "The connection to the database server is broken; the change begun was "
                                           "not stored.")
                                     : connectionBroken();
    if (!detail.empty()) text += "\n\n" + detail;
    if (inTransaction) throw EConnectionLost(text);
    raiseLost(text);
}

void PgConnection::raiseLost(const std::string& text) {
    if (!BackgroundWork::raised()) throw EConnectionLost(text);
    startReconnecting();
    if (outageUnreported()) throw EOutageBegun(text, reconnected_);
    throw EConnectionLost(text, reconnected_);
}

void PgConnection::markBroken() {
    if (broken_) return;
    broken_ = true;
    outageSince_ = std::chrono::steady_clock::now();
    reconnected_ = std::make_shared<std::atomic<bool>>(false);
    // The server may have closed its end: ours is closed too, not left half open.
    PQfinish(conn_);
    conn_ = nullptr;
    ++generation_;
}

bool PgConnection::outageUnreported() const {
    return std::chrono::steady_clock::now() - outageSince_ < backgroundInterval_ * 19 / 20;
}

void PgConnection::startReconnecting() {
    if (!reconnector_)
        reconnector_ = std::make_unique<PgReconnector>(keywords_, backgroundInterval_ / 4, connectTimeout_, reconnected_);
}

void PgConnection::stopReconnecting() {
    if (!reconnector_) return;
    stoppedReconnectorAttempts_ += reconnector_->attempts();
    reconnector_.reset();
}

std::uint64_t PgConnection::reconnectAttempts() const {
    return traffic_.reconnects + stoppedReconnectorAttempts_ + (reconnector_ ? reconnector_->attempts() : 0);
}

bool PgConnection::takeReconnected() {
    pg_conn* made = reconnector_ ? reconnector_->take() : nullptr;
    if (!made) return false;
    stopReconnecting();
    restored(made);
    return true;
}

void PgConnection::restored(pg_conn* made) {
    conn_ = made;
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    broken_ = false;
    reconnected_->store(true);
    configureSession();
}

namespace {

// Reads what the server sent while the connection was idle: a server that went away has left
// its farewell and the end of the stream there. False when that shows the connection dead.
// The farewell can arrive a moment before the end of the stream; an idle connection hears
// nothing else, so once something arrived the end is waited for briefly.
bool stillThere(pg_conn* conn) {
    int wait = 0;
    for (int read = 0; read < 8 && PQstatus(conn) == CONNECTION_OK; ++read) {
        pollfd socket{PQsocket(conn), POLLIN, 0};
        if (::poll(&socket, 1, wait) <= 0) break;
        if (!PQconsumeInput(conn)) return false;
        wait = 1000;
    }
    return PQstatus(conn) == CONNECTION_OK;
}

}  // namespace

void PgConnection::ensureConnected(std::chrono::steady_clock::time_point deadline) {
    if (!broken_ && stillThere(conn_)) return;
    if (inTransaction_ || sessionLocked_) {
        sessionLocked_ = false;  // the server let the lock go with the session
        connectionLost(conn_ ? trimmedMessage(PQerrorMessage(conn_)) : std::string());
    }
    markBroken();
    if (takeReconnected()) return;
    // A timer's work does not wait for the server: the thread tries meanwhile.
    if (BackgroundWork::raised()) {
        startReconnecting();
        unreachable(reconnector_->lastFailure());
    }
    // The user waits, within the statement's time-out.
    stopReconnecting();
    ++traffic_.reconnects;
    std::string failure;
    pg_conn* made = openPgConnection(keywords_, std::min(deadline, std::chrono::steady_clock::now() + connectTimeout_),
                                     failure);
    if (!made) {
        startReconnecting();
        unreachable(failure);
    }
    restored(made);
}

void PgConnection::unreachable(const std::string& reason) {
    // libpq's words end at a colon when the attempt was given up before the server answered.
    const bool said = !reason.empty() && reason.back() != ':';
    raiseLost(noConnection() + "\n\n" + (said ? reason : noAnswer()));
}

pg_conn* PgConnection::ready(std::chrono::steady_clock::time_point deadline) {
    ensureConnected(deadline);
    ++traffic_.statements;
    return conn_;
}

pg_result* PgConnection::exec(const std::string& sql, const std::vector<FieldValue>& params, const RowSink& sink) {
    // A client that hears nothing until the time-out takes the network for dead; connecting
    // again first counts into it.
    const auto deadline = std::chrono::steady_clock::now() + statementTimeout_;
    ready(deadline);
    const ParamTexts texts(params);
    if (!PQsendQueryParams(conn_, sql.c_str(), texts.count(), nullptr, texts.values(), nullptr, nullptr, 0))
        connectionLost(trimmedMessage(PQerrorMessage(conn_)));
    if (sink) PQsetSingleRowMode(conn_);
    auto nextResult = [&] {
        while (PQisBusy(conn_)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) connectionLost(noAnswer());
            pollfd socket{PQsocket(conn_), POLLIN, 0};
            if (::poll(&socket, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
                connectionLost(std::strerror(errno));
            if (!PQconsumeInput(conn_)) break;  // PQgetResult tells what went wrong
        }
        return PQgetResult(conn_);
    };
    PgResult last;
    while (PGresult* next = nextResult()) {
        if (PQresultStatus(next) == PGRES_SINGLE_TUPLE) {
            PgResult row(next);
            ++traffic_.rows;
            try {
                sink(row.get());
            } catch (...) {
                drain(conn_);
                throw;
            }
        } else if (!last.get() || PQresultStatus(last.get()) == PGRES_TUPLES_OK ||
                   PQresultStatus(last.get()) == PGRES_COMMAND_OK) {
            last = PgResult(next);
        } else {
            PQclear(next);  // the first error is the one to tell
        }
    }
    const auto status = last.get() ? PQresultStatus(last.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        traffic_.rows += static_cast<std::uint64_t>(PQntuples(last.get()));
        return last.release();
    }
    const std::string message = errorText(conn_, last.get());
    if (PQstatus(conn_) != CONNECTION_OK) connectionLost(message);
    const std::string state = last.get() ? field(last.get(), PG_DIAG_SQLSTATE) : "";
    if (state == kUniqueViolation) throw EKeyViolation(message);
    if (state == kLockNotAvailable) throw ELockTimeout(message);
    if (state == kQueryCanceled)
        throw EDatabaseError(std::string(vok::inMessageLanguage(
                                 "Die Datenbank hat nicht rechtzeitig geantwortet; die Anweisung wurde abgebrochen.",
                                 "The database did not answer in time; the statement was cancelled.")) +
                             "\n\n" + message);
    DatabaseError(message);
}

std::unique_ptr<Statement> PgConnection::prepare(const std::string& sql) {
    return std::make_unique<PgStatement>(*this, sql);
}

void PgConnection::begin() {
    PgResult(exec("begin", {}));
    inTransaction_ = true;
}

void PgConnection::commit() {
    // Whatever the answer, the transaction is over: committed, or rolled back by the server.
    inTransaction_ = false;
    PgResult(exec("commit", {}));
}

void PgConnection::rollback() {
    const bool gone = broken_ || PQstatus(conn_) != CONNECTION_OK;  // a null connection is bad too
    inTransaction_ = false;
    if (gone) return;  // the server dropped the transaction with the connection
    PgResult(exec("rollback", {}));
}

std::unique_ptr<Statement> PgConnection::prepareStreaming(const std::string& sql) {
    return std::make_unique<PgStreamingStatement>(*this, sql);
}

std::unique_ptr<BulkInsert> PgConnection::bulkInsert(const std::string& table,
                                                     const std::vector<std::string>& columns) {
    return std::make_unique<PgCopyInsert>(ready(), table, columns);
}

void PgConnection::beginSnapshot() {
    PgResult(exec("begin transaction isolation level repeatable read, read only", {}));
    inTransaction_ = true;
}

void PgConnection::lockTimeout(int milliseconds) {
    lockTimeout_ = milliseconds;
    PgResult(exec("set lock_timeout = " + std::to_string(milliseconds), {}));
}

namespace {

// The schema the session's unqualified names reach (0 for none) and its server process.
std::int64_t schemaOid(const std::vector<std::vector<std::string>>& row) { return std::atoll(row.at(0).at(0).c_str()); }
const char* const kSchemaAndProcess =
    "select coalesce((select oid from pg_catalog.pg_namespace where nspname = pg_catalog.current_schema()), 0)::int8, "
    "pg_catalog.pg_backend_pid()::int8";

// A session lock on a key, given up when the guard ends (nothing when it was not taken).
class AdvisoryLock {
public:
    AdvisoryLock(PgConnection& connection, std::int64_t key) : connection_(connection), key_(std::to_string(key)) {
        PgResult res(connection_.exec("select pg_catalog.pg_try_advisory_lock($1::int8)", {FieldValue(key_)}));
        taken_ = std::string_view(PQgetvalue(res.get(), 0, 0)) == "t";
    }
    AdvisoryLock(const AdvisoryLock&) = delete;
    AdvisoryLock& operator=(const AdvisoryLock&) = delete;
    ~AdvisoryLock() {
        if (!taken_) return;
        try {
            PgResult(connection_.exec("select pg_catalog.pg_advisory_unlock($1::int8)", {FieldValue(key_)}));
        } catch (const EDatabaseError&) {
            // a session that went away took its lock with it
        }
    }
    bool taken() const { return taken_; }

private:
    PgConnection& connection_;
    std::string key_;
    bool taken_ = false;
};

// The schema in the high half, the process in the low one.
std::int64_t lockKey(std::int64_t schema, std::int64_t process) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(schema) << 32) |
                                     (static_cast<std::uint64_t>(process) & 0xffffffffu));
}

}  // namespace

bool PgConnection::reachesSameDatabase(PgConnection& other) {
    const auto mine = rows(kSchemaAndProcess, {});
    const std::int64_t process = std::atoll(mine.at(0).at(1).c_str());
    const AdvisoryLock held(*this, lockKey(schemaOid(mine), process));
    if (!held.taken()) DatabaseError("The server refused a lock on this session's own key");
    const AdvisoryLock tried(other, lockKey(schemaOid(other.rows(kSchemaAndProcess, {})), process));
    return !tried.taken();
}

namespace {

// Session locks live in the advisory lock space of two keys: this number, and the schema's
// oid as the 32 bits of the second key, so that the server's lock list shows the oid itself.
const char* const kSessionLockClass = "1330796108";
const char* const kSchemaKey =
    "(select coalesce((select oid from pg_catalog.pg_namespace where nspname = pg_catalog.current_schema()), "
    "0)::int8)";

// Who holds the session lock on the schema: user, address, since when and the server process,
// as far as the server shows them to this login.
std::string sessionLockHolder(const std::vector<std::vector<std::string>>& found) {
    if (found.empty()) return "another session, which has let it go meanwhile";
    const auto& row = found.front();
    std::string who = "user " + (row[0].empty() ? std::string("unknown") : row[0]);
    if (!row[1].empty()) who += " from " + row[1];
    if (!row[2].empty()) who += " (" + row[2] + ")";
    if (!row[3].empty()) who += ", connected since " + row[3];
    return who + ", server process " + row[4];
}

}  // namespace

void PgConnection::lockSession() {
    const std::string schema = rows(std::string("select ") + kSchemaKey + "::text", {}).at(0).at(0);
    try {
        PgResult(exec(std::string("select pg_catalog.pg_advisory_lock(") + kSessionLockClass +
                          ", (case when $1::int8 < 2147483648 then $1::int8 else $1::int8 - 4294967296 end)::int4)",
                      {FieldValue(schema)}));
    } catch (const ELockTimeout&) {
        const auto holder = rows(
            std::string("select coalesce(a.usename::text, ''), coalesce(pg_catalog.host(a.client_addr), ''), "
                        "coalesce(a.application_name, ''), "
                        "coalesce(pg_catalog.to_char(a.backend_start, 'YYYY-MM-DD HH24:MI:SS'), ''), l.pid::text "
                        "from pg_catalog.pg_locks l left join pg_catalog.pg_stat_activity a on a.pid = l.pid "
                        "where l.locktype = 'advisory' and l.granted and l.objsubid = 2 and l.classid = ") +
                kSessionLockClass +
                " and l.objid = $1::int8::oid and l.database = (select oid from pg_catalog.pg_database where "
                "datname = pg_catalog.current_database()) limit 1",
            {FieldValue(schema)});
        throw ELockTimeout("another program is working on it and did not finish within the lock time-out: " +
                           sessionLockHolder(holder));
    }
    sessionLocked_ = true;
}

std::string PgConnection::sessionLockOrder() {
    return rows(std::string("select pg_catalog.current_database() || '/' || ") + kSchemaKey + "::text", {}).at(0).at(0);
}

std::int64_t PgConnection::lastInsertKey() { return 0; }

std::vector<std::vector<std::string>> PgConnection::rows(const std::string& sql,
                                                         const std::vector<FieldValue>& params) {
    PgStatement stmt(*this, sql);
    stmt.execute(params);
    return textRows(stmt);
}

std::vector<std::string> PgConnection::listTables() {
    std::vector<std::string> names;
    for (auto& row : rows("select c.relname from pg_class c where c.relkind in ('r', 'p') "
                          "and pg_table_is_visible(c.oid) and c.relnamespace = current_schema()::regnamespace "
                          "order by c.relname",
                          {}))
        names.push_back(row[0]);
    return names;
}

std::vector<TableColumn> PgConnection::listColumns(const std::string& table) {
    std::vector<TableColumn> columns;
    const std::string sql = std::string(
                                "select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                                "coalesce(pg_get_expr(d.adbin, d.adrelid), '') from pg_attribute a "
                                "left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
                                "where a.attrelid = ") +
                            kTableOid + " and a.attnum > 0 and not a.attisdropped order by a.attnum";
    for (auto& row : rows(sql, {FieldValue(table)}))
        columns.push_back({row[0], row[1], row[2] == "1", sameName(row[3], table + "_" + row[0] + "_next()")});
    return columns;
}

std::vector<TableIndex> PgConnection::listIndexes(const std::string& table) {
    std::vector<TableIndex> indexes;
    std::string sql = std::string(
                          "select ic.relname, i.indisprimary, i.indisunique, i.indkey::text, i.indoption::text, "
                          "i.indexrelid::int8, coalesce(pg_get_expr(i.indpred, i.indrelid), '') from pg_index i join "
                          "pg_class ic on ic.oid = i.indexrelid "
                          "where i.indrelid = ") +
                      kTableOid + " order by i.indisprimary desc, ic.relname";
    for (auto& row : rows(sql, {FieldValue(table)})) {
        TableIndex index{row[0], row[1] == "1", row[2] == "1", false, {}};
        index.notNullColumn = notNullColumnOf(row[6]);
        auto keys = numbersOf(row[3]);
        for (int option : numbersOf(row[4])) index.descending = index.descending || (option & 1);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // a key that is an expression (lower(name)) is reported as the column it reads
            auto col =
                rows(std::string("select a.attname, pg_get_indexdef($3::int8::oid, $4, true) from pg_attribute a "
                                 "where a.attrelid = ") +
                         kTableOid +
                         " and a.attnum > 0 and not a.attisdropped and (a.attnum = $2 or ($2 = 0 and "
                         "pg_get_indexdef($3::int8::oid, $4, true) ~* ('\\m' || a.attname || '\\M'))) "
                         "order by a.attnum limit 1",
                     {FieldValue(table), FieldValue(keys[k]), FieldValue(row[5]), FieldValue(int(k + 1))});
            if (col.empty()) continue;
            index.columns.push_back(col[0][0]);
            index.caseInsensitive = index.caseInsensitive || col[0][1].rfind("lower(", 0) == 0;
        }
        indexes.push_back(std::move(index));
    }
    return indexes;
}

std::vector<ForeignKey> PgConnection::listForeignKeys(const std::string& table) {
    std::vector<ForeignKey> keys;
    std::string columnsOf =
        "(select string_agg(a.attname, ',' order by k.n) from unnest(%K) with ordinality k(num, n) "
        "join pg_attribute a on a.attrelid = %R and a.attnum = k.num)";
    auto listOf = [&](const char* key, const char* rel) {
        std::string s = columnsOf;
        s.replace(s.find("%K"), 2, key);
        s.replace(s.find("%R"), 2, rel);
        return s;
    };
    std::string sql = "select con.conname, src.relname, dst.relname, " + listOf("con.conkey", "con.conrelid") + ", " +
                      listOf("con.confkey", "con.confrelid") +
                      " from pg_constraint con join pg_class src on src.oid = con.conrelid "
                      "join pg_class dst on dst.oid = con.confrelid where con.contype = 'f' and (con.conrelid = " +
                      kTableOid + " or con.confrelid = " + kTableOid + ") order by con.conname";
    for (auto& row : rows(sql, {FieldValue(table)})) {
        ForeignKey key{row[0], row[1], row[2], {}, {}};
        std::stringstream from(row[3]), to(row[4]);
        for (std::string name; std::getline(from, name, ',');) key.columns.push_back(name);
        for (std::string name; std::getline(to, name, ',');) key.referencedColumns.push_back(name);
        keys.push_back(std::move(key));
    }
    return keys;
}
