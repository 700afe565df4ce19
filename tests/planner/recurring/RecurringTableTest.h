/*
 * Fixture that writes RECURRING rules through parameterised inserts and reads back what expansion
 * left behind: how many orvella rows match a predicate, and the LETZTEREINTRAG a rule records.
 */
#pragma once
// A fresh planner database on each backend with helpers for recurring rules and the
// appointments generated from them.
#include <string>

#include "tests/platform/users/UserTableTest.h"

class RecurringTableTest : public UserTableTest {
protected:
    // A rule of user 7 (or another owner); the columns not named stay null.
    void addRule(int id, int kind, int counter, int weekday, int monthDay, int month, const char* title,
                 int owner = 7) {
        // Only id, owner, title and the date fields vary; every rule shares the location, an 08:00
        // start, a length of one day plus 2:30 hours and a 30-minute alarm, so the row values the
        // tests expect follow from these.
        auto q =
            query({"insert into RECURRING (ID, USERID, TITLE, LOCATION, WIEDERHOLUNG, ZAEHLER, WOCHENTAG, "
                   "MONATSTAG, MONAT, UHRZEITANFANG, DAUERTAGE, DAUERSTUNDEN, ALARMBEFORE, ALARMUNIT) values "
                   "(:id, :owner, :title, :location, :kind, :counter, :weekday, :monthDay, :month, :start, "
                   ":days, :hours, :before, :unit)"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("owner").AsInteger(owner);
        // A null title is stored as SQL null through Clear(), which lets a test see what expansion
        // makes of a missing title.
        if (title)
            q->ParamByName("title").AsUtf8(title);
        else
            q->ParamByName("title").Clear();
        q->ParamByName("location").AsUtf8("Büro");
        q->ParamByName("kind").AsInteger(kind);
        q->ParamByName("counter").AsInteger(counter);
        q->ParamByName("weekday").AsInteger(weekday);
        q->ParamByName("monthDay").AsInteger(monthDay);
        q->ParamByName("month").AsInteger(month);
        // Start and length are times of day on the 1899-12-30 base date; only their hour and
        // minute matter to expansion.
        q->ParamByName("start").AsTimestamp({1899, 12, 30, 8, 0, 0, 0});
        q->ParamByName("days").AsInteger(1);
        q->ParamByName("hours").AsTimestamp({1899, 12, 30, 2, 30, 0, 0});
        q->ParamByName("before").AsInteger(30);
        q->ParamByName("unit").AsUtf8("Minuten");
        q->ExecSQL();
    }
    // The condition is appended verbatim after where, so it must be a complete predicate on
    // orvella's columns.
    int count(const char* condition) {
        return std::stoi(scalar((std::string("select count(*) from orvella where ") + condition).c_str()));
    }
    std::string lastEntry(int rule) {
        auto q = query({"select LETZTEREINTRAG from RECURRING where ID = :id"});
        q->ParamByName("id").AsInteger(rule);
        q->Open();
        // A rule that was never expanded has a null LETZTEREINTRAG, which becomes the word null so
        // tests compare one string either way.
        return q->Fields(0).IsNull() ? "null" : formatTimestamp(q->Fields(0).AsTimestamp());
    }
};
