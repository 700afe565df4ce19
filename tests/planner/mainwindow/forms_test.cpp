// The dialogs' own logic without a database: the rights bits behind the permissions form's
// radio groups, the settings dialog's loading and storing, the change-password check, the
// login form's show handler, and the About box. The settings dialog's ways of cancelling
// are driven with keys and clicks.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <filesystem>
#include <functional>

#include "common/Logindlg.h"
#include "planner/mainwindow/AboutFrm.h"
#include "planner/startup/Setupdlg.h"
#include "planner/users/Changepassworddlg.h"
#include "planner/users/PermissionBits.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/app/TApplication.h"
#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"
#include "tests/platform/UserInput.h"
#include "tests/vok/TemporaryDirectory.h"

// Each group owns one hex digit: appointments the lowest, recurring the next, and activities the
// third. Within a digit, bit 1 means read and bit 2 means write, and write is shown even without
// read (0x2 gives write). So 0x131 reads as read, write, read, and -1 sets every bit, so all
// groups show write.
TEST(PermissionBits, LevelsFromTheBits) {
    struct Case {
        int permissions;
        RightsLevel entries, rules, activities;
    } cases[] = {
        {0, levelNone, levelNone, levelNone},
        {0x131, levelRead, levelWrite, levelRead},
        {0x3, levelWrite, levelNone, levelNone},
        {0x2, levelWrite, levelNone, levelNone},  // write alone still shows write
        {0x300, levelNone, levelNone, levelWrite},
        {-1, levelWrite, levelWrite, levelWrite},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rightsLevel(c.permissions, RightsGroup::Appointments), c.entries) << c.permissions;
        EXPECT_EQ(rightsLevel(c.permissions, RightsGroup::Recurring), c.rules) << c.permissions;
        EXPECT_EQ(rightsLevel(c.permissions, RightsGroup::Activities), c.activities) << c.permissions;
    }
}

// A level is stored as 0, 1 or 3 in its group's digit, since write includes read. Everything above
// the three digits is dropped: 0x1FFF with activities set to read is masked to 0xFFF and its third
// digit becomes 1, giving 0x1FF.
TEST(PermissionBits, EachGroupReplacesOnlyItsOwnPair) {
    struct Case {
        int before;
        RightsGroup group;
        RightsLevel level;
        int after;
    } cases[] = {
        {0x131, RightsGroup::Recurring, levelNone, 0x101},
        {0x131, RightsGroup::Appointments, levelWrite, 0x133},
        {0x131, RightsGroup::Activities, levelWrite, 0x331},
        {0x000, RightsGroup::Appointments, levelRead, 0x001},
        {0x000, RightsGroup::Recurring, levelWrite, 0x030},
        {0x333, RightsGroup::Activities, levelNone, 0x033},
        {0x333, RightsGroup::Appointments, levelRead, 0x331},
        {0x333, RightsGroup::Recurring, levelRead, 0x313},
        // The group's whole hex digit is set anew, and nothing above the three groups is kept.
        {0xF0C, RightsGroup::Appointments, levelNone, 0xF00},
        {0x1FFF, RightsGroup::Activities, levelRead, 0x1FF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withRightsLevel(c.before, c.group, c.level), c.after)
            << std::hex << c.before << " group " << static_cast<int>(c.group) << " level " << c.level;
}

// Leading spaces are skipped and an optional sign is taken, then the digits up to the first
// non-digit. No digits gives 0, and values past the int range are clamped to INT_MAX or INT_MIN
// rather than wrapped.
TEST(SetupValues, LeadingNumberOfThePortField) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"8080", 8080},
                 {"8080x", 8080},
                 {"  42", 42},
                 {"+7", 7},
                 {"-5", -5},
                 {"abc", 0},
                 {"", 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.text), c.value) << c.text;
}

// Each test points XDG_CONFIG_HOME at a fresh temporary directory, so TRegistry works on a
// settings file there (vok/Orvellar.ini). TearDown restores the previous value, or an empty one if
// it was unset.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = folder_.getRoot();
        previous_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override { ::setenv("XDG_CONFIG_HOME", previous_.c_str(), 1); }
    // Opens orvellarKey and creates it if missing. The tests use it in an inner block so the
    // registry object is gone before the dialog is constructed.
    static TRegistry writable() {
        TRegistry r;
        r.OpenKey(orvellarKey, true);
        return r;
    }
    static bool exists(const char* name) {
        TRegistry r;
        return r.OpenKeyReadOnly(orvellarKey) && r.ValueExists(name);
    }
    // -99 is the fallback, so a missing value cannot be mistaken for a stored 0 or 1.
    static int integer(const char* name) {
        TRegistry r;
        r.OpenKeyReadOnly(orvellarKey);
        return r.ReadInteger(name, -99);
    }
    TemporaryDirectory folder_;
    std::string dir_, previous_;
};

// With nothing stored the dialog shows its defaults, and merely reading the settings must not
// create the ini file.
TEST_F(SettingsFileTest, NoKeyShowsAutomaticModeAndNothingElse) {
    TSetupDialog dialog;
    EXPECT_FALSE(dialog.AutoActivityCheckBox->isChecked());
    EXPECT_EQ(dialog.DatabaseItemIndex(), 0);
    EXPECT_FALSE(dialog.CheckBoxMobileServer->isChecked());
    EXPECT_TRUE(dialog.EditServerPort->text().isEmpty());
    EXPECT_FALSE(dialog.CheckBoxInfoMinimize->isChecked());
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/vok/Orvellar.ini")) << "reading made the key";
}

// Before each OK the test sets Database to 1 and turns AutoActivity off, then checks both were
// stored. The port is stored as its leading number, so text without digits stores 0. An empty
// field removes ServerPort: after "abc" stored 0, the "" case finds no value at all.
TEST_F(SettingsFileTest, LoadsWhatIsStoredAndStoresWhatIsShown) {
    {
        TRegistry r = writable();
        r.WriteBool("AutoActivity", true);
        r.WriteInteger("Database", 2);
        r.WriteBool("MobileServer", true);
        r.WriteInteger("ServerPort", 8080);
        r.WriteBool("InfoMinimize", true);
    }
    TSetupDialog dialog;
    EXPECT_TRUE(dialog.AutoActivityCheckBox->isChecked());
    EXPECT_EQ(dialog.DatabaseItemIndex(), 2);
    EXPECT_TRUE(dialog.CheckBoxMobileServer->isChecked());
    EXPECT_EQ(dialog.EditServerPort->text().toStdString(), "8080");
    EXPECT_TRUE(dialog.CheckBoxInfoMinimize->isChecked());

    struct Case {
        const char* port;
        bool stored;
        int value;
    } ports[] = {{"8080x", true, 8080}, {"abc", true, 0}, {"", false, 0}, {" 443", true, 443}};
    for (const auto& c : ports) {
        dialog.EditServerPort->setText(c.port);
        dialog.DatabaseItemIndex(1);
        dialog.AutoActivityCheckBox->setChecked(false);
        dialog.ButtonOKClick();
        EXPECT_EQ(exists("ServerPort"), c.stored) << c.port;
        if (c.stored) {
            EXPECT_EQ(integer("ServerPort"), c.value) << c.port;
        }
        EXPECT_EQ(integer("Database"), 1);
        EXPECT_EQ(integer("AutoActivity"), 0);
    }
}

// Cancel reloads only the mode and AutoActivity from what is stored. InfoMinimize, MobileServer
// and the port keep their edited state, and InfoMinimize is still not written.
TEST_F(SettingsFileTest, CancelRestoresModeAndAutoActivityOnly) {
    {
        TRegistry r = writable();
        r.WriteInteger("Database", 0);
        r.WriteBool("AutoActivity", true);
    }
    TSetupDialog dialog;
    dialog.DatabaseItemIndex(2);
    dialog.AutoActivityCheckBox->setChecked(false);
    dialog.CheckBoxInfoMinimize->setChecked(true);
    dialog.CheckBoxMobileServer->setChecked(true);
    dialog.EditServerPort->setText("81");
    dialog.ButtonCancelClick();
    EXPECT_EQ(dialog.DatabaseItemIndex(), 0);
    EXPECT_TRUE(dialog.AutoActivityCheckBox->isChecked());
    // These stay as clicked: the tray option is in force until the program ends.
    EXPECT_TRUE(dialog.CheckBoxInfoMinimize->isChecked());
    EXPECT_TRUE(dialog.CheckBoxMobileServer->isChecked());
    EXPECT_EQ(dialog.EditServerPort->text().toStdString(), "81");
    EXPECT_FALSE(exists("InfoMinimize"));
}

// Each way of cancelling runs on the same dialog, shown again each time. Picking "Netzwerk" and
// toggling AutoActivity are checked with an ASSERT before cancelling, so a click that had no
// effect cannot pass as a restore. Afterwards the dialog must be hidden and rejected, with the
// stored mode 0 and AutoActivity on shown again.
TEST_F(SettingsFileTest, EscapeAndTheCloseBoxCancelAsAbbruchDoes) {
    {
        TRegistry r = writable();
        r.WriteInteger("Database", 0);
        r.WriteBool("AutoActivity", true);
    }
    TSetupDialog dialog;
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"A&bbruch", [&] { QTest::mouseClick(dialog.ButtonCancel, Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"close box", [&] { dialog.close(); }},
    };
    for (const auto& [way, cancel] : ways) {
        showForTyping(dialog);
        for (QRadioButton* item : dialog.DatabaseRadioGroup->findChildren<QRadioButton*>())
            if (item->text() == "Netzwerk") QTest::mouseClick(item, Qt::LeftButton);
        QTest::mouseClick(dialog.AutoActivityCheckBox, Qt::LeftButton);
        ASSERT_EQ(dialog.DatabaseItemIndex(), 2) << way;
        cancel();
        settle();
        EXPECT_FALSE(dialog.isVisible()) << way;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << way;
        EXPECT_EQ(dialog.DatabaseItemIndex(), 0) << way << ": the stored mode shows again";
        EXPECT_TRUE(dialog.AutoActivityCheckBox->isChecked()) << way << ": the stored choice is in force";
    }
    // No way of cancelling may have written the edited mode.
    EXPECT_EQ(integer("Database"), 0);
}

// The new passwords are compared exactly, so a case difference counts as different, and two empty
// texts count as equal. A mismatch must show the "Passwords differ" error and leave the form
// unaccepted. The callback runs while the form is modal, and script.problems() reports any
// expectation the form did not meet.
TEST(ChangePasswordForm, NewPasswordsMustBeEqualExactly) {
    struct Case {
        const char* first;
        const char* second;
        bool accepted;
    } cases[] = {{"abc", "abc", true}, {"abc", "abC", false}, {"", "", true}, {"abc", "", false}};
    for (const auto& c : cases) {
        ScriptedSeam script;
        SeamOverride over(script);
        TChangePasswordForm form;
        script.expectModal("Change Password", mrCancel, [&](QDialog&) {
            form.EditNewPassword->setText(c.first);
            form.EditNewPassword2->setText(c.second);
            if (!c.accepted) script.expectMessage("Passwords differ", "Error", MB_ICONERROR);
            form.ButtonOKClick();
        });
        // Set before ShowModal so the last check can see that the show handler empties the edits.
        form.EditOldPassword->setText("left over");
        form.ShowModal();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted) << c.first << "/" << c.second;
        EXPECT_TRUE(script.problems().empty()) << c.first << "/" << c.second;
        EXPECT_TRUE(form.EditOldPassword->text().isEmpty()) << "the show handler empties the edits";
    }
}

// The title is taken when the box is created, so renaming the application afterwards leaves
// "Morvanta" in place. The version text must equal programFileVersion() and have exactly three
// dots, which means four parts.
TEST(AboutBox, ShowsTheTitleOfItsCreationAndTheBuildVersion) {
    TApplication application;
    application.Title("Morvanta");
    TAboutBox box;
    application.Title("Morvanta maria");
    EXPECT_EQ(box.windowTitle().toStdString(), "Morvanta");
    EXPECT_EQ(box.ProductName->text().toStdString(), "Morvanta");
    const std::string version = box.Version->text().toStdString();
    EXPECT_EQ(version, programFileVersion());
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
}
