#pragma once
// Exceptions of the database layer. `Exception` is the root the programs tell apart from other
// errors; `EDatabaseError` carries the engine's message; `EAbort` ends an operation silently.
#include <atomic>
#include <memory>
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
    // The server cannot be reached and the connection is being opened again in the background:
    // true once it is. A box that reports the outage may then close by itself.
    EConnectionLost(const std::string& message, std::shared_ptr<const std::atomic<bool>> reconnected)
        : EDatabaseError(message), reconnected(std::move(reconnected)) {}
    std::shared_ptr<const std::atomic<bool>> reconnected;
};

// Work that a timer does on its own met a server that was reachable at its last turn: nothing is
// shown yet; the connection is being opened again meanwhile, and only a later turn that still
// cannot reach the server reports it.
class EOutageBegun : public EConnectionLost {
public:
    using EConnectionLost::EConnectionLost;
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
