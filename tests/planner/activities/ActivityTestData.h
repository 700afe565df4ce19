/*
 * Test fixture that fills the planner tables (user_tab, project, orvella, activities) directly
 * with parameterised inserts, and reads activities back as short "task start-end" strings for
 * comparison. The insert helpers take only the columns the tests vary and fix the rest. Tests
 * compare those strings against literals. MariasActivitiesTest adds a fixed set of users, projects
 * and tasks, then opens ActivityData's activity query for user 1. Rows inserted afterwards are
 * seen only once reopen has re-run that query.
 */
#pragma once
// A planner database holding users, projects, tasks and activities for the activity tests.
#include <memory>

#include "planner/activities/ActivityData.h"
#include "planner/core/DateFormats.h"
#include "planner/core/Dataunit.h"
#include "tests/platform/db/DbTestEnvironment.h"

class ActivityDbTest : public DbTest {
protected:
    // The planner's date formats are set on every test, after the base setup has run.
    void SetUp() override {
        DbTest::SetUp();
        setPlannerDateFormats();
    }

    // Every user gets type 0 and permissions -1; lastTask stays 0 unless a test passes one.
    void user(int id, const char* name, int lastTask = 0) {
        auto q =
            query({"insert into user_tab (id, type, username, permissions, lasttask) values (:id, 0, :n, -1, :t)"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("n").AsUtf8(name);
        q->ParamByName("t").AsInteger(lastTask);
        q->ExecSQL();
    }

    void project(int id, const char* name) {
        auto q = query({"insert into project (id, name) values (:id, :n)"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("n").AsUtf8(name);
        q->ExecSQL();
    }

    // Brace-initialised as {id, user, project, title}, a task takes these defaults: 8 hours
    // estimated, end 31 July 2001, no actual effort, a null percentage and recurringId 0. The
    // start is always 1 July 2001.
    struct Task {
        int id, userId, project;  // project 0: none
        const char* title;
        double estEffort = 8;
        Timestamp end = {2001, 7, 31, 0, 0, 0, 0};
        const char* unit = "h";
        double actEffort = 0;
        int percent = -1;  // -1: null
        int recurringId = 0;
    };
    void task(const Task& t) {
        auto q =
            query({"insert into orvella (id, userid, startdate, enddate, title, project, esteffort, acteffort, "
                   "effortunit, percentcompleted, recurringid) values (:id, :u, :s, :e, :t, :p, :est, :act, "
                   ":unit, :pc, :r)"});
        q->ParamByName("id").AsInteger(t.id);
        q->ParamByName("u").AsInteger(t.userId);
        q->ParamByName("s").AsTimestamp({2001, 7, 1, 0, 0, 0, 0});
        q->ParamByName("e").AsTimestamp(t.end);
        q->ParamByName("t").AsUtf8(t.title);
        // Project 0 is stored as NULL, so the task has no project and drops out of any join with
        // project.
        if (t.project)
            q->ParamByName("p").AsInteger(t.project);
        else
            q->ParamByName("p").Clear();
        q->ParamByName("est").AsFloat(t.estEffort);
        q->ParamByName("act").AsFloat(t.actEffort);
        q->ParamByName("unit").AsUtf8(t.unit);
        // A negative percentage is stored as NULL rather than as a number.
        if (t.percent >= 0)
            q->ParamByName("pc").AsInteger(t.percent);
        else
            q->ParamByName("pc").Clear();
        q->ParamByName("r").AsInteger(t.recurringId);
        q->ExecSQL();
    }

    void activity(int id, int task, const Timestamp& start, const Timestamp& end, const char* transfered = "") {
        auto q =
            query({"insert into activities (id, task, starttime, endtime, transfered) values (:id, :t, :s, :e, :x)"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("t").AsInteger(task);
        q->ParamByName("s").AsTimestamp(start);
        q->ParamByName("e").AsTimestamp(end);
        // An empty text leaves the transfered column NULL rather than storing an empty string.
        if (*transfered)
            q->ParamByName("x").AsUtf8(transfered);
        else
            q->ParamByName("x").Clear();
        q->ExecSQL();
    }

    // Maria (1) with the tasks Angebot (17) and Pflege (18) of project Kunde A, and one
    // activity of Pflege on 2 July 2001 from 8:00 to 9:00.
    void addMariasTasks() {
        user(1, "maria");
        project(1, "Kunde A");
        task({17, 1, 1, "Angebot"});
        task({18, 1, 1, "Pflege"});
        activity(1, 18, {2001, 7, 2, 8, 0, 0, 0}, {2001, 7, 2, 9, 0, 0, 0});
    }

    // "task start-end" of one activity, to the millisecond.
    std::string row(int id) {
        auto q = query({"select task, starttime, endtime from activities where id = :id"});
        q->ParamByName("id").AsInteger(id);
        q->Open();
        // substr(11) drops the date and its space, so only the time is kept, with whatever
        // fraction formatTimestamp writes after it.
        return q->Fields(0).AsUtf8() + ' ' + formatTimestamp(q->Fields(1).AsTimestamp()).substr(11) + '-' +
               formatTimestamp(q->Fields(2).AsTimestamp()).substr(11);
    }

    // "task start-end" per activity row, ordered by start; times as the database gives them.
    std::vector<std::string> activities() {
        // Ordering by id as well gives rows with the same start a fixed order.
        auto q = query({"select task, starttime, endtime from activities order by starttime, id"});
        std::vector<std::string> rows;
        for (q->Open(); !q->Eof(); q->Next())
            rows.push_back(q->Fields(0).AsUtf8() + ' ' + formatTimestamp(q->Fields(1).AsTimestamp()).substr(0, 19) +
                           '-' + formatTimestamp(q->Fields(2).AsTimestamp()).substr(11, 8));
        return rows;
    }
};

// Month, year and milliseconds default, so at(3, 8, 0) is 3 July 2001 08:00:00.000.
inline Timestamp at(int day, int hour, int minute, int second = 0, int month = 7, int year = 2001) {
    return Timestamp{year, month, day, hour, minute, second, 0};
}

// Maria and Otto with two projects and Maria's two tasks, whose names hold quotes and a
// separator; Maria's activity list is open.
class MariasActivitiesTest : public ActivityDbTest {
protected:
    void SetUp() override {
        ActivityDbTest::SetUp();
        if (IsSkipped()) return;
        user(1, "maria");
        user(2, "otto");
        project(1, "Kunde A");
        project(2, "Kunde \"B\"");
        task({17, 1, 1, "Angebot"});
        // Task 18 ends on 20 July, before task 17's default end of 31 July, and belongs to project
        // 2.
        task({18, 1, 2, "Pflege, \"neu\"", 8, at(20, 0, 0)});
        // The data module is built only after the rows exist, so its first open already sees them.
        data_ = std::make_unique<ActivityData>(module_);
        data_->ActivityQuery.ParamByName("theUser").AsInteger(1);
        data_->ActivityQuery.Open();
    }
    void TearDown() override {
        // data_ is released before the base teardown, while the database it queries is still set
        // up.
        data_.reset();
        ActivityDbTest::TearDown();
    }

    // Closing and opening re-runs the query with its current theUser value, picking up rows
    // inserted directly since the last open.
    void reopen() {
        data_->ActivityQuery.Close();
        data_->ActivityQuery.Open();
    }

    // module_ is declared before data_, so it is destroyed after the ActivityData that was built
    // from it.
    TtheDataModule module_;
    std::unique_ptr<ActivityData> data_;
};
