#pragma once
// A small stay-on-top window that shows the progress of long work and keeps the program's
// windows responsive while it runs. It can watch a worker thread, which its Stop button then
// asks to stop.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "vok/ArrayOfStrings.h"
#include "vok/SharedObjectPointer.h"
#include "vok/Thread.h"

// A worker a status window can watch.
class StatusThread : public vok::Thread {
public:
    using vok::Thread::Thread;
    // Lets the window close while the thread runs.
    bool allowClose = false;
    // What the Stop question names.
    virtual vok::STRING description() const = 0;
};

class TStatusForm : public QDialog {
public:
    explicit TStatusForm(QWidget* parent = nullptr);

    QLabel* StatusLabel;
    QWidget* Panel1;
    QLabel* IdleLabel;
    QPushButton* BitBtnStop;

    vok::SharedObjectPointer<StatusThread> thread;
    vok::ArrayOfStrings messages{32};
    bool confirmStop = false;
    bool minimizeWithApplication = false;

    // Shows title and text; without a watched thread it lets pending window messages be
    // handled. True when the watched thread was asked to stop. Never raises.
    bool setStatus(const vok::STRING& title, const vok::STRING& text);

    // Closing is allowed without a watched thread, when it no longer runs, or when it allows it.
    bool FormCloseQuery();
    void FormClose();
    void BitBtnStopClick();
    void CheckThread();
    void FormShow();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool closeAllowed() const;
};

namespace vok::vcl {
// Handles every window message that is waiting, then returns.
void processPendingMessages();
}  // namespace vok::vcl
