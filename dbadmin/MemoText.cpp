#include "dbadmin/MemoText.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include "platform/app/QtText.h"
#include "vok/T_STRING.h"

namespace vok::vcl {

std::vector<STRING> memoLines(const STRING& text) {
    std::vector<STRING> lines;
    T_STRING tokens(text);
    for (T_STRING piece = tokens.getFirstToken("\n"); !tokens.atEnd(); piece = tokens.getNextToken()) {
        STRING line = piece;
        if (line[0] == '\r') line.cutLeft(1);
        if (line.length() > 0 && line[line.length() - 1] == '\r') line.deleteRange(line.length() - 1, 1);
        lines.push_back(line);
    }
    if (!lines.empty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

void setMemoText(QPlainTextEdit* memo, const STRING& text) {
    QStringList lines;
    for (const STRING& line : memoLines(text)) lines << toQString(line);
    memo->setPlainText(lines.join('\n'));
    // the end of a copy's log is what matters: its totals; the text is laid out when the
    // events waiting now have been handled, so the scroll comes after them
    memo->moveCursor(QTextCursor::End);
    QTimer::singleShot(0, memo, [memo] { memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum()); });
}

void addMemoLine(QPlainTextEdit* memo, const STRING& line) { memo->appendPlainText(toQString(line)); }

}  // namespace vok::vcl
