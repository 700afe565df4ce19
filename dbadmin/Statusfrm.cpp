/*
 * Lays out a status label above a row with the Stop button and an idle label, and routes the
 * dialog's close, show, state and activation events to handlers that consult the watched thread.
 * Work reports through setStatus. Closing is refused while a watched thread runs unless it allows
 * it; Stop then asks the thread to stop. Closing clears the messages and drops the thread.
 */
#include "dbadmin/Statusfrm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/app/QtText.h"
#include "platform/app/Seam.h"
#include "platform/app/TApplication.h"

TStatusForm::TStatusForm(QWidget* parent)
    : QDialog(parent),
      StatusLabel(new QLabel(this)),
      Panel1(new QWidget(this)),
      IdleLabel(new QLabel(Panel1)),
      BitBtnStop(new QPushButton(QString::fromUtf8("Stop"), Panel1)) {
    setObjectName("StatusForm");
    setWindowTitle("Status Form");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    StatusLabel->setWordWrap(true);
    StatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    BitBtnStop->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    BitBtnStop->setFixedSize(75, 25);
    // Wrapped in guarded, so a failure in the handler never escapes into the event loop.
    connect(BitBtnStop, &QPushButton::clicked, this, [this] { guarded([this] { BitBtnStopClick(); }); });

    Panel1->setFixedHeight(41);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(8, 8, 8, 8);
    row->addWidget(BitBtnStop);
    // Puts the idle label at x = 104 in the panel: an 8 margin, the 75-wide button, then 21 of
    // spacing.
    row->addSpacing(104 - 8 - 75);
    row->addWidget(IdleLabel);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(StatusLabel, 1);
    layout->addWidget(Panel1);
    resize(543, 106);
}

bool TStatusForm::setStatus(const vok::STRING& title, const vok::STRING& text) {
    try {
        StatusLabel->setText(toQString(title + " " + text));
        // Without a watched thread, pending events are handled here so the windows stay responsive
        // during the caller's work.
        if (!thread) vok::vcl::processPendingMessages();
        // Without a watched thread this is always false.
        return thread && thread->isTerminated();
    } catch (...) {
        return false;  // a progress display never ends the work it shows
    }
}

bool TStatusForm::closeAllowed() const { return !thread || !thread->isRunning() || thread->allowClose; }

bool TStatusForm::FormCloseQuery() {
    vok::Thread::sweepRegistry();
    return closeAllowed();
}

void TStatusForm::FormClose() {
    messages.clear();
    // Dropping the thread means a window shown again starts unwatched and may close freely.
    thread = nullptr;
}

void TStatusForm::BitBtnStopClick() {
    // Once closing is allowed, the button simply closes the window.
    if (closeAllowed()) {
        close();
        return;
    }
    if (confirmStop &&
        seam().messageBox(("Stop " + thread->description()).toStdString(), "Stop", MB_YESNO | MB_ICONERROR) != IDYES)
        return;
    // Only asks; the window stays until CheckThread finds the thread no longer running.
    thread->stop();
}

void TStatusForm::CheckThread() {
    vok::Thread::sweepRegistry();
    // A thread that has finished is forgotten, which makes closing allowed.
    if (thread && !thread->isRunning()) thread = nullptr;
    // Only a modal display ends with the result; a window shown beside the work stays.
    if (closeAllowed() && isModal() && isVisible()) done(mrOk);
}

// With no thread watched the button stays disabled, though a click would then just close the
// window.
void TStatusForm::FormShow() { BitBtnStop->setEnabled(bool(thread)); }

void TStatusForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(event);
}

void TStatusForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TStatusForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // When asked to, minimizing this stay-on-top window hides it and minimizes the whole
    // application instead.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && minimizeWithApplication) {
        hide();
        guarded([] { Application().Minimize(); });
    }
}

bool TStatusForm::event(QEvent* event) {
    // Each activation rechecks the thread, so a modal window ends once its work is done.
    if (event->type() == QEvent::WindowActivate) guarded([this] { CheckThread(); });
    return QDialog::event(event);
}

namespace vok::vcl {
void processPendingMessages() { QCoreApplication::processEvents(); }
}  // namespace vok::vcl
