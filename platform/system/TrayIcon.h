#pragma once
// The notification-area icon: a tip, shown and removed on request; a left or right click is
// handed to the application's message handler as WM_USER+1 with WM_LBUTTONUP or WM_RBUTTONUP.
// Where the desktop has no notification area, hiding a window into it is refused, so that a
// minimised window can always be brought back.
#include <QSystemTrayIcon>
#include <memory>

#include "vok/STRING.h"

class QWidget;

class TrayIcon {
public:
    // The icon is a child of the window it belongs to (where it can be found), which must
    // outlive this object; a member of the window does.
    explicit TrayIcon(QObject& window);
    ~TrayIcon();

    // The tip is cut to maxChars characters (127 for the planner, 63 for the recorder).
    void Tip(const vok::STRING& tip, int maxChars = 127);
    void Show();
    void Remove();

    // Shows the icon and hides the window into it; false (and nothing hidden) when the
    // desktop has no notification area.
    bool hideInto(QWidget& window);

    // The lParam a click of this kind sends, 0 for kinds that send nothing.
    static long callbackCode(QSystemTrayIcon::ActivationReason reason);
    // What a click does: posts WM_USER+1 with the code to the application.
    void activated(QSystemTrayIcon::ActivationReason reason);

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};
