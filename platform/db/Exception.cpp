#include "platform/db/Exception.h"

#include <memory>

#include "platform/db/Reconnect.h"
#include "vok/ErrorReaders.h"

namespace {

// How the layer's exceptions read to whoever shows them: an abort says nothing; a lost
// connection is one cause, and while its box is open work that timers do on their own does not
// try to reach the server again (ReconnectHold): the box is the answer until it is closed.
std::optional<vok::ErrorReading> readDatabaseError(std::exception_ptr error) {
    vok::ErrorReading reading;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        reading.silent = true;
    } catch (const EConnectionLost& e) {
        reading.text = e.Message();
        reading.connectionLost = true;
        reading.whileShown = [] { return std::shared_ptr<void>(std::make_shared<ReconnectHold>()); };
    } catch (const Exception& e) {
        reading.text = e.Message();
    } catch (...) {
        return std::nullopt;
    }
    return reading;
}

// Every program that can raise one of the layer's exceptions links this file (their root's
// constructor is here), so the reader is registered before main runs.
[[maybe_unused]] const bool readerRegistered = (vok::registerErrorReader(readDatabaseError), true);

}  // namespace

Exception::Exception(const std::string& message) : std::runtime_error(message) {}

void Abort() { throw EAbort(); }

void DatabaseError(const std::string& message) { throw EDatabaseError(message); }
