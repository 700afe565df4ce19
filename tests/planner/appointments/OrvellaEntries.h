#pragma once
// A planner database on each backend with one user's appointments and tasks written as the
// test needs them, the date formats of the planner, and an application object for windows
// that bring themselves to the front.
#include <optional>
#include <string>

#include "planner/core/DateFormats.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/app/TApplication.h"
#include "tests/platform/users/UserTableTest.h"

// A day of March 2024 (the 4th is a Monday; no holiday falls in the month before Easter week).
inline Timestamp march(int day, int hour = 0, int minute = 0, int second = 0) {
    return Timestamp{2024, 3, day, hour, minute, second, 0};
}

struct Entry {
    int id = 0;
    int user = 7;
    std::string title{};
    Timestamp start{}, end{};
    std::optional<Timestamp> alarm{};
    std::optional<double> effort{};
    std::optional<int> recurring{};
    std::optional<std::string> command{};
    std::optional<int> alarmBefore{};
    std::optional<int> project{};
    std::string description{};
};

class OrvellaTest : public UserTableTest {
protected:
    void SetUp() override {
        UserTableTest::SetUp();
        if (IsSkipped()) return;
        setPlannerDateFormats();
        addUser(7, "anna");
        addUser(8, "bert");
    }

    void add(const Entry& e) {
        auto q =
            query({"insert into orvella (id, userid, title, startdate, enddate, alarmdate, esteffort, "
                   "recurringid, command, alarmbefore, alarmunit, project, description) values (:id, :user, "
                   ":title, :start, :end, :alarm, :effort, :recurring, :command, :before, :unit, :project, "
                   ":description)"});
        q->ParamByName("id").AsInteger(e.id);
        q->ParamByName("user").AsInteger(e.user);
        q->ParamByName("title").AsUtf8(e.title);
        q->ParamByName("start").AsTimestamp(e.start);
        q->ParamByName("end").AsTimestamp(e.end);
        optional(q->ParamByName("alarm"), e.alarm);
        optional(q->ParamByName("effort"), e.effort);
        optional(q->ParamByName("recurring"), e.recurring);
        if (e.command)
            q->ParamByName("command").AsUtf8(*e.command);
        else
            q->ParamByName("command").Clear();
        optional(q->ParamByName("before"), e.alarmBefore);
        if (e.alarmBefore)
            q->ParamByName("unit").AsUtf8("Minuten");
        else
            q->ParamByName("unit").Clear();
        optional(q->ParamByName("project"), e.project);
        q->ParamByName("description").AsUtf8(e.description);
        q->ExecSQL();
    }

    void addProject(int id, const char* name) {
        auto q = query({"insert into project (id, name) values (:id, :name)"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("name").AsUtf8(name);
        q->ExecSQL();
    }

    // One row's columns as "a,b,c" (null as empty), "(none)" when the row is not there.
    std::string row(int id, const std::string& columns) {
        const std::string sql = "select " + columns + " from orvella where id = :id";
        auto q = query({sql.c_str()});
        q->ParamByName("id").AsInteger(id);
        q->Open();
        if (q->Eof()) return "(none)";
        std::string out;
        for (int i = 0; i < q->FieldCount(); ++i) out += (i ? "," : "") + q->Fields(i).AsUtf8();
        return out;
    }

    ScriptedSeam script;

private:
    template <class Param, class T>
    static void optional(Param& p, const std::optional<T>& v) {
        if (!v) {
            p.Clear();
        } else if constexpr (std::is_same_v<T, Timestamp>) {
            p.AsTimestamp(*v);
        } else if constexpr (std::is_same_v<T, double>) {
            p.AsFloat(*v);
        } else {
            p.AsInteger(*v);
        }
    }

    TApplication application_;
    SeamOverride seamOverride_{script};
};
