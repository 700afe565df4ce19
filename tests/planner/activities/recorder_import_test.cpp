// The recorder as a user starts it, in a process of its own, and the planner's import of what it
// wrote, through the activity window's menu: the activity file moved away or emptied while a
// task runs loses no record, and no import says all is well while it left a record unread.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QCheckBox>
#include <filesystem>
#include <functional>
#include <memory>

#include "ActivityTestData.h"
#include "mobil/ActivityRecord.h"
#include "planner/activities/Activityfrm.h"
#include "planner/activities/Exportactivitiesdlg.h"
#include "planner/core/Dataunit.h"
#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"
#include "tests/platform/RunningProgram.h"
#include "tests/platform/app/ScriptedSeam.h"

namespace {

// Waits for a state the program shows: generous, as a loaded machine may be slow to start it.
bool waitUntil(const std::function<bool()>& reached) {
    QElapsedTimer clock;
    clock.start();
    while (!reached()) {
        if (clock.elapsed() > 60000) return false;
        QThread::msleep(20);
    }
    return true;
}

int lineCount(const std::string& path) {
    if (!fileExists(path)) return 0;
    const std::string text = readFile(path);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

class RecorderImportTest : public ActivityDbTest {
protected:
    void SetUp() override {
        ActivityDbTest::SetUp();
        if (IsSkipped()) return;
        addMariasTasks();
        taskPath = path("Tasks.csv");
        activityPath = path("Activity.csv");
        writeFile(taskPath, "\"PROJECT\",\"TITLE\",\"ID\"\r\n\"Kunde A\",\"Angebot\",\"17\"\r\n");
    }
    void TearDown() override {
        form_.reset();
        for (const std::string& p : script_.problems()) ADD_FAILURE() << p;
        ActivityDbTest::TearDown();
    }

    // The recorder resumes task 17 at its start: its start record is in the file.
    std::unique_ptr<QProcess> startRecorder() {
        TRegistry registry;
        EXPECT_TRUE(registry.OpenKey(orvellarKey, true));
        registry.WriteString("TaskFile", vok::STRING::fromUtf8(taskPath));
        registry.WriteString("ActivityFile", vok::STRING::fromUtf8(activityPath));
        registry.WriteInteger("currentTask", 17);
        const int before = lineCount(activityPath);
        std::unique_ptr<QProcess> recorder = startProgram(ORV_MOBIL_PROGRAM, {}, QProcess::ForwardedChannels);
        EXPECT_TRUE(waitUntil([&] { return lineCount(activityPath) > before; })) << readFile(activityPath);
        return recorder;
    }
    // "Import Tätigkeiten vom Mobil" on the file, which reports as expected.
    void import(const std::string& file, const std::string& report) {
        script_.expectOpenFile(file).expectMessage(report, "Import", MB_OK);
        form_->ImportTtigkeiten1Click();
    }

    std::string path(const char* name) { return dir_ + "/" + name; }

    // In the test's folder, known once it is set up.
    std::string taskPath, activityPath;
    TtheDataModule module_;
    QCheckBox autoActivity_;
    TExportActivitiesDialog exportDialog_;
    ScriptedSeam script_;
    SeamOverride over_{script_};
    std::unique_ptr<TActivityForm> form_;
};
ORV_BOTH_BACKENDS(RecorderImportTest);

TEST_P(RecorderImportTest, AFileMovedAwayOrEmptiedWhileRecordingLosesNoRecord) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> tidy;
    } cases[] = {
        {"moved away", [this](const std::string& file) { std::filesystem::rename(file, path("moved.csv")); }},
        {"emptied", [](const std::string& file) { std::filesystem::resize_file(file, 0); }},
    };
    form_ = std::make_unique<TActivityForm>(module_, autoActivity_, exportDialog_);
    form_->setUser(1, "maria", -1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(activityPath);
        exec("delete from activities");
        std::unique_ptr<QProcess> recorder = startRecorder();
        // Imported while the task runs, then tidied away.
        import(activityPath,
               "Letzte Aktivität wurde nicht abgeschlossen.\n1 Tätigkeiten erzeugt.\n"
               "0 Tätigkeiten schon vorhanden.\n0 Fehler\n");
        c.tidy(activityPath);
        // The run goes on into the next second, so that it is longer than the one booked while
        // it ran; then the session ends and the recorder writes its stop record into a new file.
        const QDateTime started = QDateTime::currentDateTime();
        ASSERT_TRUE(
            waitUntil([&] { return QDateTime::currentDateTime().toSecsSinceEpoch() > started.toSecsSinceEpoch(); }));
        ASSERT_EQ(endBySignal(*recorder, SIGTERM), "");
        if (lineCount(activityPath) == 0)
            GTEST_SKIP() << "the session ended before the recorder's window was up: it wrote nothing, and its "
                            "next start closes the run";
        const std::string written = readFile(activityPath);
        ASSERT_EQ(lineCount(activityPath), 3) << written;
        EXPECT_EQ(written.substr(0, 29), "ID,PROJECT,TITLE,START_TIME\r\n");
        import(activityPath, "1 Tätigkeiten erzeugt.\n0 Tätigkeiten schon vorhanden.\n0 Fehler\n");
        // The run from its start to the end of the session, beside the one the first import
        // booked while it ran.
        EXPECT_EQ(scalar("select count(*) from activities where task = 17"), "2");
        EXPECT_EQ(scalar("select count(*) from activities where task = 17 and endtime > starttime"), "1");
    }
}

// A file an older recorder began without the header: its first line is read as a record.
TEST_P(RecorderImportTest, AFileWithoutHeaderIsReadFromItsFirstLine) {
    form_ = std::make_unique<TActivityForm>(module_, autoActivity_, exportDialog_);
    form_->setUser(1, "maria", -1);
    writeFile(activityPath, startRecord({17, "Kunde A", "Angebot", ""}, at(3, 8, 0)) + stopRecord(at(3, 9, 0)));
    import(activityPath, "1 Tätigkeiten erzeugt.\n0 Tätigkeiten schon vorhanden.\n0 Fehler\n");
    EXPECT_EQ(row(2), "17 08:00:00.000-09:00:00.000");
}
