/*
 * Checks how TMobileForm loads the task file through Button1 and picks the activity file through
 * Button2, using file dialogs and message boxes that script answers and records. A chosen path and
 * its folder go into the settings, and the next dialog starts in that folder. Bad task lines are
 * skipped and counted in one message. A missing, folder-typed or unreadable task file, and one
 * file named for both roles, are refused, and the earlier state is left as it was. An existing
 * activity file is taken only after the user agrees to append to it.
 */
#include <filesystem>

#include "RecorderFixture.h"

namespace {

// The three tasks the fixture's task file offers, in combo-box order.
const std::vector<std::string> allOffered{"Kunde A - Angebot", "Kunde B - Wartung", "kunde a - Zeichnung"};
// Its second task has an empty ID, which makes it the only bad line.
const char* const badId =
    "\"PROJECT\",\"TITLE\",\"ID\"\r\n\"Kunde B\",\"Wartung\",\"18\"\r\n\"Kunde A\",\"Angebot\",\"\"\r\n";

}  // namespace

TEST_F(RecorderTest, ChosenFilesAreLoadedAndRemembered) {
    writeFile(taskPath, tasks);
    TMobileForm& f = start();
    // No file is loaded yet, so Start and Stop are off and the clock shows zero.
    EXPECT_FALSE(f.StartButton->isEnabled());
    EXPECT_FALSE(f.StopButton->isEnabled());
    EXPECT_EQ(f.ClockLabel->text().toStdString(), "00:00:00");

    script.expectOpenFile(taskPath);
    f.Button1->click();
    EXPECT_EQ(offered(), allOffered);
    EXPECT_EQ(f.TasksComboBox->currentIndex(), 0);
    EXPECT_FALSE(f.StartButton->isEnabled());  // no activity file yet
    EXPECT_EQ(setting("TaskFile"), taskPath);
    // TaskPath holds the folder of the chosen file, for the next dialog.
    EXPECT_EQ(setting("TaskPath"), dir.getRoot());

    script.expectSaveFile(activityPath);
    f.Button2->click();
    EXPECT_TRUE(f.StartButton->isEnabled());
    EXPECT_EQ(f.ActivityFileEdit->text().toStdString(), activityPath);
    EXPECT_EQ(setting("ActivityFile"), activityPath);
    EXPECT_EQ(setting("ActivityPath"), dir.getRoot());
    // Choosing the activity file creates nothing; the file appears at the first start.
    EXPECT_FALSE(fileExists(activityPath));

    // The next dialogs start in the folders chosen; a cancel changes nothing.
    script.expectOpenFile("").expectSaveFile("");
    f.Button1->click();
    f.Button2->click();
    EXPECT_EQ(offered(), allOffered);
    EXPECT_TRUE(f.StartButton->isEnabled());

    const auto& calls = script.calls();
    // Four dialogs ran: two were answered with files and two were cancelled.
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
        {"Export...", "Activity.csv", "CSV", false, home},
        {"Import...", "Tasks.csv", "csv", false, dir.getRoot()},
        {"Export...", "Activity.csv", "CSV", false, dir.getRoot()},
    };
    // Only the starting folder changes from the first pair to the second, and no dialog asks about
    // replacing a file.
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
    // Once home/Documents exists, both dialogs start there.
    for (const auto& call : calls) EXPECT_EQ(call.file.initialDir, home + "/Documents") << call.file.title;
}

TEST_F(RecorderTest, BadLinesAreSkippedAndReportedInOneMessageTheGoodTasksOffered) {
    settings(true, true);
    TMobileForm& f = start();
    const std::string bad = dir.path("Bad.csv");
    // Four appended lines fail in three ways; one box counts them by kind, and the three good
    // tasks are still offered.
    writeFile(bad, std::string(tasks) +
                       "\"Kunde C\",\"Pflege\",\"abc\"\r\n\"Kunde C\",\"Pflege\",\"\"\r\n"
                       "\"Kunde C\",\"Pflege\",\"99999999999\"\r\n\x01\xfe\xff\r\n");
    script.expectOpenFile(bad).expectMessage(
        "4 Zeile(n) der Aufgabendatei wurden übersprungen:\n2 ohne Aufgabennummer\n"
        "1 mit einer Aufgabennummer, die keine ganze Zahl über 0 ist\n1 mit einer zu großen Aufgabennummer",
        "Mobile Zeiterfassung", MB_ICONEXCLAMATION);
    f.Button1->click();
    EXPECT_EQ(offered(), allOffered);
    EXPECT_TRUE(f.StartButton->isEnabled());
}

TEST_F(RecorderTest, BadLinesAtProgramStartLeaveTheRestOfTheStartAsItWas) {
    // Task 18 is saved as running; the bad line must not stop it from being resumed.
    settings(true, true, 18);
    writeFile(taskPath, std::string(badId) + "\"Kunde A\",\"Angebot\",\"17\"\r\n");
    script.expectMessage("1 Zeile(n) der Aufgabendatei wurden übersprungen:\n1 ohne Aufgabennummer",
                         "Mobile Zeiterfassung", MB_ICONEXCLAMATION);
    TMobileForm& f = start();
    // Kunde A comes first although the file lists Kunde B first.
    EXPECT_EQ(offered(), (std::vector<std::string>{"Kunde A - Angebot", "Kunde B - Wartung"}));
    EXPECT_EQ(f.ActivityFileEdit->text().toStdString(), activityPath);
    EXPECT_EQ(f.currentTask(), 18) << "the running task is resumed";
}

TEST_F(RecorderTest, ATaskFileThatCannotBeReadSaysSoAndChangesNothing) {
    settings(true, true);
    TMobileForm& f = start();
    // Index 2 is selected so the checks can show that a failed load keeps it.
    f.TasksComboBox->setCurrentIndex(2);
    const std::string locked = dir.path("locked.csv");
    writeFile(locked, tasks);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // The unreadable case runs only where the permission change really blocks reading.
    const bool unreadable = !std::ifstream(locked).is_open();  // not so for a privileged user
    const struct {
        const char* name;
        std::string path;
        std::string message;
    } cases[] = {
        {"missing", dir.path("missing.csv"), "Die Aufgabendatei \"" + dir.path("missing.csv") + "\" gibt es nicht."},
        {"a folder", dir.getRoot(), "\"" + dir.getRoot() + "\" ist ein Ordner und keine Aufgabendatei."},
        {"unreadable", locked, "Die Aufgabendatei \"" + locked + "\" kann nicht gelesen werden."},
    };
    // Each failure shows an error naming the path and leaves the three tasks, the selection and
    // Start as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path == locked && !unreadable) continue;
        script.expectOpenFile(c.path).expectMessage(c.message, "Fehler", MB_ICONERROR);
        f.Button1->click();
        EXPECT_EQ(offered(), allOffered);
        EXPECT_EQ(f.TasksComboBox->currentIndex(), 2);
        EXPECT_EQ(f.tasks().getCount(), 3u);
        EXPECT_TRUE(f.StartButton->isEnabled());
    }
    // A file with no task to offer says so as well.
    const std::string empty = dir.path("Empty.csv");
    // The only task has an empty project, so there is nothing to offer.
    writeFile(empty, "\"PROJECT\",\"TITLE\",\"ID\"\r\n\"\",\"Pflege\",\"19\"\r\n");
    script.expectOpenFile(empty).expectMessage(
        "In der Aufgabendatei \"" + empty + "\" steht keine Aufgabe mit Projekt.", "Mobile Zeiterfassung",
        MB_ICONEXCLAMATION);
    f.Button1->click();
    // Unlike the read failures, this load empties the list and disables Start.
    EXPECT_EQ(f.TasksComboBox->count(), 0);
    EXPECT_FALSE(f.StartButton->isEnabled());
}

TEST_F(RecorderTest, TheActivityFileCannotBeTheTaskFile) {
    settings(true, true);
    TMobileForm& f = start();
    const std::string refused = "Aufgabendatei und Tätigkeitendatei müssen verschiedene Dateien sein.";
    // Chosen as the activity file, also by another spelling of its path.
    script.expectSaveFile(dir.getRoot() + "/./Tasks.csv").expectMessage(refused, "Fehler", MB_ICONERROR);
    // The path with /./ names the task file by another spelling and is refused as the same file.
    f.Button2->click();
    EXPECT_EQ(f.ActivityFileEdit->text().toStdString(), activityPath);
    EXPECT_EQ(setting("ActivityFile"), activityPath);
    // Chosen as the task file.
    writeFile(activityPath, activityHeader);
    // The activity file now exists, so the open dialog can pick it as a task file.
    script.expectOpenFile(activityPath).expectMessage(refused, "Fehler", MB_ICONERROR);
    f.Button1->click();
    EXPECT_EQ(f.TaskFileEdit->text().toStdString(), taskPath);
    EXPECT_EQ(offered(), allOffered);

    // Settings that name one file for both (the planner writes them too): nothing is recorded.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key, true));
    // Written after settings(), so the next window reads one path for both files.
    registry.WriteString("ActivityFile", vok::STRING::fromUtf8(taskPath));
    script.expectMessage(refused, "Fehler", MB_ICONERROR);
    TMobileForm& again = start();
    // The refused start records nothing, and the task file keeps its content.
    again.StartButton->click();
    EXPECT_EQ(again.currentTask(), 0);
    EXPECT_EQ(readFile(taskPath), tasks);
}

TEST_F(RecorderTest, AnExistingActivityFileIsChosenOnlyOnceTheUserAgreesToAppend) {
    settings(true, false);
    TMobileForm& f = start();
    // The activity file already exists and holds its header.
    writeFile(activityPath, activityHeader);
    const std::string question = "Die Datei \"" + activityPath +
                                 "\" gibt es schon.\nDie Aufzeichnungen werden an ihr "
                                 "Ende angehängt; was sie enthält, bleibt.\nSoll sie die Tätigkeitendatei sein?";
    script.expectSaveFile(activityPath)
        .expectMessage(question, "Mobile Zeiterfassung", MB_YESNO | MB_ICONQUESTION, IDNO);
    // IDNO leaves no activity file chosen, either in the edit or in the settings.
    f.Button2->click();
    EXPECT_TRUE(f.ActivityFileEdit->text().isEmpty());
    EXPECT_EQ(setting("ActivityFile"), std::nullopt);
    script.expectSaveFile(activityPath)
        .expectMessage(question, "Mobile Zeiterfassung", MB_YESNO | MB_ICONQUESTION, IDYES);
    f.Button2->click();
    EXPECT_EQ(f.ActivityFileEdit->text().toStdString(), activityPath);
    // After IDYES, the start appends the record below the existing header without writing a second
    // header.
    f.StartButton->click();
    EXPECT_EQ(activity(), activityHeader + "17,\"Kunde A\",\"Angebot\",3.7.2001 8:05:09\r\n") << "appended";
    EXPECT_FALSE(script.calls().at(0).file.overwritePrompt) << "the dialog does not ask about replacing";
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
    // Cutting two bytes drops the CRLF that ends the last task line.
    withoutEnd.resize(withoutEnd.size() - 2);  // the planner's file as an editor saved it
    writeFile(taskPath, withoutEnd);
    TMobileForm& f = start();
    script.expectOpenFile(taskPath);
    f.Button1->click();
    EXPECT_EQ(offered(), allOffered);
}
