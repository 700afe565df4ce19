// The list window and the edit dialog on the team server when the network fails, driven with
// keys and clicks (tests/planner/OutageFixture.h): a dialog keeps what the user typed through an
// outage and stores it once when the server is back; a statement held up by another planner's
// lock is given up after the statement time-out and the dialog goes on; the list's minute check
// reports an outage and checks again when the server is back, and on a stalled link tries the
// server briefly, at most once an interval; a page of the list that cannot be read is told once,
// and read on when the server is back.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <functional>

#include "planner/appointments/Alarmdlg.h"
#include "planner/appointments/Editdatedlg.h"
#include "planner/appointments/Orvellafrm.h"
#include "tests/planner/OutageFixture.h"

class OutageWindowsTest : public OutageTest {
protected:
    // Shows the edit dialog as the list window does (a new entry for 0) and types the title into
    // it; act runs while it is open.
    TModalResult editWithTitle(int editId, const char* typed, const std::function<void(TEditDateDialog&)>& act) {
        TEditDateDialog dialog;
        dialog.editId = editId;
        dialog.readOnly = false;
        dialog.userId = 7;
        boxes.expectModal(editId ? "Termin bearbeiten" : "Neuer Termin", mrOk, [&](QDialog&) {
            showForTyping(dialog);
            dialog.DBEditTitle->setFocus();
            dialog.DBEditTitle->selectAll();
            QTest::keyClicks(dialog.DBEditTitle, typed);
            act(dialog);
        });
        return dialog.ShowModal();
    }
};
INSTANTIATE_TEST_SUITE_P(Backends, OutageWindowsTest, ::testing::Values("postgresql"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(OutageWindowsTest, ANewEntryKeepsItsTypedValuesThroughAnOutageAndIsStoredOnceWhenTheServerIsBack) {
    const TModalResult result = editWithTitle(0, "Zahnarzt", [&](TEditDateDialog& dialog) {
        relay_->cut();
        QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
        settle();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << boxes.boxes[0];
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
        EXPECT_EQ(dialog.OrvellaTable.State(), dsInsert);
        EXPECT_EQ(dialog.DBEditTitle->text(), "Zahnarzt");
        EXPECT_EQ(dialog.OrvellaTable.FieldByName("TITLE").AsUtf8(), "Zahnarzt");
        EXPECT_EQ(stored("select count(*) from " + schema_ + ".orvella"), "0");

        relay_->mend();
        QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
        settle();
        EXPECT_EQ(boxes.boxes.size(), 1u) << "no further box";
        EXPECT_FALSE(dialog.isVisible()) << "closed by its OK";
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(stored("select count(*) from " + schema_ + ".orvella where title = 'Zahnarzt' and userid = 7"), "1");
    EXPECT_EQ(stored("select count(*) from " + schema_ + ".orvella"), "1");
}

TEST_P(OutageWindowsTest, ANewEntryWhoseAnswerWasLostIsStoredOnceWhenOkIsPressedAgain) {
    const std::string count = "select count(*) from " + schema_ + ".orvella";
    for (const LostAnswerCase& c : lostAnswerCases) {
        shortTimeOut();
        server_->connection().prepare("delete from " + schema_ + ".orvella")->execute({});
        boxes.boxes.clear();
        int triedId = 0;
        const TModalResult result = editWithTitle(0, "Zahnarzt", [&](TEditDateDialog& dialog) {
            c.breakLink(*relay_);
            QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
            EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << c.name << ": " << boxes.boxes[0];
            EXPECT_TRUE(dialog.isVisible()) << c.name;
            triedId = dialog.editId;
            EXPECT_EQ(stored(count), c.landed ? "1" : "0") << c.name;
            relay_->cut();
            mend();
            if (c.otherTakes)
                server_->connection()
                    .prepare("insert into " + schema_ + ".orvella (id, userid, title, startdate, enddate) values (" +
                             std::to_string(triedId) + ", 8, 'Bert', '2024-03-05 09:00', '2024-03-05 10:00')")
                    ->execute({});
            QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
            EXPECT_FALSE(dialog.isVisible()) << c.name << ": closed by its OK";
        });
        EXPECT_EQ(result, mrOk) << c.name;
        ASSERT_EQ(boxes.boxes.size(), c.landed ? 2u : 1u) << c.name;
        if (c.landed) {
            EXPECT_EQ(boxes.boxes[1], storedBeforeLossMessage) << c.name;
        }
        EXPECT_EQ(stored(count + " where title = 'Zahnarzt' and userid = 7"), "1") << c.name;
        EXPECT_EQ(stored(count), c.otherTakes ? "2" : "1") << c.name;
        EXPECT_EQ(stored("select id from " + schema_ + ".orvella where title = 'Zahnarzt'"),
                  std::to_string(c.otherTakes ? triedId + 1 : triedId))
            << c.name;
    }
}

TEST_P(OutageWindowsTest, AStoreHeldUpByAnotherPlannersLockIsGivenUpAfterTheTimeOutAndTheDialogGoesOn) {
    add({.id = 5, .title = "Besprechung", .start = march(5, 9), .end = march(5, 10)});
    shortTimeOut();
    // Another planner changes the row and keeps its transaction open.
    server_->connection().begin();
    server_->connection()
        .prepare("update " + schema_ + ".orvella set description = 'anderer Planer' where id = 5")
        ->execute({});
    const TModalResult result = editWithTitle(5, "Planung", [&](TEditDateDialog& dialog) {
        const auto clicked = std::chrono::steady_clock::now();
        QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
        // Held up without end but for the 1 s time-out; ten times that on a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(10)) << "the window is back soon";
        settle();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].rfind("Die Datenbank hat nicht rechtzeitig geantwortet; die Anweisung wurde "
                                       "abgebrochen.\n\n",
                                       0),
                  0u)
            << boxes.boxes[0];
        EXPECT_EQ(dialog.OrvellaTable.State(), dsEdit);
        EXPECT_EQ(dialog.DBEditTitle->text(), "Planung");

        server_->connection().rollback();
        QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
        settle();
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(row(5, "title"), "Planung");
}

// The list reads its rows a page at a time: a page that cannot be read is told once, the rows
// shown stay, and the user's next move reads on once the server is back.
TEST_P(OutageWindowsTest, AListPageThatCannotBeReadIsToldOnceAndReadWhenTheServerIsBack) {
    constexpr int entries = 1500;
    db_->StartTransaction();
    for (int i = 1; i <= entries; ++i)
        add({.id = i, .title = "Termin " + std::to_string(i), .start = march(1 + i % 28, 9),
             .end = march(1 + i % 28, 10)});
    db_->Commit();
    TEditDateDialog editDialog;
    TAlarmDialog alarmDialog;
    TOrvellaForm list(editDialog, alarmDialog);
    list.theTimer.stop();
    list.setUser(7, "anna", -1);
    list.show();
    QCoreApplication::processEvents();
    TDBGrid& grid = *list.OrvellaGrid;
    const int firstShown = grid.model()->rowCount();
    ASSERT_LT(firstShown, entries);

    shortTimeOut();
    relay_->cut();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), 1u) << "one box, not one per layout of the view";
    EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << boxes.boxes[0];
    EXPECT_EQ(grid.model()->rowCount(), firstShown) << "the rows read so far stay";

    mend();
    pg().prepare("select 1")->execute({});
    boxes.boxes.clear();
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    for (int shown = -1, rounds = 0; shown != grid.model()->rowCount() && rounds < 100; ++rounds) {
        shown = grid.model()->rowCount();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
    EXPECT_EQ(grid.model()->rowCount(), entries);
}

// The list's minute check meets an outage: the tick that meets it waits no longer than the
// statement time-out for an answer and says nothing, the check is armed again for the next
// minute, and the next tick, a turn later, reports it; once the server is back the next check
// goes on and shows the alarm that fell due meanwhile.
TEST_P(OutageWindowsTest, AMinuteCheckThatMeetsAnOutageSaysSoAtTheNextTurnAndChecksAgainWhenTheServerIsBack) {
    add({.id = 21, .title = "Besprechung", .start = march(4, 15), .end = march(4, 16), .alarm = march(4, 11)});
    pg().backgroundReconnectInterval(stallInterval);
    int minute = 0;
    for (const LinkBreak& c : linkBreaks) {
        shortTimeOut();
        boxes.boxes.clear();
        boxes.setNow(march(4, 12, minute++));
        TEditDateDialog editDialog;
        TAlarmDialog alarmDialog;
        TOrvellaForm list{editDialog, alarmDialog};
        list.setUser(7, "anna", -1);
        list.show();

        ((*relay_).*c.breakLink)();
        const auto broken = std::chrono::steady_clock::now();
        tickAt({&list.theTimer}, march(4, 12, minute++));
        const auto met = std::chrono::steady_clock::now();
        EXPECT_LT(met - broken, std::chrono::seconds(10))
            << c.name << ": the window waits no longer than the time-out for an answer";
        EXPECT_TRUE(boxes.boxes.empty()) << c.name << ": " << boxes.boxes.front();
        EXPECT_TRUE(list.theTimer.isActive()) << c.name << ": armed again for the next minute";
        waitATurnFrom(met);
        tickAt({&list.theTimer}, march(4, 12, minute++));
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
        EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << c.name << ": " << boxes.boxes[0];
        EXPECT_TRUE(list.theTimer.isActive()) << c.name << ": armed again for the next minute";
        list.theTimer.stop();

        // Back on line (connected again first, by a statement of the user), the check goes on;
        // the alarm, once answered, is not shown again.
        mend();
        pg().prepare("select 1")->execute({});
        boxes.boxes.clear();
        boxes.setNow(march(4, 12, minute + 5));
        if (&c == &linkBreaks[0]) boxes.expectModal("Besprechung", mrCancel);
        list.theTimerTimer();
        EXPECT_TRUE(boxes.boxes.empty()) << c.name << ": " << boxes.boxes.front();
    }
}

TEST_P(OutageWindowsTest, MinuteChecksOnAStalledLinkTryTheServerAtMostOncePerIntervalAndNeverHoldTheList) {
    // An alarm due before the stall: the check that reaches the server once it is mended shows it, once.
    // The ticks move the clock a minute each and how many come is up to the machine: the
    // appointment starts at the end of the planner's dates, so that no number of them turns it
    // overdue.
    add({.id = 21, .title = "Besprechung", .start = Timestamp{9999, 12, 31, 22, 0, 0, 0},
         .end = Timestamp{9999, 12, 31, 23, 0, 0, 0}, .alarm = march(4, 11)});
    connectForStalls();
    TEditDateDialog editDialog;
    TAlarmDialog alarmDialog;
    TOrvellaForm list{editDialog, alarmDialog};
    list.setUser(7, "anna", -1);
    list.show();
    boxes.expectModal("Besprechung", mrCancel);
    tickThroughAStall({&list.theTimer});
}
