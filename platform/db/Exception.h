#pragma once
// Exceptions of the database layer. `Exception` is the root the programs tell apart from other
// errors; `EDatabaseError` carries the engine's message; `EAbort` ends an operation silently.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    // The message as UTF-8 text.
    std::string Message() const { return what(); }
};

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// Raised by Abort(): the caller stops what it was doing and shows nothing.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

[[noreturn]] void Abort();
[[noreturn]] void DatabaseError(const std::string& message);
