// The data-aware grid and its navigator driven with keys and clicks, as a user works them: a
// lookup column chosen from its drop-down by typing, "+" leaving the cursor in the new row,
// Enter posting the row, and the navigator taking neither the focus nor typed text away.
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/controls/TDBGrid.h"
#include "platform/controls/TDBNavigator.h"
#include "tests/platform/UserInput.h"
#include "tests/platform/controls/SqliteDataSet.h"

namespace {

// The fixture declares persistent fields for the tasks query, including a lookup field projectName
// that shows a project's name through the key field project. It lays a navigator above a grid in a
// window shown for real keyboard input.
class GridTypingTest : public SqliteDataSet {
protected:
    void SetUp() override {
        SqliteDataSet::SetUp();
        projects.DatabaseName("OrvellarDB");
        projects.SQL().Add("select id, name from project order by name");
        projects.Open();
        // id and project are hidden, so the grid's columns are the title, the looked-up project
        // name and the effort.
        tasks.AddField("id", ftInteger).Visible(false);
        tasks.AddField("title", ftString, 60);
        tasks.AddField("project", ftInteger).Visible(false);
        tasks.AddField("effort", ftInteger);
        tasks.AddLookupField("projectName", "project", projects, "id", "name").DisplayLabel("Projekt");
        grid = new TDBGrid(&window);
        navigator = new TDBNavigator(&window);
        grid->DataSource(&source);
        grid->Columns({{"title", "Aufgabe", 150}, {"projectName", "Projekt", 120}, {"effort", "", 60}});
        navigator->DataSource(&source);
        // Delete acts without asking, so no confirmation box interrupts a test.
        navigator->ConfirmDelete = false;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(navigator);
        layout->addWidget(grid);
        window.resize(500, 300);
        tasks.Open();
        showForTyping(window);
        // The grid starts with the focus, so the keys the tests type go to it.
        grid->setFocus();
    }
    void TearDown() override {
        tasks.Close();
        projects.Close();
        SqliteDataSet::TearDown();
    }
    void click(TNavigateBtn button) {
        QTest::mouseClick(navigator->button(button), Qt::LeftButton);
        // The events a click sets off are run before the test goes on.
        settle();
    }
    void goTo(int row, int column) { grid->setCurrentIndex(grid->model()->index(row, column)); }
    QWidget* focus() const { return QApplication::focusWidget(); }
    // An editor counts as open when the focused widget lies inside the grid's viewport.
    bool editorOpen() const { return focus() && grid->viewport()->isAncestorOf(focus()); }

    QWidget window;
    TQuery projects;
    TDBGrid* grid = nullptr;
    TDBNavigator* navigator = nullptr;
};

TEST_F(GridTypingTest, ALookupCellIsChosenFromItsDropDownByTypingAndEnterPostsIt) {
    goTo(0, 1);
    EXPECT_TRUE(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable);
    // Typing Pf picks Pflege, id 2, from the drop-down. Enter writes that key into project and
    // posts the row.
    typeAndEnter("Pf");
    EXPECT_EQ(stored("select project from task where id = 1"), "2") << "the key field is set";
    EXPECT_EQ(tasks.State(), dsBrowse) << "Enter posted the row";
    EXPECT_EQ(shownText(*grid, 0, 1), "Pflege");

    // F2 opens the drop-down on the value the row has; the arrow keys move in it.
    goTo(1, 1);
    press(Qt::Key_F2);
    auto* box = qobject_cast<QComboBox*>(focus());
    ASSERT_NE(box, nullptr) << "a drop-down edits a lookup column";
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "Kunde A");
    // Down moves from Kunde A to Pflege, so task 2 stores project 2.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(stored("select project from task where id = 2"), "2");

    // Escape leaves the row as it was.
    goTo(2, 1);
    // Task 3 already holds project 2. K would choose Kunde A, but Escape drops the choice.
    QTest::keyClicks(focus(), "K");
    press(Qt::Key_Escape);
    EXPECT_EQ(stored("select project from task where id = 3"), "2");
}

TEST_F(GridTypingTest, PlusLeavesTheCursorInTheNewRowsFirstEditableCell) {
    // Insert leaves an editor open on column 0, the title, and the focus is not on the button that
    // was clicked.
    click(nbInsert);
    EXPECT_EQ(tasks.State(), dsInsert);
    ASSERT_TRUE(editorOpen()) << "the first editable cell is open for typing";
    EXPECT_EQ(grid->currentIndex().column(), 0);
    EXPECT_FALSE(navigator->button(nbInsert)->hasFocus());
    QTest::keyClicks(focus(), "Neu");
    press(Qt::Key_Tab);  // on to the project
    // K chooses Kunde A, whose id is 1. The new row gets id 4, next after the three stored tasks.
    QTest::keyClicks(focus(), "K");
    press(Qt::Key_Return);
    EXPECT_EQ(tasks.State(), dsBrowse);
    EXPECT_EQ(stored("select title || ',' || project from task where id = 4"), "Neu,1");
}

TEST_F(GridTypingTest, TheNavigatorTakesNoFocusAndPostsWhatIsTypedInACell) {
    goTo(1, 2);
    press(Qt::Key_F2);
    ASSERT_TRUE(editorOpen());
    QWidget* editor = focus();
    // Task 2's effort is 5. The whole text is selected so that 13 replaces it.
    static_cast<QLineEdit*>(editor)->selectAll();
    QTest::keyClicks(editor, "13");
    // Every button refuses the focus, so clicking Post does not close the editor before its text
    // is posted.
    for (int b = 0; b < navigateButtonCount; ++b)
        EXPECT_EQ(navigator->button(static_cast<TNavigateBtn>(b))->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(navigator->buttonEnabled(nbPost)) << "typing edits the row";
    EXPECT_EQ(tasks.FieldByName("effort").AsInteger(), 5) << "the number is not in the record yet";
    click(nbPost);
    EXPECT_EQ(stored("select effort from task where id = 2"), "13");
    EXPECT_EQ(tasks.State(), dsBrowse);
}

TEST_F(GridTypingTest, EnterOnARowBeingEditedPostsIt) {
    goTo(0, 0);
    tasks.Edit();
    tasks.FieldByName("title").AsUtf8("Angebot 2");
    press(Qt::Key_Return);
    EXPECT_EQ(tasks.State(), dsBrowse);
    EXPECT_EQ(stored("select title from task where id = 1"), "Angebot 2");
}

TEST_F(GridTypingTest, ALookupColumnOverReadOnlyKeysIsNotEdited) {
    // With the key field read-only, the lookup cell over it is not editable, and typing opens no
    // editor.
    tasks.FieldByName("project").ReadOnly(true);
    goTo(0, 1);
    EXPECT_FALSE(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable);
    QTest::keyClicks(focus(), "P");
    settle();
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(tasks.State(), dsBrowse);
}

}  // namespace
