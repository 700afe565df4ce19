#pragma once
// What the Outlook and organiser imports take from a file, how many rows they refused and why,
// and what every exchange shares: the texts an export writes, inserting an imported
// appointment and raising the user's export mark.
#include <optional>
#include <string>
#include <vector>

#include "planner/core/ImportTransaction.h"
#include "planner/core/RefusedLines.h"
#include "platform/db/Timestamp.h"

class TDataSet;

// The category that marks rows the planner exported itself.
inline constexpr const char* plannerCategory = "Orvellar";

struct ImportedAppointment {
    std::string title, description;  // UTF-8
    std::optional<std::string> location;
    Timestamp start, end;
    std::optional<Timestamp> alarm;  // with alarmBefore, or neither
    int alarmBefore = 0;             // minutes
};

// What an import found in a file: the rows to insert, the rows it refused, counted by why and
// named by their line, and what it changed in the rows it took.
struct ImportedRows {
    std::vector<ImportedAppointment> rows;
    int unreadable = 0;       // a day or a time that could not be read
    int outOfRange = 0;       // a date outside the planner's range
    int badTime = 0;          // hours not 0-23 or minutes not 0-59
    int textInNumber = 0;     // text where a number belongs
    int own = 0;              // rows the planner exported itself, left out
    int alarmAfterStart = 0;  // rows taken without their alarm, which came after the start
    int cutTexts = 0;         // texts cut to their column's size when the rows were inserted
    bool cutShort = false;    // the file ends inside a record
    RefusedLines refused;     // by line (or record) and title

    enum class Refusal { unreadable, outOfRange, badTime, textInNumber };
    // Counts a refused row and names it; the title is UTF-8.
    void refuse(Refusal why, int line, const std::string& title);
};

// The closing message of an import that stored `imported` rows: "N Termine importiert, M
// übersprungen", the first refused rows by line and title, then one line per kind of refused
// row, left-out row, dropped alarm or cut text.
std::string importMessage(const ImportedRows& found, int imported);

// Stores the rows found for the user in one transaction, telling progress after each row, and
// counts the texts cut on the way; false, with nothing stored, when progress answered that the
// user cancelled. Texts longer than their columns are cut to fit, between characters.
bool storeImportedRows(const std::string& databaseName, int userId, ImportedRows& found,
                       const ImportProgress& progress);

// A text column of the current row as an export file holds it: Windows-1252, each character
// that has no byte there written as '?'.
std::string windows1252Text(TDataSet& source, const char* field);

// The highest appointment id the user has exported so far.
void setLastExport(const std::string& databaseName, int userId, int lastId);
// hour × 100 + minute, the form the organiser keeps times in.
int hundredsTime(const Timestamp& t);
