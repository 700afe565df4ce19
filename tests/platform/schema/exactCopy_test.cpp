// Values survive a copy exactly: integers in the engine's full width, null as null, texts byte
// for byte, date-times to the millisecond, on each backend and from SQLite to PostgreSQL, on to
// a second PostgreSQL database and back. Source and destination are compared by a dump of
// their rows.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>

#include "tests/vok/TemporaryDirectory.h"
#include "SchemaBuilders.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"
#include "tests/platform/db/TestServer.h"

using namespace vok::vcl;
using namespace schema_test;

namespace {

// The rows of VALS, every value with its kind: N null, I integer, R floating point, S text,
// T date-time.
std::string dump(TDatabase& db) {
    // Every value gets a letter for its kind followed by '|', and each row ends with a newline.
    // Comparing two dumps therefore compares kind and text together; row 1 of portableRows gives
    // "I1|N|N|N|N|N|".
    auto rows = db.connection().prepare("select id, i, t, m, f, d from vals order by id");
    rows->execute({});
    std::string out;
    while (rows->fetch()) {
        for (std::size_t c = 0; c < 6; ++c) {
            const FieldValue v = rows->value(c);
            // The kinds are tried in order: null, integer, real, timestamp. Any other value counts
            // as text.
            if (v.isNull())
                out += "N";
            else if (v.integer())
                out += "I" + v.toSqlText();
            else if (v.real())
                out += "R" + v.toSqlText();
            else if (v.timestamp())
                out += "T" + v.toSqlText();
            else
                out += "S" + v.toSqlText();
            out += '|';
        }
        out += '\n';
    }
    return out;
}

void insert(TDatabase& db, const std::vector<FieldValue>& row) {
    // Uses ?1 to ?6 placeholders on the SQLite databases; insertPg writes $1 to $6 for the
    // PostgreSQL aliases.
    db.connection().prepare("insert into vals (id, i, t, m, f, d) values (?1, ?2, ?3, ?4, ?5, ?6)")->execute(row);
}

void insertPg(TDatabase& db, const std::vector<FieldValue>& row) {
    db.connection().prepare("insert into vals (id, i, t, m, f, d) values ($1, $2, $3, $4, $5, $6)")->execute(row);
}

}  // namespace

// The aliases file lists two SQLite databases, FIRST and LAST. When the test server is reachable
// it adds SERVER and SERVER_B, each on its own new schema. shape_ describes VALS, which database()
// creates in each database it opens.
class ExactCopy : public ::testing::Test {
protected:
    void SetUp() override {
        std::string aliases = "[FIRST]\ndriver=sqlite\npath=" + dir_.path("first.db") +
                              "\n[LAST]\ndriver=sqlite\npath=" + dir_.path("last.db") + "\n";
        if (server_.reachable()) {  // else the cases across backends skip and say so
            const std::string schema = TestServer::uniqueSchemaName("orvexact");
            for (const char* suffix : {"", "_b"}) server_.createSchema(schema + suffix);
            // The search_path option picks the schema for each alias, so both server aliases share
            // one server but keep separate VALS tables.
            aliases += "[SERVER]\ndriver=postgresql\noptions=-csearch_path=" + schema + "\n";
            aliases += "[SERVER_B]\ndriver=postgresql\noptions=-csearch_path=" + schema + "_b\n";
        }
        useAliasesFile(dir_.path("aliases.ini"), aliases);
        TableSchema& vals = shape_.getTable("VALS");
        field(vals, "ID", Bde::fldINT32);
        field(vals, "I", Bde::fldINT32);
        field(vals, "T", Bde::fldZSTRING, 255);
        field(vals, "M", Bde::fldBLOB, 1000);
        field(vals, "F", Bde::fldFLOAT);
        field(vals, "D", Bde::fldTIMESTAMP);
        // ID, field 1, gets the primary unique index and is made required.
        index(vals, "", true, true, {1});
        required(vals, 1);
    }
    void TearDown() override {
        // The databases are destroyed before the session is closed.
        databases_.clear();
        Session().Close();
        ::unsetenv("VOK_ALIASES");
    }

    // Each call makes a TDatabase named "exact_" plus the alias and creates VALS in it. Because
    // the object is kept through a unique_ptr in databases_, the returned reference stays valid
    // while later calls grow the vector.
    TDatabase& database(const std::string& alias) {
        auto db = std::make_unique<TDatabase>();
        db->DatabaseName("exact_" + alias);
        db->AliasName(alias);
        db->LoginPrompt(false);
        shape_.createTables(*db);
        databases_.push_back(std::move(db));
        return *databases_.back();
    }

    // Both shapes are read from their databases before copying. The count that copyDatabase
    // returns must equal the source's row count.
    static void copy(TDatabase& from, TDatabase& to) {
        DatabaseSchema source, destination;
        source.readFromDatabase(&from);
        destination.readFromDatabase(&to);
        EXPECT_EQ(destination.copyDatabase(source, nullptr), static_cast<int>(rowsOf(from)));
    }
    static std::size_t rowsOf(TDatabase& db) {
        auto count = db.connection().prepare("select count(*) from vals");
        count->execute({});
        count->fetch();
        // The dereference relies on count(*) coming back as an integer value.
        return static_cast<std::size_t>(*count->value(0).integer());
    }

    // Values every backend's columns hold: 32-bit integers at their ends.
    static std::vector<std::vector<FieldValue>> portableRows() {
        // The text holds CR LF, a tab, both quote kinds, a backslash and the sequence \N, all
        // characters that text-based transfers treat specially.
        const std::string awkward = "CR LF\r\ntab\tquotes ' \" back\\slash \\N";
        const std::string letters = "\xF0\x9F\x98\x80 \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84 \xE2\x82\xAC";
        return {
            {1, FieldValue(), FieldValue(), FieldValue(), FieldValue(), FieldValue()},
            {2, 0, "", "", 0.0, Timestamp{1900, 1, 1, 0, 0, 0, 0}},
            {3, 2147483647, awkward, awkward, 0.1, Timestamp{2024, 2, 29, 13, 14, 15, 16}},
            {4, -2147483647 - 1, letters, std::string(1000, 'x'), -1e300, Timestamp{9999, 12, 31, 23, 59, 59, 999}},
            {5, -1, " trailing blank ", "\n", 1.0 / 3, Timestamp{2000, 1, 1, 0, 0, 0, 1}},
        };
    }

    TemporaryDirectory dir_;
    DatabaseSchema shape_;
    TestServer server_;
    std::vector<std::unique_ptr<TDatabase>> databases_;
};

TEST_F(ExactCopy, SqliteKeepsSixtyFourBitIntegersAndEveryOtherValue) {
    TDatabase& first = database("FIRST");
    for (const auto& row : portableRows()) insert(first, row);
    // The four values lie outside 32 bits; their ids are 6 to 9, since rowsOf + 1 follows the 5
    // portable rows.
    for (long long wide : {2147483648LL, -2147483649LL, 1099511627776LL, 5000000000LL})
        insert(first, {FieldValue(static_cast<long long>(rowsOf(first) + 1)), FieldValue(wide), "", FieldValue(), 1.5,
                       FieldValue()});
    TDatabase& last = database("LAST");
    // LAST starts with a stale row 99. Equal dumps after the copy show that the copy removed it.
    insert(last, {99, 1, "stale", "", 0.0, FieldValue()});
    copy(first, last);
    EXPECT_EQ(dump(last), dump(first));
    // The 64-bit value must come back marked as an integer.
    EXPECT_NE(dump(last).find("I5000000000|"), std::string::npos);
}

TEST_F(ExactCopy, SqliteToPostgresqlAndBackChangesNothing) {
    ORV_SKIP_WITHOUT_SERVER(server_);
    TDatabase& first = database("FIRST");
    for (const auto& row : portableRows()) insert(first, row);
    TDatabase& server = database("SERVER");
    insertPg(server, {99, 1, "stale", "", 0.0, FieldValue()});
    TDatabase& otherServer = database("SERVER_B");
    TDatabase& last = database("LAST");
    // The values go SQLite to server, server to the second schema, then back to SQLite, and each
    // step is compared with the first dump.
    copy(first, server);
    EXPECT_EQ(dump(server), dump(first));
    copy(server, otherServer);
    EXPECT_EQ(dump(otherServer), dump(first));
    copy(otherServer, last);
    EXPECT_EQ(dump(last), dump(first));
    // The first 14 characters are row 1: "I1|" (3), five "N|" (10) and the newline.
    EXPECT_EQ(dump(last).substr(0, 14), "I1|N|N|N|N|N|\n") << "no null turned into an empty text";
}
