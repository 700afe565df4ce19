#pragma once
// The rows of a dataset as a grid shows them: one entry per record with its bookmark and the
// values of the fields the grid asks for, and which entry is the current record.
//
// The dataset offers only its current record, so reading every row walks the dataset once
// with its controls disabled and its scroll events held back, then returns to the record it
// was on. This is done only in browse state; while a record is edited, the current row is
// read from the fields and an inserted record shows as an extra row at the cursor.
#include <string>
#include <vector>

#include "platform/db/TDataSet.h"

class DataSetRows {
public:
    struct Row {
        TBookmark bookmark;          // none for a record being inserted
        std::vector<FieldValue> values;  // per requested field
        std::vector<std::string> texts;  // per requested field, as shown
    };

    // The fields to read, by name; a name the dataset lacks gives empty values.
    void fields(std::vector<std::string> names) { names_ = std::move(names); }

    // Reads everything again from the dataset (none: no rows).
    void reload(TDataSet* dataSet);
    // Follows a move of the cursor; reloads when the record is not among the rows.
    void follow(TDataSet& dataSet);
    // Reads the current record's fields again (during an edit); adds the insert row when the
    // dataset has just entered insert state.
    void refreshCurrent(TDataSet& dataSet);

    int count() const { return static_cast<int>(rows_.size()); }
    const Row& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
    // -1 when the dataset is empty or closed.
    int current() const { return current_; }
    // True while a walk of this dataset is under way: its own events are then to be ignored.
    static bool walking(const TDataSet& dataSet);

private:
    Row readCurrent(TDataSet& dataSet) const;
    int indexOf(const TBookmark& bookmark) const;
    std::vector<std::string> names_;
    std::vector<Row> rows_;
    int current_ = -1;
    bool inserting_ = false;
};
