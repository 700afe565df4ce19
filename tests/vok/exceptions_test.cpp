/*
 * Tests for the vok exception classes, driven mostly by tables of throwing lambdas that run one by
 * one. Each leaf's what() text is checked with and without details, and its place in the hierarchy
 * is checked by catching it as each inner class. Details are trimmed and left out when blank, and
 * copies or assignments must keep the message after the source is gone. The file errors join a
 * file name, the current errno cause and a saved cause, and the message must stay in one encoding
 * under a German locale.
 */
#include "vok/exceptions.h"
#include "GermanMessagesLocale.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace {

using vok::STRING;

// Each row pairs the class name shown on failure with a lambda that throws that class and the
// exact what() text it must give.
struct FixedMessage {
    const char* name;
    std::function<void()> raise;
    const char* text;
};

// Every class here is built with no details, so the expected text is the bare message with no ": "
// suffix.
const FixedMessage fixedMessages[] = {
    {"IndexError", [] { throw vok::IndexError(); }, "Array Index Range Error"},
    {"AllocError", [] { throw vok::AllocError(); }, "Memory Allocation Failed"},
    {"StackEmptyError", [] { throw vok::StackEmptyError(); }, "Stack Empty Error"},
    {"QueueEmptyError", [] { throw vok::QueueEmptyError(); }, "Queue Empty Error"},
    {"BadNumericFormatError", [] { throw vok::BadNumericFormatError(); }, "Bad Numeric Format"},
    {"IntegerOverflowError", [] { throw vok::IntegerOverflowError(); }, "Integer Overflow"},
    {"IntegerUnderflowError", [] { throw vok::IntegerUnderflowError(); }, "Integer Underflow"},
    {"FloatOverflowError", [] { throw vok::FloatOverflowError(); }, "Float Overflow"},
    {"FloatUnderflowError", [] { throw vok::FloatUnderflowError(); }, "Float Underflow"},
    {"ExponentOverflowError", [] { throw vok::ExponentOverflowError(); }, "Exponent Overflow"},
    {"ExponentUnderflowError", [] { throw vok::ExponentUnderflowError(); }, "Exponent Underflow"},
    {"DivisionByZeroError", [] { throw vok::DivisionByZeroError(); }, "Division By Zero"},
    {"InvalidResultError", [] { throw vok::InvalidResultError(); }, "Invalid Result"},
    {"InvalidConversionError", [] { throw vok::InvalidConversionError(); }, "Invalid Conversion"},
    {"TimeoutException", [] { throw vok::TimeoutException(); }, "Timeout"},
};

// Only std::exception is caught, so anything else thrown escapes and fails the test; a lambda that
// throws nothing returns a text that matches no expected message.
std::string messageOf(const std::function<void()>& raise) {
    try {
        raise();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

TEST(LibraryExceptionTest, EveryClassReportsItsFixedText) {
    for (const auto& c : fixedMessages) EXPECT_EQ(messageOf(c.raise), c.text) << c.name;
}

// Which of the tree's inner classes catch each leaf.
struct Branches {
    const char* name;
    std::function<void()> raise;
    // Each flag is the expected answer for catching as that class, so a false asserts the leaf
    // does not derive from it, as DivisionByZeroError is a MathError but not a
    // BadNumericFormatError.
    bool memory;
    bool math;
    bool badNumeric;
    bool io;
    bool net;
};

// Going by the flags, the numeric format errors sit under both MathError and
// BadNumericFormatError, while InvalidConversionError, IllegalDate and TimeoutException fall under
// none of the listed inner classes.
const Branches branches[] = {
    {"IndexError", [] { throw vok::IndexError(); }, true, false, false, false, false},
    {"AllocError", [] { throw vok::AllocError(); }, true, false, false, false, false},
    {"StackEmptyError", [] { throw vok::StackEmptyError(); }, true, false, false, false, false},
    {"QueueEmptyError", [] { throw vok::QueueEmptyError(); }, true, false, false, false, false},
    {"BadNumericFormatError", [] { throw vok::BadNumericFormatError("x"); }, false, true, true, false, false},
    {"IntegerOverflowError", [] { throw vok::IntegerOverflowError("x"); }, false, true, true, false, false},
    {"IntegerUnderflowError", [] { throw vok::IntegerUnderflowError("x"); }, false, true, true, false, false},
    {"FloatOverflowError", [] { throw vok::FloatOverflowError("x"); }, false, true, true, false, false},
    {"FloatUnderflowError", [] { throw vok::FloatUnderflowError("x"); }, false, true, true, false, false},
    {"ExponentOverflowError", [] { throw vok::ExponentOverflowError("x"); }, false, true, true, false, false},
    {"ExponentUnderflowError", [] { throw vok::ExponentUnderflowError("x"); }, false, true, true, false, false},
    {"DivisionByZeroError", [] { throw vok::DivisionByZeroError(); }, false, true, false, false, false},
    {"InvalidResultError", [] { throw vok::InvalidResultError(); }, false, true, false, false, false},
    {"InvalidConversionError", [] { throw vok::InvalidConversionError(); }, false, false, false, false, false},
    {"IllegalDate", [] { throw vok::IllegalDate(30, 2, 2024); }, false, false, false, false, false},
    {"TimeoutException", [] { throw vok::TimeoutException(); }, false, false, false, false, false},
    {"OpenReadError", [] { throw vok::OpenReadError("f", 0); }, false, false, false, true, false},
    {"OpenWriteError", [] { throw vok::OpenWriteError("f", 0); }, false, false, false, true, false},
    {"WriteError", [] { throw vok::WriteError("f", 0); }, false, false, false, true, false},
    {"DateError", [] { throw vok::DateError("f", 0); }, false, false, false, true, false},
    {"StatReadError", [] { throw vok::StatReadError("f"); }, false, false, false, true, false},
    {"ResolverError", [] { throw vok::net::ResolverError("h"); }, false, false, false, false, true},
};

// The inner catch matches only Base; the outer catch-all swallows any other type, so a mismatch
// returns false instead of ending the test with an uncaught exception.
template <class Base>
bool caughtAs(const std::function<void()>& raise) {
    try {
        try {
            raise();
        } catch (const Base&) {
            return true;
        }
    } catch (...) {
    }
    return false;
}

TEST(LibraryExceptionTest, HierarchyCatchesEachClassWhereItBelongs) {
    for (const auto& c : branches) {
        // Labels every failing expectation in this pass with the leaf's name.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(caughtAs<std::exception>(c.raise));
        EXPECT_TRUE(caughtAs<vok::LibraryException>(c.raise));
        EXPECT_EQ(caughtAs<vok::MemoryError>(c.raise), c.memory);
        EXPECT_EQ(caughtAs<vok::MathError>(c.raise), c.math);
        EXPECT_EQ(caughtAs<vok::BadNumericFormatError>(c.raise), c.badNumeric);
        EXPECT_EQ(caughtAs<vok::IOerror>(c.raise), c.io);
        EXPECT_EQ(caughtAs<vok::NETerror>(c.raise), c.net);
    }
}

TEST(LibraryExceptionTest, DetailsAreTrimmedAndAppended) {
    struct Case {
        std::optional<const char*> details;  // nullopt: no argument at all
        const char* expected;
    };
    // Spaces, tabs, CR and LF at both ends are stripped while inner spaces stay, so "\t1 2\r\n"
    // becomes "1 2"; blank, empty, null and absent details all give the bare text.
    const Case cases[] = {
        {" 12x ", "Bad Numeric Format: 12x"},
        {"\t1 2\r\n", "Bad Numeric Format: 1 2"},
        {"   ", "Bad Numeric Format"},
        {"", "Bad Numeric Format"},
        {nullptr, "Bad Numeric Format"},
        {std::nullopt, "Bad Numeric Format"},
        {"(empty)", "Bad Numeric Format: (empty)"},
    };
    for (const auto& c : cases) {
        // A present optional takes the STRING constructor, even when it holds a null pointer;
        // nullopt takes the default constructor.
        const vok::BadNumericFormatError error =
            c.details ? vok::BadNumericFormatError(STRING(*c.details)) : vok::BadNumericFormatError();
        // Null and empty details are labelled "(none)" so no null char pointer is streamed.
        EXPECT_STREQ(error.what(), c.expected) << (c.details && *c.details ? *c.details : "(none)");
    }
}

TEST(LibraryExceptionTest, NumericSubclassesCarryDetails) {
    EXPECT_STREQ(vok::IntegerOverflowError("2147483648").what(), "Integer Overflow: 2147483648");
    // The leading space of the detail is trimmed before it is appended.
    EXPECT_STREQ(vok::IntegerUnderflowError(" -2147483649").what(), "Integer Underflow: -2147483649");
    EXPECT_STREQ(vok::ExponentOverflowError("1E309").what(), "Exponent Overflow: 1E309");
}

TEST(LibraryExceptionTest, NullAndEmptyDetailTexts) {
    EXPECT_STREQ(vok::detailsForNull().c_str(), "(null)");
    EXPECT_STREQ(vok::detailsForEmpty().c_str(), "(empty)");
    // "(empty)" is not blank, so unlike a really empty detail it is appended.
    EXPECT_STREQ(vok::BadNumericFormatError(vok::detailsForEmpty()).what(), "Bad Numeric Format: (empty)");
    EXPECT_STREQ(vok::BadNumericFormatError(vok::detailsForNull()).what(), "Bad Numeric Format: (null)");
}

TEST(LibraryExceptionTest, IllegalDateNamesTheDate) {
    EXPECT_STREQ(vok::IllegalDate(30, 2, 2024).what(), "Illegal Date: 30.2.2024");
    // The message prints day, month and year as given, out-of-range values included, joined by
    // dots.
    EXPECT_STREQ(vok::IllegalDate(-1, 13, 0).what(), "Illegal Date: -1.13.0");
}

TEST(LibraryExceptionTest, CopyKeepsMessageAfterOriginalIsGone) {
    // The original is destroyed before the copy is read, so the copy must keep the message on its
    // own rather than refer into the original.
    std::optional<vok::IntegerOverflowError> original(std::in_place, STRING("99999999999"));
    const vok::IntegerOverflowError copy(*original);
    original.reset();
    EXPECT_STREQ(copy.what(), "Integer Overflow: 99999999999");

    // The throw mechanism copies too: the message survives the raising scope's strings.
    try {
        // This STRING is destroyed when the try block unwinds, before the handler reads what().
        STRING details("scoped text");
        throw vok::BadNumericFormatError(details);
    } catch (const vok::LibraryException& e) {
        EXPECT_STREQ(e.what(), "Bad Numeric Format: scoped text");
    }
}

TEST(LibraryExceptionTest, AssignedExceptionTakesTheOtherMessage) {
    vok::BadNumericFormatError target("first");
    {
        const vok::BadNumericFormatError source("second");
        // The source dies at the end of this block, so the target must hold "second" by itself,
        // and "first" must be gone.
        target = source;
    }
    EXPECT_STREQ(target.what(), "Bad Numeric Format: second");
}

// Builds the expected cause from strerror in the test's current locale.
std::string causeText(int errorNumber) { return std::string("Caused by: ") + std::strerror(errorNumber); }

// The file errors: file name, the errno cause of the moment, then the saved cause.
TEST(IOerrorTest, FileNameAndCauses) {
    struct Case {
        const char* name;
        int errnoNow;
        std::function<void()> raise;
        std::string expected;
    };
    // With errno 0 only the saved cause follows the trimmed name; with errno set its cause comes
    // first, so ENOENT appears twice. StatReadError and ResolverError take no saved cause and show
    // only errno's. A blank name drops its segment, and with both causes zero the message ends at
    // the name.
    const Case cases[] = {
        {"open read, no errno", 0, [] { throw vok::OpenReadError(" /nowhere/x* ", ENOENT); },
         "File Open For Read Failed: /nowhere/x*: " + causeText(ENOENT)},
        {"open read, errno set", ENOENT, [] { throw vok::OpenReadError("/nowhere/x*", ENOENT); },
         "File Open For Read Failed: /nowhere/x*: " + causeText(ENOENT) + ": " + causeText(ENOENT)},
        {"open write", 0, [] { throw vok::OpenWriteError("out.txt", EACCES); },
         "File Open For Write Failed: out.txt: " + causeText(EACCES)},
        {"write", 0, [] { throw vok::WriteError("out.txt", ENOSPC); },
         "File Write Failed: out.txt: " + causeText(ENOSPC)},
        {"date", 0, [] { throw vok::DateError("out.txt", EPERM); },
         "File Date Read/Write Failed: out.txt: " + causeText(EPERM)},
        {"no saved cause, no errno", 0, [] { throw vok::WriteError("out.txt", 0); }, "File Write Failed: out.txt"},
        {"blank file name", 0, [] { throw vok::WriteError("  ", EIO); }, "File Write Failed: " + causeText(EIO)},
        {"stat, errno set", EACCES, [] { throw vok::StatReadError("dir/f"); },
         "File Info For Read Failed: dir/f: " + causeText(EACCES)},
        {"stat, no errno", 0, [] { throw vok::StatReadError("dir/f"); }, "File Info For Read Failed: dir/f"},
        {"resolver, errno set", ETIMEDOUT, [] { throw vok::net::ResolverError("example.invalid"); },
         "Cannot resolve host: example.invalid: " + causeText(ETIMEDOUT)},
        {"resolver, no errno", 0, [] { throw vok::net::ResolverError("example.invalid"); },
         "Cannot resolve host: example.invalid"},
    };
    for (const auto& c : cases) {
        // The constructor reads errno when it runs, so each case sets it just before raising.
        errno = c.errnoNow;
        EXPECT_EQ(messageOf(c.raise), c.expected) << c.name;
    }
}

TEST(IOerrorTest, Utf8FileNameKeepsItsBytes) {
    const STRING name = STRING::fromUtf8("\xC3\xA4rger.txt");  // "ärger.txt" in UTF-8
    // With errno cleared and saved cause 0 the message ends right after the file name.
    errno = 0;
    const vok::OpenReadError error(name, 0);
    EXPECT_STREQ(error.what(), "File Open For Read Failed: \xC3\xA4rger.txt");
}

// Under a German UTF-8 locale the cause is German and holds an umlaut: the whole message is
// one encoding, the file name keeps its characters whatever its mark.
TEST(IOerrorTest, MessageIsOneEncodingUnderAGermanLocale) {
    GermanMessagesLocale locale;
    // Skips instead of failing where german() reports that the German locale with its messages is
    // unavailable.
    if (!locale.german()) GTEST_SKIP() << "no German de_DE.UTF-8 locale with the C library's messages";
    // Only the saved EINVAL cause is expected, since errno is cleared before each error is built.
    const std::string cause = std::string(": Caused by: ") + GermanMessagesLocale::invalidArgument;
    // Names carry different charset marks; the utf8 column gives the exact bytes each must become
    // inside the message.
    const struct {
        STRING name;
        std::string utf8;
    } names[] = {
        {STRING("\xC4rger.txt"), "\xC3\x84rger.txt"},        // Windows-1252
        {STRING::fromUtf8("\xD0\x96.txt"), "\xD0\x96.txt"},  // UTF-8, outside 1252
        {STRING("plain.txt"), "plain.txt"},
    };
    for (const auto& n : names) {
        errno = 0;
        const vok::OpenReadError error(n.name, EINVAL);
        // The name is converted to UTF-8 to match the German cause, so the whole message compares
        // as UTF-8 bytes.
        EXPECT_EQ(error.getMessage().toStdString(), "File Open For Read Failed: " + n.utf8 + cause);
    }
    // systemErrorText gives the C library's locale text for the code and marks it as UTF-8.
    EXPECT_EQ(vok::systemErrorText(EINVAL).toStdString(), GermanMessagesLocale::invalidArgument);
    EXPECT_EQ(vok::systemErrorText(EINVAL).getCharset(), vok::CHARSET_UTF8);
}

}  // namespace
