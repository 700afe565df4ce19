/*
 * Routes the painting of each cell of a QTableWidget through a delegate to the derived grid's
 * DrawCell. It stores cell texts as table items and gives the colours, fonts and centred drawing
 * that the derived grids paint with.
 */
#include "planner/calendar/DrawnGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

// Hands the painting of every cell to the grid's DrawCell.
class DrawnGrid::Painter : public QStyledItemDelegate {
public:
    explicit Painter(DrawnGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // DrawCell sets the clip, font and pen; restoring them afterwards keeps them from carrying
        // into the next cell painted.
        painter->save();
        grid_.DrawCell(*painter, index.column(), index.row(), option.rect,
                       option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }

private:
    DrawnGrid& grid_;
};

DrawnGrid::DrawnGrid(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {
    setItemDelegate(new Painter(*this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A minimum section size of 1 lets rows and columns shrink to a single pixel instead of
    // stopping at the header's default minimum.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);
}

QString DrawnGrid::Cells(int column, int row) const {
    // Arguments come as column, row, but QTableWidget takes row, column. A cell never written has
    // no item, and the setter creates one on the first write.
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void DrawnGrid::Cells(int column, int row, const QString& text) {
    if (QTableWidgetItem* cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

QColor DrawnGrid::ControlColor() const { return palette().color(QPalette::Base); }

GridFont DrawnGrid::ControlFont() const { return {font(), palette().color(QPalette::Text)}; }

QColor DrawnGrid::cellColor(bool selected) const {
    return selected ? palette().color(QPalette::Highlight) : ControlColor();
}

GridFont DrawnGrid::cellFont(bool selected) const {
    return selected ? GridFont{font(), palette().color(QPalette::HighlightedText)} : ControlFont();
}

void DrawnGrid::fillCentred(QPainter& canvas, const QRect& rect, const QColor& background, const GridFont& font,
                            const QString& text) {
    canvas.setClipRect(rect);
    canvas.fillRect(rect, background);
    canvas.setFont(font.font);
    canvas.setPen(font.color);
    const QFontMetrics metrics(font.font);
    // Centres the text's advance in the cell: a 40-pixel cell with 30-pixel text puts x five
    // pixels in. The y from the font height plus the ascent gives the baseline.
    const int x = rect.left() + (rect.width() - metrics.horizontalAdvance(text)) / 2;
    const int y = rect.top() + (rect.height() - metrics.height()) / 2;
    canvas.drawText(x, y + metrics.ascent(), text);
}
