/*
 * Tests that MdiChildren keeps an MDI area's user windows in creation order, finds them by class,
 * owner and tag, skips windows already closed, and keeps the window menu and the menu bar in step
 * with them. Each test gets a shown main window whose central widget is the area. ListForm and
 * CalendarForm tag themselves with user * 10 + kind and log that tag to closedTags when they
 * close, so the tests can check both closing order and refusals.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <vector>

#include "platform/app/MdiChildren.h"

namespace {

// Shared by all tests and cleared in SetUp, because closeEvent has no other way back to the
// running test.
std::vector<int> closedTags;

// Two kinds of user window, as the planner has them.
struct ListForm : QWidget {
    int userId = 0;
    bool refuseClose = false;
    // The tag packs owner and kind together: list(5) with kind 4 gets 54, and calendar(12) with
    // kind 2 gets 122.
    ListForm(int user, int kindTag) : userId(user) {
        Tag(this, user * 10 + kindTag);
        setWindowTitle(QString("Termine %1").arg(user));
    }
    void closeEvent(QCloseEvent* e) override {
        // Ignoring the event leaves the window open, which ChildRefusingToCloseStays relies on.
        if (refuseClose) return e->ignore();
        closedTags.push_back(Tag(this));
    }
};
// Derives from ListForm, so find<ListForm> also matches calendars.
struct CalendarForm : ListForm {
    using ListForm::ListForm;
};

class MdiTest : public ::testing::Test {
protected:
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    // Declared after area, so it is built with the area already there; it is also destroyed before
    // main, which owns the area once it is the central widget.
    MdiChildren mdi{*area};
    void SetUp() override {
        main.setCentralWidget(area);
        main.show();
        closedTags.clear();
    }
    ListForm* list(int user) {
        auto* f = new ListForm(user, 4);
        mdi.add(f);
        return f;
    }
    CalendarForm* calendar(int user) {
        auto* f = new CalendarForm(user, 2);
        mdi.add(f);
        return f;
    }
};

TEST_F(MdiTest, ChildrenInCreationOrderFoundByClassOwnerAndTag) {
    ListForm* l12 = list(12);
    CalendarForm* c12 = calendar(12);
    ListForm* l5 = list(5);
    EXPECT_EQ(mdi.children(), (std::vector<QWidget*>{l12, c12, l5}));
    // A calendar is also a ListForm here; the first match in creation order wins.
    EXPECT_EQ(mdi.find<ListForm>(12), l12);
    EXPECT_EQ(mdi.find<CalendarForm>(12), c12);
    EXPECT_EQ(mdi.find<CalendarForm>(5), nullptr);
    EXPECT_EQ(mdi.findByTag(54), l5);
    EXPECT_EQ(mdi.findByTag(53), nullptr);
    EXPECT_EQ(mdi.ActiveMDIChild(), l5);  // the last one added
}

TEST_F(MdiTest, BringToFrontActivatesAndStatesRoundTrip) {
    ListForm* a = list(1);
    ListForm* b = list(2);
    mdi.bringToFront(a);
    EXPECT_EQ(mdi.ActiveMDIChild(), a);
    // Each state set on b must read back unchanged.
    for (TWindowState s : {wsMaximized, wsMinimized, wsNormal}) {
        mdi.WindowState(b, s);
        EXPECT_EQ(mdi.WindowState(b), s);
    }
}

TEST_F(MdiTest, ClosedChildIsNeverFoundWhileItWaitsForDeletion) {
    ListForm* a = list(1);
    ListForm* b = list(2);
    mdi.closeAll();
    EXPECT_EQ(closedTags, (std::vector<int>{24, 14}));  // last to first
    // Deletion is still pending: the event loop has not run.
    EXPECT_TRUE(mdi.children().empty());
    EXPECT_EQ(mdi.find<ListForm>(1), nullptr);
    EXPECT_EQ(mdi.ActiveMDIChild(), nullptr);
    // Flushing the deferred deletes shows that children() stays empty once the windows are really
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mdi.children().empty());
    (void)a, (void)b;
}

TEST_F(MdiTest, ChildRefusingToCloseStays) {
    ListForm* a = list(1);
    ListForm* b = list(2);
    a->refuseClose = true;
    mdi.closeAll();
    // Only b closes, so a alone stays and closedTags holds just 24.
    EXPECT_EQ(mdi.children(), (std::vector<QWidget*>{a}));
    (void)b;
}

TEST_F(MdiTest, WindowMenuListsTheOpenChildren) {
    QMenu windowMenu;
    windowMenu.addAction("Ü&bereinander");
    mdi.WindowMenu(&windowMenu);
    list(1);
    ListForm* b = list(2);
    // aboutToShow rebuilds the list: the fixed action stays first, followed by one numbered entry
    // per child with its title, with the active (last added) one checked.
    emit windowMenu.aboutToShow();
    QStringList texts;
    for (QAction* a : windowMenu.actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Ü&bereinander", "&1 Termine 1", "&2 Termine 2"}));
    EXPECT_TRUE(windowMenu.actions().last()->isChecked());

    mdi.closeAll();
    emit windowMenu.aboutToShow();
    // After closeAll only the fixed action is left, with no separator either.
    EXPECT_EQ(windowMenu.actions().size(), 1);
    (void)b;
}

TEST_F(MdiTest, ActiveChildsMenuMergesBeforeTheWindowMenu) {
    QMenuBar* bar = main.menuBar();
    QMenu* file = bar->addMenu("&Datei");
    QMenu* window = bar->addMenu("&Fenster");
    mdi.MergeInto(bar, window);
    auto titles = [&] {
        QStringList t;
        for (QAction* a : bar->actions()) t << a->text();
        return t;
    };
    auto* a = new ListForm(1, 4);
    auto* menuA = new QMenu("&Termin", a);
    MdiChildren::ChildMenu(a, menuA);
    mdi.add(a);
    // Adding a makes it active, so its menu goes in just before the window menu.
    EXPECT_EQ(titles(), (QStringList{"&Datei", "&Termin", "&Fenster"}));

    auto* b = new ListForm(2, 1);
    auto* menuB = new QMenu("&Tätigkeiten", b);
    MdiChildren::ChildMenu(b, menuB);
    mdi.add(b);
    // b becomes active, and its menu replaces a's rather than joining it.
    EXPECT_EQ(titles(), (QStringList{"&Datei", "&Tätigkeiten", "&Fenster"}));

    mdi.closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the children are deleted, no child menu is left in the bar.
    EXPECT_EQ(titles(), (QStringList{"&Datei", "&Fenster"}));
    (void)file;
}

}  // namespace
