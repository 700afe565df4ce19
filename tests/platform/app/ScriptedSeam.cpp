/*
 * Implements ScriptedSeam. Each expect call appends one Expectation to a queue, and each Seam call
 * builds a Call and hands it to take. take records the call, pops the front expectation and
 * compares the two. The public calls turn a failed take into the cancel answer of their kind, so
 * the code under test carries on, while problems() collects what went wrong together with any
 * expectations still queued.
 */
#include "tests/platform/app/ScriptedSeam.h"

#include <QDialog>

#include "platform/app/QtText.h"

// Gives the kind's name for reports; it returns "?" only for a value outside the enum.
const char* seamKindName(ScriptedSeam::Kind kind) {
    switch (kind) {
        case ScriptedSeam::Kind::MessageBox:
            return "message box";
        case ScriptedSeam::Kind::Modal:
            return "modal dialog";
        case ScriptedSeam::Kind::OpenFile:
            return "open file dialog";
        case ScriptedSeam::Kind::SaveFile:
            return "save file dialog";
        case ScriptedSeam::Kind::OpenDocument:
            return "open document";
        case ScriptedSeam::Kind::StartCommand:
            return "start command";
    }
    return "?";
}

namespace {

std::string describe(const ScriptedSeam::Call& c) {
    std::string s = std::string(seamKindName(c.kind)) + " \"" + c.text + "\"";
    // Caption and flags appear only for message boxes, the one kind whose match depends on them;
    // an unscripted messageBox("x", "y", MB_OK) reads as unexpected message box "x" caption "y"
    // flags 0.
    if (c.kind == ScriptedSeam::Kind::MessageBox)
        s += " caption \"" + c.caption + "\" flags " + std::to_string(c.flags);
    return s;
}

// The kinds must agree first. After that, message boxes compare text, caption and flags, file
// dialogs compare nothing more, and every other kind compares its text alone.
bool matches(const ScriptedSeam::Call& expected, const ScriptedSeam::Call& actual) {
    if (expected.kind != actual.kind) return false;
    switch (expected.kind) {
        case ScriptedSeam::Kind::MessageBox:
            return expected.text == actual.text && expected.caption == actual.caption && expected.flags == actual.flags;
        case ScriptedSeam::Kind::OpenFile:
        case ScriptedSeam::Kind::SaveFile:
            return true;  // the options are in calls() to check
        default:
            return expected.text == actual.text;
    }
}

}  // namespace

ScriptedSeam& ScriptedSeam::expect(Expectation e) {
    script_.push_back(std::move(e));
    return *this;
}

ScriptedSeam& ScriptedSeam::expectMessage(std::string text, std::string caption, unsigned flags, int result) {
    // The fields are the call, then result, path and fill; a message box answers with result.
    return expect({{Kind::MessageBox, std::move(text), std::move(caption), flags, {}}, result, {}, {}});
}

ScriptedSeam& ScriptedSeam::expectModal(std::string title, TModalResult result, std::function<void(QDialog&)> fill) {
    return expect({{Kind::Modal, std::move(title), {}, 0, {}}, result, {}, std::move(fill)});
}

ScriptedSeam& ScriptedSeam::expectOpenFile(std::string path) {
    return expect({{Kind::OpenFile, {}, {}, 0, {}}, 0, std::move(path), {}});
}

ScriptedSeam& ScriptedSeam::expectSaveFile(std::string path) {
    return expect({{Kind::SaveFile, {}, {}, 0, {}}, 0, std::move(path), {}});
}

ScriptedSeam& ScriptedSeam::expectOpenDocument(std::string path, bool ok) {
    // ok is kept as the int result and read back as true when nonzero.
    return expect({{Kind::OpenDocument, std::move(path), {}, 0, {}}, ok, {}, {}});
}

ScriptedSeam& ScriptedSeam::expectCommand(std::string commandLine, bool ok) {
    return expect({{Kind::StartCommand, std::move(commandLine), {}, 0, {}}, ok, {}, {}});
}

const ScriptedSeam::Expectation* ScriptedSeam::take(const Call& call) {
    // Every call is kept, matching or not, so tests can read a file dialog's options from calls().
    calls_.push_back(call);
    if (script_.empty()) {
        problems_.push_back("unexpected " + describe(call));
        return nullptr;
    }
    // The expectation is used up either way, so that one wrong call does not shift the rest.
    current_ = std::move(script_.front());
    script_.pop_front();
    if (!matches(current_.call, call)) {
        problems_.push_back("expected " + describe(current_.call) + ", got " + describe(call));
        return nullptr;
    }
    return &current_;
}

std::vector<std::string> ScriptedSeam::problems() const {
    std::vector<std::string> all = problems_;
    // Problems come in call order, followed by one entry per unused expectation in script order.
    for (const Expectation& e : script_) all.push_back("never called: " + describe(e.call));
    return all;
}

int ScriptedSeam::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    const Expectation* e = take({Kind::MessageBox, text, caption, flags, {}});
    // IDCANCEL answers when nothing, or a different call, was scripted.
    return e ? e->result : IDCANCEL;
}

TModalResult ScriptedSeam::showModal(QDialog& dialog) {
    const Expectation* e = take({Kind::Modal, toUtf8(dialog.windowTitle()), {}, 0, {}});
    // On a mismatch the dialog is left untouched and fill is not run.
    if (!e) return mrCancel;
    if (e->fill) e->fill(dialog);
    return e->result;
}

std::optional<std::string> ScriptedSeam::fileAnswer(const Call& call) {
    const Expectation* e = take(call);
    // An empty scripted path, as from expectOpenFile(""), answers as a cancelled dialog.
    if (!e || e->path.empty()) return std::nullopt;
    return e->path;
}

std::optional<std::string> ScriptedSeam::openFileName(const FileDialogOptions& options) {
    return fileAnswer({Kind::OpenFile, options.title, {}, 0, options});
}

std::optional<std::string> ScriptedSeam::saveFileName(const FileDialogOptions& options) {
    return fileAnswer({Kind::SaveFile, options.title, {}, 0, options});
}

bool ScriptedSeam::openDocument(const std::string& path) {
    const Expectation* e = take({Kind::OpenDocument, path, {}, 0, {}});
    // This is false both on a mismatch and when the script said the call failed.
    return e && e->result;
}

bool ScriptedSeam::startCommand(const std::string& commandLine) {
    const Expectation* e = take({Kind::StartCommand, commandLine, {}, 0, {}});
    return e && e->result;
}
