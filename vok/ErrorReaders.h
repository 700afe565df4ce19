// How an exception reads to the user, told by the layer that raised it. Each layer registers a
// reader for its own exceptions; whoever shows errors (the application object) asks the readers
// and needs to know none of the layers' types.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace vok {

struct ErrorReading {
    // Nothing is shown: the operation was given up on purpose.
    bool silent = false;
    // The message as UTF-8 text.
    std::string text;
    // The connection to a server was lost: one cause, however the server words it.
    bool connectionLost = false;
    // Whether what the error reports is over (a lost connection made again): a box that shows
    // it closes by itself then. Empty: it stays until the user closes it.
    std::function<bool()> over;
};

// A reader answers for the exceptions of its layer and gives nothing for any other.
using ErrorReader = std::optional<ErrorReading> (*)(std::exception_ptr error);

// Adds a reader; one registered already is not added again.
void registerErrorReader(ErrorReader reader);
// The answer of the first reader that knows the exception, in the order they were registered.
std::optional<ErrorReading> readError(std::exception_ptr error);

}  // namespace vok
