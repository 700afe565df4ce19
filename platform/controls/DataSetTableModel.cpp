/*
 * Presents the dataset's buffered records to Qt as a flat table, driven by the link's events.
 * rows_ is the row count Qt has been told. dataEvent and grow bring it up to the buffer count by
 * inserting rows, or reset starts over. Records are read in batches, and edits from the view pass
 * through editRow under guarded.
 */
#include "platform/controls/DataSetTableModel.h"

#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"

namespace {

// With 500 rows shown, fetchMore passes 500 + 2000 = 2500 to FetchRecords.
constexpr int kFirstRecords = 500, kMoreRecords = 2000;

}  // namespace

DataSetTableModel::DataSetTableModel() : link_([this](TDataEvent e) { dataEvent(e); }) {}

void DataSetTableModel::Columns(std::vector<TColumn> columns) {
    given_ = std::move(columns);
    reset();
}

TField* DataSetTableModel::fieldOf(int column) const {
    TDataSet* ds = link_.activeDataSet();
    if (!ds || column < 0 || column >= static_cast<int>(columns_.size())) return nullptr;
    return ds->FindField(columns_[static_cast<std::size_t>(column)].FieldName);
}

void DataSetTableModel::reset() {
    // A reset or any event clears a failed read, so canFetchMore offers more rows again.
    readFailed_ = false;
    beginResetModel();
    TDataSet* ds = link_.activeDataSet();
    // Given columns are used as they are. With none given, every visible field gets a column with
    // an empty title, so the header falls back to the field's label.
    columns_ = given_;
    if (ds && given_.empty())
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (TField& f = ds->Fields(i); f.Visible()) columns_.push_back(TColumn{f.FieldName(), {}, 0, false});
    // A list of years shows at once: the rest is read as the view or the dataset reaches it.
    if (ds) ds->FetchRecords(kFirstRecords);
    // From here on rows_ matches the buffer, and later events compare against it to tell which
    // rows are new.
    rows_ = ds ? ds->BufferCount() : 0;
    endResetModel();
    if (onCurrentChanged) onCurrentChanged();
}

void DataSetTableModel::dataEvent(TDataEvent event) {
    readFailed_ = false;
    TDataSet* ds = link_.activeDataSet();
    if (event == deDataSetChange || !ds) return reset();
    const int count = ds->BufferCount(), at = ds->BufferIndex();
    // Exactly one more record while inserting is the new one at the cursor index, so only that row
    // is announced instead of a reset.
    if (count == rows_ + 1 && ds->State() == dsInsert) {
        // The record being inserted shows where it will be stored.
        beginInsertRows({}, at, at);
        rows_ = count;
        endInsertRows();
    } else if (count > rows_ && ds->State() == dsBrowse) {
        // More records in browse state were fetched; they are appended after the known rows.
        grow();
    } else if (count != rows_) {
        // Fewer records, or more outside browse state that are not a single insert, cannot be
        // placed row by row.
        return reset();
    } else if (at >= 0) {
        emit dataChanged(index(at, 0), index(at, columnCount() - 1));
    }
    if (onCurrentChanged) onCurrentChanged();
}

void DataSetTableModel::grow() {
    TDataSet* ds = link_.activeDataSet();
    const int count = ds ? ds->BufferCount() : 0;
    if (count <= rows_) return;
    beginInsertRows({}, rows_, count - 1);
    rows_ = count;
    endInsertRows();
}

bool DataSetTableModel::canFetchMore(const QModelIndex& parent) const {
    TDataSet* ds = link_.activeDataSet();
    return !parent.isValid() && ds && !ds->AllFetched() && !readFailed_;
}

void DataSetTableModel::fetchMore(const QModelIndex& parent) {
    TDataSet* ds = link_.activeDataSet();
    if (parent.isValid() || !ds) return;
    try {
        // The argument is a count built on rows_, not on the dataset's own position.
        ds->FetchRecords(rows_ + kMoreRecords);
    } catch (...) {
        // The rows read so far stay; the user is told once, and the next move tries again.
        readFailed_ = true;
        showException(std::current_exception());
    }
    // grow also runs after a failed read, so records buffered before the failure still appear.
    grow();
}

int DataSetTableModel::current() const {
    TDataSet* ds = link_.activeDataSet();
    return ds ? ds->BufferIndex() : -1;
}

FieldValue DataSetTableModel::value(int row, const std::string& fieldName) const {
    TDataSet* ds = link_.activeDataSet();
    TField* field = ds ? ds->FindField(fieldName) : nullptr;
    return field ? field->ValueAt(row) : FieldValue();
}

void DataSetTableModel::moveTo(int row) {
    TDataSet* ds = link_.activeDataSet();
    // A row that is already current returns early, so it causes no move and no events.
    if (!ds || row < 0 || row >= ds->BufferCount() || row == ds->BufferIndex()) return;
    try {
        ds->GotoBufferIndex(row);
    } catch (...) {
        // A pending edit that cannot be posted keeps the cursor; show why, and where it is.
        showException(std::current_exception());
        // The view may have selected the row it could not reach; onCurrentChanged lets it go back
        // to the dataset's current record.
        if (onCurrentChanged) onCurrentChanged();
    }
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DataSetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // While its controls are disabled the dataset may hold other records than the view knows.
    TField* field = fieldOf(index.column());
    // The check uses the buffer count, not rows_, because the two can differ until the next event.
    if (!field || index.row() >= field->DataSet()->BufferCount()) return {};
    return toQString(field->TextAt(index.row()));
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const TColumn& c = columns_[static_cast<std::size_t>(section)];
    if (!c.Title.empty()) return toQString(c.Title);
    TField* field = fieldOf(section);
    // Without a field of that name, the column's FieldName stands in for the label.
    return toQString(field ? field->DisplayLabel() : c.FieldName);
}

namespace {
// A lookup column is changed through its key fields, which must be writable data fields.
bool writableLookup(TDataSet& ds, const TField& field) {
    if (!field.LookupDataSet) return false;
    for (const std::string& name : splitFieldNames(field.KeyFields)) {
        TField* key = ds.FindField(name);
        if (!key || key->FieldKind() != fkData || key->ReadOnly()) return false;
    }
    return true;
}
}  // namespace

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TDataSet* ds = link_.activeDataSet();
    TField* field = fieldOf(index.column());
    if (readOnly_ || !ds || !field || !ds->CanModify() || field->ReadOnly() ||
        columns_[static_cast<std::size_t>(index.column())].ReadOnly)
        return f;
    // Data fields are edited directly. Any other kind of field is editable only as a lookup whose
    // keys are writable.
    if (field->FieldKind() == fkData || writableLookup(*ds, *field)) f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetTableModel::editRow(const QModelIndex& index, const std::function<bool(TDataSet&, TField&)>& set) {
    if (!(flags(index) & Qt::ItemIsEditable)) return false;
    bool done = false;
    guarded([&] {
        // If moveTo cannot leave the current record, the index check below keeps the change off
        // the wrong row.
        moveTo(index.row());
        TDataSet* ds = link_.activeDataSet();
        TField* field = fieldOf(index.column());
        if (!ds || !field || index.row() != ds->BufferIndex()) return;
        // An exception from set leaves done false, and guarded shows it.
        done = set(*ds, *field);
    });
    return done;
}

bool DataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole) return false;
    const std::string text = toUtf8(value.toString());
    return editRow(index, [&](TDataSet& ds, TField& field) {
        // Returning false here keeps an unchanged cell from putting the record into edit state.
        if (ds.State() == dsBrowse && text == field.AsUtf8()) return false;  // nothing changed
        ds.Edit();
        field.AsUtf8(text);
        return true;
    });
}

void DataSetTableModel::beginEdit(const QModelIndex& index) {
    editRow(index, [](TDataSet& ds, TField&) {
        if (ds.State() == dsBrowse) ds.Edit();
        return true;
    });
}

bool DataSetTableModel::chooseLookupRow(const QModelIndex& index, const std::vector<FieldValue>& lookupKeys) {
    return editRow(index, [&](TDataSet& ds, TField& field) {
        if (ds.State() == dsBrowse) ds.Edit();
        field.ChooseLookupRow(lookupKeys);
        return true;
    });
}

void DataSetTableModel::post() {
    // A failing post is shown by guarded instead of reaching the view.
    if (TDataSet* ds = link_.activeDataSet(); ds && editing()) guarded([ds] { ds->Post(); });
}
