#pragma once
// The statements of the appointment list: its three filters, deleting one entry or the old
// ones, and the highest id already exported for a user.
#include <string>

#include "platform/db/Timestamp.h"

class TQuery;

enum class ListFilter { All, Dates, Tasks };
// The list statement for a filter; parameter theUser.
const char* listStatement(ListFilter filter);

// Deletes the user's entries that ended before today (00:00 of today given) unless an activity
// refers to them; gives the number deleted.
long deleteOldEntries(const std::string& databaseName, int userId, const Timestamp& today);
// LastExport of the user, 0 when there is no row or no value. One query serves every window
// for the whole run.
int lastExport(const std::string& databaseName, int userId);
