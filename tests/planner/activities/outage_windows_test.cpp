// The activity windows on the team server when the network fails, driven with clicks
// (tests/planner/OutageFixture.h): a start whose answer was lost records into one row when Start
// is pressed again; windows whose timers meet the same outage show one box for it at a time;
// an auto-save that met the outage stores the recording once the connection is back; on a
// stalled link the timers try the server briefly, at most once an interval.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <chrono>

#include "planner/activities/Activityfrm.h"
#include "planner/activities/Exportactivitiesdlg.h"
#include "planner/core/ActivityTimes.h"
#include "planner/core/Dataunit.h"
#include "tests/planner/OutageFixture.h"

namespace {

// Anna's and Bert's activity windows, shown, each recording on the user's task.
struct RecordingWindows {
    TtheDataModule module;
    QCheckBox autoActivity;
    TExportActivitiesDialog exportDialog;
    TActivityForm anna{module, autoActivity, exportDialog};
    TActivityForm bert{module, autoActivity, exportDialog};
    RecordingWindows() {
        anna.setUser(7, "anna", -1);
        bert.setUser(8, "bert", -1);
        for (TActivityForm* window : {&anna, &bert}) {
            window->show();
            window->StartButtonClick();
        }
    }
};

}  // namespace

class OutageWindowsTest : public OutageTest {};
INSTANTIATE_TEST_SUITE_P(Backends, OutageWindowsTest, ::testing::Values("postgresql"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(OutageWindowsTest, AStartWhoseAnswerWasLostRecordsIntoOneRowWhenStartIsPressedAgain) {
    addProject(1, "Kunde A");
    add({.id = 20, .title = "Angebot", .start = march(1), .end = march(29), .effort = 8, .project = 1});
    const std::string count = "select count(*) from " + schema_ + ".activities";
    for (const LostAnswerCase& c : lostAnswerCases) {
        shortTimeOut();
        server_->connection().prepare("delete from " + schema_ + ".activities")->execute({});
        boxes.boxes.clear();
        TtheDataModule module;
        QCheckBox autoActivity;
        TExportActivitiesDialog exportDialog;
        TActivityForm activities(module, autoActivity, exportDialog);
        activities.setUser(7, "anna", -1);
        showForTyping(activities);
        boxes.setNow(march(4, 12));
        c.breakLink(*relay_);
        QTest::mouseClick(activities.StartButton, Qt::LeftButton);
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
        EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << c.name << ": " << boxes.boxes[0];
        EXPECT_LT(activities.recordingId, 0) << c.name << ": nothing records";
        EXPECT_EQ(stored(count), c.landed ? "1" : "0") << c.name;
        relay_->cut();
        mend();
        // The id the first attempt tried is the next after every stored one.
        if (c.otherTakes)
            server_->connection()
                .prepare("insert into " + schema_ +
                         ".activities (id, task, starttime, endtime) values "
                         "(1, 99, '2024-03-04 11:00', '2024-03-04 11:30')")
                ->execute({});

        boxes.setNow(march(4, 12, 1));
        QTest::mouseClick(activities.StartButton, Qt::LeftButton);
        ASSERT_EQ(boxes.boxes.size(), c.landed ? 2u : 1u) << c.name;
        if (c.landed) {
            EXPECT_EQ(boxes.boxes[1], storedBeforeLossMessage) << c.name;
        }
        ASSERT_GE(activities.recordingId, 0) << c.name;
        EXPECT_EQ(stored(count + " where task = 20"), "1") << c.name;
        EXPECT_EQ(stored(count), c.otherTakes ? "2" : "1") << c.name;
        EXPECT_EQ(
            stored("select id || ' ' || to_char(starttime, 'HH24:MI') from " + schema_ + ".activities where task = 20"),
            std::to_string(activities.recordingId) + " 12:01")
            << c.name << ": the recording starts at the click that stored it";
        activities.StopButtonClick();
    }
}

TEST_P(OutageWindowsTest, WindowsWhoseTimersMeetTheSameOutageShowOneBoxForIt) {
    addProject(1, "Kunde A");
    add({.id = 20, .title = "Angebot", .start = march(1), .end = march(29), .effort = 8, .project = 1});
    add({.id = 22, .user = 8, .title = "Dach", .start = march(1), .end = march(29), .effort = 8, .project = 1});
    pg().backgroundReconnectInterval(stallInterval);
    // A cut link: both windows find the connection ended and cannot open it again. A stalled
    // one: the first save goes unanswered, the connection cannot be made again; the server's
    // words differ, the cause is the same.
    int minute = 0;
    for (const LinkBreak& c : linkBreaks) {
        // A statement without an answer is given up at the time-out.
        shortTimeOut();
        boxes.boxes.clear();
        boxes.openedWhileOpen = 0;
        boxes.setNow(march(4, 12, minute++));
        RecordingWindows windows;
        TActivityForm& anna = windows.anna;
        TActivityForm& bert = windows.bert;
        ASSERT_GE(anna.recordingId, 0) << c.name;
        ASSERT_GE(bert.recordingId, 0) << c.name;

        // The ticks that meet the outage say nothing; a stalled link answers never, the 1 s
        // statement time-out ends the wait.
        ((*relay_).*c.breakLink)();
        const auto broken = std::chrono::steady_clock::now();
        tickAt({&anna.AutoSaveTimer, &bert.AutoSaveTimer}, march(4, 12, minute++));
        const auto met = std::chrono::steady_clock::now();
        EXPECT_LT(met - broken, std::chrono::seconds(10))
            << c.name << ": the window waits no longer than the time-out for an answer";
        EXPECT_TRUE(boxes.boxes.empty()) << c.name << ": " << boxes.boxes.front();

        // A turn later Anna's auto-save reports it; while its box is open Bert's meets it too.
        waitATurnFrom(met);
        int annasSaves = 0, bertsSaves = 0;
        QObject::connect(&anna.AutoSaveTimer, &QTimer::timeout, [&] { ++annasSaves; });
        QObject::connect(&bert.AutoSaveTimer, &QTimer::timeout, [&] { ++bertsSaves; });
        boxes.keepOpenMs = 4000;
        anna.AutoSaveTimer.start(0);
        bert.AutoSaveTimer.start(300);
        EXPECT_TRUE(QTest::qWaitFor([&] { return annasSaves >= 1 && bertsSaves >= 1 && boxes.open == 0; }, 60'000))
            << c.name << ": the other auto-save ran while the box was open";
        EXPECT_TRUE(anna.AutoSaveTimer.isActive()) << c.name << ": armed again for the next minute";
        anna.AutoSaveTimer.stop();
        bert.AutoSaveTimer.stop();
        EXPECT_EQ(boxes.openedWhileOpen, 0) << c.name << ": one box for the one cause";
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
        EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << c.name << ": " << boxes.boxes[0];

        // Back on line, both go on (connected again first: a timer's brief attempt may not
        // finish in time on a busy machine).
        mend();
        pg().prepare("select 1")->execute({});
        boxes.keepOpenMs = 0;
        boxes.boxes.clear();
        boxes.setNow(march(4, 12, minute + 5));
        anna.AutoSaveTimerTimer();
        bert.AutoSaveTimerTimer();
        EXPECT_TRUE(boxes.boxes.empty()) << c.name << ": " << boxes.boxes.front();
        for (const TActivityForm* window : {&anna, &bert})
            EXPECT_EQ(stored("select endtime from " + schema_ +
                             ".activities where id = " + std::to_string(window->recordingId)),
                      formatTimestamp(march(4, 12, minute + 5)))
                << c.name;
    }
}

// An auto-save that met the server gone says nothing and stores the recording as soon as the
// connection is made again in the background, not at the next minute.
TEST_P(OutageWindowsTest, AnAutoSaveThatMetTheOutageStoresTheRecordingOnceTheConnectionIsBack) {
    addProject(1, "Kunde A");
    add({.id = 20, .title = "Angebot", .start = march(1), .end = march(29), .effort = 8, .project = 1});
    pg().backgroundReconnectInterval(stallInterval);
    boxes.setNow(march(4, 12));
    TtheDataModule module;
    QCheckBox autoActivity;
    TExportActivitiesDialog exportDialog;
    TActivityForm anna(module, autoActivity, exportDialog);
    anna.setUser(7, "anna", -1);
    anna.show();
    anna.StartButtonClick();
    ASSERT_GE(anna.recordingId, 0);
    const std::string end =
        "select endtime from " + schema_ + ".activities where id = " + std::to_string(anna.recordingId);

    relay_->cut();
    tickAt({&anna.AutoSaveTimer}, march(4, 12, 1));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
    EXPECT_EQ(stored(end), formatTimestamp(march(4, 12)));
    // The timer's own next tick would store it too, a minute later.
    int laterTicks = 0;
    QObject::connect(&anna.AutoSaveTimer, &QTimer::timeout, [&] { ++laterTicks; });
    relay_->mend();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return stored(end) == formatTimestamp(march(4, 12, 1)) || laterTicks > 0; }, 120'000));
    EXPECT_EQ(stored(end), formatTimestamp(march(4, 12, 1))) << "stored with the time of the tick that missed the server";
    EXPECT_EQ(laterTicks, 0) << "stored before the timer's next tick";
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
    anna.StopButtonClick();
}

TEST_P(OutageWindowsTest, MinuteTicksOnAStalledLinkTryTheServerAtMostOncePerIntervalAndNeverHoldTheWindow) {
    addProject(1, "Kunde A");
    add({.id = 20, .title = "Angebot", .start = march(1), .end = march(29), .effort = 8, .project = 1});
    add({.id = 22, .user = 8, .title = "Dach", .start = march(1), .end = march(29), .effort = 8, .project = 1});
    connectForStalls();
    RecordingWindows windows;
    ASSERT_GE(windows.anna.recordingId, 0);
    ASSERT_GE(windows.bert.recordingId, 0);
    ASSERT_NO_FATAL_FAILURE(tickThroughAStall({&windows.anna.AutoSaveTimer, &windows.bert.AutoSaveTimer}));
    // The tick that reached the server stored both recordings.
    for (const TActivityForm* window : {&windows.anna, &windows.bert})
        EXPECT_EQ(
            stored("select endtime from " + schema_ + ".activities where id = " + std::to_string(window->recordingId)),
            formatTimestamp(boxes.now()));
}
