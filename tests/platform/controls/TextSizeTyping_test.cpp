// The data-aware edit, memo and the grid's cell editor take no more characters than the column of a
// text field holds (64 here), counted as the database counts them: one for an umlaut, one for
// a character beyond 16 bits; what is typed or pasted beyond is dropped, what comes before stays.
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/controls/TDBEdit.h"
#include "platform/controls/TDBGrid.h"
#include "platform/controls/TDBMemo.h"
#include "tests/platform/UserInput.h"
#include "tests/platform/controls/SqliteDataSet.h"

namespace {

// Concatenates the piece the given number of times; zero times gives an empty string.
QString repeated(const QString& piece, int times) {
    QString s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// One character beyond 16 bits, two UTF-16 units in a QString, which the controls must count as
// one.
const QString emoji = QString::fromUtf8("\U0001F600");

// A note table whose title column holds 64 characters, with one row whose title starts empty.
class TextSizeTypingTest : public SqliteDataSet {
protected:
    void SetUp() override {
        SqliteDataSet::SetUp();
        exec("create table note (id integer primary key, title varchar(64))");
        exec("insert into note values (1, '')");
        notes.DatabaseName("OrvellarDB");
        notes.SQL().Add("select * from note");
        notes.RequestLive(true);
        noteSource.DataSet(&notes);
    }
    // The notes query is closed before the base TearDown runs.
    void TearDown() override {
        notes.Close();
        SqliteDataSet::TearDown();
    }
    // Sends a key whose text is this, as a keyboard or an input method does.
    static void typeText(QWidget* target, const QString& text) {
        // The whole text arrives in one key event, as from an input method or a paste; Key_unknown
        // makes the text the only content.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    // A shown window with one control on the title, which has the focus.
    template <class Control>
    Control* shownControl() {
        // The window owns the control. It is bound to the title before notes opens, then shown and
        // focused.
        auto* control = new Control(&window);
        (new QVBoxLayout(&window))->addWidget(control);
        control->DataSource(&noteSource);
        control->DataField("title");
        notes.Open();
        showForTyping(window);
        control->setFocus();
        return control;
    }
    TQuery notes;
    TDataSource noteSource;
    QWidget window;
};

struct Entry {
    const char* what;
    QString typed;   // key by key
    QString pasted;  // then at once, where the cursor is
    QString shown;
};

// Entries are typed key by key and then pasted at the cursor. For example, 63 letters plus "€€"
// make 65 characters, so one euro sign stays. 70 faces are 140 UTF-16 units, yet 64 of them stay.
TEST_F(TextSizeTypingTest, TheEditStopsAtTheColumnsCharacters) {
    const Entry entries[] = {
        {"70 letters typed", repeated("a", 70), "", repeated("a", 64)},
        {"64 letters typed", repeated("x", 64), "", repeated("x", 64)},
        {"70 umlauts pasted", "", repeated("ä", 70), repeated("ä", 64)},
        {"63 letters and a euro sign pasted twice", repeated("a", 63), "€€", repeated("a", 63) + "€"},
        {"63 letters and a face", repeated("a", 63), emoji, repeated("a", 63) + emoji},
        {"70 faces pasted", "", repeated(emoji, 70), repeated(emoji, 64)},
    };
    auto* edit = shownControl<TDBEdit>();
    for (const Entry& e : entries) {
        // Select all and Delete empty the edit before each entry, so entries do not add up.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (QChar c : e.typed) QTest::keyClicks(edit, QString(c));
        if (!e.pasted.isEmpty()) typeText(edit, e.pasted);
        EXPECT_EQ(edit->text().toStdString(), e.shown.toStdString()) << e.what;
        // Return posts, and the stored title must equal what the edit shows.
        press(Qt::Key_Return);  // posts
        EXPECT_EQ(stored("select title from note where id = 1"), e.shown.toStdString()) << e.what;
    }
}

// Home puts the cursor at the start of a full edit. "XY" and the face are refused, and a cursor
// still at 0 shows nothing was inserted.
TEST_F(TextSizeTypingTest, AFullEditTakesNothingMoreAnywhere) {
    auto* edit = shownControl<TDBEdit>();
    QTest::keyClicks(edit, repeated("b", 64));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, "XY");
    typeText(edit, emoji);
    EXPECT_EQ(edit->text().toStdString(), repeated("b", 64).toStdString());
    EXPECT_EQ(edit->cursorPosition(), 0);
}

TEST_F(TextSizeTypingTest, AStoredTextLongerThanItsColumnShowsItsStartInTheEditAndAKeyStoresIt) {
    // 60 + 4 + 6 make 70 characters, written directly by SQL and so past the column's 64.
    const std::string stored70 = std::string(60, 's') + "ENDE" + "123456";  // stored before sizes counted
    exec("update note set title = '" + stored70 + "' where id = 1");
    auto* edit = shownControl<TDBEdit>();
    // The first 64 characters, the 60 's' and "ENDE", are shown, and showing them leaves the
    // dataset in browse.
    EXPECT_EQ(edit->text().toStdString(), stored70.substr(0, 64)) << "shown as the column holds it";
    EXPECT_EQ(notes.State(), dsBrowse) << "nothing changed by showing it";
    QTest::keyClick(edit, Qt::Key_Home);
    // The edit is full, so "X" is refused, yet Return still stores the 64 shown characters.
    QTest::keyClicks(edit, "X");
    EXPECT_EQ(edit->text().toStdString(), stored70.substr(0, 64));
    press(Qt::Key_Return);
    EXPECT_EQ(stored("select title from note where id = 1"), stored70.substr(0, 64));
}

TEST_F(TextSizeTypingTest, AStoredTextLongerThanItsColumnLosesItsEndAtTheFirstKeyInTheMemo) {
    const std::string stored70 = std::string(60, 's') + "ENDE" + "123456";
    exec("update note set title = '" + stored70 + "' where id = 1");
    auto* memo = shownControl<TDBMemo>();
    // Ctrl+Home goes to the start of the memo. The refused "X" is the key that cuts the text to 64
    // characters.
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(memo, "X");
    EXPECT_EQ(memo->toPlainText().toStdString(), stored70.substr(0, 64));
    EXPECT_EQ(memo->textCursor().position(), 0);
    notes.Post();
    EXPECT_EQ(stored("select title from note where id = 1"), stored70.substr(0, 64));
}

TEST_F(TextSizeTypingTest, TheMemoStopsAtTheColumnsCharacters) {
    auto* memo = shownControl<TDBMemo>();
    for (QChar c : repeated("m", 62)) QTest::keyClicks(memo, QString(c));
    // 62 letters plus "ä€" and the face make 65 characters in one event. The face is dropped and
    // what comes before it stays.
    typeText(memo, "ä€" + emoji);
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    // At 64 characters a "Z" at the start is refused too.
    QTest::keyClicks(memo, "Z");
    EXPECT_EQ(memo->toPlainText().toStdString(), repeated("m", 62).toStdString() + "ä€");
    EXPECT_EQ(memo->textCursor().position(), 0);
    notes.Post();
    EXPECT_EQ(stored("select title from note where id = 1"), repeated("m", 62).toStdString() + "ä€");
}

TEST_F(TextSizeTypingTest, TheGridsCellEditorStopsAtTheColumnsCharacters) {
    auto* grid = new TDBGrid(&window);
    (new QVBoxLayout(&window))->addWidget(grid);
    grid->DataSource(&noteSource);
    grid->Columns({{"title", "Titel", 300}});
    notes.Open();
    window.resize(400, 200);
    showForTyping(window);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // F2 opens the cell editor, which takes the focus; the cast finds it as the focused QLineEdit.
    press(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no cell editor opened";
    for (QChar c : repeated("g", 63)) QTest::keyClicks(editor, QString(c));
    // Each umlaut is its own event: "ä" makes 64 characters, so "ö", "ü" and the face are refused.
    for (const char* umlaut : {"ä", "ö", "ü"}) typeText(editor, umlaut);
    typeText(editor, emoji);
    EXPECT_EQ(editor->text().toStdString(), repeated("g", 63).toStdString() + "ä");
    press(Qt::Key_Return);
    // Posts only if Return left the dataset editing.
    if (notes.State() != dsBrowse) notes.Post();
    EXPECT_EQ(stored("select title from note where id = 1"), repeated("g", 63).toStdString() + "ä");
}

}  // namespace
