#include "platform/app/TApplication.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/app/GuiThread.h"
#include "platform/app/Seam.h"
#include "platform/app/SingleInstance.h"
#include "vok/ErrorReaders.h"
#include "vok/exceptions.h"
#include "vok/messageLanguage.h"

namespace {
TApplication* theApplication = nullptr;

// Library messages carry the character set of their details; the box wants UTF-8.
std::string utf8Of(const char* text) {
    vok::STRING s;
    s.assignText(text);
    return s.toStdString();
}
}  // namespace

// Watches the main window: minimising calls OnMinimize.
class TApplication::Filter : public QObject {
public:
    explicit Filter(TApplication& app) : app_(app) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == app_.mainForm_ && event->type() == QEvent::WindowStateChange && app_.mainForm_->isMinimized() &&
            app_.OnMinimize)
            guarded(app_.OnMinimize);
        return false;
    }

private:
    TApplication& app_;
};

TApplication::TApplication() : filter_(std::make_unique<Filter>(*this)) {
    if (theApplication) throw std::logic_error("There is one application object only");
    theApplication = this;
    guithread::reopen();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { guithread::shutdown(); });
}

TApplication::~TApplication() {
    guithread::shutdown();
    if (mainForm_) mainForm_->removeEventFilter(filter_.get());
    theApplication = nullptr;
}

TApplication& Application() {
    if (!theApplication) throw std::logic_error("The application object has not been made");
    return *theApplication;
}

void TApplication::Title(const vok::STRING& title) {
    // Only the instance lookup sees the title: as Qt's display name it would be appended to
    // every window's caption.
    title_ = title;
    if (!published_)
        published_ = std::make_unique<SingleInstance>([](const TMessage& m) {
            if (theApplication) theApplication->Perform(m.Msg, m.WParam, m.LParam);
        });
    published_->publish("TApplication", title.toStdString());
}

void TApplication::MainForm(QWidget* form) {
    if (mainForm_) mainForm_->removeEventFilter(filter_.get());
    mainForm_ = form;
    if (mainForm_) mainForm_->installEventFilter(filter_.get());
}

void TApplication::Terminate() {
    terminated_ = true;
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TApplication::Run() {
    if (terminated_) return;
    QApplication::exec();
    terminated_ = true;
}

void TApplication::Minimize() {
    if (mainForm_) mainForm_->showMinimized();
}

void TApplication::Restore() {
    if (!mainForm_) return;
    mainForm_->showNormal();
    mainForm_->raise();
    mainForm_->activateWindow();
}

void TApplication::Perform(unsigned msg, long wParam, long lParam) {
    TMessage m{msg, wParam, lParam};
    if (WindowProc) guarded([&] { WindowProc(m); });
}

void TApplication::PostMessage(unsigned msg, long wParam, long lParam) {
    QMetaObject::invokeMethod(
        qApp,
        [msg, wParam, lParam] {
            if (theApplication) theApplication->Perform(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

std::optional<std::string> exceptionText(std::exception_ptr error) {
    // The layers below read their own exceptions (vok/ErrorReaders.h).
    if (std::optional<vok::ErrorReading> reading = vok::readError(error)) {
        if (reading->silent) return std::nullopt;
        return reading->text;
    }
    try {
        std::rethrow_exception(error);
    } catch (const vok::LibraryException& e) {
        return e.getMessage().toStdString();
    } catch (const std::exception& e) {
        return utf8Of(e.what());
    } catch (...) {
        return vok::inMessageLanguage("Unbekannter Fehler", "unknown error");
    }
}

namespace {
// What an error box reports. A lost connection to the database server is one cause, however the
// server's words for it run (no answer, then no new connection); other faults are told apart by
// their text.
struct Cause {
    bool connectionLost = false;
    std::string text;
    bool operator==(const Cause& o) const {
        return connectionLost == o.connectionLost && (connectionLost || text == o.text);
    }
};

// The causes of the error boxes open now. A box keeps the event loop running, so a timer can
// meet the same fault again meanwhile; one box per cause is enough.
std::vector<Cause>& openErrors() {
    static std::vector<Cause> open;
    return open;
}

// A cause among those of the open boxes for as long as it lives.
class OpenError {
public:
    explicit OpenError(Cause cause) : cause_(std::move(cause)) { openErrors().push_back(cause_); }
    OpenError(const OpenError&) = delete;
    OpenError& operator=(const OpenError&) = delete;
    ~OpenError() {
        auto& open = openErrors();
        open.erase(std::find(open.begin(), open.end(), cause_));
    }

private:
    Cause cause_;
};

void display(std::exception_ptr error, const std::string& caption) noexcept {
    try {
        std::optional<std::string> text = exceptionText(error);
        if (!text) return;
        const std::optional<vok::ErrorReading> reading = vok::readError(error);
        const Cause cause{reading && reading->connectionLost, *text};
        if (std::ranges::find(openErrors(), cause) != openErrors().end()) return;
        const OpenError shown(cause);
        // A box about a state that passes (a server out of reach) closes once it has passed.
        if (reading && reading->over)
            seam().passingStateBox(*text, caption, MB_OK | MB_ICONERROR, reading->over);
        else
            seam().messageBox(*text, caption, MB_OK | MB_ICONERROR);
    } catch (...) {
        // The display itself failed; there is nobody left to tell.
    }
}
}  // namespace

void TApplication::ShowException(std::exception_ptr error) { display(error, title_.toStdString()); }

void showException(std::exception_ptr error) noexcept {
    if (theApplication)
        theApplication->ShowException(error);
    else
        display(error, {});
}

int TApplication::MessageBox(const vok::STRING& text, const vok::STRING& caption, unsigned flags) {
    return seam().messageBox(text.toStdString(), caption.toStdString(), flags);
}
