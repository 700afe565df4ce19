// The schema kit against real databases on both backends: reading the planner's tables,
// creating databases from a schema (checked with the backend's own client), emptying and
// copying in dependency order, progress and failures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "tests/platform/db/DbTestEnvironment.h"
#include "SchemaBuilders.h"
#include "platform/schema/ProgressLoger.h"

using namespace vok::vcl;
using namespace schema_test;
using vok::STRING;

namespace {

// The schema file lies two folders above the test data folder.
const std::string schemaFile = std::string(ORV_TEST_DATA_DIR) + "/../../data/ORVELLA.XML";

// Backends may report names in a different case, so names and log text are compared in upper case.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct RecordingLogger : ProgressLoger {
    // log points at out, so copy messages collect in out. Each showProgress call records "TABLE
    // tableCount totalCount".
    RecordingLogger() { log = &out; }
    void showProgress() override {
        shown.push_back(upper(table.toStdString()) + " " + std::to_string(tableCount) + " " +
                        std::to_string(totalCount));
    }
    std::ostringstream out;
    std::vector<std::string> shown;
};

// Runs a statement on a database.
void run(TDatabase& db, const std::string& sql) {
    // The query is found through the database's name. The tests expect a failing statement to
    // reach the caller as EDatabaseError.
    TQuery q;
    q.DatabaseName(db.DatabaseName());
    q.SQL().Add(sql);
    q.ExecSQL();
}

// The rows of a query as "a,b;c,d;", a null as "~".
std::string rows(TDatabase& db, const std::string& sql) {
    TQuery q;
    q.DatabaseName(db.DatabaseName());
    q.SQL().Add(sql);
    std::string out;
    for (q.Open(); !q.Eof(); q.Next()) {
        // A null is written as "~", so it can be told apart from an empty text.
        for (int i = 0; i < q.FieldCount(); ++i) out += (q.Fields(i).IsNull() ? "~" : q.Fields(i).AsUtf8()) + ",";
        out.back() = ';';
    }
    return out;
}

}  // namespace

// Besides the planner database TESTDB, two empty databases FIRST and SECOND; scripts go to
// the test's own folder.
class SchemaDb : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        db_.reset();
        // On SQLite, TESTDB is dir_//test.db and FIRST is dir_/_first.db. TEMP, set next, sends
        // the administration program's scripts into dir_, where keptFile looks for them.
        useAliases(alias("TESTDB", "") + alias("FIRST", "_first") + alias("SECOND", "_second"));
        ::setenv("TEMP", dir_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TEMP");
        DbTest::TearDown();
    }

    std::string alias(const std::string& name, const std::string& suffix) {
        // The path is dir_ + "/" + suffix + ".db": suffix "_first" gives dir_/_first.db, the same
        // file client opens, while an empty suffix gives dir_//test.db.
        if (!isPostgres())
            return "[" + name + "]\ndriver=sqlite\npath=" + dir_ + "/" + (suffix.empty() ? "/test" : suffix) + ".db\n";
        // TESTDB uses the existing schema_; FIRST and SECOND each get a new schema with their
        // suffix.
        if (!suffix.empty()) server_->createSchema(schema_ + suffix);
        return "[" + name + "]\ndriver=postgresql\noptions=-csearch_path=" + schema_ + suffix + "\n";
    }

    // The type comes from FIRST's driver name; all aliases share one backend.
    std::uint8_t databaseType() { return getDatabaseType(STRING::fromUtf8(Session().GetAliasDriverName("FIRST"))); }

    DBconnector connector(const char* aliasName) {
        DBconnector c;
        c.alias = aliasName;
        return c;
    }

    // A query run by the backend's own command-line client on the alias's database.
    std::string client(const std::string& suffix, const std::string& sql) {
        // psql is run with -X (no startup file), -A (unaligned), -t (tuples only), -q (quiet) and
        // commas between fields; sqlite3 opens the suffix's file. Both print one line per row,
        // e.g. "1\n".
        const std::string command =
            isPostgres() ? "PGOPTIONS='-csearch_path=" + schema_ + suffix + "' psql -XAtq -F, -c \"" + sql + "\""
                         : "sqlite3 -separator , " + dir_ + "/" + suffix + ".db \"" + sql + "\"";
        std::string out;
        // Error output is merged, so a client error shows up in the compared text. If popen fails,
        // the result is "".
        if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
            ::pclose(pipe);
        }
        return out;
    }
};

TEST_P(SchemaDb, ReadsThePlannerTablesFromTheEngine) {
    TDatabase db;
    // connect returns the database it connected, and names it "TESTDBtheDatabase".
    ASSERT_EQ(connector("TESTDB").connect(&db, false), &db);
    EXPECT_EQ(db.DatabaseName(), "TESTDBtheDatabase");
    DatabaseSchema s;
    s.readFromDatabase(&db);
    EXPECT_EQ(s.connection(), &db);
    EXPECT_FALSE(s.ownsConnection());
    // Reading from the engine leaves dbVersion at -1, unlike the schema file's 1.
    EXPECT_EQ(s.dbVersion, -1);
    std::string names;
    for (const TableSchema& t : s.tables) names += upper(t.name.toStdString()) + " ";
    // The nine tables are expected in name order.
    EXPECT_EQ(names, "ACLS ACTIVITIES CONFIG ORVELLA PROJECT RECURRING USER_TAB U_MEMBER U_RIGHTS ");
    const TableSchema& project = s.getTable("PROJECT");
    ASSERT_EQ(project.fields.getCount(), 2u);
    EXPECT_EQ(project.findField("name")->iFldType, Bde::fldZSTRING);
    EXPECT_EQ(project.findField("name")->iUnits1, 64);
    ASSERT_NE(project.findPrimaryIndex(), nullptr);
    EXPECT_EQ(project.findPrimaryIndex()->aiKeyFld[0], 1);
    ASSERT_NE(project.findValidity("NAME"), nullptr);
    EXPECT_TRUE(project.findValidity("NAME")->bRequired);
}

TEST_P(SchemaDb, ConnectPassesOnWhatTheLoginSupplied) {
    const std::string password = serverPassword();
    struct Case {
        const char* user;
        std::string password;
        std::string params;
        bool prompt;
    } cases[] = {
        {"", "", "", true},
        {"", password, "PASSWORD=" + password + "\n", false},
        {"anna", "", "USER NAME=anna\n", true},
    };
    for (const Case& c : cases) {
        // On PostgreSQL the case with a user name is skipped.
        if (isPostgres() && *c.user) continue;  // the test server knows no such user
        DBconnector login = connector("TESTDB");
        login.user = c.user;
        login.password = c.password.c_str();
        TDatabase db;
        login.connect(&db, true);
        EXPECT_TRUE(db.Connected());
        EXPECT_TRUE(db.Exclusive());
        EXPECT_EQ(db.Params().Text(), c.params) << c.user << c.password;
        EXPECT_EQ(db.LoginPrompt(), c.prompt) << c.user << c.password;
    }
}

TEST_P(SchemaDb, SchemaFileMatchesThePlannerTables) {
    DatabaseSchema reference;
    reference.readFromXmlFile(STRING::fromUtf8(schemaFile));
    EXPECT_EQ(reference.tables.getCount(), 9u);
    EXPECT_EQ(reference.dbVersion, 1);
    TDatabase db;
    connector("TESTDB").connect(&db, false);
    DatabaseSchema actual;
    actual.readFromDatabase(&db);
    // compare returns an empty text when the two schemas agree.
    EXPECT_EQ(actual.compare(reference).toStdString(), "");
}

TEST_P(SchemaDb, CreatesAWorkingPlannerDatabaseFromTheSchemaFile) {
    DatabaseSchema reference;
    reference.readFromXmlFile(STRING::fromUtf8(schemaFile));
    // The drop script is written before creation; both scripts land in dir_ through TEMP.
    reference.writeDropScript(connector("FIRST"), databaseType());
    reference.createDatabase(connector("FIRST"), databaseType());
    // After createDatabase the schema object holds the new connection itself.
    ASSERT_TRUE(reference.ownsConnection());
    TDatabase& created = *reference.connection();

    // the backend's own client sees the tables and the version row
    EXPECT_EQ(client("_first", "select int_value from config where entry_name = 'dbVersion'"), "1\n");
    EXPECT_EQ(client("_first", "select count(*) from user_tab"), "0\n");

    DatabaseSchema actual;
    actual.readFromDatabase(&created);
    EXPECT_EQ(actual.compare(reference).toStdString(), "");

    // the planner's keys hold
    run(created, "insert into u_rights (user_id, group_id) values (5, 7)");
    // The repeated pair breaks u_rights's key. The project insert fails because NAME is required.
    EXPECT_THROW(run(created, "insert into u_rights (user_id, group_id) values (5, 7)"), EDatabaseError);
    EXPECT_THROW(run(created, "insert into project (id) values (1)"), EDatabaseError);

    const std::string script = fileText(keptFile(dir_, "FIRST.sql"));
    // rfind with position 0 is 0 only when the script starts with this text.
    EXPECT_EQ(script.rfind("CREATE TABLE ACLS (ORVELLAR_ID INTEGER NOT NULL,", 0), 0u) << script;
    // Statements are separated by lines holding "/".
    EXPECT_NE(script.find("\n/\nINSERT INTO CONFIG ( ENTRY_NAME, INT_VALUE ) VALUES ('dbVersion', 1)\n/\n"),
              std::string::npos);
    EXPECT_NE(fileText(keptFile(dir_, "FIRST_drop.sql")).find("DROP TABLE USER_TAB\n/\n"), std::string::npos);
}

TEST_P(SchemaDb, FailedCreationLeavesNothingAndIsReported) {
    DatabaseSchema s;
    s.dbVersion = 3;
    field(s.getTable("A"), "X", Bde::fldINT32);
    index(s.getTable("A"), "DUP", false, false, {1});
    field(s.getTable("B"), "Y", Bde::fldINT32);
    // Creating the second DUP index must fail. The empty table list afterwards shows that table A,
    // created earlier in the same run, was removed again.
    index(s.getTable("B"), "DUP", false, false, {1});  // index names are unique in a database
    EXPECT_THROW(s.createDatabase(connector("FIRST"), databaseType()), EDatabaseError);
    TDatabase db;
    connector("FIRST").connect(&db, false);
    EXPECT_TRUE(db.connection().listTables().empty());
}

// PROJECT <- ACTIVITIES and BOOKS <- CHAPTERS (foreign keys the engine enforces) and NOTES.
class SchemaCopy : public SchemaDb {
protected:
    // destination selects the second shape: NOTES has EXTRA instead of N, and only the destination
    // has ONLY_DEST. CHAPTERS has no primary index.
    static void shape(DatabaseSchema& s, bool destination) {
        projectsAndActivities(s);
        TableSchema& books = s.getTable("BOOKS");
        field(books, "ID", Bde::fldINT32);
        index(books, "", true, true, {1});
        link(books, "CH_BOOK_FK", 0, "CHAPTERS", {1}, {2});
        TableSchema& chapters = s.getTable("CHAPTERS");
        field(chapters, "ID", Bde::fldINT32);
        field(chapters, "BOOK", Bde::fldINT32);
        link(chapters, "CH_BOOK_FK", 1, "BOOKS", {2}, {1});
        TableSchema& notes = s.getTable("NOTES");
        field(notes, "ID", Bde::fldINT32);
        field(notes, "NOTE", Bde::fldZSTRING, 20);
        field(notes, "AMOUNT", Bde::fldFLOAT);
        field(notes, "AT", Bde::fldTIMESTAMP);
        // the destination lacks N and has EXTRA; only it has ONLY_DEST
        field(notes, destination ? "EXTRA" : "N", Bde::fldINT32);
        if (destination) field(s.getTable("ONLY_DEST"), "ID", Bde::fldINT32);
    }

    void SetUp() override {
        SchemaDb::SetUp();
        if (IsSkipped()) return;
        shape(sourceShape, false);
        // sourceShape keeps the FIRST connection and destinationShape the SECOND one, which
        // first() and second() return.
        sourceShape.createDatabase(connector("FIRST"), databaseType());
        shape(destinationShape, true);
        destinationShape.createDatabase(connector("SECOND"), databaseType());
    }
    TDatabase& first() { return *sourceShape.connection(); }
    TDatabase& second() { return *destinationShape.connection(); }

    DatabaseSchema sourceShape, destinationShape;
};

TEST_P(SchemaCopy, CopiesMastersFirstAfterEmptyingDependentsFirst) {
    // Source rows: project 2, activities 3, books 1, chapters 2, notes 2, 10 in all, which
    // copyDatabase must return. Activity 12 has a null project.
    for (const char* sql :
         {"insert into project (id, name) values (1, 'Alpha')", "insert into project (id, name) values (2, 'Beta')",
          "insert into activities (id, project) values (10, 2)", "insert into activities (id, project) values (11, 1)",
          "insert into activities (id, project) values (12, null)", "insert into books (id) values (1)",
          "insert into chapters (id, book) values (1, 1)", "insert into chapters (id, book) values (2, 1)",
          "insert into notes (id, note, amount, at, n) values (1, null, null, null, null)",
          "insert into notes (id, note, amount, at, n) values (2, 'x', 2.5, '2024-02-29 13:14:15.016', 7)"})
        run(first(), sql);
    // old rows whose links only allow emptying dependents first
    for (const char* sql : {"insert into project (id, name) values (9, 'Old')",
                            "insert into activities (id, project) values (90, 9)", "insert into books (id) values (9)",
                            "insert into chapters (id, book) values (90, 9)", "insert into only_dest (id) values (1)"})
        run(second(), sql);

    DatabaseSchema source, destination;
    source.readFromDatabase(&first());
    destination.readFromDatabase(&second());
    RecordingLogger logger;
    EXPECT_EQ(destination.copyDatabase(source, &logger), 10);

    // One log line per copied table, masters before their dependents. ONLY_DEST has no source and
    // gets no line.
    EXPECT_EQ(upper(logger.out.str()),
              "COPY TABLE PROJECT 2 RECORD(S)\nCOPY TABLE ACTIVITIES 3 RECORD(S)\nCOPY TABLE BOOKS 1 RECORD(S)\n"
              "COPY TABLE CHAPTERS 2 RECORD(S)\nCOPY TABLE NOTES 2 RECORD(S)\n");
    // totalCount at the start of each table is the sum of the rows copied before it: 0, then 2,
    // 2+3=5, 5+1=6, 6+2=8.
    EXPECT_EQ(logger.shown,
              (std::vector<std::string>{"PROJECT 0 0", "ACTIVITIES 0 2", "BOOKS 0 5", "CHAPTERS 0 6", "NOTES 0 8"}));
    EXPECT_EQ(rows(second(), "select id, name from project order by id"), "1,Alpha;2,Beta;");
    EXPECT_EQ(rows(second(), "select id, project from activities order by id"), "10,2;11,1;12,~;");
    EXPECT_EQ(rows(second(), "select id, book from chapters order by id"), "1,1;2,1;");
    // nulls stay null, texts too; EXTRA has no source column
    EXPECT_EQ(rows(second(), "select id, note, amount, extra from notes where id = 1"), "1,~,~,~;");
    EXPECT_EQ(rows(second(), "select id, note from notes where amount = 2.5 and extra is null"), "2,x;");
    // The date-time is compared through the same query on both databases.
    EXPECT_EQ(rows(second(), "select at from notes where id = 2"), rows(first(), "select at from notes where id = 2"));
    // ONLY_DEST was emptied although nothing was copied into it.
    EXPECT_EQ(rows(second(), "select count(*) from only_dest"), "0;");

    // Afterwards every table is expected marked done and left with 0 rows.
    destination.emptyDatabase();
    for (const TableSchema& t : destination.tables) {
        EXPECT_TRUE(t.done);
        EXPECT_EQ(rows(second(), "select count(*) from " + t.name.toStdString()), "0;") << t.name.toStdString();
    }
}

// A source that skips odd ids, and a destination that fails on the second record of T3.
struct FilteringSchema : DatabaseSchema {
    bool acceptRecord(const vok::vcl::CopiedRecord& source, const STRING&) override {
        // Of ids 1 to 4 this keeps 2 and 4, so 2 records per table.
        return *source.find("ID")->integer() % 2 == 0;
    }
};
struct FailingSchema : DatabaseSchema {
    void beforePost(vok::vcl::CopiedRecord& destination, const STRING& name) override {
        // The table name is compared as a CI_STRING with "T3", and the throw comes on the second
        // record posted to it.
        if (vok::CI_STRING(name) == "T3" && ++posted == 2) throw EDatabaseError("refused");
        DatabaseSchema::beforePost(destination, name);
    }
    int posted = 0;
};

TEST_P(SchemaDb, FailureInTheThirdTableLeavesTheDestinationAsItWas) {
    DatabaseSchema shape;
    for (const char* name : {"T1", "T2", "T3"}) field(shape.getTable(name), "ID", Bde::fldINT32);
    shape.createDatabase(connector("FIRST"), databaseType());
    TDatabase& from = *shape.connection();
    for (const char* table : {"t1", "t2", "t3"})
        for (int id = 1; id <= 4; ++id)
            run(from, std::string("insert into ") + table + " (id) values (" + std::to_string(id) + ")");
    DatabaseSchema target;
    target.getTable("T1");
    target.getTable("T2");
    target.getTable("T3");
    for (TableSchema& t : target.tables) field(t, "ID", Bde::fldINT32);
    target.createDatabase(connector("SECOND"), databaseType());
    for (const char* table : {"t1", "t2", "t3"})
        run(*target.connection(), std::string("insert into ") + table + " (id) values (9)");

    FilteringSchema source;
    source.readFromDatabase(&from);
    FailingSchema destination;
    destination.readFromDatabase(target.connection());
    RecordingLogger logger;
    // T1 and T2 each copy 2 records, then T3 fails. Every table still holds only its row 9, so the
    // emptying and the copying are undone together, and neither database stays in a transaction.
    EXPECT_THROW(destination.copyDatabase(source, &logger), EDatabaseError);
    EXPECT_EQ(upper(logger.out.str()), "COPY TABLE T1 2 RECORD(S)\nCOPY TABLE T2 2 RECORD(S)\nCOPY TABLE T3 ERROR\n");
    TDatabase& to = *target.connection();
    for (const char* table : {"t1", "t2", "t3"})
        EXPECT_EQ(rows(to, std::string("select id from ") + table), "9;") << "emptied and filled in one transaction";
    EXPECT_FALSE(to.InTransaction());
    EXPECT_FALSE(from.InTransaction()) << "the source's snapshot ends too";
}

TEST_P(SchemaDb, ProgressEveryThousandRecords) {
    DatabaseSchema shape;
    field(shape.getTable("BIG"), "ID", Bde::fldINT32);
    shape.createDatabase(connector("FIRST"), databaseType());
    // The recursive query inserts ids 1 to 2500.
    run(*shape.connection(),
        "insert into big (id) with recursive c(x) as (select 1 union all select x + 1 from c where x < 2500) select x "
        "from c");
    DatabaseSchema target;
    field(target.getTable("BIG"), "ID", Bde::fldINT32);
    target.createDatabase(connector("SECOND"), databaseType());

    DatabaseSchema source;
    source.readFromDatabase(shape.connection());
    RecordingLogger logger;
    logger.totalCount = 500;  // a copy already under way
    EXPECT_EQ(target.copyTable(source, "BIG", &logger), 2500);
    // Progress comes at records 0, 1000 and 2000, each shown with totalCount = 500 + tableCount.
    EXPECT_EQ(logger.shown, (std::vector<std::string>{"BIG 0 500", "BIG 1000 1500", "BIG 2000 2500"}));
    EXPECT_EQ(logger.out.str(), "Copy table BIG 2500 record(s)\n");
    // 1 + ... + 2500 = 2500 * 2501 / 2 = 3126250.
    EXPECT_EQ(rows(*target.connection(), "select count(*), sum(id) from big"), "2500,3126250;");
}

// The kit copies user rows as they are; the administration program's own rule for them
// (OrvellarSchema: no type makes a user, no permissions every right) is shown by its Backup in
// tests/dbadmin/actions_test.cpp.
TEST_P(SchemaDb, CopiedUsersKeepTheirEmptyTypeAndPermissions) {
    {
        // Inside a block, so planner is gone before the schemas are created.
        TDatabase planner;
        connector("TESTDB").connect(&planner, false);
        run(planner, "insert into user_tab (id, username) values (1, 'anna')");
        run(planner, "insert into user_tab (id, type, username, permissions) values (2, 1, 'team', 0)");
    }
    {
        DatabaseSchema reference;
        reference.readFromXmlFile(STRING::fromUtf8(schemaFile));
        reference.createDatabase(connector("FIRST"), databaseType());
        reference.createDatabase(connector("SECOND"), databaseType());  // replaces its connection
    }
    TDatabase planner, copy;
    connector("TESTDB").connect(&planner, false);
    connector("SECOND").connect(&copy, true);
    DatabaseSchema source, destination;
    source.readFromDatabase(&planner);
    destination.readFromDatabase(&copy);
    destination.copyDatabase(source, nullptr);
    // User 1 had no type or permissions and keeps both null; user 2 keeps 1 and 0.
    EXPECT_EQ(rows(copy, "select id, type, permissions from user_tab order by id"), "1,~,~;2,1,0;");
}

// An older database whose appointments have no key of their own: the destination numbers them
// as it numbers an insert without one.
TEST_P(SchemaDb, AnAutomaticKeyTheSourceLacksTakesTheDestinationsDefault) {
    {
        DatabaseSchema reference;
        reference.readFromXmlFile(STRING::fromUtf8(schemaFile));
        reference.createDatabase(connector("SECOND"), databaseType());
    }
    TDatabase older, copy;
    connector("FIRST").connect(&older, false);
    // The table is created in FIRST without an ID column.
    run(older,
        "create table orvella (USERID integer not null, STARTDATE timestamp(3) not null, ENDDATE timestamp(3) not "
        "null, TITLE varchar(64) not null)");
    for (const char* title : {"a", "b"})
        run(older, std::string("insert into orvella values (1, '2024-05-01 10:00:00.000', '2024-05-01 "
                               "11:00:00.000', '") +
                       title + "')");
    connector("SECOND").connect(&copy, true);
    DatabaseSchema source, destination;
    source.readFromDatabase(&older);
    destination.readFromDatabase(&copy);
    EXPECT_EQ(destination.copyDatabase(source, nullptr), 2);
    // The destination numbers the two rows 1 and 2, and alarmdate stays null.
    EXPECT_EQ(rows(copy, "select id, title, alarmdate from orvella order by id"), "1,a,~;2,b,~;");
}

ORV_BOTH_BACKENDS(SchemaDb);
ORV_BOTH_BACKENDS(SchemaCopy);
