/*
 * Implements the Qt seam and the helpers it shares. A message box gets its icon from the flags and
 * an ordered button list whose first entry is the default, and that list maps the pressed Qt
 * button back to an ID* result. A file dialog is set up by prepared() from the options, then
 * chosen() runs it and appends the default extension.
 */
#include "platform/app/QtSeam.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>

#include "platform/app/QtText.h"

namespace {

QMessageBox::Icon iconOf(unsigned flags) {
    // Only the icon bits count; an unknown value there gives no icon.
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct ButtonResult {
    QMessageBox::StandardButton button;
    int result;
};

std::vector<ButtonResult> buttonsOf(unsigned flags) {
    // MB_OK and any unlisted button set give a single OK button.
    switch (flags & MB_BUTTONMASK) {
        case MB_OKCANCEL:
            return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNOCANCEL:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNO:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        default:
            return {{QMessageBox::Ok, IDOK}};
    }
}

QFileDialog& prepared(QFileDialog& dialog, const FileDialogOptions& options) {
    dialog.setWindowTitle(toQString(options.title));
    const QStringList filters = toQString(qtFileFilter(options.filter)).split(";;");
    dialog.setNameFilters(filters);
    // filterIndex counts from 1; outside the list the dialog keeps its own selection.
    if (options.filterIndex >= 1 && options.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[options.filterIndex - 1]);
    if (!options.initialDir.empty()) dialog.setDirectory(toQString(options.initialDir));
    if (!options.fileName.empty()) dialog.selectFile(toQString(options.fileName));
    if (!options.defaultExt.empty()) dialog.setDefaultSuffix(toQString(options.defaultExt));
    return dialog;
}

std::optional<std::string> chosen(QFileDialog& dialog, const FileDialogOptions& options) {
    // A cancelled dialog, or one with no selected file, gives nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return withDefaultExtension(toUtf8(dialog.selectedFiles().front()), options.defaultExt);
}

}  // namespace

// Example: "Text (*.csv)|*.csv|All|*.*" reads "Text (*.csv)" with "*.csv", then "All" with "*.*".
// There next is npos, so substr takes the rest, and the result is "Text (*.csv);;All (*.*)". A
// description with no pattern part gets "*".
std::string qtFileFilter(const std::string& filter) {
    std::string out;
    std::size_t start = 0;
    while (start < filter.size()) {
        std::size_t bar = filter.find('|', start);
        std::string description = filter.substr(start, bar - start);
        std::size_t next = bar == std::string::npos ? filter.size() : filter.find('|', bar + 1);
        std::string patterns = bar == std::string::npos ? "*" : filter.substr(bar + 1, next - bar - 1);
        // Qt separates patterns with spaces, so "*.csv;*.txt" becomes "*.csv *.txt".
        for (char& c : patterns)
            if (c == ';') c = ' ';
        if (!out.empty()) out += ";;";
        // Qt reads the patterns from the parentheses; a description that shows them already
        // would otherwise show them twice.
        std::size_t paren = description.find(" (");
        out += (paren == std::string::npos ? description : description.substr(0, paren)) + " (" + patterns + ")";
        start = next == std::string::npos ? filter.size() : next + 1;
    }
    return out;
}

std::string withDefaultExtension(const std::string& fileName, const std::string& ext) {
    if (ext.empty() || fileName.empty()) return fileName;
    std::size_t slash = fileName.find_last_of('/');
    std::size_t dot = fileName.find_last_of('.');
    // A dot counts only after the last slash: "/tmp/a.b/plan" with "csv" becomes
    // "/tmp/a.b/plan.csv", while "plan.txt" stays as it is.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return fileName;
    return fileName + "." + ext;
}

int QtSeam::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return passingStateBox(text, caption, flags, {});
}

int QtSeam::passingStateBox(const std::string& text, const std::string& caption, unsigned flags,
                            const std::function<bool()>& over) {
    // What the user is told also goes to the error output, one line per box: the session's
    // journal keeps it, and whoever started the program from a terminal sees why it waits.
    std::string line = toUtf8(QCoreApplication::applicationName()) + ": " + caption + ": " + text;
    // Newlines become spaces, so each box gives exactly one output line.
    std::replace(line.begin(), line.end(), '\n', ' ');
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    QMessageBox box(iconOf(flags), toQString(caption), toQString(text));
    std::vector<ButtonResult> buttons = buttonsOf(flags);
    for (const ButtonResult& b : buttons) box.addButton(b.button);
    box.setDefaultButton(buttons.front().button);
    QTimer watch;
    if (over) {
        // Polled every 250 ms while the box is open; once over() is true, the box ends with its
        // first button, and that button's result is returned.
        QObject::connect(&watch, &QTimer::timeout, &box, [&] {
            if (over()) box.done(buttons.front().button);
        });
        watch.start(250);
    }
    auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const ButtonResult& b : buttons)
        if (b.button == clicked) return b.result;
    // Escape on a box without Cancel.
    return buttons.size() == 1 ? IDOK : IDCANCEL;
}

TModalResult QtSeam::showModal(QDialog& dialog) {
    int r = dialog.exec();
    // Accepted (1) becomes mrOk and Rejected (0) becomes mrCancel; any other code given to done()
    // comes back unchanged.
    return r == QDialog::Accepted ? mrOk : r == QDialog::Rejected ? mrCancel : r;
}

std::optional<std::string> QtSeam::openFileName(const FileDialogOptions& options) {
    QFileDialog dialog;
    prepared(dialog, options).setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosen(dialog, options);
}

std::optional<std::string> QtSeam::saveFileName(const FileDialogOptions& options) {
    QFileDialog dialog;
    prepared(dialog, options).setAcceptMode(QFileDialog::AcceptSave);
    // Qt asks before overwriting unless told not to, so the option is the inverse of
    // overwritePrompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    return chosen(dialog, options);
}

bool QtSeam::openDocument(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(toQString(path)));
}

bool QtSeam::startCommand(const std::string& commandLine) {
    // splitCommand honours double quotes, so a quoted program path with spaces stays one word; an
    // empty line starts nothing.
    QStringList words = QProcess::splitCommand(toQString(commandLine));
    if (words.isEmpty()) return false;
    QString program = words.takeFirst();
    return QProcess::startDetached(program, words);
}

vok::Timestamp QtSeam::now() {
    QDateTime t = QDateTime::currentDateTime();
    QDate d = t.date();
    QTime c = t.time();
    return vok::Timestamp{d.year(), d.month(), d.day(), c.hour(), c.minute(), c.second(), c.msec()};
}

std::int64_t QtSeam::tickCount() {
    // Started on the first call, so the count is milliseconds since then.
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
