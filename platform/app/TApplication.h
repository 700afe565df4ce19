#pragma once
// The application object: title and tag, the main window, minimising and restoring, ending,
// the exception display, and the main window's message handler that receives WM_USER+1
// (tray clicks, a second instance) and WM_ENDSESSION.
//
// Make exactly one, after the QApplication. Every slot the layer connects runs through
// guarded(), so that nothing a handler throws escapes into Qt.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/app/Messages.h"
#include "vok/STRING.h"

class QObject;
class QWidget;
class SingleInstance;

class TApplication {
public:
    TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    // Setting the title publishes this instance under the window class "TApplication" and the
    // title, so that a second start finds it.
    const vok::STRING& Title() const { return title_; }
    void Title(const vok::STRING& title);
    int Tag = 0;

    QWidget* MainForm() const { return mainForm_; }
    // The window whose minimising calls OnMinimize and whose closing ends the application.
    void MainForm(QWidget* form);

    // Asks the event loop to end; the programs return from their entry after it.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Runs the event loop until Terminate or until the main window is closed.
    void Run();

    void Minimize();
    void Restore();
    std::function<void()> OnMinimize;

    // The main window's message handler; messages it does not handle are dropped.
    std::function<void(TMessage&)> WindowProc;
    // Hands the message to WindowProc at once; on the GUI thread only.
    void Perform(unsigned msg, long wParam, long lParam);
    // Hands the message to WindowProc from the event loop; from any thread.
    void PostMessage(unsigned msg, long wParam, long lParam);

    // Shows what an exception says: the layer's Exception and the library's exceptions as a
    // message box with the title as caption, anything else with a generic text; an abort
    // shows nothing.
    void ShowException(std::exception_ptr error);
    // A message box through the seam; texts are the library's strings.
    int MessageBox(const vok::STRING& text, const vok::STRING& caption, unsigned flags);

private:
    class Filter;
    vok::STRING title_;
    QWidget* mainForm_ = nullptr;
    bool terminated_ = false;
    std::unique_ptr<QObject> filter_;
    std::unique_ptr<SingleInstance> published_;
};

// The one application object; raises std::logic_error before it is made.
TApplication& Application();

// The message text ShowException shows for an exception; nothing for an abort.
std::optional<std::string> exceptionText(std::exception_ptr error);

// Shows the exception through the application object, or, before there is one, as a message
// box without caption; not while a box for the same cause is still open (the same text, or any
// lost connection to the database server). Never throws.
void showException(std::exception_ptr error) noexcept;

// Runs fn; whatever it throws goes to showException.
template <class F>
void guarded(F&& fn) noexcept {
    try {
        std::forward<F>(fn)();
    } catch (...) {
        showException(std::current_exception());
    }
}
