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

// A row that another connection changed or deleted since this one read it: nothing was written.
class ERecordChanged : public EDatabaseError {
public:
    ERecordChanged() : EDatabaseError("Der Datensatz wurde von einem anderen Benutzer geändert.") {}
};

// An insert met a row that already holds its key (or another unique value).
class EKeyViolation : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The connection to the server broke or the server did not answer in time. The statement did
// not run (or its transaction is gone); the next statement outside a transaction connects anew.
class EConnectionLost : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Raised by Abort(): the caller stops what it was doing and shows nothing.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

[[noreturn]] void Abort();
[[noreturn]] void DatabaseError(const std::string& message);
