// The library's error classes. Every error the library reports is one of these: each class
// fixes one English message, to which the raising code may append details (a file name, the
// offending text) and a cause (the C library's error text). Copies share the message string.
#pragma once

#include <exception>

#include "vok/STRING.h"

namespace vok {

class LibraryException : public std::exception {
public:
    ~LibraryException() override;
    LibraryException(const LibraryException&) noexcept = default;
    LibraryException& operator=(const LibraryException&) noexcept = default;

    // The message text; "" when the message is empty.
    const char* what() const noexcept override;

    // Appends ": " and the details trimmed of surrounding white space; nothing for an empty
    // or all-blank text.
    void appendDetails(const STRING& details) noexcept;
    // Appends the details "Caused by: " + causeText (a trailing line break is dropped by the trim).
    void appendCause(const STRING& causeText) noexcept;
    // appendCause with the C library's text for the error number; nothing for 0.
    void appendErrnoCause(int errorNumber) noexcept;

    // The message with its character-set mark (what() gives its bytes alone).
    const STRING& getMessage() const noexcept { return message; }

protected:
    explicit LibraryException(const char* fixedText) noexcept;
    // The fixed text, the details, and the cause for errorNumber (none for 0).
    LibraryException(const char* fixedText, const STRING& details, int errorNumber) noexcept;

private:
    STRING message;
};

// A text of the C library or the system in the encoding of the process's locale (LC_CTYPE),
// as a STRING marked with its character set.
STRING fromLocaleEncoding(const char* text) noexcept;
// The C library's text for an error number, in the locale's language, marked as above.
STRING systemErrorText(int errorNumber) noexcept;

// "(null)" and "(empty)": the details a checked conversion reports for a missing or empty text.
const STRING& detailsForNull() noexcept;
const STRING& detailsForEmpty() noexcept;

// ---- memory and containers

class MemoryError : public LibraryException {
protected:
    using LibraryException::LibraryException;
};

class IndexError : public MemoryError {
public:
    IndexError() noexcept;
};

class AllocError : public MemoryError {
public:
    AllocError() noexcept;
};

class StackEmptyError : public MemoryError {
public:
    StackEmptyError() noexcept;
};

class QueueEmptyError : public MemoryError {
public:
    QueueEmptyError() noexcept;
};

// ---- numbers

class MathError : public LibraryException {
protected:
    using LibraryException::LibraryException;
};

// The numeric-format classes carry the offending text as details.
class BadNumericFormatError : public MathError {
public:
    explicit BadNumericFormatError(const STRING& details = STRING()) noexcept;

protected:
    BadNumericFormatError(const char* fixedText, const STRING& details) noexcept;
};

class IntegerOverflowError : public BadNumericFormatError {
public:
    explicit IntegerOverflowError(const STRING& details = STRING()) noexcept;
};

class IntegerUnderflowError : public BadNumericFormatError {
public:
    explicit IntegerUnderflowError(const STRING& details = STRING()) noexcept;
};

class FloatOverflowError : public BadNumericFormatError {
public:
    explicit FloatOverflowError(const STRING& details = STRING()) noexcept;
};

class FloatUnderflowError : public BadNumericFormatError {
public:
    explicit FloatUnderflowError(const STRING& details = STRING()) noexcept;
};

class ExponentOverflowError : public BadNumericFormatError {
public:
    explicit ExponentOverflowError(const STRING& details = STRING()) noexcept;
};

class ExponentUnderflowError : public BadNumericFormatError {
public:
    explicit ExponentUnderflowError(const STRING& details = STRING()) noexcept;
};

class DivisionByZeroError : public MathError {
public:
    DivisionByZeroError() noexcept;
};

class InvalidResultError : public MathError {
public:
    InvalidResultError() noexcept;
};

// ---- values, dates, time-outs

class InvalidConversionError : public LibraryException {
public:
    InvalidConversionError() noexcept;
};

// "Illegal Date: day.month.year"
class IllegalDate : public LibraryException {
public:
    IllegalDate(int day, int month, int year) noexcept;
};

class TimeoutException : public LibraryException {
public:
    TimeoutException() noexcept;
};

// ---- files

// The fixed text, then the file name as details, then "Caused by: " and the C library's text
// for errno when errno is non-zero at the moment the error is made.
class IOerror : public LibraryException {
protected:
    IOerror(const char* fixedText, const STRING& fileName) noexcept;
    // As above, then the cause for the error number the raising code saved when it failed.
    IOerror(const char* fixedText, const STRING& fileName, int savedError) noexcept;
};

class OpenReadError : public IOerror {
public:
    OpenReadError(const STRING& fileName, int savedError) noexcept;
};

class OpenWriteError : public IOerror {
public:
    OpenWriteError(const STRING& fileName, int savedError) noexcept;
};

class WriteError : public IOerror {
public:
    WriteError(const STRING& fileName, int savedError) noexcept;
};

class DateError : public IOerror {
public:
    DateError(const STRING& fileName, int savedError) noexcept;
};

// Only the file name and the errno cause.
class StatReadError : public IOerror {
public:
    explicit StatReadError(const STRING& fileName) noexcept;
};

// ---- network

class NETerror : public LibraryException {
protected:
    using LibraryException::LibraryException;
};

namespace net {

// "Cannot resolve host", the host name, and the errno cause when errno is set.
class ResolverError : public NETerror {
public:
    explicit ResolverError(const STRING& hostName) noexcept;
};

}  // namespace net

}  // namespace vok
