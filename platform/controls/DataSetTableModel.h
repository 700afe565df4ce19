#pragma once
// The table model behind the data grid: a data source's dataset in the grid's columns. It keeps
// no rows of its own: a cell is read from the dataset's records when the view asks for it, and
// the current row is the dataset's current record. Edited cells are written into its fields.
#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "platform/controls/DataLinkFn.h"
#include "platform/controls/TDBGrid.h"

class DataSetTableModel : public QAbstractTableModel {
public:
    DataSetTableModel();

    void DataSource(TDataSource* source) { link_.DataSource(source); }
    TDataSource* DataSource() const { return link_.DataSource(); }
    void Columns(std::vector<TColumn> columns);
    // The columns in force: the given ones, or one per visible field when none were given.
    const std::vector<TColumn>& Columns() const { return columns_; }
    void ReadOnly(bool v) { readOnly_ = v; }

    // The row of the dataset's current record; -1 when none.
    int current() const;
    // The field value of a row by field name (null when the dataset has no such field).
    FieldValue value(int row, const std::string& fieldName) const;
    // Moves the dataset to the row (posting a pending edit).
    void moveTo(int row);
    // The field a column shows, on an open dataset; none otherwise.
    TField* fieldOf(int column) const;
    // Puts the row into edit state (moving there first).
    void beginEdit(const QModelIndex& index);
    // Sets a lookup column of the row to the lookup row with these keys (editing the row).
    bool chooseLookupRow(const QModelIndex& index, const std::vector<FieldValue>& lookupKeys);
    // Whether the current row is being edited or inserted, and posting it then.
    bool editing() const { return link_.editing(); }
    void post();

    // Called after the rows changed or the current row moved.
    std::function<void()> onCurrentChanged;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The rows are read as the view reaches them: the first ones when the dataset opens, more
    // when the view scrolls to the end of those read, all when the dataset moves to its end.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    void dataEvent(TDataEvent event);
    void reset();
    // Tells the view of records the dataset read beyond the rows it knows.
    void grow();
    // Runs set on the row's field after moving there and starting an edit; false when the
    // row could not be reached or set failed (the user has been told).
    bool editRow(const QModelIndex& index, const std::function<bool(TDataSet&, TField&)>& set);

    DataLinkFn link_;
    std::vector<TColumn> given_, columns_;
    int rows_ = 0;  // as the view was last told
    bool readFailed_ = false;  // reading more failed: none is asked for until the dataset moves
    bool readOnly_ = false;
};
