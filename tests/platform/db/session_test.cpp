// Aliases, the session and opening databases by alias.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/db/Catalogue.h"
#include "platform/db/Exception.h"
#include "platform/db/PgConnection.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"
#include "tests/platform/db/TestServer.h"
#include "tests/vok/TemporaryDirectory.h"
#include "vok/messageLanguage.h"

// Fixture for the session tests; the session is global (Session()), so each test works in its own
// temporary folder and puts back the three environment variables it may change.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = folder_.getRoot();
        // An unset variable is saved as nullopt, so TearDown can unset it again rather than set it
        // to empty text.
        for (const char* name : {"VOK_ALIASES", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        // The session is closed first, so nothing one test loaded carries into the next before the
        // variables are put back.
        Session().Close();
        for (auto& [name, value] : saved_) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    // An aliases file readable by its owner alone, as one holding a password must be.
    void aliases(const std::string& text, std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                                        std::filesystem::perms::owner_write) {
        // The temporary ofstream writes and closes the file at the end of this statement, before
        // its mode is set and the session reads it.
        std::ofstream(dir_ + "/aliases.ini") << text;
        std::filesystem::permissions(dir_ + "/aliases.ini", mode);
        ::setenv("VOK_ALIASES", (dir_ + "/aliases.ini").c_str(), 1);
        // Closing and opening again makes the session read the new file; a refused file throws out
        // of this function, which APasswordOthersCanReadIsRefused catches around aliases().
        Session().Close();
        Session().Open();
    }

    // The alias LOCAL on an SQLite file <name>.db of the test's folder, a database named <name>
    // on it, and a query that has run the statements.
    struct LocalDatabase {
        // db is declared before q, so q is destroyed first, before the database it names.
        TDatabase db;
        TQuery q;
        // Writing the aliases file replaces any file written earlier in the test; the statements
        // then run in the given order.
        LocalDatabase(SessionTest& test, const std::string& name, std::initializer_list<const char*> statements) {
            test.aliases("[LOCAL]\ndriver=sqlite\npath=" + test.dir_ + "/" + name + ".db\n");
            db.DatabaseName(name);
            db.AliasName("LOCAL");
            q.DatabaseName(name);
            for (const char* sql : statements) run(sql);
        }
        // Replaces the text and executes it; a failing statement throws to the caller.
        void run(const std::string& sql) {
            q.SQL().Text(sql);
            q.ExecSQL();
        }
        // The table name is pasted into the text, not bound, because a table name cannot be a
        // parameter.
        int count(const std::string& table) {
            q.SQL().Text("select count(*) from " + table);
            q.Open();
            return q.Fields(0).AsInteger();
        }
    };

    // Deletes the folder and its files when the fixture ends.
    TemporaryDirectory folder_;
    std::string dir_;
    // The names point at the string literals listed in SetUp, so they remain valid until TearDown.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(SessionTest, DefaultAliasesAreThePlannersSqliteFiles) {
    ::unsetenv("VOK_ALIASES");
    ::setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    // The variables are set before the session opens again, so the default aliases are placed
    // under the new data folder.
    Session().Close();
    Session().Open();
    struct Case {
        const char* alias;
        const char* file;  // nullptr: no such alias
    } cases[] = {
        {"ORVELLA", "/data/vok/orvella.db"},
        {"orvella_local", "/data/vok/orvella_local.db"},
        {"ORVELLA_BACKUP", "/data/vok/orvella_backup.db"},
        {"ORVELLA_OLD", nullptr},
    };
    // Alias names match in any case; the files go under data/vok named after the alias in lower
    // case, and an unknown alias is not an alias at all, so asking for its driver throws.
    for (const auto& c : cases) {
        EXPECT_EQ(Session().IsAlias(c.alias), c.file != nullptr) << c.alias;
        if (!c.file) {
            EXPECT_THROW(Session().GetAliasDriverName(c.alias), EDatabaseError);
            continue;
        }
        EXPECT_EQ(Session().GetAliasDriverName(c.alias), "SQLITE");
        EXPECT_EQ(Session().alias(c.alias).path, dir_ + c.file);
    }
    // the first open makes the directory and the file
    TDatabase db;
    db.DatabaseName("probe");
    db.AliasName("ORVELLA_LOCAL");
    // Neither data/vok nor the file exists yet; opening the database makes both.
    db.Open();
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/data/vok/orvella_local.db"));
}

TEST_F(SessionTest, AliasFileSectionsAndKeywords) {
    // The file mixes # and ; comment lines, a blank line, and spaces around =; the driver name in
    // any case is reported in upper case, and the keywords other than driver are kept as pairs in
    // file order.
    aliases(
        "# team database\n[ORVELLA]\ndriver = PostgreSQL\nhost=db.example\ndbname=orvella\n\n"
        "[ORVELLA_LOCAL]\ndriver=sqlite\npath=" +
        dir_ + "/local.db\n; comment\n");
    EXPECT_EQ(Session().GetAliasDriverName("Orvella"), "POSTGRESQL");
    const AliasDefinition& team = Session().alias("ORVELLA");
    EXPECT_EQ(team.keywords,
              (std::vector<std::pair<std::string, std::string>>{{"host", "db.example"}, {"dbname", "orvella"}}));
    EXPECT_EQ(Session().alias("orvella_local").path, dir_ + "/local.db");
}

TEST_F(SessionTest, AliasesTheFileLeavesOutKeepTheirDefaults) {
    // A team's file that names only the shared database.
    ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    // The section is written [orvella] yet replaces the default ORVELLA, so section names ignore
    // case; the defaults the file does not name stay, and TEAM_EXTRA is added.
    aliases("[orvella]\ndriver=postgresql\nhost=db.example\ndbname=orvella\n[TEAM_EXTRA]\ndriver=sqlite\npath=" + dir_ +
            "/extra.db\n");
    struct Case {
        const char* alias;
        const char* driver;  // nullptr: no such alias
        std::string path;
    } cases[] = {
        {"ORVELLA", "POSTGRESQL", ""},
        {"ORVELLA_LOCAL", "SQLITE", dir_ + "/data/vok/orvella_local.db"},
        {"orvella_backup", "SQLITE", dir_ + "/data/vok/orvella_backup.db"},
        {"TEAM_EXTRA", "SQLITE", dir_ + "/extra.db"},
        {"ORVELLA_OLD", nullptr, ""},
    };
    for (const auto& c : cases) {
        // ASSERT here, because alias() is only asked for names that exist.
        ASSERT_EQ(Session().IsAlias(c.alias), c.driver != nullptr) << c.alias;
        if (!c.driver) continue;
        EXPECT_EQ(Session().GetAliasDriverName(c.alias), c.driver) << c.alias;
        EXPECT_EQ(Session().alias(c.alias).path, c.path) << c.alias;
    }
    // The file's section replaces the default of that name whole: no path of the default is left.
    EXPECT_EQ(Session().alias("ORVELLA").keywords,
              (std::vector<std::pair<std::string, std::string>>{{"host", "db.example"}, {"dbname", "orvella"}}));
}

TEST_F(SessionTest, APasswordOthersCanReadIsRefused) {
    using std::filesystem::perms;
    // Readable by group and others; the last three cases show that a password read only by its
    // owner is accepted, and that passfile or a URI with a user and no password is not treated as
    // a password.
    const perms readable = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
    struct Case {
        const char* text;
        perms mode;
        bool refused;
    } cases[] = {
        {"[ORVELLA]\ndriver=postgresql\npassword=geheim\n", readable, true},
        {"[ORVELLA]\ndriver=postgresql\nPassword = geheim\n", perms::owner_read | perms::group_read, true},
        {"[ORVELLA]\ndriver=postgresql\ndbname=host=db password=geheim\n", readable, true},
        {"[ORVELLA]\ndriver=postgresql\ndbname=postgresql://anna:geheim@db/orvella\n", readable, true},
        {"[ORVELLA]\ndriver=postgresql\npassword=geheim\n", perms::owner_read | perms::owner_write, false},
        {"[ORVELLA]\ndriver=postgresql\nhost=db\npassfile=/home/anna/.pgpass\n", readable, false},
        {"[ORVELLA]\ndriver=postgresql\ndbname=postgresql://anna@db/orvella\n", readable, false},
    };
    for (const auto& c : cases) {
        try {
            // For a refused file aliases() throws, so the EXPECT_FALSE below is reached only when
            // the file was accepted.
            aliases(c.text, c.mode);
            EXPECT_FALSE(c.refused) << c.text;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(c.refused) << c.text;
            EXPECT_NE(std::string(e.what()).find("other users can read it"), std::string::npos) << e.what();
            // The message must name the reason but not contain the password text itself.
            EXPECT_EQ(std::string(e.what()).find("geheim"), std::string::npos) << "the password is never shown";
        }
    }
}

TEST_F(SessionTest, PrivateDirIsMadeForTheUserOnlyAndNetFileDirIsKept) {
    std::string dir = dir_ + "/Orvellaranna";
    Session().PrivateDir(dir);
    // st_mode & 0777 drops the file-type bits, leaving only the permissions, which must be 0700.
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    Session().PrivateDir(dir);  // an existing directory is fine
    EXPECT_EQ(Session().PrivateDir(), dir);
    // The path is never created by the test, yet it is accepted and returned exactly as it was
    // set.
    Session().NetFileDir("/srv/orvellar");
    EXPECT_EQ(Session().NetFileDir(), "/srv/orvellar");
}

TEST_F(SessionTest, AliasDescriptionNeverShowsAPassword) {
    // The file holds passwords but is readable by its owner alone (the default mode of aliases()),
    // so the session accepts it.
    aliases(
        "[TEAM]\ndriver=postgresql\nhost=db.example\npassword=geheim\ndbname=orvella\n"
        "[URI]\ndriver=postgresql\ndbname=postgresql://anna:geheim@db/orvella?sslmode=require&password=geheim\n"
        "[CONNINFO]\ndriver=postgresql\ndbname=host=db password=geheim dbname=orvella\n"
        "[LOCAL]\ndriver=sqlite\npath=/srv/orvella.db\n");
    struct Case {
        const char* alias;
        const char* physical;
        const char* type;
    } cases[] = {
        {"TEAM", "host=db.example dbname=orvella", "POSTGRESQL"},
        {"URI", "dbname=postgresql://anna@db/orvella?sslmode=require&", "POSTGRESQL"},
        {"CONNINFO", "dbname=host=db dbname=orvella", "POSTGRESQL"},
        {"LOCAL", "/srv/orvella.db", "SQLITE"},
    };
    // The physical name joins the keywords with spaces and drops any password: the password pair,
    // the password of a URI's user and its password query parameter (leaving the trailing &), and
    // password= inside a conninfo string; an SQLite alias shows its path.
    for (const auto& c : cases) {
        Bde::DBDesc d;
        ASSERT_TRUE(DescribeAlias(c.alias, d)) << c.alias;
        EXPECT_STREQ(d.szName, c.alias);
        EXPECT_STREQ(d.szPhyName, c.physical);
        EXPECT_STREQ(d.szDbType, c.type);
        EXPECT_EQ(std::string(d.szPhyName).find("geheim"), std::string::npos);
        EXPECT_EQ(std::string(d.szText).find("geheim"), std::string::npos);
    }
    Bde::DBDesc d;
    // An unknown alias makes DescribeAlias return false rather than throw.
    EXPECT_FALSE(DescribeAlias("NONE", d));
}

TEST_F(SessionTest, DatasetsFindTheirDatabaseByNameOrAlias) {
    aliases("[LOCAL]\ndriver=sqlite\npath=" + dir_ + "/x.db\n");
    {
        TDatabase db;
        // The query names the database in lower case, so the match ignores case, and opening the
        // query connects db without an explicit Open.
        db.DatabaseName("OrvellarDB");
        db.AliasName("LOCAL");
        TQuery q;
        q.DatabaseName("orvellardb");
        q.SQL().Add("select 1 as one");
        q.Open();
        EXPECT_TRUE(db.Connected());
        EXPECT_EQ(q.FieldByName("ONE").AsInteger(), 1);
    }
    TQuery byAlias;
    // No TDatabase is called LOCAL, so the query opens the database through the alias of that
    // name.
    byAlias.DatabaseName("LOCAL");
    byAlias.SQL().Add("select 2");
    byAlias.Open();
    EXPECT_EQ(byAlias.Fields(0).AsInteger(), 2);
    TQuery unknown;
    // A name that is neither a database nor an alias makes Open throw.
    unknown.DatabaseName("nowhere");
    unknown.SQL().Add("select 1");
    EXPECT_THROW(unknown.Open(), EDatabaseError);
}

// Opening a database makes private only the folders it creates: an existing folder (a group's
// shared folder, the home folder) keeps its mode. A new database file is the user's alone.
TEST_F(SessionTest, OpeningADatabaseLeavesAnExistingFoldersModeAlone) {
    // Existing folders keep their modes (0775, 0755); the missing nested folder is created with
    // 0700; the database file is 0600 in every case.
    const struct {
        const char* folder;
        mode_t before;  // 0: missing
        mode_t after;
    } cases[] = {
        {"/shared", 0775, 0775},
        {"/home", 0755, 0755},  // a database kept in the home folder
        {"/made/here", 0, 0700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = dir_ + c.folder;
        if (c.before != 0) {
            ASSERT_EQ(::mkdir(folder.c_str(), c.before), 0);
            // mkdir's mode is narrowed by the umask, so chmod sets the exact mode the case expects
            // to find unchanged.
            ASSERT_EQ(::chmod(folder.c_str(), c.before), 0);
        }
        aliases("[TEAM]\ndriver=sqlite\npath=" + folder + "/team.db\n");
        TDatabase db;
        db.DatabaseName("team");
        db.AliasName("TEAM");
        db.Open();
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.after);
        ASSERT_EQ(::stat((folder + "/team.db").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // Closed so the next case opens under its own alias file.
        db.Close();
    }
}

TEST_F(SessionTest, SqliteEnforcesForeignKeys) {
    LocalDatabase local(*this, "fk",
                        {"create table m (id integer primary key)",
                         "create table d (id integer primary key, m_id integer references m (id))"});
    // m has no row 5, so the reference from d is refused.
    EXPECT_THROW(local.run("insert into d (id, m_id) values (1, 5)"), EDatabaseError);
}

TEST_F(SessionTest, LoginHandlerSuppliesUserAndPassword) {
    TestServer server;
    ORV_SKIP_WITHOUT_SERVER(server);
    // A server that trusts every connection takes any password; one that asks for it (as the
    // test script's does) refuses a wrong one.
    bool asksForPassword = false;
    // A wrong password shows whether the server checks passwords: a server that trusts every
    // connection connects, and asksForPassword stays false.
    try {
        PgConnection wrong(std::vector<std::pair<std::string, std::string>>{{"password", "not-the-password"}});
    } catch (const EDatabaseError&) {
        asksForPassword = true;
    }
    aliases("[TEAM]\ndriver=postgresql\n");
    const char* user = std::getenv("PGUSER");
    const char* environmentPassword = std::getenv("PGPASSWORD");
    const std::string right = environmentPassword ? environmentPassword : "";
    struct Case {
        bool prompt, ownHandler;
        std::string password;
        bool connects;
    } cases[] = {
        {true, true, right, true},                // the database's handler answers
        {true, false, right, true},               // without one, the session's login dialog does
        {false, true, right, false},              // no prompt: the role given in Params does not exist
        {true, true, "wrong", !asksForPassword},  // the handler's password is the one sent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prompt << c.ownHandler << " " << c.password);
        TDatabase db;
        db.DatabaseName("team");
        db.AliasName("TEAM");
        db.LoginPrompt(c.prompt);
        // A role name that is assumed not to exist: the connection succeeds only when a login
        // handler replaces it.
        db.Params().SetValue("USER NAME", "nobody_of_that_name");
        int own = 0, dialog = 0;
        // Each handler counts its calls, checks that it received the user name from Params, and
        // then puts in PGUSER (or empty) and the case's password; it captures c and the counter by
        // reference, so it is valid for this loop turn only.
        auto answer = [&](int& calls) {
            return [&calls, &c, user](TDatabase&, TStrings& login) {
                ++calls;
                EXPECT_EQ(login.Values("USER NAME"), "nobody_of_that_name");
                login.SetValue("USER NAME", user ? user : "");
                login.SetValue("PASSWORD", c.password);
            };
        };
        // A handler of the database's own wins over the session's dialog: with one set, the dialog
        // is never called.
        if (c.ownHandler) db.OnLogin = answer(own);
        Session().LoginDialog = answer(dialog);
        if (c.connects)
            EXPECT_NO_THROW(db.Open());
        else
            EXPECT_THROW(db.Open(), EDatabaseError);
        EXPECT_EQ(db.Connected(), c.connects);
        // Handlers run only when LoginPrompt is on, and then once.
        EXPECT_EQ(own, c.prompt && c.ownHandler ? 1 : 0);
        EXPECT_EQ(dialog, c.prompt && !c.ownHandler ? 1 : 0);
        // Cleared so the global session keeps no handler that refers to this turn's counters.
        Session().LoginDialog = nullptr;
    }
}

TEST_F(SessionTest, AnOpenCursorDoesNotBlockAnotherConnectionsWrites) {
    aliases("[LOCAL]\ndriver=sqlite\npath=" + dir_ + "/shared.db\n");
    // Two TDatabase objects on one alias give two connections to the same file.
    TDatabase reader, writer;
    reader.DatabaseName("reader");
    reader.AliasName("LOCAL");
    writer.DatabaseName("writer");
    writer.AliasName("LOCAL");
    TQuery w;
    w.DatabaseName("writer");
    w.SQL().Text("create table t (id integer primary key)");
    w.ExecSQL();
    // The insert text is set once and rerun with a new parameter value each time.
    w.SQL().Text("insert into t (id) values (:id)");
    for (int i = 1; i <= 3; ++i) {
        w.ParamByName("id").AsInteger(i);
        w.ExecSQL();
    }
    TQuery r;
    r.DatabaseName("reader");
    r.SQL().Text("select id from t order by id");
    r.Open();  // the cursor stands on the first of three rows
    w.ParamByName("id").AsInteger(4);
    // The writer's insert must not fail while the reader's statement is open, and the reader then
    // goes on to its second row.
    EXPECT_NO_THROW(w.ExecSQL());
    r.Next();
    EXPECT_EQ(r.Fields(0).AsInteger(), 2);
}

// A database that cannot grow (here its page limit, which the engine reports as a full disk)
// says so in plain words; rolling back afterwards works whether or not the engine already
// rolled the transaction back, and leaves what was there before.
TEST_F(SessionTest, AFullDiskIsSaidAndTheTransactionRollsBack) {
    // max_page_count = 12 caps the file, so inserts of 1500-character rows hit the limit long
    // before id 1000 and throw EStorageError.
    LocalDatabase local(*this, "full",
                        {"create table t (id integer primary key, text varchar(2000))",
                         "insert into t (id, text) values (0, 'kept')", "PRAGMA max_page_count = 12"});
    local.db.StartTransaction();
    std::string refusal = "none";
    try {
        for (int id = 1; id < 1000; ++id)
            local.run("insert into t (id, text) values (" + std::to_string(id) + ", '" + std::string(1500, 'x') + "')");
    } catch (const EStorageError& e) {
        refusal = e.what();
    }
    EXPECT_EQ(refusal, "der Datenträger ist voll");
    EXPECT_NO_THROW(local.db.Rollback());
    // Row 0 was written before the transaction began, so after the rollback it is the only row.
    EXPECT_EQ(local.count("t"), 1);
}

// Work that begins a transaction while another holds the connection's (an import started while an
// upload is booked) is refused in the program's language, and the running one goes on.
TEST_F(SessionTest, ASecondTransactionIsRefusedInTheProgramsLanguageAndTheFirstGoesOn) {
    LocalDatabase local(*this, "busy", {"create table t (id integer primary key)"});
    const struct {
        vok::MessageLanguage language;
        const char* refusal;
    } cases[] = {
        {vok::MessageLanguage::German, "Eine andere Änderung wird noch gespeichert. Versuchen Sie es gleich noch einmal."},
        {vok::MessageLanguage::English, "Another change is still being stored. Try again in a moment."},
    };
    // For each language a transaction is opened and a row inserted; starting a second transaction
    // or a snapshot on the same connection must throw the refusal in that language, and the first
    // transaction still commits, leaving one row per language.
    for (const auto& c : cases) {
        vok::setMessageLanguage(c.language);
        local.db.StartTransaction();
        local.run("insert into t (id) values (" + std::to_string(static_cast<int>(c.language)) + ")");
        // Pointers to the two TDatabase member functions, so that both ways of starting are
        // checked the same way.
        for (const auto start : {&TDatabase::StartTransaction, &TDatabase::StartSnapshot}) {
            std::string refusal = "none";
            try {
                (local.db.*start)();
            } catch (const EDatabaseError& e) {
                refusal = e.what();
            }
            EXPECT_EQ(refusal, c.refusal);
        }
        EXPECT_NO_THROW(local.db.Commit());
    }
    // The message language is global, and the full-disk test compares against German text, so
    // German is set again.
    vok::setMessageLanguage(vok::MessageLanguage::German);
    EXPECT_EQ(local.count("t"), 2);
}
