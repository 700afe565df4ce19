/*
 * Test fixture giving each test a new SQLite database in a temporary folder. It writes an alias
 * file naming the database file and points VOK_ALIASES at it. It reopens the session, then creates
 * and fills the project and task tables. tasks is a live query over every task ordered by id,
 * joined to source but left closed for the tests to open. A ScriptedSeam takes the message boxes,
 * and each problem it reports fails the test in TearDown.
 */
#pragma once
// A small SQLite database for the control tests: a table of tasks and one of projects, and a
// live query over the tasks with a data source, fresh for every test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/platform/app/ScriptedSeam.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"
#include "tests/vok/TemporaryDirectory.h"

class SqliteDataSet : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = folder_.getRoot();
        std::ofstream(dir_ + "/aliases.ini") << "[TESTDB]\ndriver=sqlite\npath=" << dir_ << "/test.db\n";
        ::setenv("VOK_ALIASES", (dir_ + "/aliases.ini").c_str(), 1);
        // The session is closed and opened again after VOK_ALIASES is set, so the alias file just
        // written is the one in use.
        Session().Close();
        Session().Open();
        db.DatabaseName("OrvellarDB");
        db.AliasName("TESTDB");
        db.LoginPrompt(false);
        exec("create table project (id integer primary key, name varchar(40))");
        exec(
            "create table task (id integer primary key, title varchar(60), project integer, "
            "transfered varchar(1), effort integer)");
        // Three tasks: 1 and 2 belong to project 1, task 3 to project 2. Only task 2 has
        // transfered set.
        exec("insert into project values (1, 'Kunde A'), (2, 'Pflege')");
        exec(
            "insert into task values (1, 'Angebot', 1, NULL, 3), (2, 'Rechnung', 1, 'X', 5), "
            "(3, 'Wartung', 2, NULL, 8)");
        tasks.DatabaseName("OrvellarDB");
        tasks.SQL().Add("select * from task order by id");
        tasks.RequestLive(true);
        source.DataSet(&tasks);
    }
    void TearDown() override {
        for (const std::string& p : script.problems()) ADD_FAILURE() << p;
        // The query, the database and then the session are closed, in that order, before the
        // variable is removed.
        tasks.Close();
        db.Close();
        Session().Close();
        ::unsetenv("VOK_ALIASES");
    }

    void exec(const std::string& sql) {
        TQuery q;
        q.DatabaseName("OrvellarDB");
        q.SQL().Add(sql);
        q.ExecSQL();
    }
    // One value from the database itself, as text.
    std::string stored(const std::string& sql) {
        TQuery q;
        q.DatabaseName("OrvellarDB");
        q.SQL().Add(sql);
        q.Open();
        // Only the first field of the first row is returned, as UTF-8 text.
        return q.Fields(0).AsUtf8();
    }

    TemporaryDirectory folder_;
    std::string dir_;
    ScriptedSeam script;
    SeamOverride inForce{script};
    TDatabase db;
    TQuery tasks;
    TDataSource source;
};
