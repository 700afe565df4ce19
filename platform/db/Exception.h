#pragma once
// Exceptions of the database layer. `Exception` is the root the programs tell apart from other
// errors; `EDatabaseError` carries the engine's message; `EAbort` ends an operation silently.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    // Out of line: whatever raises one links Exception.cpp, which tells the application object how
    // these exceptions read (vok/ErrorReaders.h).
    explicit Exception(const std::string& message);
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

// A statement waited for a lock another session holds longer than the connection's lock
// time-out and was given up; nothing it would have changed was changed.
class ELockTimeout : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The storage under the database refused a write (the disk is full, the medium read-only); no
// row or statement is at fault.
class EStorageError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// An error of the layer whose message begins with the alias of the database it came from.
class EAliasError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Runs work; an error of the layer comes out as an EAliasError whose message is the alias, ": "
// and the error's own message. An error that already names its alias passes unchanged.
template <class Work>
auto namingAlias(const std::string& alias, Work work) {
    try {
        return work();
    } catch (const EAliasError&) {
        throw;
    } catch (const EDatabaseError& error) {
        throw EAliasError(alias + ": " + error.what());
    }
}

// Raised by Abort(): the caller stops what it was doing and shows nothing.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

[[noreturn]] void Abort();
[[noreturn]] void DatabaseError(const std::string& message);
