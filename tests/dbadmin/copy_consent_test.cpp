// What a copy may destroy, it first asks about or refuses: Restore and Upgrade say what they
// replace with what and ask, Backup asks when it would replace more than it brings, a source
// without data is refused, and tables the schema file does not know keep their rows through
// every copy and Empty.
#include "AdminTestEnvironment.h"
#include "tests/platform/Screenshots.h"
#include "tests/platform/UserInput.h"

class CopyConsentTest : public AdminTest {
protected:
    void teamData(const std::string& alias) {
        exec(alias, "insert into project (id, name) values (1, 'Alpha')");
        exec(alias, "insert into project (id, name) values (2, 'Beta')");
        exec(alias, "insert into user_tab (id, username, type, permissions) values (1, 'anna', 0, 15)");
    }

    static void click(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    // The lines of the text area that hold the text.
    int linesWith(const std::string& text) {
        // Wrapping the text in newlines lets a search text that begins and ends with "\n" also
        // match the first and the last line, e.g. a memo whose only line is "left as it is:
        // invoices, notes".
        const std::string all = "\n" + memo() + "\n";
        int count = 0;
        // Counts occurrences, not lines: the search steps on one character after each hit, so a
        // text found twice on one line counts 2, and overlapping hits count each.
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
        return count;
    }
};
ORV_BOTH_BACKENDS(CopyConsentTest);

TEST_P(CopyConsentTest, ABackupNeverFilledLeavesTheTeamDatabaseWhole) {
    // member B: the team database is there, his own backup has no tables yet
    databases(12, aliasAbsent, noTables);
    teamData("ORVELLA");
    const std::vector<std::string> before = dump("ORVELLA");
    {
        TOrvellarDbManagementForm& form = program();
        form.FormShow();
        showForTyping(form);
        ASSERT_TRUE(form.ButtonCreate->isEnabled());
        // Create writes the version row but no other data, which is what makes the Restore below a
        // source without data.
        click(form.ButtonCreate);
        ASSERT_EQ(version("ORVELLA_BACKUP"), "12") << "Create made the backup with its version row";
    }
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    showForTyping(form);
    ASSERT_TRUE(form.RestoreButton->isEnabled());
    // The refusal leaves the button reading Restore and enabled, so a second click is refused the
    // same way and is not taken for a finished copy.
    for (int attempt = 0; attempt < 2; ++attempt) {
        seam_.expectMessage("ORVELLA_BACKUP holds no data; nothing was copied", "Orvellar DB Management",
                            MB_OK | MB_ICONERROR);
        click(form.RestoreButton);
        EXPECT_EQ(dump("ORVELLA"), before);
        EXPECT_EQ(form.RestoreButton->text().toStdString(), "Restore");
        EXPECT_TRUE(form.RestoreButton->isEnabled());
    }
    if (!isPostgres()) keptScreenshot(form, "dbadmin/refused_restore.png");

    // a backup of the team database fills it; a restore from it then asks and keeps every row
    click(form.BackupButton);
    EXPECT_EQ(dump("ORVELLA_BACKUP"), before);
    // Four records on each side: the two projects, the user and the version row.
    expectCopyQuestion("Restore replaces 4 records in ORVELLA with 4 records from ORVELLA_BACKUP", "ORVELLA_BACKUP",
                       12, IDYES);
    click(form.RestoreButton);
    EXPECT_EQ(dump("ORVELLA"), before);
    EXPECT_EQ(form.RestoreButton->text().toStdString(), "Finish");
}

TEST_P(CopyConsentTest, ASourceWithoutDataIsCopiedIntoADestinationWithoutDataToo) {
    // Both databases are at version 12 with no team data, so Restore goes ahead: ORVELLA holds 2
    // records (version and colour) and the backup holds 1 (its version row).
    databases(12, aliasAbsent, 12);
    exec("ORVELLA", "insert into config (entry_name, string_value) values ('colour', 'blue')");
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    expectCopyQuestion("Restore replaces 2 records in ORVELLA with 1 record from ORVELLA_BACKUP", "ORVELLA_BACKUP",
                       12, IDYES);
    form.RestoreButton->click();
    // After the copy the colour row is gone and only the backup's version row is left.
    EXPECT_EQ(rows("ORVELLA", "select entry_name, int_value from config"), (std::vector<std::string>{"dbVersion|12"}));
}

TEST_P(CopyConsentTest, BackupAsksOnlyWhenItWouldReplaceMoreThanItBrings) {
    struct Case {
        const char* what;
        int backupProjects;
        // A non-zero answer is the button the scripted user presses on the Backup question.
        int answer;  // 0: no question
        bool copied;
    } cases[] = {
        {"a backup holding less", 1, 0, true},
        {"a backup holding as much", 2, 0, true},
        {"a backup holding more, kept", 5, IDNO, false},
        {"a backup holding more, replaced", 5, IDYES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds both databases, so no rows from the case before carry over.
        databases(12, aliasAbsent, 12);
        teamData("ORVELLA");
        // Backup ids start at 101 so they never meet the team ids 1 and 2; with 5 projects the
        // backup holds 6 records against the 4 that ORVELLA brings, so the question is asked,
        // while 1 or 2 projects give 2 or 3 records and none.
        for (int id = 1; id <= c.backupProjects; ++id)
            exec("ORVELLA_BACKUP", "insert into project (id, name) values (" + std::to_string(100 + id) + ", 'old')");
        const std::vector<std::string> main = dump("ORVELLA"), backup = dump("ORVELLA_BACKUP");
        TOrvellarDbManagementForm& form = program();
        form.FormShow();
        if (c.answer)
            expectCopyQuestion("Backup replaces 6 records in ORVELLA_BACKUP with 4 records from ORVELLA", "ORVELLA", 12,
                               c.answer);
        form.BackupButton->click();
        // Answering No must leave the backup's rows as dumped before the click and the button
        // still reading Backup.
        EXPECT_EQ(dump("ORVELLA_BACKUP"), c.copied ? main : backup);
        EXPECT_EQ(form.BackupButton->text().toStdString(), c.copied ? "Finish" : "Backup");
        startAgain();
    }
}

TEST_P(CopyConsentTest, ASourceLackingAColumnIsNamedInTheQuestion) {
    struct Case {
        const char* what;
        void (TDbConvertForm::*click)();
        const char* source;
        std::string replaces;
    } cases[] = {
        {"Restore", &TDbConvertForm::RestoreButtonClick, "ORVELLA_BACKUP",
         "Restore replaces 4 records in ORVELLA with 3 records from ORVELLA_BACKUP"},
        {"Backup", &TDbConvertForm::BackupButtonClick, "ORVELLA",
         "Backup replaces 4 records in ORVELLA_BACKUP with 3 records from ORVELLA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        databases(12, aliasAbsent, 12);
        // The destination is whichever alias is not the source.
        const std::string destination = c.source == std::string("ORVELLA") ? "ORVELLA_BACKUP" : "ORVELLA";
        // The destination gets 4 records; the source below gets 3: a user without a name, one
        // project and the version row.
        teamData(destination);
        // the source's user table was made without the user name
        exec(c.source, "drop table user_tab");
        exec(c.source, "CREATE TABLE USER_TAB (ID INTEGER NOT NULL PRIMARY KEY,TYPE INTEGER,PERMISSIONS INTEGER)");
        exec(c.source, "insert into user_tab (id, type, permissions) values (1, 0, 15)");
        exec(c.source, "insert into project (id, name) values (1, 'Alpha')");
        // The backends spell the missing column differently in the message: lower case on the
        // server, upper case on the embedded file.
        const std::string userName = isPostgres() ? "user_tab.username" : "USER_TAB.USERNAME";
        TOrvellarDbManagementForm& form = program();
        form.FormShow();
        // Answering No means the destination must still match its dump at the check after the
        // click.
        expectCopyQuestion(c.replaces, c.source, 12, IDNO,
                           std::string(c.source) + " lacks the column " + userName + ": it will be empty in " +
                               destination + ".");
        const std::vector<std::string> before = dump(destination);
        (form.*c.click)();
        EXPECT_EQ(dump(destination), before);
        startAgain();
    }
}

TEST_P(CopyConsentTest, TablesTheSchemaFileDoesNotKnowKeepTheirRows) {
    databases(12, aliasAbsent, 12);
    teamData("ORVELLA");
    for (const char* alias : {"ORVELLA", "ORVELLA_BACKUP"}) {
        exec(alias, "create table invoices (id integer primary key, amount integer, project integer)");
        exec(alias, "create table notes (id integer primary key, text varchar(20))");
        // Amounts run from 1 to 500, so their sum is 500 × 501 / 2 = 125250, which shows that no
        // invoice row was lost or doubled.
        exec(alias,
             "with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) insert into invoices "
             "(id, amount) select i, i from n");
        // Each notes row holds its own alias, so a copy of one database's notes into the other
        // would show the wrong alias.
        exec(alias, std::string("insert into notes (id, text) values (1, '") + alias + "')");
    }
    const auto kept = [&](const std::string& alias) {
        EXPECT_EQ(rows(alias, "select count(*), sum(amount) from invoices"), (std::vector<std::string>{"500|125250"}))
            << alias;
        EXPECT_EQ(rows(alias, "select text from notes"), (std::vector<std::string>{alias})) << alias;
    };
    TOrvellarDbManagementForm& form = program();
    form.FormShow();

    form.BackupButtonClick();
    kept("ORVELLA_BACKUP");
    // The text area must name both unknown tables on exactly one line.
    EXPECT_EQ(linesWith("\nleft as it is: invoices, notes\n"), 1) << memo();
    EXPECT_EQ(dump("ORVELLA_BACKUP"), dump("ORVELLA"));

    // Deleting the user leaves 3 records in ORVELLA against the backup's 4, which is why the
    // question says 3 and 4.
    exec("ORVELLA", "delete from user_tab");
    expectCopyQuestion("Restore replaces 3 records in ORVELLA with 4 records from ORVELLA_BACKUP", "ORVELLA_BACKUP",
                       12, IDYES);
    form.RestoreButtonClick();
    kept("ORVELLA");
    EXPECT_EQ(linesWith("\nleft as it is: invoices, notes\n"), 1) << memo();
    // Across both Backup and Restore, the whole text area still names invoices only once.
    EXPECT_EQ(linesWith("invoices"), 1) << "named once: " << memo();

    seam_.expectMessage("Do you really want to empty your main database?", "Orvellar DB Management",
                        MB_YESNO | MB_ICONQUESTION, IDYES);
    form.EmptyButtonClick();
    kept("ORVELLA");
    // Empty clears the schema's project table while the unknown tables keep their 500 invoices and
    // their note.
    EXPECT_EQ(rows("ORVELLA", "select count(*) from project"), (std::vector<std::string>{"0"}));
}

TEST_P(CopyConsentTest, WithoutTheSchemaFileNothingIsEmptiedOrCopied) {
    databases(12, aliasAbsent, 12);
    teamData("ORVELLA");
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    // The schema file is removed after FormShow, so the buttons are already offered and each
    // action itself must notice that the file is gone.
    std::filesystem::remove(dir_ + "/ORVELLA.XML");
    const std::vector<std::string> main = dump("ORVELLA"), backup = dump("ORVELLA_BACKUP");
    const std::string missing = "The schema file " + dir_ + "/ORVELLA.XML is missing; ";
    // Backup reports the missing file without asking first.
    seam_.expectMessage(missing + "nothing was copied", "Orvellar DB Management", MB_OK | MB_ICONERROR);
    form.BackupButton->click();
    // Empty asks its question before it reports the missing file, so the question is expected
    // ahead of the error.
    seam_.expectMessage("Do you really want to empty your main database?", "Orvellar DB Management",
                        MB_YESNO | MB_ICONQUESTION, IDYES);
    seam_.expectMessage(missing + "nothing was emptied", "Orvellar DB Management", MB_OK | MB_ICONERROR);
    form.EmptyButton->click();
    // Neither database may change when the schema file is missing.
    EXPECT_EQ(dump("ORVELLA"), main);
    EXPECT_EQ(dump("ORVELLA_BACKUP"), backup);
}
