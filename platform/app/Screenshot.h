#pragma once
// Saves what a window shows as a PNG file, for tests and for looking at forms.
#include <QString>

class QWidget;

// Lays out and grabs the widget (shown or not); false when the file could not be written.
bool saveScreenshot(QWidget& widget, const QString& pngPath);
