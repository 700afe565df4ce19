// Showing the administration window probes the main, old and backup databases and offers the
// actions that apply, each with its hint, on both backends.
#include <filesystem>
#include <optional>

#include <QTest>

#include "AdminTestEnvironment.h"
#include "tests/platform/Screenshots.h"

namespace {

// The captions of the enabled buttons, in window order.
std::string offered(const TDbConvertForm& form) {
    // Builds the captions one by one, putting a space before each caption but the first. For
    // example, if only Check and Empty are enabled, the result is "Check Empty". If none are
    // enabled, the result is "".
    std::string out;
    // The order of this list fixes the order of the words in the result, and every expected button
    // string below is written in this order.
    for (const QPushButton* b : {form.ButtonCreate, form.ButtonCheck, form.UpgradeButton, form.EmptyButton,
                                 form.BackupButton, form.RestoreButton, form.SessionButton})
        if (b->isEnabled()) out += (out.empty() ? "" : " ") + b->text().toStdString();
    // An empty string means no button is enabled, which ADatabaseThatCannotBeOpenedEndsTheProbing
    // and the refused-login test both expect.
    return out;
}

// The last paragraph of every expected memo in OffersWhatTheDatabasesAllow, added after the hints
// for whichever buttons a case offers.
const char* const closing = "Use BDE-Administration to check whether required databases exist.";

}  // namespace

// Adds nothing to AdminTest, so each test here works through the helpers that AdminTest provides,
// such as databases, program, memo, useAliases and seam_.
class ProbingTest : public AdminTest {};
ORV_BOTH_BACKENDS(ProbingTest);

// Each case describes the state of the main, old and backup databases, whether the schema file is
// present, and the command line. From these it expects the enabled buttons, the hint memo and the
// versions the probe reads.
TEST_P(ProbingTest, OffersWhatTheDatabasesAllow) {
    // The main, old and backup fields are the values given to databases(), either a version number
    // or one of the markers noTables, noVersion, aliasAbsent and notThere.
    struct Case {
        const char* what;
        int main, old, backup;
        // When false, the schema file is removed before the window is shown. Check, Create and
        // Upgrade are then absent from the expected buttons.
        bool schemaFile;
        // Handed to program(). A last word of UPGRADE in any case adds Upgrade even without an old
        // database, but not when the main database has no version row.
        const char* commandLine;
        // Captions in the order offered() produces them.
        const char* buttons;
        std::string memo;
    } cases[] = {
        {"all three with versions", 12, 11, 12, true, "OrvellarDB", "Check Upgrade Empty Backup Restore Unlock",
         "Click on \"Check\" to test the schema of ORVELLA and ORVELLA_BACKUP databases.\n\n"
         "Click on \"Upgrade\" to copy and convert your data from ORVELLA_OLD to ORVELLA databases.\n\n"
         "Click on \"Empty\" to remove all data from ORVELLA database.\n\n"
         "Click on \"Backup\" to backup your data from ORVELLA to ORVELLA_BACKUP databases.\n\n"
         "Click on \"Restore\" to restore your data from ORVELLA_BACKUP to ORVELLA databases.\n\n"
         "Click on \"Unlock\" to unlock your data from ORVELLA database.\n\n" +
             std::string(closing)},
        {"empty main database", noTables, aliasAbsent, 12, true, "OrvellarDB", "Create",
         "Click on \"Create\" to create the schema on ORVELLA database.\n\n" + std::string(closing)},
        {"main and backup without version row", noVersion, aliasAbsent, noVersion, true, "OrvellarDB", "Create",
         "Click on \"Create\" to create the schema on ORVELLA and ORVELLA_BACKUP databases.\n\n" +
             std::string(closing)},
        {"an empty backup", 12, aliasAbsent, noTables, true, "OrvellarDB", "Create Check Empty Unlock",
         "Click on \"Create\" to create the schema on ORVELLA_BACKUP database.\n\n"
         "Click on \"Check\" to test the schema of ORVELLA database.\n\n"
         "Click on \"Empty\" to remove all data from ORVELLA database.\n\n"
         "Click on \"Unlock\" to unlock your data from ORVELLA database.\n\n" +
             std::string(closing)},
        {"old database without version counts as 0", 1, noVersion, 12, true, "OrvellarDB", "Check Upgrade Empty Unlock",
         "Click on \"Check\" to test the schema of ORVELLA and ORVELLA_BACKUP databases.\n\n"
         "Click on \"Upgrade\" to copy and convert your data from ORVELLA_OLD to ORVELLA databases.\n\n"
         "Click on \"Empty\" to remove all data from ORVELLA database.\n\n"
         "Click on \"Unlock\" to unlock your data from ORVELLA database.\n\n" +
             std::string(closing)},
        // A backup nobody made is one to create.
        {"old database of the same version, no backup made", 12, 12, notThere, true, "OrvellarDB",
         "Create Check Empty Unlock",
         "Click on \"Create\" to create the schema on ORVELLA_BACKUP database.\n\n"
         "Click on \"Check\" to test the schema of ORVELLA database.\n\n"
         "Click on \"Empty\" to remove all data from ORVELLA database.\n\n"
         "Click on \"Unlock\" to unlock your data from ORVELLA database.\n\n" +
             std::string(closing)},
        {"upgrade asked in lower case without old database", 3, aliasAbsent, 3, true,
         "/opt/orvellar/OrvellarDB upgrade", "Check Upgrade Empty Backup Restore Unlock",
         "Click on \"Check\" to test the schema of ORVELLA and ORVELLA_BACKUP databases.\n\n"
         "Click on \"Upgrade\" to copy and convert your data from ORVELLA_OLD to ORVELLA databases.\n\n"
         "Click on \"Empty\" to remove all data from ORVELLA database.\n\n"
         "Click on \"Backup\" to backup your data from ORVELLA to ORVELLA_BACKUP databases.\n\n"
         "Click on \"Restore\" to restore your data from ORVELLA_BACKUP to ORVELLA databases.\n\n"
         "Click on \"Unlock\" to unlock your data from ORVELLA database.\n\n" +
             std::string(closing)},
        {"upgrade asked but main has no version", noVersion, 3, notThere, true, "OrvellarDB UPGRADE", "Create",
         "Click on \"Create\" to create the schema on ORVELLA and ORVELLA_BACKUP databases.\n\n" +
             std::string(closing)},
        {"backup of another version", 13, aliasAbsent, 12, true, "OrvellarDB", "Check Empty Unlock",
         "Click on \"Check\" to test the schema of ORVELLA and ORVELLA_BACKUP databases.\n\n"
         "Click on \"Empty\" to remove all data from ORVELLA database.\n\n"
         "Click on \"Unlock\" to unlock your data from ORVELLA database.\n\n" +
             std::string(closing)},
        {"no schema file", 12, aliasAbsent, 12, false, "OrvellarDB", "Empty Backup Restore Unlock",
         "Click on \"Empty\" to remove all data from ORVELLA database.\n\n"
         "Click on \"Backup\" to backup your data from ORVELLA to ORVELLA_BACKUP databases.\n\n"
         "Click on \"Restore\" to restore your data from ORVELLA_BACKUP to ORVELLA databases.\n\n"
         "Click on \"Unlock\" to unlock your data from ORVELLA database.\n\n" +
             std::string(closing)},
        {"no database made yet", notThere, aliasAbsent, notThere, true, "OrvellarDB", "Create",
         "Click on \"Create\" to create the schema on ORVELLA and ORVELLA_BACKUP databases.\n\n" +
             std::string(closing)},
    };
    // Every case builds its own databases and form and removes its files at the end, so no case
    // sees what the one before it left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets up the three aliases and the tables and version rows for this case only.
        databases(c.main, c.old, c.backup);
        if (!c.schemaFile) std::filesystem::remove(dir_ + "/ORVELLA.XML");
        // The command line is taken from the case, so the upgrade cases can ask for Upgrade
        // without having an old database.
        TOrvellarDbManagementForm& form = program(c.commandLine);
        form.FormShow();
        EXPECT_EQ(offered(form), c.buttons);
        EXPECT_EQ(memo(), c.memo);
        // A case value below zero is expected as version -1, and any other value as itself. For
        // example, main 12 expects mainVersion 12, while the backup of a "no database made yet"
        // case is read as -1 when that marker is below zero.
        EXPECT_EQ(form.mainVersion, c.main >= 0 ? c.main : -1);
        EXPECT_EQ(form.backupVersion, c.backup >= 0 ? c.backup : -1);
        // Restores the schema file with testSchemaFile, whether or not this case removed it.
        std::ofstream(dir_ + "/ORVELLA.XML") << testSchemaFile;
        // Closes the session before the database files are deleted, so the next case opens
        // everything afresh.
        Session().Close();
        // Removes the embedded database files. std::filesystem::remove only returns false for a
        // file that is not there, so this step does nothing harmful on the server backend.
        for (const char* file : {"ORVELLA.db", "ORVELLA_OLD.db", "ORVELLA_BACKUP.db"})
            std::filesystem::remove(dir_ + "/" + file);
    }
}

// The old and backup connectors take their aliases from the main alias by adding _OLD and _BACKUP.
// All three connectors get the type of the backend under test.
TEST_P(ProbingTest, ConnectorsAndTypesFollowTheMainAlias) {
    databases(12, 11, 12);
    TOrvellarDbManagementForm& form = program();
    EXPECT_EQ(form.windowTitle().toStdString(), "Orvellar DB Management");
    // Checked before FormShow: the constructor alone enables nothing, and only probing turns
    // Upgrade on.
    EXPECT_FALSE(form.UpgradeButton->isEnabled()) << "disabled until probing offers it";
    form.FormShow();
    EXPECT_EQ(form.mainConnector.alias.toStdString(), "ORVELLA");
    EXPECT_EQ(form.oldConnector.alias.toStdString(), "ORVELLA_OLD");
    EXPECT_EQ(form.backupConnector.alias.toStdString(), "ORVELLA_BACKUP");
    // The same type is expected for all three databases, because databases() places them all on
    // the backend under test.
    const std::uint8_t type = isPostgres() ? vok::vcl::DATABASE_POSTGRESQL : vok::vcl::DATABASE_SQLITE;
    EXPECT_EQ(form.mainType, type);
    EXPECT_EQ(form.oldType, type);
    EXPECT_EQ(form.backupType, type);
    EXPECT_EQ(form.schemaFilePath().toStdString(), dir_ + "/ORVELLA.XML");
}

// The alias points at a path inside ORVELLA.XML, which is a regular file, so opening the database
// fails. FormShow must throw an error naming the alias and leave the memo and buttons empty.
TEST_P(ProbingTest, ADatabaseThatCannotBeOpenedEndsTheProbing) {
    // A database inside a file cannot be made.
    useAliases("[ORVELLA]\ndriver=sqlite\npath=" + dir_ + "/ORVELLA.XML/orvella.db\n");
    TOrvellarDbManagementForm& form = program();
    try {
        form.FormShow();
        // Reached only if FormShow returned without throwing.
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        // rfind with a start position of 0 is a starts-with test.
        EXPECT_EQ(std::string(e.what()).rfind("ORVELLA: ", 0), 0u) << "the message names the alias: " << e.what();
    }
    EXPECT_EQ(memo(), "");
    EXPECT_EQ(offered(form), "") << "nothing is offered on a database that could not be probed";
}

// databaseLogin shows a login box titled with the database's alias. Cancel leaves the params and
// the connector untouched, while OK writes the typed user and password into both, but only for the
// connector of that alias.
TEST_P(ProbingTest, LoginIsKeptForTheDatabasesAlias) {
    databases(12, 11, 12);
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    TDatabase database;
    database.AliasName("ORVELLA_OLD");
    database.Params().SetValue("USER NAME", "anna");
    TStrings params;
    params.SetValue("USER NAME", "anna");

    // The seam answers the next modal dialog with this title using Cancel, without filling in
    // anything.
    seam_.expectModal("Login to ORVELLA_OLD", mrCancel);
    form.databaseLogin(database, params);
    // Still one entry, because Cancel added no PASSWORD value.
    EXPECT_EQ(params.Count(), 1);
    EXPECT_EQ(params.Values("USER NAME"), "anna");
    EXPECT_TRUE(form.oldConnector.user.isEmpty());

    // The callback runs while the dialog is open: it checks the prefilled user, then types a new
    // user and password before OK is given.
    seam_.expectModal("Login to ORVELLA_OLD", mrOk, [](QDialog& dialog) {
        auto& login = dynamic_cast<TLoginForm&>(dialog);
        EXPECT_EQ(login.EditUserName->text().toStdString(), "anna") << "the database's user is filled in";
        login.EditUserName->setText("bert");
        login.EditPassword->setText("pw");
    });
    form.databaseLogin(database, params);
    EXPECT_EQ(params.Values("USER NAME"), "bert");
    EXPECT_EQ(params.Values("PASSWORD"), "pw");
    EXPECT_EQ(form.oldConnector.user.toStdString(), "bert");
    EXPECT_EQ(form.oldConnector.password.toStdString(), "pw");
    // The main and backup connectors must not pick up the login given for ORVELLA_OLD.
    for (const auto* other : {&form.mainConnector, &form.backupConnector})
        EXPECT_TRUE(other->user.isEmpty() && other->password.isEmpty()) << other->alias.toStdString();
}

// The main alias loses its password and the backup alias stays missing. On the server, opening the
// main database must then show a login box, and the login typed there is kept in the main
// connector.
TEST_P(ProbingTest, ADatabaseThatWantsALoginAsksForIt) {
    std::string section = aliasSection("ORVELLA");
    // erase with a single position cuts from "password=" to the end of the section, which also
    // drops any lines after the password.
    if (const auto at = section.find("password="); at != std::string::npos) section.erase(at);
    useAliases(section + missingSection("ORVELLA_BACKUP"));
    for (const auto& sql : testSchemaTables) exec("ORVELLA", sql);
    exec("ORVELLA", "insert into config (entry_name, int_value) values ('dbVersion', 12)");
    // An unset PGUSER gives an empty user rather than a null pointer.
    const std::string user = std::getenv("PGUSER") ? std::getenv("PGUSER") : "";
    // The server asks for a login; the embedded database never does.
    const std::string password = serverPassword();
    // A login box is scripted only for the server. On the embedded backend no box is expected, and
    // the connector's user and password stay empty.
    if (isPostgres())
        seam_.expectModal("Login to ORVELLA", mrOk, [&user, &password](QDialog& dialog) {
            auto& login = dynamic_cast<TLoginForm&>(dialog);
            login.EditUserName->setText(QString::fromStdString(user));
            login.EditPassword->setText(QString::fromStdString(password));
        });
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    EXPECT_EQ(form.mainVersion, 12);
    // On the server, the user and password typed in the box are the ones the connector keeps.
    EXPECT_EQ(form.mainConnector.user.toStdString(), isPostgres() ? user : "");
    EXPECT_EQ(form.mainConnector.password.toStdString(), isPostgres() ? password : "");
}

// A team's aliases file names the user and keeps the password out (it lies in ~/.pgpass): the
// login box starts with that user, and OK with the password left empty connects.
TEST_P(ProbingTest, TheLoginBoxStartsWithTheAliasesUserAndThePasswordFileAnswers) {
    if (!isPostgres()) GTEST_SKIP() << "the embedded database asks for no login";
    const std::string user = std::getenv("PGUSER") ? std::getenv("PGUSER") : "";
    // The test needs a named user, both to fill the aliases file and to write the password file
    // line.
    ASSERT_FALSE(user.empty()) << "the test server names its user in PGUSER";
    const std::string password = serverPassword();
    std::string section = aliasSection("ORVELLA");
    // Drops the password and everything after it, then adds only a user line and a missing backup
    // section.
    section.erase(section.find("password="));
    section += "user=" + user + "\n" + missingSection("ORVELLA_BACKUP");
    // The password only in a password file of the test's own, as in ~/.pgpass.
    const std::string passFile = dir_ + "/pgpass";
    // libpq's password file format is host:port:database:user:password, and each * matches any
    // value.
    std::ofstream(passFile) << "*:*:*:" << user << ":" << password << "\n";
    // libpq ignores a password file on Unix that group or others may read, so the mode is limited
    // to the owner.
    std::filesystem::permissions(passFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Saves PGPASSWORD, then unsets it and points PGPASSFILE at the test's file, so the file is
    // the only place the password can come from. The destructor puts PGPASSWORD back when the test
    // ends.
    struct PasswordOnlyInTheFile {
        std::optional<std::string> kept;
        explicit PasswordOnlyInTheFile(const std::string& file) {
            if (const char* p = std::getenv("PGPASSWORD")) kept = p;
            ::unsetenv("PGPASSWORD");
            ::setenv("PGPASSFILE", file.c_str(), 1);
        }
        ~PasswordOnlyInTheFile() {
            ::unsetenv("PGPASSFILE");
            if (kept) ::setenv("PGPASSWORD", kept->c_str(), 1);
        }
    } onlyInTheFile(passFile);
    useAliases(section);
    for (const auto& sql : testSchemaTables) exec("ORVELLA", sql);
    exec("ORVELLA", "insert into config (entry_name, int_value) values ('dbVersion', 12)");
    // OK is pressed with an empty password field. The connection can then succeed only through the
    // password file.
    seam_.expectModal("Login to ORVELLA", mrOk, [&user](QDialog& dialog) {
        auto& login = dynamic_cast<TLoginForm&>(dialog);
        EXPECT_EQ(login.EditUserName->text().toStdString(), user) << "the alias's user is filled in";
        EXPECT_TRUE(login.EditPassword->text().isEmpty());
    });
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    EXPECT_EQ(form.mainVersion, 12);
    EXPECT_EQ(form.mainConnector.user.toStdString(), user);
    // The connector keeps the empty password that was typed, not the one taken from the file.
    EXPECT_EQ(form.mainConnector.password.toStdString(), "");
}

// Only the embedded backend creates files when connecting, so this checks that showing the window
// leaves the data folder without database files.
TEST_P(ProbingTest, ProbingMakesNoDatabase) {
    if (isPostgres()) GTEST_SKIP() << "a server's database is not made by connecting to it";
    // The default aliases: the three files in the user's data folder, none of them there yet.
    const std::string data = privateDataFolder();
    // An empty aliases text leaves every alias to its default, which is a file in the data folder.
    useAliases("");
    program().FormShow();
    EXPECT_FALSE(std::filesystem::exists(data + "/orvella.db"));
    EXPECT_FALSE(std::filesystem::exists(data + "/orvella_backup.db"));
    // With neither database there, Create is the only action offered.
    EXPECT_EQ(offered(*forms_->MainForm), "Create");
}

// The aliases file names only the main database, so the backup falls back to the embedded default
// in the data folder. Probing leaves that file uncreated, and Create then makes it at the main
// database's version.
TEST_P(ProbingTest, ATeamFileNamingOnlyTheMainDatabaseKeepsTheDefaultBackup) {
    const std::string data = privateDataFolder();
    databases(12, aliasAbsent, notThere);
    useAliases(sections_["ORVELLA"]);
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    // The backup's type is the embedded one even when the main database is on the server.
    EXPECT_EQ(form.backupType, vok::vcl::DATABASE_SQLITE);
    EXPECT_EQ(memo().rfind("Click on \"Create\" to create the schema on ORVELLA_BACKUP database.\n\n", 0), 0u)
        << memo();
    EXPECT_FALSE(std::filesystem::exists(data + "/orvella_backup.db")) << "probing makes no database";
    form.ButtonCreateClick();
    EXPECT_EQ(version("ORVELLA_BACKUP"), "12");
    EXPECT_TRUE(std::filesystem::exists(data + "/orvella_backup.db"));
    // A new form probes again. Upgrade is not offered, since the old alias was never set up.
    program().FormShow();
    EXPECT_EQ(offered(*forms_->MainForm), "Check Empty Backup Restore Unlock");
}

// A login the server refuses is said in English and asked again; the buttons wait for a probe
// that succeeds, and after Cancel nothing is offered.
TEST_P(ProbingTest, ARefusedLoginIsAskedAgainAndNothingIsOfferedMeanwhile) {
    // Needs a server, because only the server refuses a login.
    if (!isPostgres()) GTEST_SKIP() << "the embedded database asks for no login";
    const std::string user = std::getenv("PGUSER") ? std::getenv("PGUSER") : "";
    const std::string password = serverPassword();
    std::string section = aliasSection("ORVELLA");
    section.erase(section.find("password="));
    // The backup alias keeps its password, so the main database is the only one that asks for a
    // login.
    useAliases(section + aliasSection("ORVELLA_BACKUP"));
    // the team database is still empty, the member's backup made
    for (const auto& sql : testSchemaTables) exec("ORVELLA_BACKUP", sql);
    exec("ORVELLA_BACKUP", "insert into config (entry_name, int_value) values ('dbVersion', 12)");
    TOrvellarDbManagementForm& form = program();
    // what the server answers to a password, in the program's language
    const auto refusalOf = [&user](const char* typedPassword) {
        try {
            TDatabase refused;
            refused.AliasName("ORVELLA");
            refused.LoginPrompt(false);
            refused.Params().SetValue("USER NAME", user);
            if (*typedPassword) refused.Params().SetValue("PASSWORD", typedPassword);
            refused.Open();
        } catch (const EDatabaseError& e) {
            return std::string("ORVELLA: ") + e.what();
        }
        // Returned only if the server accepts the login, which makes the ASSERT below fail.
        return std::string("not refused");
    };
    const std::string refusal = refusalOf("wrong");
    ASSERT_EQ(refusal.rfind("ORVELLA: No connection to the database server ", 0), 0u) << refusal;
    // The form must show the client library's message on a line of its own after the English
    // sentence.
    EXPECT_NE(refusal.find("\n"), std::string::npos) << "the client library's words on a line of their own";
    // Returns a dialog filler. It holds the password by value, because the argument may be a
    // temporary, and the user by reference, since the user lives as long as the test.
    const auto typed = [&user](const std::string& typedPassword) {
        return [&user, typedPassword](QDialog& dialog) {
            auto& login = dynamic_cast<TLoginForm&>(dialog);
            login.EditUserName->setText(QString::fromStdString(user));
            login.EditPassword->setText(QString::fromStdString(typedPassword));
        };
    };
    // Stays "not asked" if the second login box never opens, so the check at 453 would fail.
    std::string offeredDuringTheSecondLogin = "not asked";
    // Script: the wrong password is typed, then an error box with the server's refusal is shown,
    // then a second login box appears in which the right password is typed.
    seam_.expectModal("Login to ORVELLA", mrOk, typed("wrong"))
        .expectMessage(refusal, "Orvellar DB Management", MB_OK | MB_ICONERROR)
        .expectModal("Login to ORVELLA", mrOk, [&](QDialog& dialog) {
            // Records the buttons while the second box is open. No button may be enabled before a
            // probe succeeds.
            offeredDuringTheSecondLogin = offered(form);
            typed(password)(dialog);
        });
    guarded([&form] { form.FormShow(); });  // as the program entry shows the window
    EXPECT_EQ(offeredDuringTheSecondLogin, "");
    EXPECT_EQ(offered(form), "Create");
    // The password that succeeded is the one kept.
    EXPECT_EQ(form.mainConnector.password.toStdString(), password);
    // Create probes again with the login given: no box asks for it again
    QTest::mouseClick(form.ButtonCreate, Qt::LeftButton);
    EXPECT_EQ(form.mainVersion, 12);
    EXPECT_EQ(offered(form), "Check Empty Backup Restore Unlock");

    // Cancel after a refusal: the server's answer to no password, and nothing offered
    struct NoPasswordFromTheEnvironment {
        std::optional<std::string> kept;
        NoPasswordFromTheEnvironment() {
            if (const char* p = std::getenv("PGPASSWORD")) kept = p;
            ::unsetenv("PGPASSWORD");
        }
        ~NoPasswordFromTheEnvironment() {
            if (kept) ::setenv("PGPASSWORD", kept->c_str(), 1);
        }
    } noPassword;
    // A new form, so the probe starts from nothing kept.
    TOrvellarDbManagementForm& again = program();
    // Script: the wrong password is typed and refused, then Cancel is pressed, which leads to an
    // attempt without a password and the server's refusal of that attempt.
    seam_.expectModal("Login to ORVELLA", mrOk, typed("wrong"))
        .expectMessage(refusal, "Orvellar DB Management", MB_OK | MB_ICONERROR)
        .expectModal("Login to ORVELLA", mrCancel)
        .expectMessage(refusalOf(""), "Orvellar DB Management", MB_OK | MB_ICONERROR);
    guarded([&again] { again.FormShow(); });
    // After Cancel nothing is offered.
    EXPECT_EQ(offered(again), "");
    // Shown so that the screenshot captures the window in its final state.
    again.show();
    keptScreenshot(again, "dbadmin/login_cancelled.png");
}
