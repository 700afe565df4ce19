#pragma once
// A grid of text cells whose cells the derived class paints itself, the way the calendar's two
// grids colour their cells: DrawCell gets the cell, its rectangle and whether it is the
// selected cell, and does all of the cell's painting. Cells are shown, not edited.
#include <QColor>
#include <QFont>
#include <QTableWidget>

class QPainter;

// The font a cell's text is written in, with its colour.
struct GridFont {
    QFont font;
    QColor color;
    friend bool operator==(const GridFont&, const GridFont&) = default;
};

class DrawnGrid : public QTableWidget {
public:
    DrawnGrid(int rows, int columns, QWidget* parent);

    // The text of a cell; empty for a cell never written.
    QString Cells(int column, int row) const;
    void Cells(int column, int row, const QString& text);

    // The colours and font a cell has before DrawCell chooses others: the control's own, or
    // the highlight for the selected cell.
    QColor ControlColor() const;
    GridFont ControlFont() const;

protected:
    virtual void DrawCell(QPainter& canvas, int column, int row, const QRect& rect, bool selected) = 0;
    QColor cellColor(bool selected) const;
    GridFont cellFont(bool selected) const;

    // Fills the rectangle and writes the text centred in it (halves cut toward zero), clipped
    // to the rectangle.
    static void fillCentred(QPainter& canvas, const QRect& rect, const QColor& background, const GridFont& font,
                            const QString& text);

private:
    class Painter;
};
