/*
 * Builds the messages of the library's exceptions. Each message starts from a fixed text, and
 * appendDetails adds ": " with trimmed details when any remain. For a non-zero error number,
 * appendErrnoCause then adds "Caused by: " with the system's text for it. That text comes from
 * strerror_r and is converted from the locale's codeset to UTF-8 with iconv. The derived classes
 * only pick the fixed text, the details and the error number to report.
 */
#include "vok/exceptions.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include "vok/STRING_marks.h"

namespace vok {

LibraryException::LibraryException(const char* fixedText) noexcept : message(fixedText) {}

// For example, ("File Open For Read Failed", " a.txt ", n) with n non-zero gives "File Open For
// Read Failed: a.txt: Caused by: " followed by the system text for n.
LibraryException::LibraryException(const char* fixedText, const STRING& details, int errorNumber) noexcept
    : message(fixedText) {
    appendDetails(details);
    appendErrnoCause(errorNumber);
}

LibraryException::~LibraryException() = default;

const char* LibraryException::what() const noexcept { return message.c_str(); }

// Details that are empty or only blanks add nothing, so a message never ends in a bare ": ".
void LibraryException::appendDetails(const STRING& details) noexcept {
    STRING trimmed(details);
    trimmed.trim();
    if (trimmed.isEmpty()) return;
    message.appendText(": ");
    message.append(trimmed);
}

void LibraryException::appendCause(const STRING& causeText) noexcept {
    STRING cause("Caused by: ");
    cause.append(causeText);
    appendDetails(cause);
}

// Zero stands for no error, and then no cause is added.
void LibraryException::appendErrnoCause(int errorNumber) noexcept {
    if (errorNumber != 0) appendCause(systemErrorText(errorNumber));
}

// Seven-bit text is returned as it is and needs no conversion. The codeset name is matched without
// regard to case. A codeset that iconv cannot open leaves the bytes unconverted.
STRING fromLocaleEncoding(const char* text) noexcept {
    const std::size_t length = std::strlen(text);
    const char* codeset = ::nl_langinfo(CODESET);
    if (isSevenBit(text, static_cast<int>(length))) return STRING(text);
    if (::strcasecmp(codeset, "UTF-8") == 0) return STRING::fromUtf8(text);
    const iconv_t converter = ::iconv_open("UTF-8", codeset);
    if (converter == reinterpret_cast<iconv_t>(-1)) return STRING(text);  // taken as Windows-1252
    // A system message is short; what does not fit is cut at a character.
    char utf8[1024];
    char* in = const_cast<char*>(text);
    std::size_t inLeft = length;
    char* out = utf8;
    // One byte is held back for the NUL written after the conversion.
    std::size_t outLeft = sizeof utf8 - 1;
    const bool complete = ::iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    ::iconv_close(converter);
    *out = '\0';
    // A conversion that stops early still keeps whatever it produced, for example a message cut
    // when the buffer fills. Only when no output came at all are the original bytes used.
    return complete || out != utf8 ? STRING::fromUtf8(utf8) : STRING(text);
}

STRING systemErrorText(int errorNumber) noexcept {
    char text[256];
    // The GNU form returns a pointer that may or may not be the buffer.
    return fromLocaleEncoding(strerror_r(errorNumber, text, sizeof text));
}

// Built once on first use, so every caller gets a reference to the same string.
const STRING& detailsForNull() noexcept {
    static const STRING text("(null)");
    return text;
}

const STRING& detailsForEmpty() noexcept {
    static const STRING text("(empty)");
    return text;
}

// These errors carry only their fixed text, with no details and no cause.
IndexError::IndexError() noexcept : MemoryError("Array Index Range Error") {}
AllocError::AllocError() noexcept : MemoryError("Memory Allocation Failed") {}
StackEmptyError::StackEmptyError() noexcept : MemoryError("Stack Empty Error") {}
QueueEmptyError::QueueEmptyError() noexcept : MemoryError("Queue Empty Error") {}

// Error number 0, so a numeric-format message never gets a cause.
BadNumericFormatError::BadNumericFormatError(const char* fixedText, const STRING& details) noexcept
    : MathError(fixedText, details, 0) {}

BadNumericFormatError::BadNumericFormatError(const STRING& details) noexcept
    : BadNumericFormatError("Bad Numeric Format", details) {}

IntegerOverflowError::IntegerOverflowError(const STRING& details) noexcept
    : BadNumericFormatError("Integer Overflow", details) {}

IntegerUnderflowError::IntegerUnderflowError(const STRING& details) noexcept
    : BadNumericFormatError("Integer Underflow", details) {}

FloatOverflowError::FloatOverflowError(const STRING& details) noexcept
    : BadNumericFormatError("Float Overflow", details) {}

FloatUnderflowError::FloatUnderflowError(const STRING& details) noexcept
    : BadNumericFormatError("Float Underflow", details) {}

ExponentOverflowError::ExponentOverflowError(const STRING& details) noexcept
    : BadNumericFormatError("Exponent Overflow", details) {}

ExponentUnderflowError::ExponentUnderflowError(const STRING& details) noexcept
    : BadNumericFormatError("Exponent Underflow", details) {}

DivisionByZeroError::DivisionByZeroError() noexcept : MathError("Division By Zero") {}
InvalidResultError::InvalidResultError() noexcept : MathError("Invalid Result") {}

InvalidConversionError::InvalidConversionError() noexcept : LibraryException("Invalid Conversion") {}

// For example, IllegalDate(0, 13, 7) gives "Illegal Date: 0.13.7".
IllegalDate::IllegalDate(int day, int month, int year) noexcept : LibraryException("Illegal Date") {
    // Three ints of at most 11 characters each, two dots and the NUL fit with room to spare.
    char text[48];
    char* at = text;
    // The last byte is kept free for the NUL, and to_chars never writes past `end`.
    char* const end = text + sizeof text - 1;
    for (const int part : {day, month, year}) {
        // to_chars writes at least one character, so after the first part `at` has moved and each
        // later part gets a dot in front of it.
        if (at != text) *at++ = '.';
        at = std::to_chars(at, end, part).ptr;
    }
    *at = '\0';
    appendDetails(text);
}

TimeoutException::TimeoutException() noexcept : LibraryException("Timeout") {}

// errno is read as an argument, before building the message can change it.
IOerror::IOerror(const char* fixedText, const STRING& fileName) noexcept
    : LibraryException(fixedText, fileName, errno) {}

// The delegated constructor has already added errno's cause. When both errno and savedError are
// non-zero, the message gets two causes, errno's first.
IOerror::IOerror(const char* fixedText, const STRING& fileName, int savedError) noexcept
    : IOerror(fixedText, fileName) {
    appendErrnoCause(savedError);
}

OpenReadError::OpenReadError(const STRING& fileName, int savedError) noexcept
    : IOerror("File Open For Read Failed", fileName, savedError) {}

OpenWriteError::OpenWriteError(const STRING& fileName, int savedError) noexcept
    : IOerror("File Open For Write Failed", fileName, savedError) {}

WriteError::WriteError(const STRING& fileName, int savedError) noexcept
    : IOerror("File Write Failed", fileName, savedError) {}

DateError::DateError(const STRING& fileName, int savedError) noexcept
    : IOerror("File Date Read/Write Failed", fileName, savedError) {}

// Only errno at construction supplies the cause here.
StatReadError::StatReadError(const STRING& fileName) noexcept : IOerror("File Info For Read Failed", fileName) {}

namespace net {

// The cause comes from errno as it stands when the exception is built.
ResolverError::ResolverError(const STRING& hostName) noexcept : NETerror("Cannot resolve host", hostName, errno) {}

}  // namespace net

}  // namespace vok
