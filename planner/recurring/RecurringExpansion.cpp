#include "planner/recurring/RecurringExpansion.h"

#include <memory>
#include <vector>

#include "planner/appointments/EditDateRules.h"
#include "planner/core/ActivityTimes.h"
#include "planner/core/PlannerDateRange.h"
#include "planner/recurring/RecurringRule.h"
#include "platform/db/Exception.h"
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

// The values of the insert that every occurrence of the rule shares; `rule` stands on it.
void bindRuleValues(TQuery& insert, TQuery& rule, int userId) {
    const int alarmBefore = rule.FieldByName("ALARMBEFORE").AsInteger();
    insert.ParamByName("theUser").AsInteger(userId);
    insert.ParamByName("ruleId").Value(rule.FieldByName("ID").Value());
    insert.ParamByName("title").AsUtf8(rule.FieldByName("TITLE").AsUtf8());
    for (const char* column : {"LOCATION", "DESCRIPTION", "COMMAND", "ALARMUNIT"})
        insert.ParamByName(column).Value(rule.FieldByName(column).Value());
    insert.ParamByName("ALARMBEFORE").Value(alarmBefore != 0 ? FieldValue(alarmBefore) : FieldValue());
}

// Writes the occurrences of the rule that are due and its last entry, in the transaction that
// took the rule; firstId is the first id it gives a row (stays 0 when none is due).
void writeOccurrences(const std::string& databaseName, int ruleId, int userId, const vok::Date& today, int& firstId) {
    auto rule = query(databaseName, "select * from RECURRING where ID = :id");
    rule->ParamByName("id").AsInteger(ruleId);
    rule->Open();
    if (rule->IsEmpty()) return;  // deleted meanwhile
    TField& lastEntry = rule->FieldByName("LETZTEREINTRAG");
    const RecurringRule kind{rule->FieldByName("WIEDERHOLUNG").AsInteger(), rule->FieldByName("ZAEHLER").AsInteger(),
                             rule->FieldByName("WOCHENTAG").AsInteger(), rule->FieldByName("MONATSTAG").AsInteger(),
                             rule->FieldByName("MONAT").AsInteger()};
    const auto due = recurringDates(
        kind, lastEntry.IsNull() ? std::nullopt : std::optional<vok::Date>(dateOf(lastEntry.AsTimestamp())), today);
    if (!due || due->dates.empty()) return;

    auto insert = query(databaseName,
                        "insert into ORVELLA (ID, USERID, RECURRINGID, STARTDATE, ENDDATE, ALARMDATE, TITLE, "
                        "LOCATION, DESCRIPTION, COMMAND, ALARMUNIT, ALARMBEFORE) values (:id, :theUser, :ruleId, "
                        ":startDate, :endDate, :alarmDate, :title, :LOCATION, :DESCRIPTION, :COMMAND, :ALARMUNIT, "
                        ":ALARMBEFORE)");
    bindRuleValues(*insert, *rule, userId);
    firstId = vok::vcl::getNextId(databaseName, "ORVELLA", "ID");
    int id = firstId;
    for (const vok::Date& date : due->dates) {
        // A rule stored before its times were checked may leave the planner's dates: such an
        // occurrence cannot be stored.
        const auto times = occurrenceOfRule(*rule, date);
        if (!times) continue;
        insert->ParamByName("id").AsInteger(id++);
        insert->ParamByName("startDate").AsTimestamp(times->start);
        insert->ParamByName("endDate").AsTimestamp(times->end);
        insert->ParamByName("alarmDate").Value(times->alarm ? FieldValue(*times->alarm) : FieldValue());
        insert->ExecSQL();
    }
    auto mark = query(databaseName, "update RECURRING set LETZTEREINTRAG = :lastEntry where ID = :id");
    mark->ParamByName("lastEntry")
        .AsTimestamp(Timestamp{due->lastEntry.year, due->lastEntry.month, due->lastEntry.day});
    mark->ParamByName("id").AsInteger(ruleId);
    mark->ExecSQL();
}

// Expands one rule in a transaction of its own: every statement of it counts, or none (a
// half-written rule would get its rows again). The rule's row is taken before it is read, so
// that another planner expanding it at the same moment waits until this one is done and then
// finds its rows generated. A clash on an appointment's id (another planner stored rows
// meanwhile) writes the rule again with fresh ids.
void expandRule(const std::string& databaseName, int ruleId, int userId, const vok::Date& today) {
    auto take = query(databaseName, "update RECURRING set LETZTEREINTRAG = LETZTEREINTRAG where ID = :id");
    take->ParamByName("id").AsInteger(ruleId);
    TDatabase& db = take->Database();
    for (;;) {
        db.StartTransaction();
        int firstId = 0;
        try {
            take->ExecSQL();
            writeOccurrences(databaseName, ruleId, userId, today, firstId);
            db.Commit();
            return;
        } catch (const EKeyViolation&) {
            db.Rollback();
            // Only a clash that fresh ids mend is met again.
            if (firstId == 0 || vok::vcl::getNextId(databaseName, "ORVELLA", "ID") <= firstId) throw;
        } catch (...) {
            if (db.InTransaction()) db.Rollback();
            throw;
        }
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
                       "select ID from RECURRING where (LETZTEREINTRAG is null or LETZTEREINTRAG < :maxDate) "
                       "and USERID = :theUser");
    rules->UniDirectional(true);
    rules->ParamByName("maxDate").AsTimestamp(Timestamp{limit.year, limit.month, limit.day});
    rules->ParamByName("theUser").AsInteger(userId);
    std::vector<int> ids;
    for (rules->Open(); !rules->Eof(); rules->Next()) ids.push_back(rules->Fields(0).AsInteger());
    rules->Close();
    for (int id : ids) expandRule(databaseName, id, userId, today);
}

void deleteGeneratedRows(const std::string& databaseName, int ruleId) {
    auto remove = query(databaseName, "delete from orvella where recurringId = :theId");
    remove->ParamByName("theId").AsInteger(ruleId);
    remove->ExecSQL();
}
