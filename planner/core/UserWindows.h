#pragma once
// The windows that show one user's data, each tagged user id × 10 + kind; which of them a
// user's rights open; and the list of users whose windows were open at exit.
#include <functional>
#include <set>
#include <vector>

#include "vok/STRING.h"
#include "platform/users/UserOrGroup.h"

class QWidget;

enum UserWindowKind { wkActivities = 1, wkCalendar = 2, wkRecurring = 3, wkAppointments = 4 };

constexpr int userWindowTag(int userId, UserWindowKind kind) { return userId * 10 + kind; }
// The owner of a window with this Tag, 0 when the Tag names no user window.
int ownerOfTag(int tag);
// The kind of a window with this Tag, 0 when it is no user window.
int kindOfTag(int tag);

// The kinds to create, in order (appointment list, calendar, recurring rules, activities):
// those the rights allow that are not open yet.
std::vector<UserWindowKind> userWindowsToCreate(int rights, const std::set<UserWindowKind>& open);

// Makes one window of a kind for a user (it sets its Tag itself); the window classes register
// one each.
using UserWindowMaker = std::function<QWidget*(const vok::vcl::UserOrGroup& user, int rights)>;

// The ids of usersToOpen ("12;5"): tokens trimmed, the first empty token ends the list, a
// token that is not a number is skipped.
std::vector<int> usersToOpen(const vok::STRING& text);
// The owners of these Tags, each once in first-seen order, joined with ';'; 0 is skipped.
vok::STRING joinOwnersOfTags(const std::vector<int>& tags);
