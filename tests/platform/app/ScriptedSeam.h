#pragma once
// A seam for tests: every question a program asks is checked against a script of expected
// calls, answered from it, and recorded. A call that differs from the next expectation uses it
// up, is answered with a cancel and reported by problems(); so is an expectation never used.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/Seam.h"

class ScriptedSeam : public Seam {
public:
    enum class Kind { MessageBox, Modal, OpenFile, SaveFile, OpenDocument, StartCommand };

    struct Call {
        Kind kind;
        std::string text;     // message text, dialog title, document path or command line
        std::string caption;  // message caption
        unsigned flags = 0;
        FileDialogOptions file;
    };

    // The next message box must show this text, caption and flags; it answers result.
    ScriptedSeam& expectMessage(std::string text, std::string caption, unsigned flags, int result = IDOK);
    // The next modal dialog must carry this window title; fill (if any) sets its controls first.
    ScriptedSeam& expectModal(std::string title, TModalResult result, std::function<void(QDialog&)> fill = {});
    // The next file dialog answers this path; an empty path means the user cancelled.
    ScriptedSeam& expectOpenFile(std::string path);
    ScriptedSeam& expectSaveFile(std::string path);
    ScriptedSeam& expectOpenDocument(std::string path, bool ok = true);
    ScriptedSeam& expectCommand(std::string commandLine, bool ok = true);

    // The clock stands still unless moved.
    void setNow(const vok::Timestamp& t) { now_ = t; }
    void setTickCount(std::int64_t ms) { ticks_ = ms; }

    const std::vector<Call>& calls() const { return calls_; }
    // Unexpected or mismatching calls, then every expectation left unused; empty when all went
    // as scripted.
    std::vector<std::string> problems() const;

    int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    TModalResult showModal(QDialog& dialog) override;
    std::optional<std::string> openFileName(const FileDialogOptions& options) override;
    std::optional<std::string> saveFileName(const FileDialogOptions& options) override;
    bool openDocument(const std::string& path) override;
    bool startCommand(const std::string& commandLine) override;
    vok::Timestamp now() override { return now_; }
    std::int64_t tickCount() override { return ticks_; }

private:
    struct Expectation {
        Call call;
        int result = 0;
        std::string path;
        std::function<void(QDialog&)> fill;
    };
    // The next expectation when it is of this kind and matches; else records a problem.
    const Expectation* take(const Call& call);
    ScriptedSeam& expect(Expectation e);
    std::optional<std::string> fileAnswer(const Call& call);

    std::deque<Expectation> script_;
    Expectation current_;
    std::vector<Call> calls_;
    std::vector<std::string> problems_;
    vok::Timestamp now_{2024, 1, 1, 12, 0, 0, 0};
    std::int64_t ticks_ = 0;
};

const char* seamKindName(ScriptedSeam::Kind kind);
