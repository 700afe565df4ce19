#pragma once
// What the Outlook and organiser imports take from a file, and the two statements every
// exchange ends with: inserting an imported appointment and raising the user's export mark.
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Timestamp.h"
#include "vok/STRING.h"

// The category that marks rows the planner exported itself.
inline constexpr const char* plannerCategory = "Orvellar";

struct ImportedAppointment {
    vok::STRING title, description;  // as read from the file (Windows-1252)
    std::optional<vok::STRING> location;
    Timestamp start, end;
    std::optional<Timestamp> alarm;  // with alarmBefore, or neither
    int alarmBefore = 0;             // minutes
};

// What an import found in a file.
struct ImportedRows {
    std::vector<ImportedAppointment> rows;
    int unreadable = 0;  // rows left out because their day or a time could not be read
};

// Inserts the appointment for the user; the database gives the id. Texts longer than their
// columns are cut to fit.
void insertImportedAppointment(const std::string& databaseName, int userId, const ImportedAppointment& a);
// The highest appointment id the user has exported so far.
void setLastExport(const std::string& databaseName, int userId, int lastId);
// hour × 100 + minute, the form the organiser keeps times in.
int hundredsTime(const Timestamp& t);
