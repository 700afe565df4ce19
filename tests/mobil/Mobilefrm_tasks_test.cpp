#include <filesystem>

#include "RecorderFixture.h"

namespace {

const std::vector<std::string> allOffered{"Kunde A - Angebot", "Kunde B - Wartung", "kunde a - Zeichnung"};
const char* const badId =
    "\"PROJECT\",\"TITLE\",\"ID\"\r\n\"Kunde B\",\"Wartung\",\"18\"\r\n\"Kunde A\",\"Angebot\",\"\"\r\n";

}  // namespace

TEST_F(RecorderTest, ChosenFilesAreLoadedAndRemembered) {
    writeFile(taskPath, tasks);
    TMobileForm& f = start();
    EXPECT_FALSE(f.StartButton->isEnabled());
    EXPECT_FALSE(f.StopButton->isEnabled());
    EXPECT_EQ(f.ClockLabel->text().toStdString(), "00:00:00");

    script.expectOpenFile(taskPath);
    f.Button1->click();
    EXPECT_EQ(offered(), allOffered);
    EXPECT_EQ(f.TasksComboBox->currentIndex(), 0);
    EXPECT_FALSE(f.StartButton->isEnabled());  // no activity file yet
    EXPECT_EQ(setting("TaskFile"), taskPath);
    EXPECT_EQ(setting("TaskPath"), dir.getRoot());

    script.expectSaveFile(activityPath);
    f.Button2->click();
    EXPECT_TRUE(f.StartButton->isEnabled());
    EXPECT_EQ(f.ActivityFileEdit->text().toStdString(), activityPath);
    EXPECT_EQ(setting("ActivityFile"), activityPath);
    EXPECT_EQ(setting("ActivityPath"), dir.getRoot());
    EXPECT_FALSE(fileExists(activityPath));

    // The next dialogs start in the folders chosen; a cancel changes nothing.
    script.expectOpenFile("").expectSaveFile("");
    f.Button1->click();
    f.Button2->click();
    EXPECT_EQ(offered(), allOffered);
    EXPECT_TRUE(f.StartButton->isEnabled());

    const auto& calls = script.calls();
    ASSERT_EQ(calls.size(), 4u);
    const struct {
        const char* title;
        const char* fileName;
        const char* defaultExt;
        bool overwritePrompt;
        std::string initialDir;
    } dialogs[] = {
        // Nothing stored: a fresh account's home, which has no documents folder.
        {"Import...", "Tasks.csv", "csv", false, home},
        {"Export...", "Activity.csv", "CSV", true, home},
        {"Import...", "Tasks.csv", "csv", false, dir.getRoot()},
        {"Export...", "Activity.csv", "CSV", true, dir.getRoot()},
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].file.title, dialogs[i].title);
        EXPECT_EQ(calls[i].file.filter, "Mobile Erfassung (*.csv)|*.csv");
        EXPECT_EQ(calls[i].file.fileName, dialogs[i].fileName);
        EXPECT_EQ(calls[i].file.defaultExt, dialogs[i].defaultExt);
        EXPECT_EQ(calls[i].file.overwritePrompt, dialogs[i].overwritePrompt);
        EXPECT_EQ(calls[i].file.initialDir, dialogs[i].initialDir);
    }
}

// Without a stored folder the dialogs start in the documents folder once there is one, never in
// the folder the program was started from.
TEST_F(RecorderTest, WithoutAStoredFolderTheDialogsStartInTheDocumentsFolder) {
    std::filesystem::create_directory(home + "/Documents");
    TMobileForm& f = start();
    script.expectOpenFile("").expectSaveFile("");
    f.Button1->click();
    f.Button2->click();
    const auto& calls = script.calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) EXPECT_EQ(call.file.initialDir, home + "/Documents") << call.file.title;
}

TEST_F(RecorderTest, AnEmptyIdIsReportedAndLeavesNothingToStart) {
    settings(true, true);
    TMobileForm& f = start();
    ASSERT_TRUE(f.StartButton->isEnabled());
    const std::string bad = dir.path("Bad.csv");
    writeFile(bad, badId);
    script.expectOpenFile(bad).expectMessage("Bad Numeric Format: (empty)", "Mobile Zeiterfassung",
                                             MB_OK | MB_ICONERROR);
    f.Button1->click();
    EXPECT_EQ(f.TasksComboBox->count(), 0);
    EXPECT_FALSE(f.StartButton->isEnabled());
    EXPECT_EQ(f.tasks().getCount(), 1u);  // what was read before the error stays
    f.StartButtonClick();
    EXPECT_FALSE(fileExists(activityPath));
}

TEST_F(RecorderTest, AnEmptyIdAtProgramStartSkipsTheRestOfTheStart) {
    settings(true, true, 18);
    writeFile(taskPath, badId);
    script.expectMessage("Bad Numeric Format: (empty)", "Mobile Zeiterfassung", MB_OK | MB_ICONERROR);
    TMobileForm& f = start();
    EXPECT_EQ(f.TasksComboBox->count(), 0);
    EXPECT_TRUE(f.ActivityFileEdit->text().isEmpty());
    EXPECT_FALSE(f.StartButton->isEnabled());
    EXPECT_EQ(f.currentTask(), 0);
    EXPECT_FALSE(fileExists(activityPath));
}

TEST_F(RecorderTest, ATaskFileThatCannotBeReadChangesNothing) {
    settings(true, true);
    TMobileForm& f = start();
    f.TasksComboBox->setCurrentIndex(2);
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", dir.path("missing.csv")},
        {"a folder", dir.getRoot()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script.expectOpenFile(c.path);
        f.Button1->click();
        EXPECT_EQ(offered(), allOffered);
        EXPECT_EQ(f.TasksComboBox->currentIndex(), 2);
        EXPECT_EQ(f.tasks().getCount(), 3u);
        EXPECT_TRUE(f.StartButton->isEnabled());
    }
}

TEST_F(RecorderTest, WithoutSettingsTheWindowStartsEmpty) {
    TMobileForm& f = start();
    EXPECT_EQ(f.windowTitle().toStdString(), "Mobile Zeiterfassung");
    EXPECT_EQ(f.TasksComboBox->count(), 0);
    EXPECT_TRUE(f.TaskFileEdit->text().isEmpty());
    EXPECT_FALSE(f.StartButton->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(dir.path("config")));  // reading creates nothing
}

TEST_F(RecorderTest, ATaskFileWithoutItsLastLineEndOffersItsLastTask) {
    std::string withoutEnd = tasks;
    withoutEnd.resize(withoutEnd.size() - 2);  // the planner's file as an editor saved it
    writeFile(taskPath, withoutEnd);
    TMobileForm& f = start();
    script.expectOpenFile(taskPath);
    f.Button1->click();
    EXPECT_EQ(offered(), allOffered);
}
