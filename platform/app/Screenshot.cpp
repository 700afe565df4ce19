#include "platform/app/Screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

QImage screenshot(QWidget& widget) {
    widget.ensurePolished();
    if (!widget.isVisible()) {
        // A window never shown has no layout yet; give it one without showing it.
        widget.setAttribute(Qt::WA_DontShowOnScreen, true);
        widget.show();
    }
    return widget.grab().toImage();
}

bool savePicture(const QImage& picture, const QString& pngPath) {
    return QDir().mkpath(QFileInfo(pngPath).absolutePath()) && picture.save(pngPath, "PNG");
}
