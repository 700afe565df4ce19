#include "platform/app/Screenshot.h"

#include <QPixmap>
#include <QWidget>

bool saveScreenshot(QWidget& widget, const QString& pngPath) {
    widget.ensurePolished();
    if (!widget.isVisible()) {
        // A window never shown has no layout yet; give it one without showing it.
        widget.setAttribute(Qt::WA_DontShowOnScreen, true);
        widget.show();
    }
    return widget.grab().save(pngPath, "PNG");
}
