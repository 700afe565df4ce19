/*
 * Shares the pieces both appointment imports and exports use. ImportedRows::refuse tallies each
 * refused row, and importMessage later turns those counts into the closing message.
 * storeImportedRows inserts all found rows in one transaction through a BatchedInsert, assigning
 * ids from the next id it reads inside that transaction. The export side reads texts as
 * Windows-1252 and records the highest exported id in the user's row.
 */
#include "planner/exchange/ExchangedAppointment.h"

#include "planner/core/BatchedInsert.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TQuery.h"
#include "platform/db/TextSize.h"
#include "platform/users/rights.h"
#include "vok/charset.h"

namespace {

// The widths of orvella's text columns, in characters.
constexpr std::size_t titleWidth = 64;
// These widths are passed to firstCharacters, so a text is cut by characters and not by bytes.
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
    // A size change means firstCharacters cut the text, so the row is counted.
    if (fitted.size() != text.size()) ++cut;
    param.AsUtf8(fitted);
}

}  // namespace

void ImportedRows::refuse(Refusal why, int line, const std::string& title) {
    struct Reason {
        int ImportedRows::*counter;
        const char* text;
    };
    // The table is indexed by the Refusal value, so its order must stay that of the enumerators.
    static constexpr Reason reasons[] = {
        {&ImportedRows::unreadable, "kein gültiges Datum"},
        {&ImportedRows::outOfRange, "Datum außerhalb 1.1.1900 bis 31.12.9999"},
        {&ImportedRows::badTime, "ungültige Uhrzeit"},
        {&ImportedRows::textInNumber, "Text in einem Zahlenfeld"},
    };
    const Reason& reason = reasons[static_cast<int>(why)];
    // Each entry holds a pointer to the counter it raises, so adding a reason means adding a
    // counter and an entry.
    ++(this->*reason.counter);
    refused.add(line, title, reason.text);
}

std::string importMessage(const ImportedRows& found, int imported) {
    std::string message = std::to_string(imported) + " Termine importiert, " + std::to_string(found.refused.count()) +
                          " übersprungen" + (found.refused.count() > 0 ? ":\n" + found.refused.listing() : ".\n");
    auto line = [&](int count, const char* what) {
        // Kinds whose count is zero add no line.
        if (count > 0) message += std::to_string(count) + what + "\n";
    };
    line(found.unreadable, " Einträge ohne gültiges Datum wurden nicht importiert.");
    line(found.outOfRange,
         " Einträge mit einem Datum außerhalb des erlaubten Bereichs vom 1.1.1900 bis zum "
         "31.12.9999 wurden nicht importiert.");
    line(found.badTime, " Einträge mit einer ungültigen Uhrzeit wurden nicht importiert.");
    line(found.textInNumber, " Einträge mit Text in einem Zahlenfeld wurden nicht importiert.");
    line(found.own, " Einträge hat der Planer selbst exportiert; sie wurden übergangen.");
    line(found.alarmAfterStart, " Einträge mit einer Erinnerung nach dem Beginn wurden ohne Erinnerung importiert.");
    line(found.cutTexts, " Texte waren länger als ihr Feld und wurden gekürzt.");
    if (found.cutShort) message += "Die Datei endet mitten in einem Datensatz; er wurde nicht importiert.\n";
    // Every line added after the first one ends in a newline; pop_back drops the last character,
    // so the message does not end on an empty line.
    message.pop_back();
    return message;
}

std::string windows1252Text(TDataSet& source, const char* field) {
    const vok::STRING text = vok::decodeUTF8(vok::STRING::fromUtf8(source.FieldByName(field).AsUtf8()));
    // The text is copied by its length, not up to a zero byte.
    return std::string(text.c_str(), static_cast<std::size_t>(text.length()));
}

bool storeImportedRows(const std::string& databaseName, int userId, ImportedRows& found,
                       const ImportProgress& progress) {
    const auto total = static_cast<std::int64_t>(found.rows.size());
    int cut = 0;
    const bool stored = inOneTransaction(databaseName, [&] {
        // The ids the database would give, one after the other: read inside the transaction, so
        // that on the embedded database nobody else takes one meanwhile.
        int nextId = vok::vcl::getNextId(databaseName, "orvella", "ID");
        BatchedInsert insert(databaseName, "orvella",
                             {"ID", "UserId", "StartDate", "EndDate", "AlarmDate", "Title", "Description", "Location",
                              "AlarmBefore", "AlarmUnit"});
        for (std::int64_t done = 0; done < total; ++done) {
            // Progress is asked before each row. A false answer returns false from the
            // transaction, and storeImportedRows reports that nothing was stored.
            if (!progress(done, total)) return false;
            const ImportedAppointment& a = found.rows[static_cast<std::size_t>(done)];
            // Ids follow one another from the value read above, one per inserted row.
            insert[0].AsInteger(nextId++);
            insert[1].AsInteger(userId);
            insert[2].AsTimestamp(a.start);
            insert[3].AsTimestamp(a.end);
            bindOptional(insert[4], a.alarm);
            bindFitted(insert[5], a.title, titleWidth, cut);
            bindFitted(insert[6], a.description, descriptionWidth, cut);
            if (a.location) bindFitted(insert[7], *a.location, locationWidth, cut);
            // AlarmBefore is bound only with an alarm. AlarmUnit is always "Minuten", matching
            // ImportedAppointment's minutes.
            if (a.alarm) insert[8].AsInteger(a.alarmBefore);
            insert[9].AsUtf8("Minuten");
            insert.add();
        }
        // The flush sends the rows still held in the batch before the final progress call.
        insert.flush();
        return progress(total, total);
    });
    // The count of cut texts is kept only when the rows were stored, so a cancelled import reports
    // none.
    if (stored) found.cutTexts = cut;
    return stored;
}

void setLastExport(const std::string& databaseName, int userId, int lastId) {
    // Only the user_tab row whose id is userId gets the new lastExport value.
    TQuery update;
    update.DatabaseName(databaseName);
    update.SQL().Add("update\tuser_tab");
    update.SQL().Add("set\t\tlastExport = :lastId");
    update.SQL().Add("where\tid = :theUser");
    update.ParamByName("lastId").AsInteger(lastId);
    update.ParamByName("theUser").AsInteger(userId);
    update.ExecSQL();
}

// For example, 14:35 gives 1435; seconds are dropped.
int hundredsTime(const Timestamp& t) { return t.hour * 100 + t.minute; }
