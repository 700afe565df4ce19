#pragma once
// The statements of the appointment list: its three filters, deleting one entry or the old
// ones, and the highest id already exported for a user.
#include <string>
#include <vector>

#include "platform/db/KeyedPages.h"
#include "platform/db/Timestamp.h"

class TQuery;

enum class ListFilter { All, Dates, Tasks };
// The list statement for a filter; parameter theUser.
const char* listStatement(ListFilter filter);
// The order of every list statement, the id last so that no two rows tie: the list reads its
// rows a page at a time in it.
std::vector<OrderKey> listOrder();

// Deletes the user's entries that ended before today (00:00 of today given) unless an activity
// refers to them; gives the number deleted.
long deleteOldEntries(const std::string& databaseName, int userId, const Timestamp& today);
// LastExport of the user, 0 when there is no row or no value. One query serves every window
// for the whole run.
int lastExport(const std::string& databaseName, int userId);
