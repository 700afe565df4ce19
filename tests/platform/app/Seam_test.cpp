#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include "platform/app/QtSeam.h"
#include "platform/app/QtTranslations.h"
#include "tests/platform/app/ScriptedSeam.h"

namespace {

TEST(ScriptedSeam, AnswersInScriptOrderAndRecordsEveryCall) {
    ScriptedSeam script;
    script.expectMessage("Wollen Sie den Termin löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION, IDYES)
        .expectSaveFile("/home/anna/out.csv")
        .expectOpenFile("")
        .expectOpenDocument("/home/anna/report.html")
        .expectCommand("notepad \"a b.txt\"", false);
    SeamOverride inForce(script);

    EXPECT_EQ(seam().messageBox("Wollen Sie den Termin löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION), IDYES);
    FileDialogOptions save{"Export...", "Mobile Erfassung (*.csv)|*.csv", "/home", "Activity.csv", "CSV", true};
    EXPECT_EQ(seam().saveFileName(save), "/home/anna/out.csv");
    EXPECT_EQ(seam().openFileName({}), std::nullopt);  // cancelled
    EXPECT_TRUE(seam().openDocument("/home/anna/report.html"));
    EXPECT_FALSE(seam().startCommand("notepad \"a b.txt\""));

    EXPECT_TRUE(script.problems().empty());
    ASSERT_EQ(script.calls().size(), 5u);
    EXPECT_EQ(script.calls()[1].file.initialDir, "/home");
    EXPECT_EQ(script.calls()[1].file.fileName, "Activity.csv");
    EXPECT_TRUE(script.calls()[1].file.overwritePrompt);
}

TEST(ScriptedSeam, MismatchesAndLeftoversAreReported) {
    ScriptedSeam script;
    script.expectMessage("Keine Rechte", "Fehler", MB_ICONERROR)
        .expectCommand("never")
        .expectMessage("Anmeldung abgelehnt", "Error", MB_ICONERROR);
    SeamOverride inForce(script);
    // Another caption: refused with a cancel.
    EXPECT_EQ(seam().messageBox("Keine Rechte", "Error", MB_ICONERROR), IDCANCEL);
    EXPECT_FALSE(seam().openDocument("x"));
    std::vector<std::string> problems = script.problems();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("caption \"Error\""), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("got open document"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("never called: message box \"Anmeldung"), std::string::npos) << problems[2];

    // Past the end of the script every call is unexpected.
    ScriptedSeam empty;
    EXPECT_EQ(empty.messageBox("x", "y", MB_OK), IDCANCEL);
    ASSERT_EQ(empty.problems().size(), 1u);
    EXPECT_EQ(empty.problems()[0], "unexpected message box \"x\" caption \"y\" flags 0");
}

TEST(ScriptedSeam, ModalDialogIsFilledAndAnswered) {
    ScriptedSeam script;
    script.expectModal("Login to Orvellar", mrOk, [](QDialog& d) { d.setObjectName("filled"); });
    SeamOverride inForce(script);
    QDialog dialog;
    dialog.setWindowTitle("Login to Orvellar");
    EXPECT_EQ(seam().showModal(dialog), mrOk);
    EXPECT_EQ(dialog.objectName(), "filled");
    EXPECT_TRUE(script.problems().empty());
}

TEST(ScriptedSeam, ClockIsSetByTheTest) {
    ScriptedSeam script;
    script.setNow(vok::Timestamp{2024, 12, 31, 10, 15, 42, 300});
    script.setTickCount(3723900);
    SeamOverride inForce(script);
    EXPECT_EQ(seam().now(), (vok::Timestamp{2024, 12, 31, 10, 15, 42, 300}));
    EXPECT_EQ(seam().tickCount(), 3723900);
}

TEST(Seam, OverrideEndsWithItsScope) {
    Seam* qt = &seam();
    {
        ScriptedSeam script;
        SeamOverride inForce(script);
        EXPECT_EQ(&seam(), &script);
    }
    EXPECT_EQ(&seam(), qt);
}

TEST(QtSeam, FilterBecomesQtsForm) {
    struct Case {
        const char* vcl;
        const char* qt;
    } cases[] = {
        {"Mobile Erfassung (*.csv)|*.csv", "Mobile Erfassung (*.csv)"},
        {"Comma Separated Value (*.CSV)|*.CSV|Alle Dateien|*.*", "Comma Separated Value (*.CSV);;Alle Dateien (*.*)"},
        {"Texte|*.txt;*.asc", "Texte (*.txt *.asc)"},
        {"Nur Beschreibung", "Nur Beschreibung (*)"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(qtFileFilter(c.vcl), c.qt) << c.vcl;
}

TEST(QtSeam, DefaultExtensionOnlyForNamesWithout) {
    struct Case {
        const char* name;
        const char* ext;
        const char* expected;
    } cases[] = {
        {"/home/anna/Activity", "csv", "/home/anna/Activity.csv"},
        {"/home/anna/Activity.txt", "csv", "/home/anna/Activity.txt"},
        {"/home/anna/my.folder/Activity", "CSV", "/home/anna/my.folder/Activity.CSV"},
        {"/home/anna/Activity", "", "/home/anna/Activity"},
        {"", "csv", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(withDefaultExtension(c.name, c.ext), c.expected) << c.name;
}

}  // namespace

TEST(QtSeam, TheProgramsQuestionsHaveGermanButtonsWhateverTheDesktopsLanguage) {
    QtTranslations texts;  // as the planner and the recorder make it, whatever the desktop's language
    QtSeam qtSeam;
    struct Case {
        unsigned flags;
        QStringList buttons;
        const char* clicked;
        int result;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, {"&Ja", "&Nein"}, "&Nein", IDNO},
        {MB_YESNOCANCEL, {"&Ja", "&Nein", "Abbrechen"}, "&Ja", IDYES},
        {MB_OKCANCEL, {"OK", "Abbrechen"}, "Abbrechen", IDCANCEL},
    };
    for (const Case& c : cases) {
        QStringList shown;
        // The box is looked at and answered once it is up, by a click on one of its buttons.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QAbstractButton* answer = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                shown << b->text();
                if (b->text() == c.clicked) answer = b;
            }
            ASSERT_NE(answer, nullptr);
            answer->click();
        });
        EXPECT_EQ(qtSeam.messageBox("Soll die Datei ersetzt werden?", "Achtung", c.flags), c.result);
        shown.sort();
        QStringList wanted = c.buttons;
        wanted.sort();
        EXPECT_EQ(shown, wanted);
    }
}
