/*
 * Checks both seams through which the program talks to the user. ScriptedSeam must answer in
 * script order, report mismatches and leftovers, and hold a fixed clock, while SeamOverride swaps
 * it in only for its scope. QtSeam must convert filter strings and default extensions and show
 * German button texts on real message boxes. listedLines must shorten long message text so that a
 * box showing it still fits the screen. The Qt tests answer their boxes from a zero-delay timer,
 * because messageBox does not return until the box is closed.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "platform/app/ListedLines.h"
#include "platform/app/QtSeam.h"
#include "platform/app/QtTranslations.h"
#include "tests/platform/Screenshots.h"
#include "tests/platform/app/ScriptedSeam.h"

namespace {

TEST(ScriptedSeam, AnswersInScriptOrderAndRecordsEveryCall) {
    ScriptedSeam script;
    script.expectMessage("Wollen Sie den Termin löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION, IDYES)
        .expectSaveFile("/home/anna/out.csv")
        .expectOpenFile("")
        .expectOpenDocument("/home/anna/report.html")
        .expectCommand("notepad \"a b.txt\"", false);
    // While inForce lives, seam() returns script, so the calls below reach it.
    SeamOverride inForce(script);

    EXPECT_EQ(seam().messageBox("Wollen Sie den Termin löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION), IDYES);
    FileDialogOptions save{"Export...", "Mobile Erfassung (*.csv)|*.csv", "/home", "Activity.csv", "CSV", true};
    EXPECT_EQ(seam().saveFileName(save), "/home/anna/out.csv");
    // The empty path scripted by expectOpenFile("") comes back as nullopt.
    EXPECT_EQ(seam().openFileName({}), std::nullopt);  // cancelled
    EXPECT_TRUE(seam().openDocument("/home/anna/report.html"));
    EXPECT_FALSE(seam().startCommand("notepad \"a b.txt\""));

    EXPECT_TRUE(script.problems().empty());
    ASSERT_EQ(script.calls().size(), 5u);
    // Index 1 is the save dialog; its options are checked here through calls() because file
    // dialogs match on kind alone.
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
    // This call meets the scripted command, so both are used up and the last message stays unused.
    EXPECT_FALSE(seam().openDocument("x"));
    std::vector<std::string> problems = script.problems();
    // There are three problems: the caption mismatch, the open document given where a command was
    // scripted, and the message never asked.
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
    // fill runs before the answer is returned, so controls can be set the way a user would set
    // them.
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
    // now() and tickCount() give back exactly what was set, with no time passing.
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
    // Leaving the scope restores the seam that was in force before.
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
    // Each description|pattern pair becomes "description (patterns)", and pairs are joined by
    // ";;". A description already showing its patterns in brackets is kept as it is. Patterns
    // split by ";" are joined by spaces, a description without patterns gets "(*)", and an empty
    // filter stays empty.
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
    // The extension is added only when the last path component has no dot. A dot in a folder name
    // does not count, the extension's case is kept, and an empty extension or name changes
    // nothing.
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
            // By the time the timer fires the box is the active modal widget, because messageBox
            // is running the box's own event loop.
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
        // Each case sets up its own timer, and the text of the clicked button decides the returned
        // ID; for example, Abbrechen on MB_OKCANCEL gives IDCANCEL.
        EXPECT_EQ(qtSeam.messageBox("Soll die Datei ersetzt werden?", "Achtung", c.flags), c.result);
        // Both lists are sorted, so only which texts appear is checked, not their order.
        shown.sort();
        QStringList wanted = c.buttons;
        wanted.sort();
        EXPECT_EQ(shown, wanted);
    }
}

TEST(ListedLines, AtMostTwentyLinesEachCutToItsWidthThenHowManyMore) {
    std::string many;
    // Builds 2,001 numbered lines. The expected text keeps the first 20 and ends with a marker
    // line counting the rest: 2001 - 20 = 1981.
    for (int i = 1; i <= 2001; ++i) many += std::to_string(i) + ": T\xc3\xa4tigkeit schon gefunden\n";
    std::string first20;
    for (int i = 1; i <= 20; ++i) first20 += std::to_string(i) + ": T\xc3\xa4tigkeit schon gefunden\n";
    // 79 ASCII characters followed by three two-byte characters. The expected line is cut after
    // its 80th character, between characters, and the same marker bytes as in the count line
    // follow.
    const std::string wide = std::string(79, 'x') + "\xc3\xa4\xc3\xb6\xc3\xbc";
    const struct {
        const char* name;
        std::string text, listed;
    } cases[] = {
        {"2,001 lines", many, first20 + "\xe2\x80\xa6 und 1981 weitere\n"},
        {"20 lines", first20, first20},
        {"21 lines, the last without its line end", first20 + "21", first20 + "\xe2\x80\xa6 und 1 weitere\n"},
        {"a wide line, cut between characters", wide + "\nb\n", std::string(79, 'x') + "\xc3\xa4\xe2\x80\xa6\nb\n"},
        {"nothing", "", ""},
    };
    // Twenty lines pass unchanged, and one extra line counts as one more even without its line
    // end.
    for (const auto& c : cases) EXPECT_EQ(listedLines(c.text), c.listed) << c.name;
}

// A box that lists 2,001 lines, long ones among them, fits the screen: its OK button can be
// clicked.
TEST(QtSeam, ABoxListingManyLinesFitsTheScreen) {
    QtTranslations texts;
    QtSeam qtSeam;
    std::string many;
    // Rows as the planner names them, some with a title of one word far wider than a line.
    for (int i = 1; i <= 2001; ++i) {
        std::string title = "Angebot f\xc3\xbcr Kunde " + std::to_string(i);
        // Every third title gets eight copies of one long word, so the box must cope with words
        // wider than any line.
        if (i % 3 == 0)
            for (int n = 0; n < 8; ++n) title += "Jahresabschlussvorbereitungsbesprechung";
        many += "05.07.2001 10:00:00 bis 05.07.2001 09:00:00: " + title + "\n";
    }
    QRect box, screen;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        // Geometry and screen are read while the box is up, because the click below closes it.
        box = shown->frameGeometry();
        screen = shown->screen()->availableGeometry();
        keptScreenshot(*shown, "app/listed_lines_box.png");
        shown->buttons().front()->click();
    });
    // With MB_ICONEXCLAMATION alone the box's first button is clicked, and the expected answer is
    // IDOK.
    EXPECT_EQ(qtSeam.messageBox(listedLines(many), "Morvanta", MB_ICONEXCLAMATION), IDOK);
    // Besides fitting the screen's available area, the frame is held to at most 1280 by 1000.
    EXPECT_LE(box.height(), 1000) << box.height();
    EXPECT_LE(box.width(), 1280) << box.width();
    EXPECT_TRUE(screen.contains(box)) << box.width() << " x " << box.height();
}
