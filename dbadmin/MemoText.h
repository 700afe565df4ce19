#pragma once
// Text with line-feed line ends shown in a memo, one line per line.
#include <vector>

#include "vok/STRING.h"

class QPlainTextEdit;

namespace vok::vcl {

// The text split at line feeds, each piece trimmed of blanks and of a carriage return at either
// end; a final line feed gives no empty last line.
std::vector<STRING> memoLines(const STRING& text);
// Replaces the memo's lines by those of the text.
void setMemoText(QPlainTextEdit* memo, const STRING& text);
// Adds one line at the end of the memo.
void addMemoLine(QPlainTextEdit* memo, const STRING& line);

}  // namespace vok::vcl
