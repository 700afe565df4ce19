// The plain rules behind the main window: the clock's interval, which user windows the rights
// open, the list of users to reopen, and saving and restoring the open windows.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QWidget>

#include "planner/core/StatusClock.h"
#include "planner/core/UserWindows.h"
#include "planner/startup/OpenWindows.h"
#include "platform/app/MdiChildren.h"
#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"

// clockInterval gives the milliseconds to the next full minute. For 10:15:42.300 that is 60000 -
// 42300 = 17700. An exact full minute gives a whole 60000 rather than 0, and 23:59:59.999 gives 1.
TEST(StatusClock, TicksAtTheNextFullMinute) {
    struct Case {
        Timestamp now;
        int interval;
        const char* text;
    } cases[] = {
        {{2024, 3, 1, 10, 15, 42, 300}, 17700, "10:15"},
        {{2024, 3, 1, 10, 15, 0, 0}, 60000, "10:15"},
        {{2024, 3, 1, 23, 59, 59, 999}, 1, "23:59"},
        {{2024, 3, 1, 0, 0, 0, 1}, 59999, "00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clockInterval(c.now), c.interval) << c.text;
        EXPECT_EQ(clockText(c.now), c.text);
    }
}

// rights is a bit set. The cases expect 0x1 to open the list and the calendar, 0x10 the recurring
// rules, 0x100 the activities, write bits alone nothing, and -1 all four, always minus the kinds
// already in open.
TEST(UserWindows, RightsChooseTheWindowsThatAreNotOpenYet) {
    struct Case {
        const char* name;
        int rights;
        std::set<UserWindowKind> open;
        std::vector<UserWindowKind> created;
    } cases[] = {
        {"every right", -1, {}, {wkAppointments, wkCalendar, wkRecurring, wkActivities}},
        {"read appointments", 0x1, {}, {wkAppointments, wkCalendar}},
        {"write without read opens nothing", 0x2 | 0x20 | 0x200, {}, {}},
        {"rules only", 0x10, {}, {wkRecurring}},
        {"activities only", 0x100, {}, {wkActivities}},
        {"list open already", 0x1, {wkAppointments}, {wkCalendar}},
        {"all open already", -1, {wkAppointments, wkCalendar, wkRecurring, wkActivities}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(userWindowsToCreate(c.rights, c.open), c.created) << c.name;
}

// A tag is the owner times ten plus the kind, as 124 = 12*10 + 4 shows. The cases expect an unused
// kind (0 in 120, 7) or a non-positive tag to give owner 0 and kind 0.
TEST(UserWindows, TagsNameOwnerAndKind) {
    EXPECT_EQ(userWindowTag(12, wkAppointments), 124);
    struct Case {
        int tag, owner, kind;
    } cases[] = {{124, 12, 4}, {51, 5, 1}, {3, 0, 3}, {7, 0, 0}, {120, 0, 0}, {0, 0, 0}, {-14, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ownerOfTag(c.tag), c.owner) << c.tag;
        EXPECT_EQ(kindOfTag(c.tag), c.kind) << c.tag;
    }
    // Owners are joined in first-seen order without repeats. Tags whose owner comes out 0, here 7
    // and 3, are left out.
    EXPECT_EQ(joinOwnersOfTags({124, 122, 51, 7, 3, 123}).toStdString(), "12;5");
    EXPECT_EQ(joinOwnersOfTags({}).toStdString(), "");
}

TEST(UserWindows, UsersToOpen) {
    struct Case {
        const char* text;
        std::vector<int> ids;
    } cases[] = {
        {"12;5", {12, 5}},
        {"12;;5", {12}},  // the first empty token ends the list
        {"", {}},
        {" 12 ; 5 ", {12, 5}},
        {"12;x;5", {12, 5}},  // not a number: skipped
        {"99999999999;5", {5}},
        {";5", {}},
        {"7;", {7}},
    };
    // Tokens are trimmed, and non-numbers and values too large for int are skipped. An empty token
    // stops the list, so ";5" yields nothing while "7;" yields 7.
    for (const auto& c : cases) EXPECT_EQ(usersToOpen(c.text), c.ids) << c.text;
}

// Uses a real MDI area. child tags a new widget and adds it. The restore callback records each id
// and creates that user's window, 5 giving 54 and 12 giving 124.
class OpenWindowsTest : public ::testing::Test {
protected:
    QMdiArea area;
    MdiChildren children{area};
    std::vector<int> opened;

    QWidget* child(int tag) {
        auto* w = new QWidget;
        Tag(w, tag);
        children.add(w);
        return w;
    }
    // Writes the three values that restoreOpenWindows reads under orvellarKey, creating the key if
    // it is missing.
    static void write(const char* users, int active, int state) {
        TRegistry r;
        r.OpenKey(orvellarKey, true);
        r.WriteString("usersToOpen", users);
        r.WriteInteger("ActiveChild", active);
        r.WriteInteger("ActiveState", state);
    }
    void restore(int loggedIn) {
        restoreOpenWindows(children, loggedIn, [this](int id) {
            opened.push_back(id);
            if (id == 5) child(54);
            if (id == 12) child(124);
        });
    }
};

// Saving keeps owners 12 and 5 once each in first-seen order, and the maximized window 51 as the
// active one together with its state.
TEST_F(OpenWindowsTest, SavesTheOwnersAndTheActiveWindow) {
    child(124);
    child(122);
    QWidget* active = child(51);
    children.WindowState(active, wsMaximized);
    children.bringToFront(active);
    saveOpenWindows(children);
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(orvellarKey));
    EXPECT_EQ(r.ReadString("usersToOpen").toStdString(), "12;5");
    EXPECT_EQ(r.ReadInteger("ActiveChild"), 51);
    EXPECT_EQ(r.ReadInteger("ActiveState"), wsMaximized);
}

TEST_F(OpenWindowsTest, RestoresTheUsersAndActivatesTheWindowThatWasActive) {
    write("12;5", 124, wsNormal);
    restore(3);
    EXPECT_EQ(opened, (std::vector<int>{12, 5}));
    EXPECT_EQ(Tag(children.ActiveMDIChild()), 124);
}

// With an empty list only the logged-in user 5 is opened. ActiveChild 999 matches no window, so
// the active child stays 54, the one just created.
TEST_F(OpenWindowsTest, EmptyListOpensTheLoggedInUsersOwnWindows) {
    write("", 999, wsNormal);
    restore(5);
    EXPECT_EQ(opened, (std::vector<int>{5}));
    EXPECT_EQ(Tag(children.ActiveMDIChild()), 54) << "a window that was not reopened is not activated";
}
