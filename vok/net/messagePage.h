// The HTML page of an answer that shows a message.
#pragma once

#include "vok/STRING.h"

namespace vok::net {

// The page as written after its head lines: the message as the title and, in the largest
// font, as the body text with its line feeds turned into line breaks.
STRING messagePage(const STRING& message);

}  // namespace vok::net
