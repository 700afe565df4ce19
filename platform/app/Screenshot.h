#pragma once
// Pictures of what a window shows, for tests and for looking at forms.
#include <QImage>
#include <QString>

class QWidget;

// Lays out the widget (shown or not) and gives what it shows.
QImage screenshot(QWidget& widget);
// Saves a picture as a PNG file, making its folder first; false when it could not be written.
bool savePicture(const QImage& picture, const QString& pngPath);
