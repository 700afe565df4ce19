/*
 * Wraps a Qt progress dialog that shows any done-of-total count in thousandths, appears only after
 * 500 ms, and counts the open windows in open_.
 */
#include "platform/app/ProgressWindow.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

// The bar counts in thousandths, whatever the work counts in.
constexpr int scale = 1000;

}  // namespace

ProgressWindow::ProgressWindow(const QString& text, QWidget* parent)
    : dialog_(std::make_unique<QProgressDialog>(text, QStringLiteral("Abbrechen"), 0, scale, parent)) {
    dialog_->setWindowTitle(QStringLiteral("Orvellar"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(500);
    // Without these, reaching the end would hide or reset it.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    ++open_;
}

ProgressWindow::~ProgressWindow() { --open_; }

bool ProgressWindow::step(std::int64_t done, std::int64_t total) {
    if (steps_++ % stepsPerLook == 0) {
        // Example: 3 of 8 gives 375; a zero or negative total shows 0.
        dialog_->setValue(total > 0 ? static_cast<int>(done * scale / total) : 0);
        QCoreApplication::processEvents();
    }
    return !dialog_->wasCanceled();
}
