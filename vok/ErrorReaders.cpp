/*
 * Readers are kept in one registration-ordered list behind a mutex, and readError asks them in
 * turn.
 */
#include "vok/ErrorReaders.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace vok {

namespace {
std::mutex& readersMutex() {
    // Function-local statics are built on first use, so registering during static initialisation
    // finds them ready.
    static std::mutex mutex;
    return mutex;
}
std::vector<ErrorReader>& readers() {
    static std::vector<ErrorReader> registered;
    return registered;
}
}  // namespace

void registerErrorReader(ErrorReader reader) {
    const std::lock_guard lock(readersMutex());
    if (std::find(readers().begin(), readers().end(), reader) == readers().end()) readers().push_back(reader);
}

std::optional<ErrorReading> readError(std::exception_ptr error) {
    std::vector<ErrorReader> asked;
    {
        const std::lock_guard lock(readersMutex());
        // Copied under the lock and asked outside it, so a reader that registers another does not
        // deadlock.
        asked = readers();
    }
    for (ErrorReader reader : asked)
        if (std::optional<ErrorReading> reading = reader(error)) return reading;
    return std::nullopt;
}

}  // namespace vok
