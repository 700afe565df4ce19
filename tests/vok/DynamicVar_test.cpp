/*
 * Exercises DynamicVar as a tagged value that holds nothing, a 64-bit integer, a double, a
 * reference-counted STRING, or three bytes under one of two tags. The tests set values through
 * setters and constructors and read them back through getters that must match the held type.
 * sharers reads the refCount of a STRING's buffer, so the tests can follow how copies, moves,
 * replacement and destruction add and drop references to one buffer. Getters of the wrong type,
 * and setBytes3 with a non-byte tag, raise InvalidConversionError.
 */
#include "vok/DynamicVar.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

#include "vok/exceptions.h"

namespace {

using vok::DynamicVar;
using vok::STRING;

// A null buffer counts as zero sharers. Otherwise the buffer's reference count is returned, and
// the local STRING itself is one of those sharers.
int sharers(const STRING& s) { return s.getBuffer() == nullptr ? 0 : s.getBuffer()->refCount; }

TEST(DynamicVarTest, SettersAndGettersByType) {
    DynamicVar v;
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(v.getType(), DynamicVar::TYPE_EMPTY);

    // The int64 minimum shows that the full 64-bit range is kept without narrowing.
    v.setInteger(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(v.getType(), DynamicVar::TYPE_INTEGER);
    EXPECT_EQ(v.getInteger(), std::numeric_limits<std::int64_t>::min());

    v.setDouble(-0.125);
    EXPECT_EQ(v.getType(), DynamicVar::TYPE_DOUBLE);
    EXPECT_EQ(v.getDouble(), -0.125);

    v.setString("text");
    EXPECT_EQ(v.getType(), DynamicVar::TYPE_STRING);
    EXPECT_STREQ(v.getString().c_str(), "text");

    // setBytes3 takes the type tag along with the bytes, so one setter serves both byte types.
    v.setBytes3(DynamicVar::TYPE_BYTES3_B, {9, 8, 7});
    EXPECT_EQ(v.getType(), DynamicVar::TYPE_BYTES3_B);
    EXPECT_EQ(v.getBytes3(), (DynamicVar::Bytes3{9, 8, 7}));

    v.clear();
    EXPECT_TRUE(v.isEmpty());
}

TEST(DynamicVarTest, ConstructorsChooseTheType) {
    EXPECT_EQ(DynamicVar(7).getInteger(), 7);
    EXPECT_EQ(DynamicVar(std::int64_t{1} << 40).getInteger(), std::int64_t{1} << 40);
    EXPECT_EQ(DynamicVar(1.5).getDouble(), 1.5);
    EXPECT_STREQ(DynamicVar("abc").getString().c_str(), "abc");
    EXPECT_STREQ(DynamicVar(STRING("def")).getString().c_str(), "def");
}

TEST(DynamicVarTest, GettersOfAnotherTypeRaise) {
    const DynamicVar values[] = {DynamicVar(), DynamicVar(1), DynamicVar(1.0), DynamicVar("s")};
    for (const DynamicVar& v : values) {
        SCOPED_TRACE(v.getType());
        // Returns true only for InvalidConversionError. Any other exception escapes the lambda and
        // fails the test.
        const auto raises = [](const std::function<void()>& get) {
            try {
                get();
            } catch (const vok::InvalidConversionError&) {
                return true;
            }
            return false;
        };
        EXPECT_EQ(raises([&] { v.getString(); }), v.getType() != DynamicVar::TYPE_STRING);
        EXPECT_EQ(raises([&] { v.getInteger(); }), v.getType() != DynamicVar::TYPE_INTEGER);
        EXPECT_EQ(raises([&] { v.getDouble(); }), v.getType() != DynamicVar::TYPE_DOUBLE);
        // No value in the array holds bytes, so getBytes3 must raise for every one of them.
        EXPECT_TRUE(raises([&] { v.getBytes3(); }));
    }
    DynamicVar v;
    // A tag that is not a byte type is refused, and the failed call leaves v empty as it was.
    EXPECT_THROW(v.setBytes3(DynamicVar::TYPE_INTEGER, {1, 2, 3}), vok::InvalidConversionError);
    EXPECT_TRUE(v.isEmpty());
}

// text alone gives a count of 1. Holding it in v makes 2 and the copy makes 3, and each step that
// drops a holder takes one off.
TEST(DynamicVarTest, StringIsSharedAndReleased) {
    const STRING text("shared text");
    {
        DynamicVar v(text);
        EXPECT_EQ(v.getString().getBuffer(), text.getBuffer());
        EXPECT_EQ(sharers(text), 2);
        DynamicVar copy(v);
        EXPECT_EQ(sharers(text), 3);
        copy.setInteger(1);  // replacing a string releases it
        EXPECT_EQ(sharers(text), 2);
        v.clear();
        EXPECT_EQ(sharers(text), 1);
        // v takes text again (count 2), and replacing it with another string brings the count back
        // to 1. The last setString leaves it at 2 until v is destroyed at the closing brace.
        v.setString(text);
        v.setString(STRING("other"));
        EXPECT_EQ(sharers(text), 1);
        v.setString(text);
    }
    EXPECT_EQ(sharers(text), 1);  // destruction releases it
}

TEST(DynamicVarTest, CopyAndAssignmentByType) {
    DynamicVar bytes;
    bytes.setBytes3(DynamicVar::TYPE_BYTES3_A, {1, 2, 3});
    const DynamicVar sources[] = {DynamicVar(), DynamicVar(-9), DynamicVar(0.5), DynamicVar("s"), bytes};
    for (const DynamicVar& source : sources) {
        SCOPED_TRACE(source.getType());
        // The target starts out holding a string, so each assignment must release that string
        // before taking the source's type.
        DynamicVar target("previous");
        target = source;
        const DynamicVar constructed(source);
        const DynamicVar* copies[] = {&target, &constructed};
        for (const DynamicVar* copy : copies) {
            ASSERT_EQ(copy->getType(), source.getType());
            // An empty source has no getter, so the default case checks only the type.
            switch (source.getType()) {
                case DynamicVar::TYPE_INTEGER:
                    EXPECT_EQ(copy->getInteger(), -9);
                    break;
                case DynamicVar::TYPE_DOUBLE:
                    EXPECT_EQ(copy->getDouble(), 0.5);
                    break;
                case DynamicVar::TYPE_STRING:
                    EXPECT_STREQ(copy->getString().c_str(), "s");
                    break;
                case DynamicVar::TYPE_BYTES3_A:
                    EXPECT_EQ(copy->getBytes3(), bytes.getBytes3());
                    break;
                default:
                    break;
            }
        }
    }
}

TEST(DynamicVarTest, SelfAssignmentAndOwnStringKeepTheValue) {
    DynamicVar v("mine");
    const DynamicVar& alias = v;
    // Self-assignment through a const alias must keep the value instead of releasing it first.
    v = alias;
    EXPECT_STREQ(v.getString().c_str(), "mine");
    v.setString(v.getString());  // the string is taken before the old value goes
    EXPECT_STREQ(v.getString().c_str(), "mine");
    // A self move must not leave v empty, as a move from another variable would.
    v = std::move(v);
    EXPECT_STREQ(v.getString().c_str(), "mine");
}

// A move transfers the holder's reference rather than adding one. The count stays at 2, text plus
// one DynamicVar, through both the move construction and the move assignment, and each source ends
// up empty.
TEST(DynamicVarTest, MoveLeavesTheSourceEmpty) {
    const STRING text("moved");
    DynamicVar source(text);
    DynamicVar target(std::move(source));
    EXPECT_TRUE(source.isEmpty());
    EXPECT_EQ(target.getString().getBuffer(), text.getBuffer());
    EXPECT_EQ(sharers(text), 2);

    DynamicVar other(3);
    // The integer that other held is dropped, and target's string reference moves over without a
    // new share.
    other = std::move(target);
    EXPECT_TRUE(target.isEmpty());
    EXPECT_STREQ(other.getString().c_str(), "moved");
    EXPECT_EQ(sharers(text), 2);
}

// Moving a STRING in hands over its buffer: text becomes empty and the buffer's count stays at 1
// instead of rising.
TEST(DynamicVarTest, MovedInStringIsTakenWithoutSharing) {
    STRING text("taken");
    const vok::STRING_BUFFER* buffer = text.getBuffer();
    DynamicVar v(1);
    v.setString(std::move(text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(v.getString().getBuffer(), buffer);
    EXPECT_EQ(sharers(v.getString()), 1);
}

// swapString installs the given string's buffer in the value and hands the previous string back
// through the same argument. When the value held no string (empty, integer or bytes), the argument
// comes back empty.
TEST(DynamicVarTest, SwapStringHandsTheOldStringBack) {
    const STRING previous("previous");
    DynamicVar bytes;
    bytes.setBytes3(DynamicVar::TYPE_BYTES3_B, {1, 2, 3});
    struct Case {
        const char* name;
        DynamicVar before;
        const char* handedBack;  // nullptr: an empty string
    };
    const Case cases[] = {
        {"string", DynamicVar(previous), "previous"},
        {"empty", DynamicVar(), nullptr},
        {"integer", DynamicVar(7), nullptr},
        {"bytes", bytes, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row works on its own copy of before, so the rows cannot affect one another.
        DynamicVar v(c.before);
        STRING text("new");
        const vok::STRING_BUFFER* buffer = text.getBuffer();
        v.swapString(text);
        ASSERT_EQ(v.getType(), DynamicVar::TYPE_STRING);
        // The buffer passed in is now the one held, so no copy was made.
        EXPECT_EQ(v.getString().getBuffer(), buffer);
        if (c.handedBack == nullptr) {
            EXPECT_TRUE(text.isEmpty());
        } else {
            EXPECT_STREQ(text.c_str(), c.handedBack);
        }
    }
}

}  // namespace
