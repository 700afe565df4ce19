#include "platform/controls/DataSetRows.h"

#include <algorithm>
#include <utility>

#include "platform/db/Exception.h"

namespace {

thread_local std::vector<const TDataSet*> walks;

// Holds a dataset still while its rows are read: controls disabled, scroll events held back,
// and the cursor returned to its record afterwards.
class Walk {
public:
    explicit Walk(TDataSet& ds) : ds_(ds), here_(ds.GetBookmark()), bof_(ds.Bof()), eof_(ds.Eof()) {
        walks.push_back(&ds_);
        before_ = std::exchange(ds_.BeforeScroll, {});
        after_ = std::exchange(ds_.AfterScroll, {});
        ds_.DisableControls();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        try {
            // First and Last also bring back the ends the navigator looks at.
            if (bof_)
                ds_.First();
            else if (eof_)
                ds_.Last();
            else if (here_.valid() && ds_.BookmarkValid(here_))
                ds_.GotoBookmark(here_);
        } catch (const Exception&) {
            // The record is gone; the cursor stays where the walk ended.
        }
        ds_.BeforeScroll = std::move(before_);
        ds_.AfterScroll = std::move(after_);
        ds_.EnableControls();
        walks.erase(std::find(walks.begin(), walks.end(), &ds_));
    }
    const TBookmark& here() const { return here_; }

private:
    TDataSet& ds_;
    TBookmark here_;
    bool bof_, eof_;
    TDataSetNotifyEvent before_, after_;
};

}  // namespace

bool DataSetRows::walking(const TDataSet& dataSet) {
    return std::find(walks.begin(), walks.end(), &dataSet) != walks.end();
}

DataSetRows::Row DataSetRows::readCurrent(TDataSet& ds) const {
    Row row;
    if (ds.State() != dsInsert) row.bookmark = ds.GetBookmark();
    for (const std::string& name : names_) {
        TField* field = ds.FindField(name);
        row.values.push_back(field ? field->Value() : FieldValue());
        row.texts.push_back(field ? field->AsUtf8() : std::string());
    }
    return row;
}

int DataSetRows::indexOf(const TBookmark& bookmark) const {
    if (!bookmark.valid()) return -1;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].bookmark.serial == bookmark.serial) return static_cast<int>(i);
    return -1;
}

void DataSetRows::reload(TDataSet* ds) {
    if (ds && ds->Active() && ds->State() != dsBrowse && !rows_.empty()) {
        // Walking would post the edit; the other rows have not changed meanwhile.
        refreshCurrent(*ds);
        return;
    }
    rows_.clear();
    current_ = -1;
    inserting_ = false;
    if (!ds || !ds->Active()) return;
    if (ds->State() != dsBrowse || ds->IsEmpty()) {
        if (ds->State() != dsBrowse) refreshCurrent(*ds);
        return;
    }
    try {
        Walk walk(*ds);
        for (ds->First(); !ds->Eof(); ds->Next()) rows_.push_back(readCurrent(*ds));
        current_ = indexOf(walk.here());
    } catch (const Exception&) {
        // A forward-only dataset cannot go back to its first record: show the one it is on.
        rows_.assign(1, readCurrent(*ds));
        current_ = 0;
    }
}

void DataSetRows::follow(TDataSet& ds) {
    if (!ds.Active()) return reload(nullptr);
    if (ds.State() != dsBrowse) return refreshCurrent(ds);
    if (inserting_) return reload(&ds);
    int at = indexOf(ds.GetBookmark());
    if (at < 0 && !ds.IsEmpty()) return reload(&ds);
    current_ = at;
}

void DataSetRows::refreshCurrent(TDataSet& ds) {
    if (ds.State() == dsInsert && !inserting_) {
        // The new record shows where the cursor was, as the dataset will store it there.
        int at = std::max(current_, 0);
        rows_.insert(rows_.begin() + at, Row{});
        current_ = at;
        inserting_ = true;
    }
    if (current_ < 0 || current_ >= count()) {
        if (ds.IsEmpty()) return;
        rows_.push_back(Row{});
        current_ = count() - 1;
    }
    rows_[static_cast<std::size_t>(current_)] = readCurrent(ds);
}
