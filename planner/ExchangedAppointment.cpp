/*
 * Builds the statements an exchange ends with: an insert into orvella, where absent values are
 * cleared and texts are cut to their columns, and the update of the user's export mark in
 * user_tab.
 */
#include "planner/ExchangedAppointment.h"

#include "platform/db/TQuery.h"

namespace {

// The widths of orvella's text columns.
constexpr int titleWidth = 64;
constexpr int descriptionWidth = 255;
constexpr int locationWidth = 64;

// Keeps the first width characters, so a 70-character title is stored as its first 64.
vok::STRING fitted(const vok::STRING& text, int width) { return text.length() > width ? text.leftString(width) : text; }

void bindOptional(TParam& param, const std::optional<Timestamp>& value) {
    if (value) param.AsTimestamp(*value);
    else param.Clear();
}

}  // namespace

void insertImportedAppointment(const std::string& databaseName, int userId, const ImportedAppointment& a) {
    TQuery insert;
    insert.DatabaseName(databaseName);
    insert.SQL().Add("insert into orvella");
    insert.SQL().Add("\t(UserId, StartDate, EndDate, AlarmDate, Title, Description, Location, AlarmBefore, AlarmUnit)");
    insert.SQL().Add("values");
    // AlarmUnit is always Minuten, the unit alarmBefore is counted in. AlarmBefore is bound only
    // when there is an alarm; otherwise it is cleared like AlarmDate.
    insert.SQL().Add("\t(:UserId, :StartDate, :EndDate, :AlarmDate, :Title, :Description, :Location, :AlarmBefore, 'Minuten')");
    insert.ParamByName("UserId").AsInteger(userId);
    insert.ParamByName("StartDate").AsTimestamp(a.start);
    insert.ParamByName("EndDate").AsTimestamp(a.end);
    bindOptional(insert.ParamByName("AlarmDate"), a.alarm);
    insert.ParamByName("Title").AsString(fitted(a.title, titleWidth));
    insert.ParamByName("Description").AsString(fitted(a.description, descriptionWidth));
    // A location that is present but empty is stored as empty text; only a missing one is cleared.
    if (a.location) insert.ParamByName("Location").AsString(fitted(*a.location, locationWidth));
    else insert.ParamByName("Location").Clear();
    if (a.alarm) insert.ParamByName("AlarmBefore").AsInteger(a.alarmBefore);
    else insert.ParamByName("AlarmBefore").Clear();
    insert.ExecSQL();
}

void setLastExport(const std::string& databaseName, int userId, int lastId) {
    TQuery update;
    update.DatabaseName(databaseName);
    update.SQL().Add("update\tuser_tab");
    update.SQL().Add("set\t\tlastExport = :lastId");
    update.SQL().Add("where\tid = :theUser");
    update.ParamByName("lastId").AsInteger(lastId);
    update.ParamByName("theUser").AsInteger(userId);
    update.ExecSQL();
}

// Seconds are dropped, so 14:35:50 gives 1435.
int hundredsTime(const Timestamp& t) { return t.hour * 100 + t.minute; }
