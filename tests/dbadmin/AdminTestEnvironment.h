#pragma once
// The administration program against its three databases on the backend the test is
// instantiated for: SQLite files in a private folder, or private schemas on the PostgreSQL
// server that the libpq environment names (skipped, and said so, without one). The program's
// schema file lies in the same folder; the seam answers every question the program asks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbadmin/AdminForms.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/app/TApplication.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"
#include "tests/platform/db/TestServer.h"

// The schema the tests ship as the program's schema file, and the statements that build a
// database matching it.
inline const char* const testSchemaFile = R"(<?xml version="1.0" encoding="iso-8859-1"?>
<DATABASE dbVersion="12">
<TABLE name="CONFIG">
<FIELD fldNum="1" name="ENTRY_NAME" type="1" subType="0" unit1="64" unit2="0"/>
<FIELD fldNum="2" name="STRING_VALUE" type="1" subType="0" unit1="255" unit2="0"/>
<FIELD fldNum="3" name="INT_VALUE" type="6" subType="0" unit1="0" unit2="0"/>
<INDEX name="" primary="PRIMARY" unique="UNIQUE" descending="ASC" maintained="true"><FIELD fldNum="1"/></INDEX>
<VALIDITY fldNum="1" required="true"/>
</TABLE>
<TABLE name="PROJECT">
<FIELD fldNum="1" name="ID" type="6" subType="0" unit1="0" unit2="0"/>
<FIELD fldNum="2" name="NAME" type="1" subType="0" unit1="64" unit2="0"/>
<INDEX name="" primary="PRIMARY" unique="UNIQUE" descending="ASC" maintained="true"><FIELD fldNum="1"/></INDEX>
<VALIDITY fldNum="1" required="true"/>
<VALIDITY fldNum="2" required="true"/>
</TABLE>
<TABLE name="USER_TAB">
<FIELD fldNum="1" name="ID" type="6" subType="0" unit1="0" unit2="0"/>
<FIELD fldNum="2" name="USERNAME" type="1" subType="0" unit1="40" unit2="0"/>
<FIELD fldNum="3" name="TYPE" type="6" subType="0" unit1="0" unit2="0"/>
<FIELD fldNum="4" name="PERMISSIONS" type="6" subType="0" unit1="0" unit2="0"/>
<INDEX name="" primary="PRIMARY" unique="UNIQUE" descending="ASC" maintained="true"><FIELD fldNum="1"/></INDEX>
<VALIDITY fldNum="1" required="true"/>
</TABLE>
</DATABASE>
)";

inline const std::vector<std::string> testSchemaTables = {
    "CREATE TABLE CONFIG (ENTRY_NAME VARCHAR(64) NOT NULL PRIMARY KEY,STRING_VALUE VARCHAR(255),INT_VALUE INTEGER)",
    "CREATE TABLE PROJECT (ID INTEGER NOT NULL PRIMARY KEY,NAME VARCHAR(64) NOT NULL)",
    "CREATE TABLE USER_TAB (ID INTEGER NOT NULL PRIMARY KEY,USERNAME VARCHAR(40),TYPE INTEGER,PERMISSIONS INTEGER)",
};

// How a test database starts: a version of 0 or more, or one of these.
constexpr int aliasAbsent = -4;  // the session does not know the alias: only ORVELLA_OLD has no default
constexpr int notThere = -3;     // the alias names a database nobody has made
constexpr int noTables = -2;     // an empty database
constexpr int noVersion = -1;    // the tables without a version row

class AdminTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        std::ofstream(dir_ + "/ORVELLA.XML") << testSchemaFile;
        application_ = std::make_unique<TApplication>();
        application_->Title("Orvellar DB Management");
        override_ = std::make_unique<SeamOverride>(seam_);
    }

    void TearDown() override {
        if (keptDataFolder_) ::setenv("XDG_DATA_HOME", keptDataFolder_->c_str(), 1);
        forms_.reset();
        override_.reset();
        application_.reset();
        BackendTest::TearDown();
        for (const auto& problem : seam_.problems()) ADD_FAILURE() << problem;
    }

    // Makes the three databases as given and names each in the aliases file. ORVELLA and
    // ORVELLA_BACKUP are always named: left out, they would be the user's own default databases.
    void databases(int mainState, int oldState, int backupState) {
        std::string aliases;
        for (auto [alias, state] :
             {std::pair{"ORVELLA", mainState}, {"ORVELLA_OLD", oldState}, {"ORVELLA_BACKUP", backupState}}) {
            if (state == aliasAbsent) {
                if (std::string(alias) != "ORVELLA_OLD") ADD_FAILURE() << alias << " always has an alias";
                continue;
            }
            sections_[alias] = state == notThere ? missingSection(alias) : aliasSection(alias);
            aliases += sections_[alias];
        }
        useAliases(aliases);
        for (auto [alias, state] :
             {std::pair{"ORVELLA", mainState}, {"ORVELLA_OLD", oldState}, {"ORVELLA_BACKUP", backupState}}) {
            if (state == aliasAbsent || state == notThere || state == noTables) continue;
            for (const auto& sql : testSchemaTables) exec(alias, sql);
            if (state >= 0)
                exec(alias,
                     "insert into config (entry_name, int_value) values ('dbVersion', " + std::to_string(state) + ")");
        }
    }

    // The alias's section: a file in the test folder or a schema of its own on the server.
    std::string aliasSection(const std::string& alias) {
        std::string section = "[" + alias + "]\n";
        if (!isPostgres()) return section + "driver=sqlite\npath=" + dir_ + "/" + alias + ".db\n";
        const std::string schema = TestServer::uniqueSchemaName("orvadmin");
        server_->createSchema(schema);
        // With a password in the alias the layer asks for no login.
        return section + "driver=postgresql\noptions=-csearch_path=" + schema + "\npassword=" + serverPassword() + "\n";
    }

    // The alias's section naming a database that is not there: a file in the test folder that
    // nobody made, or a schema that the server does not have.
    std::string missingSection(const std::string& alias) const {
        std::string section = "[" + alias + "]\n";
        if (!isPostgres()) return section + "driver=sqlite\npath=" + dir_ + "/" + alias + ".db\n";
        return section + "driver=postgresql\noptions=-csearch_path=" + TestServer::uniqueSchemaName("orvmissing") +
               "\npassword=" + serverPassword() + "\n";
    }

    // Points the user's data folder, where the default databases lie, into the test folder
    // until the test ends; answers the folder of the default databases.
    std::string privateDataFolder() {
        if (!keptDataFolder_) {
            const char* before = std::getenv("XDG_DATA_HOME");
            keptDataFolder_ = before ? before : "";
        }
        ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
        return dir_ + "/data/vok";
    }

    // The program's forms, started with this command line, the schema file beside it.
    TOrvellarDbManagementForm& program(const char* commandLine = "OrvellarDB") {
        forms_.reset();
        forms_ = std::make_unique<AdminForms>(QStringList() << QString(commandLine).split(' '));
        forms_->MainForm->programPath = dir_ + "/OrvellarDB";
        return *forms_->MainForm;
    }

    // Runs a statement on one of the databases, through a connection of the test's own.
    void exec(const std::string& alias, const std::string& sql) {
        TDatabase db;
        open(db, alias);
        TQuery q;
        q.DatabaseName(db.DatabaseName());
        q.SQL().Add(sql);
        q.ExecSQL();
    }

    // The rows of a query, each as its values joined by '|' (null as "-").
    std::vector<std::string> rows(const std::string& alias, const std::string& sql) {
        TDatabase db;
        open(db, alias);
        TQuery q;
        q.DatabaseName(db.DatabaseName());
        q.SQL().Add(sql);
        q.Open();
        std::vector<std::string> out;
        for (; !q.Eof(); q.Next()) {
            std::string row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row += (i ? "|" : "") + (q.Fields(i).IsNull() ? std::string("-") : q.Fields(i).AsUtf8());
            out.push_back(row);
        }
        return out;
    }

    std::string version(const std::string& alias) {
        auto r = rows(alias, "select int_value from config where entry_name = 'dbVersion'");
        return r.empty() ? "none" : r.front();
    }

    std::string memo() { return forms_->MainForm->Memo->toPlainText().toStdString(); }

    // Every row of the test schema's tables and the version row, as text.
    std::vector<std::string> dump(const std::string& alias) {
        std::vector<std::string> all;
        for (const char* sql : {"select entry_name, string_value, int_value from config order by entry_name",
                                "select id, name from project order by id",
                                "select id, username, type, permissions from user_tab order by id"})
            for (const std::string& row : rows(alias, sql)) all.push_back(row);
        return all;
    }

    // Ends the program and the session, so that the next case of a test makes its databases
    // anew (the SQLite files of the main and the backup database go).
    void startAgain() {
        forms_.reset();
        Session().Close();
        if (!isPostgres())
            for (const char* file : {"/ORVELLA.db", "/ORVELLA_BACKUP.db"}) std::filesystem::remove(dir_ + file);
    }

    // The question Upgrade, Backup and Restore ask before they copy, beginning with what they
    // replace ("Restore replaces 4 records in ORVELLA with 5 records from ORVELLA_BACKUP"), the
    // source's version and, for an SQLite file, when it was last written; lacking: the lines
    // naming what the source lacks.
    void expectCopyQuestion(const std::string& replaces, const std::string& source, int sourceVersion, int answer,
                            const std::string& lacking = "") {
        std::string about = sourceVersion >= 0 ? "version " + std::to_string(sourceVersion) : "no version";
        if (!isPostgres()) about += ", written " + lastWritten(dir_ + "/" + source + ".db");
        seam_.expectMessage(replaces + " (" + about + ")." +
                                (lacking.empty() ? " Continue?" : "\n\n" + lacking + "\n\nContinue?"),
                            "Orvellar DB Management", MB_YESNO | MB_ICONQUESTION, answer);
    }

    // The local time of a file's last change, or of its write-ahead log's when that holds pages
    // and is newer.
    static std::string lastWritten(const std::string& file) {
        std::time_t newest = 0;
        for (const char* suffix : {"", "-wal"}) {
            struct stat status {};
            if (::stat((file + suffix).c_str(), &status) == 0 && (*suffix == '\0' || status.st_size > 0))
                newest = std::max(newest, status.st_mtime);
        }
        std::tm parts{};
        localtime_r(&newest, &parts);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
        return text;
    }

    std::map<std::string, std::string> sections_;  // of the aliases databases() made
    ScriptedSeam seam_;
    std::unique_ptr<AdminForms> forms_;

private:
    void open(TDatabase& db, const std::string& alias) {
        db.DatabaseName("test_" + alias);
        db.AliasName(alias);
        db.LoginPrompt(false);
        db.Open();
    }

    std::optional<std::string> keptDataFolder_;
    std::unique_ptr<TApplication> application_;
    std::unique_ptr<SeamOverride> override_;
};
