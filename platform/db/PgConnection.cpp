#include "platform/db/PgConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <sstream>

#include "platform/db/Exception.h"
#include "platform/db/SqlText.h"
#include "platform/db/TypeNames.h"

namespace {

// Type ids of the server's built-in types.
enum : Oid { BOOLOID = 16, INT8OID = 20, INT2OID = 21, INT4OID = 23, TEXTOID = 25, FLOAT4OID = 700,
             FLOAT8OID = 701, VARCHAROID = 1043, DATEOID = 1082, TIMESTAMPOID = 1114, NUMERICOID = 1700 };

std::string trimmed(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

ColumnInfo columnOf(const PGresult* res, int i) {
    ColumnInfo c{PQfname(res, i), ftUnknown, 0};
    switch (PQftype(res, i)) {
        case BOOLOID: c.type = ftBoolean; break;
        case INT2OID: c.type = ftSmallint; break;
        case INT4OID:
        case INT8OID: c.type = ftInteger; break;
        case FLOAT4OID:
        case FLOAT8OID:
        case NUMERICOID: c.type = ftFloat; break;
        case VARCHAROID:
            c.type = ftString;
            c.size = PQfmod(res, i) > 4 ? PQfmod(res, i) - 4 : 0;  // the modifier counts a 4-byte header
            break;
        case TEXTOID: c.type = ftMemo; break;
        case DATEOID: c.type = ftDate; break;
        case TIMESTAMPOID: c.type = ftDateTime; break;
        default: break;
    }
    return c;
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

private:
    PGresult* r_ = nullptr;
};

PgResult run(pg_conn* conn, const std::string& sql, const std::vector<FieldValue>& params) {
    std::vector<std::string> texts;
    std::vector<const char*> values;
    texts.reserve(params.size());
    for (const auto& p : params) texts.push_back(p.toSqlText());
    for (std::size_t i = 0; i < params.size(); ++i) values.push_back(params[i].isNull() ? nullptr : texts[i].c_str());
    PgResult res(PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                              nullptr, 0));
    auto status = PQresultStatus(res.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const char* primary = PQresultErrorField(res.get(), PG_DIAG_MESSAGE_PRIMARY);
        DatabaseError(trimmed(primary ? primary : PQerrorMessage(conn)));
    }
    return res;
}

// The whole result is on the client after the call; rows are handed out as the cursor moves.
class PgStatement : public Statement {
public:
    PgStatement(pg_conn* conn, std::string sql) : conn_(conn), sql_(std::move(sql)) {}

    void execute(const std::vector<FieldValue>& params) override {
        res_ = run(conn_, sql_, params);
        row_ = -1;
        columns_.clear();
        for (int i = 0, n = PQnfields(res_.get()); i < n; ++i) columns_.push_back(columnOf(res_.get(), i));
        const char* tuples = PQcmdTuples(res_.get());
        affected_ = *tuples ? std::atol(tuples) : 0;
    }

    bool fetch() override { return res_.get() && ++row_ < PQntuples(res_.get()); }

    const std::vector<ColumnInfo>& columns() const override { return columns_; }

    FieldValue value(std::size_t column) const override {
        int c = static_cast<int>(column);
        if (PQgetisnull(res_.get(), row_, c)) return FieldValue();
        std::string_view text(PQgetvalue(res_.get(), row_, c), static_cast<std::size_t>(PQgetlength(res_.get(), row_, c)));
        switch (PQftype(res_.get(), c)) {
            case BOOLOID: return FieldValue(text == "t");
            case INT2OID:
            case INT4OID:
            case INT8OID: {
                long long v = 0;
                std::from_chars(text.data(), text.data() + text.size(), v);
                return FieldValue(v);
            }
            case FLOAT4OID:
            case FLOAT8OID:
            case NUMERICOID: {
                double v = 0;
                std::from_chars(text.data(), text.data() + text.size(), v);
                return FieldValue(v);
            }
            case DATEOID:
            case TIMESTAMPOID:
                if (auto t = parseTimestamp(text)) return FieldValue(*t);
                break;
            default: break;
        }
        return FieldValue(std::string(text));
    }

    long rowsAffected() const override { return affected_; }

private:
    pg_conn* conn_;
    std::string sql_;
    PgResult res_;
    int row_ = -1;
    std::vector<ColumnInfo> columns_;
    long affected_ = 0;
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

PgConnection::PgConnection(const std::vector<std::pair<std::string, std::string>>& keywords) {
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : keywords) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string message = trimmed(PQerrorMessage(conn_));
        PQfinish(conn_);
        DatabaseError(message);
    }
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    try {
        run(conn_, "set datestyle to ISO, YMD", {});
        run(conn_, "set extra_float_digits to 3", {});
    } catch (...) {
        PQfinish(conn_);
        throw;
    }
}

PgConnection::~PgConnection() { PQfinish(conn_); }

std::unique_ptr<Statement> PgConnection::prepare(const std::string& sql) {
    return std::make_unique<PgStatement>(conn_, sql);
}

void PgConnection::begin() { run(conn_, "begin", {}); }
void PgConnection::commit() { run(conn_, "commit", {}); }
void PgConnection::rollback() { run(conn_, "rollback", {}); }
std::int64_t PgConnection::lastInsertKey() { return 0; }

std::vector<std::vector<std::string>> PgConnection::rows(const std::string& sql, const std::vector<FieldValue>& params) {
    PgStatement stmt(conn_, sql);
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
    const std::string sql = std::string("select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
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
    std::string sql = std::string("select ic.relname, i.indisprimary, i.indisunique, i.indkey::text, i.indoption::text, "
                                  "i.indexrelid::int8 from pg_index i join pg_class ic on ic.oid = i.indexrelid "
                                  "where i.indrelid = ") +
                      kTableOid + " order by i.indisprimary desc, ic.relname";
    for (auto& row : rows(sql, {FieldValue(table)})) {
        TableIndex index{row[0], row[1] == "1", row[2] == "1", false, {}};
        auto keys = numbersOf(row[3]);
        for (int option : numbersOf(row[4])) index.descending = index.descending || (option & 1);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // a key that is an expression (lower(name)) is reported as the column it reads
            auto col = rows(std::string("select a.attname, pg_get_indexdef($3::int8::oid, $4, true) from pg_attribute a "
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
    std::string columnsOf = "(select string_agg(a.attname, ',' order by k.n) from unnest(%K) with ordinality k(num, n) "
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
