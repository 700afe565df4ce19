// The program, its schema file, the alias file and the SQLite databases in folders whose names
// hold letters beyond ASCII: probing, Create, Check and Backup work as anywhere else.
#include "AdminTestEnvironment.h"

class NonAsciiPathsTest : public AdminTest {};
// The suite runs only for the sqlite parameter, and the name generator uses the parameter itself
// as the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Backends, NonAsciiPathsTest, ::testing::Values("sqlite"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(NonAsciiPathsTest, ProgramSchemaAndDatabasesInAFolderNamedUebungAe) {
    // The literal is split because a hex escape keeps reading hex digits, so "\x9Cbung" would take
    // the 'b' into the escape; the folder's name holds escaped non-ASCII bytes, as do the
    // subfolder, files and text below.
    const std::string folder = dir_ +
                               "/\xC3\x9C"
                               "bung \xC3\x84";  // "Übung Ä"
    std::filesystem::create_directories(folder + "/Daten \xC3\xB6");
    // The schema file leaves dir_ and from here on exists only in the new folder, beside the
    // programPath set below.
    std::filesystem::rename(dir_ + "/ORVELLA.XML", folder + "/ORVELLA.XML");
    // Both aliases point at sqlite files in the non-ASCII subfolder, and the alias file's own name
    // holds a non-ASCII letter too.
    std::ofstream(folder + "/aliases \xC3\xA4.ini")
        << "[ORVELLA]\ndriver=sqlite\npath=" << folder << "/Daten \xC3\xB6/Haupt \xC3\xBC.db\n"
        << "[ORVELLA_BACKUP]\ndriver=sqlite\npath=" << folder << "/Daten \xC3\xB6/Sicherung \xC3\x9F.db\n";
    ::setenv("VOK_ALIASES", (folder + "/aliases \xC3\xA4.ini").c_str(), 1);
    Session().Close();
    Session().Open();

    TOrvellarDbManagementForm& form = program();
    form.programPath = folder + "/OrvellarDB";
    form.FormShow();
    ASSERT_TRUE(form.ButtonCreate->isEnabled());
    form.ButtonCreateClick();
    EXPECT_EQ(version("ORVELLA"), "12");
    EXPECT_EQ(version("ORVELLA_BACKUP"), "12");
    EXPECT_TRUE(std::filesystem::exists(folder + "/Daten \xC3\xB6/Haupt \xC3\xBC.db"));

    // A fresh form on the same programPath must find the schema file again to enable Check, and
    // then Backup must carry a value with a non-ASCII letter into ORVELLA_BACKUP unchanged.
    TOrvellarDbManagementForm& again = program();
    again.programPath = folder + "/OrvellarDB";
    again.FormShow();
    ASSERT_TRUE(again.ButtonCheck->isEnabled()) << "the schema file is found";
    again.ButtonCheckClick();
    EXPECT_EQ(memo(), "ORVELLA:\nNo errors\n\nORVELLA_BACKUP:\nNo errors");
    exec("ORVELLA", "insert into project (id, name) values (1, 'K\xC3\xA4se')");
    again.BackupButtonClick();
    EXPECT_EQ(rows("ORVELLA_BACKUP", "select name from project"), (std::vector<std::string>{"K\xC3\xA4se"}));
}
