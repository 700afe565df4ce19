#include "platform/controls/TDBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"
#include "platform/controls/CharacterLimit.h"
#include "platform/controls/DataSetTableModel.h"
#include "platform/controls/LookupList.h"

namespace {

// The drop-down of a lookup column: every row of the lookup dataset, shown by its result text.
class LookupEditor : public QComboBox {
public:
    LookupEditor(const TField& field, QWidget* parent) : QComboBox(parent) {
        rows_.load(field.LookupDataSet, splitFieldNames(field.LookupKeyFields), field.LookupResultField);
        for (int i = 0; i < rows_.count(); ++i) addItem(toQString(rows_.text(i)));
    }
    // Shows the lookup row the record's key fields name (none when they name none).
    void showKeysOf(const TField& field) { setCurrentIndex(rows_.indexOf(field.KeyValues())); }
    const std::vector<FieldValue>* chosenKeys() const {
        return currentIndex() >= 0 ? &rows_.keys(currentIndex()) : nullptr;
    }

private:
    LookupList rows_;
};

}  // namespace

// Paints through the grid, so that the form's drawing callback sees every cell, and makes the
// editor each column's field wants.
class TDBGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TDBGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        grid_.drawCell(painter, option, index,
                       [&](const QStyleOptionViewItem& o) { QStyledItemDelegate::paint(painter, o, index); });
    }
    // The first change typed into an editor puts the row into edit state, as the navigator
    // then shows.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const TField* field = grid_.model_->fieldOf(index.column());
        auto edits = [this, index] { grid_.model_->beginEdit(index); };
        if (field && field->FieldKind() == fkLookup) {
            auto* lookup = new LookupEditor(*field, parent);
            connect(lookup, &QComboBox::currentIndexChanged, lookup, [lookup, edits] {
                if (lookup->property(loaded).toBool()) edits();
            });
            return lookup;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            (new CharacterLimit(*line))->limitTo(field);  // owned by the editor
            connect(line, &QLineEdit::textEdited, line, edits);
        }
        return editor;
    }
    // Only once per editor: the row changing state must not undo what is being typed.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (editor->property(loaded).toBool()) return;
        const TField* field = grid_.model_->fieldOf(index.column());
        if (auto* lookup = dynamic_cast<LookupEditor*>(editor); lookup && field)
            lookup->showKeysOf(*field);
        else
            QStyledItemDelegate::setEditorData(editor, index);
        editor->setProperty(loaded, true);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* lookup = dynamic_cast<LookupEditor*>(editor)) {
            if (const std::vector<FieldValue>* keys = lookup->chosenKeys()) grid_.model_->chooseLookupRow(index, *keys);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    static constexpr const char* loaded = "orvEditorLoaded";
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

void TDBGrid::ReadOnly(bool v) {
    readOnly_ = v;
    model_->ReadOnly(v);
    setEditTriggers(v ? QAbstractItemView::NoEditTriggers
                      : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
}

void TDBGrid::handOver() {
    QWidget* editor = QApplication::focusWidget();
    if (state() != EditingState || !editor || !viewport()->isAncestorOf(editor)) return;
    commitData(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool TDBGrid::takeTyping() {
    const int row = model_->current();
    if (readOnly_ || row < 0 || !isVisible()) return false;
    for (int column = 0; column < model_->columnCount(); ++column) {
        const QModelIndex cell = model_->index(row, column);
        if (!(model_->flags(cell) & Qt::ItemIsEditable) || isColumnHidden(column)) continue;
        setFocus(Qt::OtherFocusReason);
        setCurrentIndex(cell);
        edit(cell);
        return true;
    }
    return false;
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return QTableView::keyPressEvent(event);
    // An open editor commits on Enter and the row is posted as it closes; a row being edited
    // is posted; otherwise Enter is the window's.
    if (state() == EditingState) return event->accept();
    if (!model_->editing()) return QTableView::keyPressEvent(event);
    model_->post();
    event->accept();
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Enter in the editor submits; moving to another row submits too, but there the move posts.
    const bool enter = hint == QAbstractItemDelegate::SubmitModelCache && currentIndex().row() == model_->current();
    QTableView::closeEditor(editor, hint);
    if (enter) model_->post();
}

void TDBGrid::rowChosen(int row) {
    guarded([&] { model_->moveTo(row); });
    // A record that refused to be left (a check before storing it) keeps the grid on it, once
    // the click that chose the other row has done its selecting.
    if (model_->current() != row)
        QMetaObject::invokeMethod(
            this, [this] { model_->onCurrentChanged(); }, Qt::QueuedConnection);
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
