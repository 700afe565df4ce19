/*
 * Tests of the single-field data-aware controls over SqliteDataSet's tasks query. The edit, memo,
 * combo box and lookup combo box each show the current record's field and write a user's change
 * back into it. A change puts the dataset into dsEdit, and it is stored once posted, here by Post
 * or by moving to another record. type() imitates a user by setting the text, marking it modified
 * and emitting the signals real typing would emit.
 */
#include "platform/controls/TDBComboBox.h"
#include "platform/controls/TDBEdit.h"
#include "platform/controls/TDBLookupComboBox.h"
#include "platform/controls/TDBMemo.h"
#include "tests/platform/controls/SqliteDataSet.h"

namespace {

class FieldControlsTest : public SqliteDataSet {
protected:
    // The user types a text and leaves the edit.
    static void type(TDBEdit& edit, const QString& text) {
        edit.setText(text);
        edit.setModified(true);
        // The edit learns of a change from these signals. The next test but one shows that
        // editingFinished on an unmodified edit starts no edit.
        emit edit.textEdited(text);
        emit edit.editingFinished();
    }
};

TEST_F(FieldControlsTest, EditShowsTheFieldOfTheCurrentRecord) {
    TDBEdit edit;
    edit.DataSource(&source);
    edit.DataField("title");
    EXPECT_EQ(edit.text(), "");
    tasks.Open();
    EXPECT_EQ(edit.text(), "Angebot");
    tasks.Next();
    EXPECT_EQ(edit.text(), "Rechnung");
    // While controls are disabled the edit keeps showing the old record, and EnableControls brings
    // it up to the current one.
    tasks.DisableControls();
    tasks.Next();
    EXPECT_EQ(edit.text(), "Rechnung");
    tasks.EnableControls();
    EXPECT_EQ(edit.text(), "Wartung");
    tasks.Close();
    EXPECT_EQ(edit.text(), "");
}

TEST_F(FieldControlsTest, TypedTextGoesIntoTheFieldAndPostsWithTheRecord) {
    TDBEdit title, effort;
    for (auto [edit, field] : {std::pair{&title, "title"}, std::pair{&effort, "effort"}}) {
        edit->DataSource(&source);
        edit->DataField(field);
    }
    tasks.Open();
    type(title, "Angebot für Kunde");
    EXPECT_EQ(tasks.State(), dsEdit);
    EXPECT_EQ(tasks.FieldByName("title").AsUtf8(), "Angebot für Kunde");
    EXPECT_EQ(title.text(), "Angebot für Kunde");
    type(effort, "12");
    // Moving to the next record posts both edited fields in one write.
    tasks.Next();  // posts
    EXPECT_EQ(stored("select title || '/' || effort from task where id = 1"), "Angebot für Kunde/12");
}

TEST_F(FieldControlsTest, LeavingAnUnchangedEditLeavesTheDatasetAlone) {
    TDBEdit edit;
    edit.DataSource(&source);
    edit.DataField("title");
    tasks.Open();
    emit edit.editingFinished();
    EXPECT_EQ(tasks.State(), dsBrowse);
}

TEST_F(FieldControlsTest, RejectedTextIsReportedAndTheFieldShownAgain) {
    TDBEdit edit;
    edit.DataSource(&source);
    edit.DataField("effort");
    tasks.Open();
    // The caption is empty because this fixture builds no TApplication.
    script.expectMessage("'viel' is not a valid integer value", "", MB_OK | MB_ICONERROR);
    type(edit, "viel");
    // After the rejection the edit shows the field's stored 3 again, and the field itself is
    // untouched.
    EXPECT_EQ(edit.text(), "3");
    EXPECT_EQ(tasks.FieldByName("effort").AsInteger(), 3);
}

TEST_F(FieldControlsTest, ReadOnlyWhereTheDataCannotChange) {
    TDBEdit edit;
    edit.DataSource(&source);
    edit.DataField("title");
    // A query not requested live makes the edit read-only. With a live query, the edit's own
    // ReadOnly still applies on top.
    tasks.RequestLive(false);
    tasks.Open();
    EXPECT_TRUE(edit.isReadOnly());
    tasks.Close();
    tasks.RequestLive(true);
    tasks.Open();
    EXPECT_FALSE(edit.isReadOnly());
    edit.ReadOnly(true);
    EXPECT_TRUE(edit.isReadOnly());
}

TEST_F(FieldControlsTest, MemoWritesEveryChange) {
    TDBMemo memo;
    memo.DataSource(&source);
    memo.DataField("title");
    tasks.Open();
    EXPECT_EQ(memo.toPlainText(), "Angebot");
    EXPECT_EQ(tasks.State(), dsBrowse);  // showing is no change
    // Unlike the edit, the memo writes every text change straight into the field, and the first
    // one starts editing.
    memo.setPlainText("Zeile 1\nZeile 2");
    EXPECT_EQ(tasks.State(), dsEdit);
    EXPECT_EQ(tasks.FieldByName("title").AsUtf8(), "Zeile 1\nZeile 2");
    // Cancel restores the record, and the memo follows it back to the old title.
    tasks.Cancel();
    EXPECT_EQ(memo.toPlainText(), "Angebot");
}

TEST_F(FieldControlsTest, ComboBoxShowsWithoutChangingAndStoresTheChosenText) {
    TDBComboBox combo;
    // Item 0 is the empty text, matching task 1 whose transfered is NULL; task 2 holds X.
    combo.addItems({"", "X"});
    combo.DataSource(&source);
    combo.DataField("transfered");
    tasks.Open();
    EXPECT_EQ(combo.currentIndex(), 0);
    tasks.Next();
    EXPECT_EQ(combo.currentText(), "X");
    EXPECT_EQ(tasks.State(), dsBrowse);
    // Choosing the empty item stores an empty string, not NULL. The coalesce below leaves it as it
    // is, giving just the dot.
    emit combo.textActivated("");
    EXPECT_EQ(tasks.State(), dsEdit);
    tasks.Post();
    EXPECT_EQ(stored("select coalesce(transfered, 'null') || '.' from task where id = 2"), ".");
}

class LookupTest : public FieldControlsTest {
protected:
    TQuery projects;
    TDataSource projectSource;
    TDBLookupComboBox lookup;
    void SetUp() override {
        FieldControlsTest::SetUp();
        projects.DatabaseName("OrvellarDB");
        projects.SQL().Add("select id, name from project order by name");
        projectSource.DataSet(&projects);
        lookup.KeyField = "id";
        lookup.ListField = "name";
        lookup.ListSource(&projectSource);
        lookup.DataSource(&source);
        lookup.DataField("project");
        projects.Open();
        tasks.Open();
    }
};

TEST_F(LookupTest, ShowsTheListTextOfTheStoredKey) {
    // The list is ordered by name, so Kunde A (id 1) is row 0 and Pflege (id 2) is row 1. Task 1
    // refers to project 1.
    ASSERT_EQ(lookup.count(), 2);
    EXPECT_EQ(lookup.itemText(0), "Kunde A");
    EXPECT_EQ(lookup.currentText(), "Kunde A");
    tasks.Last();
    EXPECT_EQ(lookup.currentText(), "Pflege");
    // A key the list does not hold shows nothing chosen.
    tasks.Edit();
    // 77 matches no id in the list.
    tasks.FieldByName("project").AsInteger(77);
    EXPECT_EQ(lookup.currentIndex(), -1);
}

TEST_F(LookupTest, ChoosingARowStoresItsKey) {
    // Row 1 of the name-ordered list is Pflege, whose id is 2.
    emit lookup.activated(1);
    EXPECT_EQ(tasks.State(), dsEdit);
    EXPECT_EQ(tasks.FieldByName("project").AsInteger(), 2);
    tasks.Post();
    EXPECT_EQ(stored("select project from task where id = 1"), "2");
}

TEST_F(LookupTest, ListFollowsItsDataset) {
    // Akquise sorts before the others, yet the current text stays Kunde A: the choice follows the
    // stored key, not the row index.
    exec("insert into project values (3, 'Akquise')");
    projects.Refresh();
    ASSERT_EQ(lookup.count(), 3);
    EXPECT_EQ(lookup.itemText(0), "Akquise");
    EXPECT_EQ(lookup.currentText(), "Kunde A");
}

}  // namespace
