#include "platform/controls/DataSetTableModel.h"

#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"

namespace {
// The position of the field among the dataset's fields, which is its place in a row; -1 for none.
int positionOf(TDataSet& ds, const TField* field) {
    for (int i = 0; field && i < ds.FieldCount(); ++i)
        if (&ds.Fields(i) == field) return i;
    return -1;
}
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
    beginResetModel();
    TDataSet* ds = link_.activeDataSet();
    columns_ = given_;
    std::vector<std::string> names;
    if (ds)
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField& f = ds->Fields(i);
            names.push_back(f.FieldName());
            if (given_.empty() && f.Visible()) columns_.push_back(TColumn{f.FieldName(), {}, 0, false});
        }
    rows_.fields(std::move(names));
    rows_.reload(ds);
    endResetModel();
    if (onCurrentChanged) onCurrentChanged();
}

void DataSetTableModel::dataEvent(TDataEvent event) {
    TDataSet* ds = link_.activeDataSet();
    int before = rows_.count();
    switch (event) {
        case deDataSetChange: return reset();
        case deDataSetScroll:
            if (ds) rows_.follow(*ds);
            break;
        case deUpdateState:
        case deRecordChange:
            if (ds) rows_.refreshCurrent(*ds);
            break;
    }
    if (rows_.count() != before) {
        // The insert row came or went.
        beginResetModel();
        endResetModel();
    } else if (rows_.current() >= 0) {
        emit dataChanged(index(rows_.current(), 0), index(rows_.current(), columnCount() - 1));
    }
    if (onCurrentChanged) onCurrentChanged();
}

FieldValue DataSetTableModel::value(int row, const std::string& fieldName) const {
    TDataSet* ds = link_.activeDataSet();
    if (!ds || row < 0 || row >= rows_.count()) return {};
    int at = positionOf(*ds, ds->FindField(fieldName));
    const DataSetRows::Row& r = rows_.row(row);
    return at >= 0 && at < static_cast<int>(r.values.size()) ? r.values[static_cast<std::size_t>(at)] : FieldValue();
}

void DataSetTableModel::moveTo(int row) {
    TDataSet* ds = link_.activeDataSet();
    if (!ds || row < 0 || row >= rows_.count() || row == rows_.current()) return;
    TBookmark target = rows_.row(row).bookmark;
    if (!target.valid()) return;
    try {
        ds->GotoBookmark(target);
    } catch (...) {
        // A pending edit that cannot be posted keeps the cursor; show why, and where it is.
        showException(std::current_exception());
        if (onCurrentChanged) onCurrentChanged();
    }
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.count(); }

int DataSetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    TDataSet* ds = link_.activeDataSet();
    if (!ds) return {};
    int at = positionOf(*ds, fieldOf(index.column()));
    const DataSetRows::Row& r = rows_.row(index.row());
    return at >= 0 && at < static_cast<int>(r.texts.size()) ? toQString(r.texts[static_cast<std::size_t>(at)]) : QVariant();
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const TColumn& c = columns_[static_cast<std::size_t>(section)];
    if (!c.Title.empty()) return toQString(c.Title);
    TField* field = fieldOf(section);
    return toQString(field ? field->DisplayLabel() : c.FieldName);
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TDataSet* ds = link_.activeDataSet();
    TField* field = fieldOf(index.column());
    if (!readOnly_ && ds && field && ds->CanModify() && !field->ReadOnly() && field->FieldKind() == fkData &&
        !columns_[static_cast<std::size_t>(index.column())].ReadOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    bool done = false;
    guarded([&] {
        moveTo(index.row());
        TDataSet* ds = link_.activeDataSet();
        TField* field = fieldOf(index.column());
        if (!ds || !field || index.row() != rows_.current()) return;
        std::string text = toUtf8(value.toString());
        if (ds->State() == dsBrowse && text == field->AsUtf8()) return;  // nothing changed
        ds->Edit();
        field->AsUtf8(text);
        done = true;
    });
    return done;
}
