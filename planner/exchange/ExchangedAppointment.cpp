#include "planner/exchange/ExchangedAppointment.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TQuery.h"
#include "platform/db/TextSize.h"
#include "vok/charset.h"

namespace {

// The widths of orvella's text columns, in characters.
constexpr std::size_t titleWidth = 64;
constexpr std::size_t descriptionWidth = 255;
constexpr std::size_t locationWidth = 64;

void bindOptional(TParam& param, const std::optional<Timestamp>& value) {
    if (value)
        param.AsTimestamp(*value);
    else
        param.Clear();
}

// Binds the text cut to `width` characters; counts it in `cut` when it was longer.
void bindFitted(TParam& param, const std::string& text, std::size_t width, int& cut) {
    std::string fitted = firstCharacters(text, width);
    if (fitted.size() != text.size()) ++cut;
    param.AsUtf8(fitted);
}

}  // namespace

std::string importMessage(const ImportedRows& found) {
    std::string message;
    auto line = [&](int count, const char* what) {
        if (count == 0) return;
        if (!message.empty()) message += "\n";
        message += std::to_string(count) + what;
    };
    line(found.unreadable, " Einträge ohne gültiges Datum wurden nicht importiert.");
    line(found.outOfRange,
         " Einträge mit einem Datum außerhalb des erlaubten Bereichs vom 1.1.1900 bis zum "
         "31.12.9999 wurden nicht importiert.");
    line(found.badTime, " Einträge mit einer ungültigen Uhrzeit wurden nicht importiert.");
    line(found.textInNumber, " Einträge mit Text in einem Zahlenfeld wurden nicht importiert.");
    line(found.alarmAfterStart, " Einträge mit einer Erinnerung nach dem Beginn wurden ohne Erinnerung importiert.");
    line(found.cutTexts, " Texte waren länger als ihr Feld und wurden gekürzt.");
    if (found.cutShort) {
        if (!message.empty()) message += "\n";
        message += "Die Datei endet mitten in einem Datensatz; er wurde nicht importiert.";
    }
    return message;
}

std::string windows1252Text(TDataSet& source, const char* field) {
    const vok::STRING text = vok::decodeUTF8(vok::STRING::fromUtf8(source.FieldByName(field).AsUtf8()));
    return std::string(text.c_str(), static_cast<std::size_t>(text.length()));
}

int insertImportedAppointment(const std::string& databaseName, int userId, const ImportedAppointment& a) {
    TQuery insert;
    insert.DatabaseName(databaseName);
    insert.SQL().Add("insert into orvella");
    insert.SQL().Add("\t(UserId, StartDate, EndDate, AlarmDate, Title, Description, Location, AlarmBefore, AlarmUnit)");
    insert.SQL().Add("values");
    insert.SQL().Add(
        "\t(:UserId, :StartDate, :EndDate, :AlarmDate, :Title, :Description, :Location, :AlarmBefore, 'Minuten')");
    insert.ParamByName("UserId").AsInteger(userId);
    insert.ParamByName("StartDate").AsTimestamp(a.start);
    insert.ParamByName("EndDate").AsTimestamp(a.end);
    bindOptional(insert.ParamByName("AlarmDate"), a.alarm);
    int cut = 0;
    bindFitted(insert.ParamByName("Title"), a.title, titleWidth, cut);
    bindFitted(insert.ParamByName("Description"), a.description, descriptionWidth, cut);
    if (a.location)
        bindFitted(insert.ParamByName("Location"), *a.location, locationWidth, cut);
    else
        insert.ParamByName("Location").Clear();
    if (a.alarm)
        insert.ParamByName("AlarmBefore").AsInteger(a.alarmBefore);
    else
        insert.ParamByName("AlarmBefore").Clear();
    insert.ExecSQL();
    return cut;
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

int hundredsTime(const Timestamp& t) { return t.hour * 100 + t.minute; }
