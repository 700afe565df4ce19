/*
 * Wraps a Qt tray icon, parented to the window but owned here, and turns its clicks into a message
 * posted to the application. activated passes each click through callbackCode and posts only
 * non-zero codes. hideInto checks for a system tray before it shows the icon and hides the window.
 */
#include "platform/system/TrayIcon.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include "platform/app/Messages.h"
#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"

TrayIcon::TrayIcon(QObject& window) : icon_(std::make_unique<QSystemTrayIcon>(&window)) {
    QIcon icon = QApplication::windowIcon();
    // A window icon that is null falls back to the style's computer icon, so the tray entry still
    // has an image.
    icon_->setIcon(icon.isNull() ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon) : icon);
    // The icon itself is the connection's context, so the lambda, which captures this, stops
    // firing once icon_ is destroyed.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [this](QSystemTrayIcon::ActivationReason r) { activated(r); });
}

TrayIcon::~TrayIcon() { Remove(); }

void TrayIcon::Tip(const vok::STRING& tip, int maxChars) { icon_->setToolTip(toQString(tip).left(maxChars)); }

void TrayIcon::Show() { icon_->show(); }

void TrayIcon::Remove() { icon_->hide(); }

bool TrayIcon::hideInto(QWidget& window) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    Show();
    window.hide();
    return true;
}

long TrayIcon::callbackCode(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return WM_LBUTTONUP;
        case QSystemTrayIcon::Context:
            return WM_RBUTTONUP;
        default:
            return 0;
    }
}

void TrayIcon::activated(QSystemTrayIcon::ActivationReason reason) {
    long code = callbackCode(reason);
    if (code) guarded([code] { Application().PostMessage(WM_TRAYNOTIFY, 0, code); });
}
