#pragma once
// Which users' windows were open at exit, and which one was active, kept in the settings so
// that the next start opens them again.
#include <functional>

class MdiChildren;

// Stores usersToOpen (the owners of the open user windows) and, when a window is active,
// its Tag and window state.
void saveOpenWindows(const MdiChildren& children);

// Opens the windows of every user in usersToOpen (the logged-in user's own when it is empty)
// through openUserWindows, then brings the window that was active to the front in the state
// it had.
void restoreOpenWindows(MdiChildren& children, int loggedInUserId,
                        const std::function<void(int userId)>& openUserWindows);
