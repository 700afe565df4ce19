/*
 * TrayIcon maps QSystemTrayIcon activation reasons to button-release codes, posting one message
 * per mapped click to TApplication's WindowProc. Reasons that map to 0 are dropped. Tip cuts the
 * tooltip to a given length, 127 characters when none is given, and hideInto refuses to hide the
 * window when the desktop has no notification area.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <vector>

#include "platform/app/TApplication.h"
#include "platform/system/TrayIcon.h"

namespace {

TEST(TrayIcon, ClicksMapToTheButtonReleaseCodes) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        long code;
    } cases[] = {
        {QSystemTrayIcon::Trigger, WM_LBUTTONUP},
        {QSystemTrayIcon::Context, WM_RBUTTONUP},
        {QSystemTrayIcon::DoubleClick, 0},
        {QSystemTrayIcon::MiddleClick, 0},
        {QSystemTrayIcon::Unknown, 0},
    };
    // Only a single click and the context click produce a code. Double, middle and unknown
    // activations give 0.
    for (const Case& c : cases) EXPECT_EQ(TrayIcon::callbackCode(c.reason), c.code) << c.reason;
}

TEST(TrayIcon, ClickReachesTheMainWindowHandlerFromTheEventLoop) {
    TApplication app;
    std::vector<TMessage> received;
    app.WindowProc = [&](TMessage& m) { received.push_back(m); };
    QWidget window;
    TrayIcon icon(window);
    // MiddleClick maps to 0, so only the Context click should produce a message.
    icon.activated(QSystemTrayIcon::Context);
    icon.activated(QSystemTrayIcon::MiddleClick);
    EXPECT_TRUE(received.empty());  // posted, not sent
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Msg, 0x401u);
    EXPECT_EQ(received[0].LParam, 0x205);
}

TEST(TrayIcon, TipIsCutToTheGivenLength) {
    QWidget window;
    TrayIcon icon(window);
    const QSystemTrayIcon* shown = window.findChild<QSystemTrayIcon*>();
    ASSERT_NE(shown, nullptr) << "the window's icon";
    std::string longTip = "Morvanta " + std::string(200, 'x');
    icon.Tip(vok::STRING::fromUtf8(longTip));
    // Without a length the tip is cut to 127 characters. A tip shorter than the limit is kept
    // unchanged.
    EXPECT_EQ(shown->toolTip().size(), 127);
    icon.Tip(vok::STRING::fromUtf8(longTip), 63);
    EXPECT_EQ(shown->toolTip().size(), 63);
    icon.Tip(vok::STRING::fromUtf8("Mobile Zeiterfassung"), 63);
    EXPECT_EQ(shown->toolTip(), "Mobile Zeiterfassung");
}

TEST(TrayIcon, WithoutANotificationAreaTheWindowIsNotHidden) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a notification area";
    QWidget window;
    TrayIcon icon(window);
    window.show();
    // hideInto returns false and leaves the window visible when there is nowhere to hide it.
    EXPECT_FALSE(icon.hideInto(window));
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
