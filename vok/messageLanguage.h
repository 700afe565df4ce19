// The language of the texts the layers give to a program's user: the planner and the recorder
// speak German, the administration program English. A program chooses once, at its start.
#pragma once

namespace vok {

enum class MessageLanguage { German, English };

void setMessageLanguage(MessageLanguage language);
MessageLanguage messageLanguage();

// The text in the program's language.
const char* inMessageLanguage(const char* german, const char* english);

}  // namespace vok
