#include "platform/controls/TDBGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/app/TApplication.h"
#include "platform/controls/DataSetTableModel.h"

// Paints through the grid, so that the form's drawing callback sees every cell.
class TDBGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TDBGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        grid_.drawCell(painter, option, index,
                       [&](const QStyleOptionViewItem& o) { QStyledItemDelegate::paint(painter, o, index); });
    }

private:
    TDBGrid& grid_;
};

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(std::make_unique<DataSetTableModel>()) {
    setModel(model_.get());
    setItemDelegate(new Delegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    ReadOnly(false);
    model_->onCurrentChanged = [this] {
        following_ = true;
        int row = model_->current();
        if (row >= 0)
            setCurrentIndex(model_->index(row, std::max(currentIndex().column(), 0)));
        else
            setCurrentIndex({});
        following_ = false;
        viewport()->update();
    };
    connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { applyWidths(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (!following_ && now.isValid()) rowChosen(now.row());
            });
}

TDBGrid::~TDBGrid() {
    // The view must let go of the model before the model goes.
    setModel(nullptr);
}

TDataSource* TDBGrid::DataSource() const { return model_->DataSource(); }

void TDBGrid::DataSource(TDataSource* source) { model_->DataSource(source); }

void TDBGrid::Columns(std::vector<TColumn> columns) { model_->Columns(std::move(columns)); }

const std::vector<TColumn>& TDBGrid::Columns() const { return model_->Columns(); }

void TDBGrid::ReadOnly(bool v) {
    readOnly_ = v;
    model_->ReadOnly(v);
    setEditTriggers(v ? QAbstractItemView::NoEditTriggers
                      : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
}

int TDBGrid::currentRow() const { return model_->current(); }

QString TDBGrid::cellText(int row, int column) const {
    return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}

void TDBGrid::rowChosen(int row) {
    guarded([&] { model_->moveTo(row); });
}

void TDBGrid::applyWidths() {
    const std::vector<TColumn>& columns = model_->Columns();
    TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
    int charWidth = fontMetrics().averageCharWidth();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        int width = columns[i].Width;
        if (width <= 0) {
            TField* field = ds ? ds->FindField(columns[i].FieldName) : nullptr;
            width = (field ? std::min(field->DisplayWidth(), 64) : 10) * charWidth + 8;
        }
        setColumnWidth(static_cast<int>(i), width);
    }
}

void TDBGrid::drawCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                       const std::function<void(const QStyleOptionViewItem&)>& defaultDraw) {
    if (!OnDrawColumnCell) return defaultDraw(option);
    TDrawCellInfo info;
    info.row = index.row();
    info.column = index.column();
    info.Column = &model_->Columns().at(static_cast<std::size_t>(index.column()));
    info.selected = option.state & QStyle::State_Selected;
    info.focused = (option.state & QStyle::State_HasFocus) && hasFocus();
    info.Canvas = painter;
    info.Rect = option.rect;
    info.Value = [this, row = index.row()](const std::string& name) { return model_->value(row, name); };
    info.DefaultDrawColumnCell = [&] {
        if (info.Background.isValid()) painter->fillRect(option.rect, info.Background);
        defaultDraw(option);
    };
    guarded([&] { OnDrawColumnCell(info); });
}
