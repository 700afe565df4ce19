/*
 * Saves which windows are open to the settings key at exit and replays them at the next start.
 * Saving collects the Tag of every open child, stores their owners as one string, and adds the
 * active child's Tag and state. Restoring opens each stored user's windows through the callback,
 * then looks up the saved active window by its Tag and brings it back.
 */
#include "planner/startup/OpenWindows.h"

#include <QWidget>
#include <vector>

#include "planner/core/UserWindows.h"
#include "platform/app/MdiChildren.h"
#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"

void saveOpenWindows(const MdiChildren& children) {
    std::vector<int> tags;
    for (QWidget* child : children.children()) tags.push_back(Tag(child));
    TRegistry registry;
    registry.OpenKey(orvellarKey, true);
    if (QWidget* active = children.ActiveMDIChild()) {
        registry.WriteInteger("ActiveChild", Tag(active));
        registry.WriteInteger("ActiveState", children.WindowState(active));
    }
    registry.WriteString("usersToOpen", joinOwnersOfTags(tags));
    registry.CloseKey();
}

void restoreOpenWindows(MdiChildren& children, int loggedInUserId,
                        const std::function<void(int userId)>& openUserWindows) {
    int activeChild = 0, activeState = 0;
    vok::STRING users;
    TRegistry registry;
    if (registry.OpenKeyReadOnly(orvellarKey)) {
        if (registry.ValueExists("ActiveChild")) activeChild = registry.ReadInteger("ActiveChild");
        if (registry.ValueExists("ActiveState")) activeState = registry.ReadInteger("ActiveState");
        if (registry.ValueExists("usersToOpen")) users = registry.ReadString("usersToOpen");
        registry.CloseKey();
    }
    // An empty or missing list opens only the logged-in user's windows.
    if (users.isEmpty())
        openUserWindows(loggedInUserId);
    else
        for (int id : usersToOpen(users)) openUserWindows(id);
    if (QWidget* active = children.findByTag(activeChild)) {
        children.bringToFront(active);
        active->setFocus();
        // Only minimized and maximized are restored as saved; any other stored number gives
        // wsNormal.
        const bool known = activeState == wsMinimized || activeState == wsMaximized;
        children.WindowState(active, known ? static_cast<TWindowState>(activeState) : wsNormal);
    }
}
