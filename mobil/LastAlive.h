#pragma once
// The moment a recording was last known to run, as the recorder keeps it in its settings: a
// run that ends without its stop record (killed, power lost) is closed at that moment by the
// next start, so that the time the recorder was dead is not booked as work.
#include <optional>
#include <string>

#include "vok/Timestamp.h"

// "2001-07-03 08:05:09": to the second, as the activity file's records are.
std::string lastAliveText(const vok::Timestamp& at);
// The moment of such a text; nothing when the text names no existing moment.
std::optional<vok::Timestamp> lastAliveTime(const std::string& text);
