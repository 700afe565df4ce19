#pragma once
// A user window made the way the main window makes it, for a user of this id and name.
#include <QWidget>
#include <memory>

#include "planner/mainwindow/Mainfrm.h"
#include "platform/users/UserOrGroup.h"

// Null when the main window has no maker of that kind, or its maker makes another class.
template <class Form>
Form* madeUserWindow(TMainForm& main, UserWindowKind kind, int userId, const char* userName, int rights) {
    auto maker = main.userWindowMakers.find(kind);
    if (maker == main.userWindowMakers.end()) return nullptr;
    vok::vcl::UserOrGroup user;
    user.id = userId;
    user.userName = userName;
    std::unique_ptr<QWidget> made(maker->second(user, rights));
    auto* form = dynamic_cast<Form*>(made.get());
    if (form) made.release();
    return form;
}
