#pragma once
// Everything a program asks of the user or of the desktop goes through one seam, so that a
// test can answer it without a window system: message boxes, modal dialogs, file dialogs,
// opening a document with the desktop, starting a command line, and the clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/Messages.h"
#include "vok/Timestamp.h"

class QDialog;

// One file dialog. The filter has the form "Description (*.csv)|*.csv|All|*.*".
struct FileDialogOptions {
    std::string title;
    std::string filter;
    std::string initialDir;
    std::string fileName;          // the preset name
    std::string defaultExt;        // without the dot; appended when the chosen name has none
    bool overwritePrompt = false;  // save: ask before replacing an existing file
    int filterIndex = 1;           // the filter entry chosen first, counted from 1
};

class Seam {
public:
    virtual ~Seam() = default;
    // Texts are UTF-8. flags: MB_* button set | icon; the result is IDOK, IDCANCEL, IDYES or IDNO.
    virtual int messageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // A message box about a state that may pass: it closes by itself, as if OK were pressed, once
    // over() is true (asked while it is open). A seam that cannot close a box shows a plain one.
    virtual int passingStateBox(const std::string& text, const std::string& caption, unsigned flags,
                                const std::function<bool()>& over) {
        (void)over;
        return messageBox(text, caption, flags);
    }
    // Runs the dialog modally and gives its modal result (mrOk, mrCancel, ...).
    virtual TModalResult showModal(QDialog& dialog) = 0;
    // The chosen file, or nothing when the user cancelled.
    virtual std::optional<std::string> openFileName(const FileDialogOptions& options) = 0;
    virtual std::optional<std::string> saveFileName(const FileDialogOptions& options) = 0;
    // Opens a document with the program the desktop associates with it.
    virtual bool openDocument(const std::string& path) = 0;
    // Starts the command line as a program of its own, never through a shell.
    virtual bool startCommand(const std::string& commandLine) = 0;
    // The local date and time, and a millisecond counter that never goes back.
    virtual vok::Timestamp now() = 0;
    virtual std::int64_t tickCount() = 0;
};

// The seam in force: the Qt one unless a test installed its own.
Seam& seam();

// Puts a seam in force for its lifetime, then restores the previous one.
class SeamOverride {
public:
    explicit SeamOverride(Seam& replacement);
    SeamOverride(const SeamOverride&) = delete;
    SeamOverride& operator=(const SeamOverride&) = delete;
    ~SeamOverride();

private:
    Seam* previous_;
};
