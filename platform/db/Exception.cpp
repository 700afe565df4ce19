#include "platform/db/Exception.h"

#include <memory>

#include "vok/ErrorReaders.h"

namespace {

// How the layer's exceptions read to whoever shows them: an abort says nothing, nor does an
// outage that a timer's work met for the first time; a lost connection is one cause, and a box
// that reports that the server cannot be reached is over once the connection is made again.
std::optional<vok::ErrorReading> readDatabaseError(std::exception_ptr error) {
    vok::ErrorReading reading;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        reading.silent = true;
    } catch (const EOutageBegun&) {
        reading.silent = true;
    } catch (const EConnectionLost& e) {
        reading.text = e.Message();
        reading.connectionLost = true;
        if (e.reconnected) reading.over = [reconnected = e.reconnected] { return reconnected->load(); };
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
