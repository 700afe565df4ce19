// A copy that cannot keep a value or cannot write says why in plain words, naming the alias,
// the table and the row where one is at fault, and leaves its destination as it was; a backup
// on a read-only medium is restored. The main database is on the test's backend, the backup an
// embedded file in a folder of its own, as a team member's is.
#include <QTest>
#include <filesystem>

#include "AdminTestEnvironment.h"
#include "tests/vok/TemporaryDirectory.h"
#include "tests/vok/Unprivileged.h"

namespace {

// A FIELD element of the schema file.
std::string field(int number, const std::string& name, int type, int size) {
    return "<FIELD fldNum=\"" + std::to_string(number) + "\" name=\"" + name + "\" type=\"" + std::to_string(type) +
           "\" subType=\"0\" unit1=\"" + std::to_string(size) + "\" unit2=\"0\"/>";
}

// A table with a floating-point column and a text column, beside the test schema's.
const std::string amountTable =
    "<TABLE name=\"AMOUNT\">" + field(1, "ID", 6, 0) + field(2, "HOURS", 7, 0) + field(3, "NOTE", 1, 64) +
    "<INDEX name=\"\" primary=\"PRIMARY\" unique=\"UNIQUE\" descending=\"ASC\" maintained=\"true\"><FIELD "
    "fldNum=\"1\"/></INDEX><VALIDITY fldNum=\"1\" required=\"true\"/></TABLE>\n";
const char* const amountSql = "CREATE TABLE AMOUNT (ID INTEGER NOT NULL PRIMARY KEY,HOURS FLOAT,NOTE VARCHAR(64))";

const char* const caption = "Orvellar DB Management";

}  // namespace

class CopyMessagesTest : public AdminTest {
protected:
    // Both databases with version 12, the test schema and AMOUNT; the backup in dir_/medium.
    void mainAndEmbeddedBackup() {
        std::string schema = testSchemaFile;
        schema.insert(schema.find("</DATABASE>"), amountTable);
        std::ofstream(dir_ + "/ORVELLA.XML") << schema;
        databases(12, aliasAbsent, notThere);
        std::filesystem::create_directory(medium());
        useAliases(sections_["ORVELLA"] + "[ORVELLA_BACKUP]\ndriver=sqlite\npath=" + backupFile() + "\n");
        for (const auto& sql : testSchemaTables) exec("ORVELLA_BACKUP", sql);
        exec("ORVELLA_BACKUP", "insert into config (entry_name, int_value) values ('dbVersion', 12)");
        for (const char* alias : {"ORVELLA", "ORVELLA_BACKUP"}) {
            exec(alias, amountSql);
            exec(alias, "insert into amount (id, hours, note) values (1, 1.5, 'one')");
        }
    }

    std::string medium() const { return dir_ + "/medium"; }
    std::string backupFile() const { return medium() + "/backup.db"; }

    // Restore first asks; the embedded backup is named with the time it was last written.
    void expectRestoreQuestion(int mainRecords, int backupRecords) {
        seam_.expectMessage("Restore replaces " + std::to_string(mainRecords) + " records in ORVELLA with " +
                                std::to_string(backupRecords) + " records from ORVELLA_BACKUP (version 12, written " +
                                lastWritten(backupFile()) + "). Continue?",
                            caption, MB_YESNO | MB_ICONQUESTION, IDYES);
    }

    // Every row of the tables, as text.
    std::vector<std::string> dump(const std::string& alias) {
        std::vector<std::string> all;
        for (const char* sql : {"select entry_name, int_value from config order by entry_name",
                                "select id, name from project order by id", "select id, username from user_tab order by id",
                                "select id, hours, note from amount order by id"})
            for (const std::string& row : rows(alias, sql)) all.push_back(row);
        return all;
    }

    // The form, shown, with Backup and Restore offered.
    TOrvellarDbManagementForm& shown() {
        TOrvellarDbManagementForm& form = program();
        form.FormShow();
        EXPECT_TRUE(form.BackupButton->isEnabled() && form.RestoreButton->isEnabled()) << memo();
        return form;
    }
};
ORV_BOTH_BACKENDS(CopyMessagesTest);

// A NaN reaches the embedded backup only as null, a NUL byte or bytes that are no UTF-8 the
// server not at all: the copy is refused naming the row, and nothing changes.
TEST_P(CopyMessagesTest, AValueTheDestinationCannotKeepIsRefusedNamingTheRow) {
    if (!isPostgres()) GTEST_SKIP() << "both values pass between embedded databases unchanged";
    struct Case {
        const char* what;
        const char* alias;  // the database that holds the value
        const char* insert;
        std::string refusal;
    } cases[] = {
        {"NaN backed up", "ORVELLA", "insert into amount (id, hours) values (2, 'NaN')",
         "ORVELLA_BACKUP: table amount, row ID=2: the column HOURS holds NaN (not a number), which SQLite cannot "
         "store"},
        {"a NUL byte restored", "ORVELLA_BACKUP", "insert into amount (id, note) values (3, cast(x'610062' as text))",
         "ORVELLA: table AMOUNT, row id=3: the text of column note holds a NUL byte, which PostgreSQL cannot store"},
        {"no UTF-8 restored", "ORVELLA_BACKUP", "insert into amount (id, note) values (4, cast(x'61ff62' as text))",
         "ORVELLA: table AMOUNT, row id=4: the text of column note is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mainAndEmbeddedBackup();
        exec(c.alias, c.insert);
        const std::vector<std::string> main = dump("ORVELLA"), backup = dump("ORVELLA_BACKUP");
        TOrvellarDbManagementForm& form = shown();
        const bool backingUp = std::string(c.alias) == "ORVELLA";
        if (!backingUp) expectRestoreQuestion(2, 3);
        seam_.expectMessage(c.refusal, caption, MB_OK | MB_ICONERROR);
        QTest::mouseClick(backingUp ? form.BackupButton : form.RestoreButton, Qt::LeftButton);
        EXPECT_EQ(dump("ORVELLA"), main);
        EXPECT_EQ(dump("ORVELLA_BACKUP"), backup);
        forms_.reset();
        Session().Close();
        std::filesystem::remove_all(medium());
    }
}

// A full disk (here a file-size limit, which fails the writes the same way) ends Backup with
// that cause, and the backup keeps what it held.
TEST_P(CopyMessagesTest, AFullDiskDuringBackupSaysSoAndLeavesTheBackupAsItWas) {
    mainAndEmbeddedBackup();
    exec("ORVELLA",
         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) insert into project (id, "
         "name) select i, 'project number ' || i from n");
    exec("ORVELLA_BACKUP", "insert into project (id, name) values (1, 'kept')");
    const std::vector<std::string> backup = dump("ORVELLA_BACKUP");
    TOrvellarDbManagementForm& form = shown();
    seam_.expectMessage("ORVELLA_BACKUP: the disk is full", caption, MB_OK | MB_ICONERROR);
    {
        const FileSizeLimit limit(std::filesystem::file_size(backupFile()) + 64 * 1024);
        QTest::mouseClick(form.BackupButton, Qt::LeftButton);
    }
    EXPECT_EQ(form.BackupButton->text().toStdString(), "Backup");
    EXPECT_EQ(dump("ORVELLA_BACKUP"), backup);
}

// A backup on a medium that cannot be written (a write-protected stick, a burnt disc) is read
// without being changed; Backup onto it says the medium is read-only.
TEST_P(CopyMessagesTest, ABackupOnAReadOnlyMediumIsRestored) {
    if (isPostgres()) GTEST_SKIP() << "the embedded backup is the same for either main database";
    mainAndEmbeddedBackup();
    exec("ORVELLA_BACKUP", "insert into project (id, name) values (7, 'from the backup')");
    exec("ORVELLA", "insert into project (id, name) values (1, 'replaced')");
    const std::vector<std::string> backup = dump("ORVELLA_BACKUP");
    Session().Close();
    const auto bytes = [this] {
        std::ifstream in(backupFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    std::filesystem::permissions(backupFile(), std::filesystem::perms::owner_read);
    std::filesystem::permissions(medium(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    asUnprivilegedUser(dir_, [&] {
        TOrvellarDbManagementForm& form = shown();
        expectRestoreQuestion(3, 3);
        QTest::mouseClick(form.RestoreButton, Qt::LeftButton);
        EXPECT_EQ(form.RestoreButton->text().toStdString(), "Finish");
        EXPECT_NE(memo().find("ORVELLA_BACKUP: the backup medium is read-only: the backup is read, not changed\n"),
                  std::string::npos)
            << memo();
        EXPECT_EQ(dump("ORVELLA"), backup);
        seam_.expectMessage("ORVELLA_BACKUP: the database is read-only", caption, MB_OK | MB_ICONERROR);
        QTest::mouseClick(form.BackupButton, Qt::LeftButton);
        EXPECT_EQ(dump("ORVELLA_BACKUP"), backup);
        for (const auto& problem : seam_.problems()) ADD_FAILURE() << problem;
        forms_.reset();
        Session().Close();
        EXPECT_FALSE(std::filesystem::exists(backupFile() + "-wal")) << "nothing is made beside the backup";
    });
    EXPECT_EQ(bytes(), before);
    std::filesystem::permissions(medium(), std::filesystem::perms::owner_all);
}
