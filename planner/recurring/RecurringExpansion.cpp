#include "planner/recurring/RecurringExpansion.h"

#include <memory>

#include "planner/appointments/EditDateRules.h"
#include "planner/core/ActivityTimes.h"
#include "planner/core/PlannerDateRange.h"
#include "planner/recurring/RecurringRule.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/users/rights.h"

namespace {

// The time of day of t in milliseconds.
long long timeOfDay(const Timestamp& t) { return millisecondsOf(combineDayAndTime(Timestamp{1970, 1, 1}, t)); }

vok::Date dateOf(const Timestamp& t) { return vok::Date(t.day, t.month, t.year); }

std::unique_ptr<TQuery> query(const std::string& databaseName, const char* sql) {
    auto q = std::make_unique<TQuery>();
    q->DatabaseName(databaseName);
    q->SQL().Add(sql);
    return q;
}

// Writes one rule's occurrences and its last entry; `rules` stands on the rule.
void expandRule(TQuery& rules, TQuery& insert, const std::string& databaseName, int userId, const vok::Date& today) {
    TField& lastEntry = rules.FieldByName("LETZTEREINTRAG");
    const RecurringRule rule{rules.FieldByName("WIEDERHOLUNG").AsInteger(), rules.FieldByName("ZAEHLER").AsInteger(),
                             rules.FieldByName("WOCHENTAG").AsInteger(), rules.FieldByName("MONATSTAG").AsInteger(),
                             rules.FieldByName("MONAT").AsInteger()};
    const auto due = recurringDates(
        rule, lastEntry.IsNull() ? std::nullopt : std::optional<vok::Date>(dateOf(lastEntry.AsTimestamp())), today);
    if (!due) return;

    const int alarmBefore = rules.FieldByName("ALARMBEFORE").AsInteger();
    insert.ParamByName("theUser").AsInteger(userId);
    insert.ParamByName("ruleId").Value(rules.FieldByName("ID").Value());
    // The appointment's title is required: a rule without one gives rows with an empty title.
    insert.ParamByName("title").AsUtf8(rules.FieldByName("TITLE").AsUtf8());
    for (const char* column : {"LOCATION", "DESCRIPTION", "COMMAND", "ALARMUNIT"})
        insert.ParamByName(column).Value(rules.FieldByName(column).Value());
    insert.ParamByName("ALARMBEFORE").Value(alarmBefore != 0 ? FieldValue(alarmBefore) : FieldValue());

    // Every statement of one rule counts, or none: a half-written rule would get its rows again.
    TDatabase& db = rules.Database();
    const bool ownTransaction = !db.InTransaction();
    if (ownTransaction) db.StartTransaction();
    try {
        int id = vok::vcl::getNextId(databaseName, "ORVELLA", "ID");
        for (const vok::Date& date : due->dates) {
            // A rule stored before its times were checked may leave the planner's dates: such
            // an occurrence cannot be stored.
            const auto times = occurrenceOfRule(rules, date);
            if (!times) continue;
            insert.ParamByName("id").AsInteger(id++);
            insert.ParamByName("startDate").AsTimestamp(times->start);
            insert.ParamByName("endDate").AsTimestamp(times->end);
            insert.ParamByName("alarmDate").Value(times->alarm ? FieldValue(*times->alarm) : FieldValue());
            insert.ExecSQL();
        }
        rules.Edit();
        lastEntry.AsTimestamp(Timestamp{due->lastEntry.year, due->lastEntry.month, due->lastEntry.day});
        rules.Post();
        if (ownTransaction) db.Commit();
    } catch (...) {
        if (rules.State() != dsBrowse) rules.Cancel();
        if (ownTransaction) db.Rollback();
        throw;
    }
}

}  // namespace

std::optional<OccurrenceTimes> occurrenceTimes(const vok::Date& date, const Timestamp& startTime,
                                               long long durationDays, const Timestamp& durationTime,
                                               long long alarmBefore, const std::string& alarmUnit) {
    const Timestamp start = combineDayAndTime(Timestamp{date.year, date.month, date.day}, startTime);
    const auto lastDay = movedPlannerDate(start, durationDays, 24 * 60);
    if (!lastDay) return std::nullopt;
    const Timestamp end = timestampOfMilliseconds(millisecondsOf(*lastDay) + timeOfDay(durationTime));
    if (!isPlannerDate(start) || !isPlannerDate(end)) return std::nullopt;
    OccurrenceTimes times{start, end, std::nullopt};
    if (alarmBefore != 0) {
        times.alarm = alarmTime(start, alarmBefore, alarmUnitIndex(alarmUnit));
        if (!times.alarm) return std::nullopt;
    }
    return times;
}

std::optional<OccurrenceTimes> occurrenceOfRule(TDataSet& rule, const vok::Date& date) {
    return occurrenceTimes(date, rule.FieldByName("UHRZEITANFANG").AsTimestamp(),
                           typedInteger(rule.FieldByName("DAUERTAGE")), rule.FieldByName("DAUERSTUNDEN").AsTimestamp(),
                           typedInteger(rule.FieldByName("ALARMBEFORE")), rule.FieldByName("ALARMUNIT").AsUtf8());
}

void expandRecurringRules(const std::string& databaseName, int userId, const vok::Date& today) {
    vok::Date limit = today;
    limit.addDays(recurringHorizonDays);
    auto rules = query(databaseName,
                       "select * from RECURRING where (LETZTEREINTRAG is null or LETZTEREINTRAG < :maxDate) "
                       "and USERID = :theUser");
    rules->RequestLive(true);
    rules->ParamByName("maxDate").AsTimestamp(Timestamp{limit.year, limit.month, limit.day});
    rules->ParamByName("theUser").AsInteger(userId);
    auto insert = query(databaseName,
                        "insert into ORVELLA (ID, USERID, RECURRINGID, STARTDATE, ENDDATE, ALARMDATE, TITLE, "
                        "LOCATION, DESCRIPTION, COMMAND, ALARMUNIT, ALARMBEFORE) values (:id, :theUser, :ruleId, "
                        ":startDate, :endDate, :alarmDate, :title, :LOCATION, :DESCRIPTION, :COMMAND, :ALARMUNIT, "
                        ":ALARMBEFORE)");
    rules->Open();
    for (rules->First(); !rules->Eof(); rules->Next()) expandRule(*rules, *insert, databaseName, userId, today);
}

void deleteGeneratedRows(const std::string& databaseName, int ruleId) {
    auto remove = query(databaseName, "delete from orvella where recurringId = :theId");
    remove->ParamByName("theId").AsInteger(ruleId);
    remove->ExecSQL();
}
