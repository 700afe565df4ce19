#include "vok/exceptions.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace vok {

LibraryException::LibraryException(const char* fixedText) noexcept : message(fixedText) {}

LibraryException::LibraryException(const char* fixedText, const STRING& details,
                                   int errorNumber) noexcept
    : message(fixedText)
{
    appendDetails(details);
    appendErrnoCause(errorNumber);
}

LibraryException::~LibraryException() = default;

const char* LibraryException::what() const noexcept
{
    return message.c_str();
}

void LibraryException::appendDetails(const STRING& details) noexcept
{
    STRING trimmed(details);
    trimmed.trim();
    if (trimmed.isEmpty())
        return;
    message.appendText(": ");
    message.append(trimmed);
}

void LibraryException::appendCause(const char* causeText) noexcept
{
    STRING cause("Caused by: ");
    cause.appendText(causeText);
    appendDetails(cause);
}

void LibraryException::appendErrnoCause(int errorNumber) noexcept
{
    if (errorNumber == 0)
        return;
    char text[256];
    // The GNU form returns a pointer that may or may not be the buffer.
    appendCause(strerror_r(errorNumber, text, sizeof text));
}

const STRING& detailsForNull() noexcept
{
    static const STRING text("(null)");
    return text;
}

const STRING& detailsForEmpty() noexcept
{
    static const STRING text("(empty)");
    return text;
}

IndexError::IndexError() noexcept : MemoryError("Array Index Range Error") {}
AllocError::AllocError() noexcept : MemoryError("Memory Allocation Failed") {}
StackEmptyError::StackEmptyError() noexcept : MemoryError("Stack Empty Error") {}
QueueEmptyError::QueueEmptyError() noexcept : MemoryError("Queue Empty Error") {}

BadNumericFormatError::BadNumericFormatError(const char* fixedText, const STRING& details) noexcept
    : MathError(fixedText, details, 0)
{
}

BadNumericFormatError::BadNumericFormatError(const STRING& details) noexcept
    : BadNumericFormatError("Bad Numeric Format", details)
{
}

IntegerOverflowError::IntegerOverflowError(const STRING& details) noexcept
    : BadNumericFormatError("Integer Overflow", details)
{
}

IntegerUnderflowError::IntegerUnderflowError(const STRING& details) noexcept
    : BadNumericFormatError("Integer Underflow", details)
{
}

FloatOverflowError::FloatOverflowError(const STRING& details) noexcept
    : BadNumericFormatError("Float Overflow", details)
{
}

FloatUnderflowError::FloatUnderflowError(const STRING& details) noexcept
    : BadNumericFormatError("Float Underflow", details)
{
}

ExponentOverflowError::ExponentOverflowError(const STRING& details) noexcept
    : BadNumericFormatError("Exponent Overflow", details)
{
}

ExponentUnderflowError::ExponentUnderflowError(const STRING& details) noexcept
    : BadNumericFormatError("Exponent Underflow", details)
{
}

DivisionByZeroError::DivisionByZeroError() noexcept : MathError("Division By Zero") {}
InvalidResultError::InvalidResultError() noexcept : MathError("Invalid Result") {}

InvalidConversionError::InvalidConversionError() noexcept : LibraryException("Invalid Conversion") {}

IllegalDate::IllegalDate(int day, int month, int year) noexcept : LibraryException("Illegal Date")
{
    // Three ints of at most 11 characters each, two dots and the NUL fit with room to spare.
    char text[48];
    char* at = text;
    char* const end = text + sizeof text - 1;
    for (const int part : {day, month, year}) {
        if (at != text)
            *at++ = '.';
        at = std::to_chars(at, end, part).ptr;
    }
    *at = '\0';
    appendDetails(text);
}

TimeoutException::TimeoutException() noexcept : LibraryException("Timeout") {}

// errno is read as an argument, before building the message can change it.
IOerror::IOerror(const char* fixedText, const STRING& fileName) noexcept
    : LibraryException(fixedText, fileName, errno)
{
}

IOerror::IOerror(const char* fixedText, const STRING& fileName, int savedError) noexcept
    : IOerror(fixedText, fileName)
{
    appendErrnoCause(savedError);
}

OpenReadError::OpenReadError(const STRING& fileName, int savedError) noexcept
    : IOerror("File Open For Read Failed", fileName, savedError)
{
}

OpenWriteError::OpenWriteError(const STRING& fileName, int savedError) noexcept
    : IOerror("File Open For Write Failed", fileName, savedError)
{
}

WriteError::WriteError(const STRING& fileName, int savedError) noexcept
    : IOerror("File Write Failed", fileName, savedError)
{
}

DateError::DateError(const STRING& fileName, int savedError) noexcept
    : IOerror("File Date Read/Write Failed", fileName, savedError)
{
}

StatReadError::StatReadError(const STRING& fileName) noexcept
    : IOerror("File Info For Read Failed", fileName)
{
}

namespace net {

ResolverError::ResolverError(const STRING& hostName) noexcept
    : NETerror("Cannot resolve host", hostName, errno)
{
}

} // namespace net

} // namespace vok
