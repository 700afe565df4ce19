#pragma once
// Screenshots in tests: what a window shows, kept as a PNG file under the folder CMake names in
// ORV_TEST_OUTPUT (the build tree's "screenshots") for people to look at, and the colours the
// picture shows where a test looks.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <ostream>

// Colours in failure messages as "#rrggbb".
inline void PrintTo(const QColor& colour, std::ostream* out) { *out << colour.name().toStdString(); }

// Lays out the widget (shown or not) and gives what it shows.
inline QImage screenshot(QWidget& widget) {
    widget.ensurePolished();
    if (!widget.isVisible()) {
        // A window never shown has no layout yet; give it one without showing it.
        widget.setAttribute(Qt::WA_DontShowOnScreen, true);
        widget.show();
    }
    return widget.grab().toImage();
}

// Saves a picture as a PNG file, making its folder first; false when it could not be written.
inline bool savePicture(const QImage& picture, const QString& pngPath) {
    return QDir().mkpath(QFileInfo(pngPath).absolutePath()) && picture.save(pngPath, "PNG");
}

// What the shown window shows now, at the window's size; kept as $ORV_TEST_OUTPUT/name when the
// variable is set (nothing is kept when a test program runs by hand without it).
inline QImage keptScreenshot(QWidget& window, const QString& name) {
    const QImage picture = screenshot(window);
    EXPECT_TRUE(window.isVisible()) << name.toStdString();
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), window.size()) << name.toStdString();
    const QString folder = qEnvironmentVariable("ORV_TEST_OUTPUT");
    if (!folder.isEmpty()) {
        const QString path = folder + "/" + name;
        EXPECT_TRUE(savePicture(picture, path)) << path.toStdString();
    }
    return picture;
}

// The colour the picture of window shows at a point of one of its widgets.
inline QColor colourAt(const QImage& picture, const QWidget& window, const QWidget& widget, QPoint point) {
    return picture.pixelColor(widget.mapTo(&window, point) * picture.devicePixelRatio());
}

// The colour a view shows just inside a cell's top left corner, clear of the cell's text.
inline QColor cellColour(const QImage& picture, const QWidget& window, const QAbstractItemView& view, int row,
                         int column) {
    const QRect cell = view.visualRect(view.model()->index(row, column));
    return colourAt(picture, window, *view.viewport(), cell.topLeft() + QPoint(2, 2));
}
