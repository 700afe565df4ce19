// The status window and the copy's progress logger, the copy log's description of a database,
// the memo text rule and the command line that asks for the upgrade: everything of the
// administration program that needs no open database.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QPlainTextEdit>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dbadmin/ActionOffer.h"
#include "dbadmin/Dbconvertfrm.h"
#include "dbadmin/DescribeDatabase.h"
#include "dbadmin/MemoText.h"
#include "tests/platform/Screenshots.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "tests/vok/TemporaryDirectory.h"
#include "vok/STRINGstream.h"

namespace {

// Runs until it is stopped: its body only waits for the stop event, so the thread is still alive
// when the status window's Stop is pressed.
class Worker : public StatusThread {
public:
    vok::STRING description() const override { return "worker"; }

protected:
    void ExecuteThread() override { waitForStopEvent(-1); }
};

std::string status(const TStatusForm& form) { return form.StatusLabel->text().toStdString(); }

}  // namespace

// A final line feed adds no empty line, CR before LF is dropped, and each line is trimmed of
// spaces and tabs. Empty lines in between are kept, so "a\n\n" gives "a" and "".
TEST(MemoText, LinesAreSplitAtLineFeeds) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},  // a final line feed gives no empty last line
        {"ORVELLA:\nNo errors", {"ORVELLA:", "No errors"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\n", {"a", ""}},
        {"  padded  \n\tb", {"padded", "b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        for (const vok::STRING& line : vok::vcl::memoLines(c.text)) lines.push_back(line.toStdString());
        EXPECT_EQ(lines, c.lines) << '"' << c.text << '"';
    }
    QPlainTextEdit memo;
    memo.setPlainText("earlier text");
    // The earlier text is replaced, not appended to, and the trailing line feed is gone from what
    // the memo shows.
    vok::vcl::setMemoText(&memo, "Copying tables\nCopy table PROJECT 2 record(s)\n2 records copied\n");
    EXPECT_EQ(memo.toPlainText().toStdString(), "Copying tables\nCopy table PROJECT 2 record(s)\n2 records copied");
}

// Only a last word equal to UPGRADE, ignoring case, asks for the upgrade. A trailing space makes
// the last word empty, and "GRADE" does not match.
TEST(CommandLine, UpgradeIsTheLastWordInAnyCase) {
    struct Case {
        const char* commandLine;
        bool upgrade;
    } cases[] = {
        {"OrvellarDB UPGRADE", true},
        {"OrvellarDB upgrade", true},
        {"/opt/OrvellarDB UpGrade", true},
        {"OrvellarDB", false},
        {"OrvellarDB UPGRADE now", false},
        {"UPGRADE", true},
        {"OrvellarDB UPGRADE ", false},
        {"", false},
        {"GRADE", false},
    };
    for (const Case& c : cases) EXPECT_EQ(commandLineAsksUpgrade(c.commandLine), c.upgrade) << c.commandLine;
}

TEST(StatusWindow, ProgressShowsTableAndCounts) {
    std::ostringstream log;
    // The logger owns the status window and writes its log to the given stream.
    auto logger = std::make_unique<DBlogger>(log, std::make_unique<TStatusForm>());
    TStatusForm& form = *logger->statusForm;
    EXPECT_EQ(form.windowTitle().toStdString(), "Status Form");
    EXPECT_EQ(logger->log, &log);

    logger->showProgress();
    EXPECT_TRUE(form.isVisible());
    // Before any table the name is empty, which leaves two spaces after "Copy" and zero counts.
    EXPECT_EQ(status(form), "Copy  (0 Total:0)") << "before the first table";
    EXPECT_FALSE(form.BitBtnStop->isEnabled()) << "a copy cannot be stopped";

    logger->table = "PROJECT";
    logger->tableCount = 1000;
    logger->totalCount = 3500;
    logger->showProgress();
    // The progress format is "Copy <table> (<tableCount> Total:<totalCount>)".
    EXPECT_EQ(status(form), "Copy PROJECT (1000 Total:3500)");
    keptScreenshot(form, "dbadmin/status_window.png");

    // Closing the window hides it; the copy goes on and the next step shows it again.
    form.close();
    EXPECT_FALSE(form.isVisible());
    logger->showProgress();
    EXPECT_TRUE(form.isVisible());

    // A QPointer turns null once the window it points to is destroyed, which shows the logger
    // deleted it.
    QPointer<TStatusForm> window = &form;
    logger.reset();
    EXPECT_TRUE(window.isNull()) << "the window goes with its logger";
}

TEST(StatusWindow, StopAsksAWatchedThreadToStop) {
    ScriptedSeam seam;
    SeamOverride override(seam);
    // Runs once with a confirmation question before stopping and once without one.
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "with confirmation" : "at once");
        Worker worker;
        TStatusForm form;
        form.thread = &worker;
        form.confirmStop = confirm;
        worker.start();
        form.FormShow();
        EXPECT_TRUE(form.BitBtnStop->isEnabled());
        // Closing is refused while the thread runs, unless the thread sets allowClose.
        EXPECT_FALSE(form.FormCloseQuery()) << "the thread runs";
        worker.allowClose = true;
        EXPECT_TRUE(form.FormCloseQuery());
        worker.allowClose = false;
        // setStatus returns false while no stop has been asked for.
        EXPECT_FALSE(form.setStatus("Copy", "x"));

        // Answering NO leaves the thread running. Only YES, or a window without confirmStop,
        // terminates it.
        if (confirm) {
            seam.expectMessage("Stop worker", "Stop", MB_YESNO | MB_ICONERROR, IDNO);
            form.BitBtnStopClick();
            EXPECT_FALSE(worker.isTerminated());
            seam.expectMessage("Stop worker", "Stop", MB_YESNO | MB_ICONERROR, IDYES);
        }
        form.BitBtnStopClick();
        EXPECT_TRUE(worker.isTerminated());
        EXPECT_TRUE(form.setStatus("Copy", "x")) << "the answer is the stop request";
        worker.join();
        // After join, CheckThread finds the thread finished, lets it go and allows closing.
        form.CheckThread();
        EXPECT_FALSE(form.thread) << "a finished thread is let go";
        EXPECT_TRUE(form.FormCloseQuery());
    }
    // Reports any scripted message that did not happen as expected.
    for (const auto& problem : seam.problems()) ADD_FAILURE() << problem;
}

// The description lists the params without the PASSWORD value, followed by the alias details when
// the session knows the alias. An unknown alias gives the params only, and a non-ASCII path is
// written unchanged.
TEST(CopyLog, DescribesADatabaseWithoutItsPassword) {
    const TemporaryDirectory folder;
    const std::string& dir = folder.getRoot();
    std::ofstream(dir + "/aliases.ini") << "[ORVELLA]\ndriver=sqlite\npath=" << dir << "/Übung.db\n";
    ::setenv("VOK_ALIASES", (dir + "/aliases.ini").c_str(), 1);
    // The session is reopened so that it reads the aliases file named in VOK_ALIASES.
    Session().Close();
    Session().Open();
    struct Case {
        const char* alias;
        std::string described;
    } cases[] = {
        {"ORVELLA",
         "USER NAME=anna\nName: ORVELLA\nDescr: SQLite database file\nPhysical: " + dir + "/Übung.db\nType: SQLITE\n"},
        {"UNKNOWN", "USER NAME=anna\n"},
    };
    for (const Case& c : cases) {
        TDatabase database;
        database.AliasName(c.alias);
        database.Params().SetValue("USER NAME", "anna");
        database.Params().SetValue("PASSWORD", "s3cret");
        vok::STRING log;
        {
            vok::oSTRINGstream out(&log);
            describeDatabase(database, out);
        }
        EXPECT_EQ(log.toStdString(), c.described) << c.alias;
    }
    Session().Close();
    ::unsetenv("VOK_ALIASES");
}
