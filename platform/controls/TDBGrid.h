#pragma once
// A grid over a data source: chosen columns (field, title, width, read-only), the current row
// following the dataset and the dataset following the grid, editing in place where the grid
// and the dataset allow it, and a per-cell drawing callback that may set the background and
// fall back to the default drawing. A lookup column is edited with a drop-down of the lookup
// values (typing a value's first letters chooses it), which sets the key fields; a text column
// takes no more characters than its field holds. Enter in a cell, or on a row being edited,
// posts the row; so does moving to another row.
#include <QColor>
#include <QTableView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/DataControl.h"
#include "platform/db/TDataSource.h"

class QPainter;
class QStyleOptionViewItem;
class DataSetTableModel;

struct TColumn {
    std::string FieldName;
    std::string Title;  // the field's display label when empty
    int Width = 0;      // pixels; the field's display width in characters when 0
    bool ReadOnly = false;
};

// What the drawing callback gets for one cell.
struct TDrawCellInfo {
    int row = 0;     // index of the row among the grid's rows
    int column = 0;  // index into Columns
    const TColumn* Column = nullptr;
    bool selected = false;  // the cell is in the current row
    bool focused = false;   // the cell has the focus
    // The value of any of the grid's fields in the row being drawn.
    std::function<FieldValue(const std::string& fieldName)> Value;
    // Where the cell is, for a callback that paints on its own.
    QPainter* Canvas = nullptr;
    QRect Rect;
    // The background the default drawing uses; invalid keeps the grid's own.
    QColor Background;
    // Draws the cell the grid's own way, with Background.
    std::function<void()> DefaultDrawColumnCell;
};

class TDBGrid : public QTableView, public DataControl {
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void DataSource(TDataSource* source);
    // Replaces the columns; without columns the grid shows every visible field.
    void Columns(std::vector<TColumn> columns);
    // A read-only grid never edits.
    bool ReadOnly() const { return readOnly_; }
    void ReadOnly(bool v);

    // Called for every cell; without it every cell is drawn the default way.
    std::function<void(TDrawCellInfo&)> OnDrawColumnCell;

    TDataSource* controlSource() const override { return DataSource(); }
    // Writes an open cell editor's text into the record and closes it.
    void handOver() override;
    // Focuses the current row's first editable cell and opens its editor.
    bool takeTyping() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class Delegate;
    friend class Delegate;
    void drawCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                  const std::function<void(const QStyleOptionViewItem&)>& defaultDraw);
    void applyWidths();
    void rowChosen(int row);

    std::unique_ptr<DataSetTableModel> model_;
    bool readOnly_ = false;
    bool following_ = false;  // moving the selection to follow the dataset
};
