/*
 * Tests FieldSet, a list of Named_Field entries looked up by name without regard to case:
 * findField returns the index of a match or -1, and getOrCreateField and setField append only
 * names not yet present, keeping the order of the calls, while setField on an existing name
 * replaces its value. Other cases cover names built in different character sets, string buffers
 * shared by reference count, a value taken from the set itself while the set grows, and copies of
 * Named_Field, whose name gets a buffer of its own while its value shares its string.
 */
#include "vok/UnorderedMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vok::DynamicVar;
using vok::FieldSet;
using vok::STRING;

// Each name is followed by a semicolon, so an empty set gives "" and the text lists the fields in
// the order they were added.
std::string names(const FieldSet& fields) {
    std::string text;
    for (const auto& field : fields) text += std::string(field.name.c_str()) + ";";
    return text;
}

TEST(FieldSetTest, FindFieldIgnoresCase) {
    FieldSet fields;
    // push appends without the check getOrCreateField makes, so "name" sits at index 3 beside
    // "Name"; the expected 0 for "name" shows that the lookup returns the first match.
    for (const char* name : {"Name", "City", "\xC4rger", "name"}) fields.push(vok::Named_Field(name));
    struct Case {
        const char* key;
        int expected;
    };
    // Prefixes, longer names and the empty key give -1, so only a whole name matches; the key with
    // bytes above ASCII must still find index 2.
    const Case cases[] = {
        {"name", 0}, {"NAME", 0}, {"city", 1}, {"\xE4RGER", 2}, {"Nam", -1}, {"", -1}, {"Names", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(fields.findField(c.key), c.expected) << c.key;
    // An empty set answers -1 for any key.
    EXPECT_EQ(FieldSet().findField("x"), -1);
}

TEST(FieldSetTest, NamesMatchWhateverTheirCharacterSet) {
    FieldSet fields;
    // The first name is built with fromUtf8 and the second with the plain STRING constructor; each
    // lookup below, in either form and in other case, must still find the field with that name.
    fields
        .getOrCreateField(STRING::fromUtf8("Stra\xC3\x9F"
                                           "e"))
        .value.setString("utf-8");
    fields
        .getOrCreateField(STRING("Gr\xF6\xDF"
                                 "e"))
        .value.setString("1252");
    EXPECT_EQ(fields.findField("STRA\xDF"
                               "E"),
              0);
    EXPECT_EQ(fields.findField(STRING::fromUtf8("stra\xC3\x9F"
                                                "e")),
              0);
    EXPECT_EQ(fields.findField(STRING::fromUtf8("GR\xC3\x96\xC3\x9F"
                                                "E")),
              1);
    // This spelling finds the second field rather than appending a third, so the count stays 2.
    fields.setField(STRING::fromUtf8("gr\xC3\xB6\xC3\x9F"
                                     "e"),
                    DynamicVar(STRING("again")));
    EXPECT_EQ(fields.getCount(), 2u);
    // Matching never rewrites the stored name: it keeps the UTF-8 bytes it was created with.
    EXPECT_EQ(fields[0].name.toStdString(),
              "Stra\xC3\x9F"
              "e")
        << "the name keeps its mark";
}

TEST(FieldSetTest, GetOrCreateFieldAddsOnlyNewNames) {
    FieldSet fields;
    // The returned field starts with an empty value, and the reference is not used after later
    // calls that may grow the array.
    vok::Named_Field& created = fields.getOrCreateField("NAME");
    EXPECT_TRUE(created.value.isEmpty());
    // "Name" finds "NAME", so 7 goes into the first field and the stored name keeps the spelling
    // of the first call.
    fields.getOrCreateField("Name").value.setInteger(7);
    fields.getOrCreateField("Street");
    EXPECT_EQ(fields.getCount(), 2u);
    EXPECT_EQ(names(fields), "NAME;Street;");
    EXPECT_EQ(fields[0].value.getInteger(), 7);
}

TEST(FieldSetTest, SetFieldCopiesByType) {
    FieldSet fields;
    fields.setField("text", DynamicVar(STRING("abc")));
    fields.setField("int", DynamicVar(std::int64_t{-5}));
    fields.setField("real", DynamicVar(2.5));
    fields.setField("empty", DynamicVar());
    DynamicVar bytes;
    // The value carries its own type tag, which setField must copy along with the three bytes.
    bytes.setBytes3(DynamicVar::TYPE_BYTES3_A, {1, 2, 3});
    fields.setField("bytes", bytes);

    EXPECT_STREQ(fields[0].value.getString().c_str(), "abc");
    EXPECT_EQ(fields[1].value.getInteger(), -5);
    EXPECT_EQ(fields[2].value.getDouble(), 2.5);
    EXPECT_TRUE(fields[3].value.isEmpty());
    EXPECT_EQ(fields[4].value.getType(), DynamicVar::TYPE_BYTES3_A);
    EXPECT_EQ(fields[4].value.getBytes3(), (DynamicVar::Bytes3{1, 2, 3}));
    EXPECT_EQ(names(fields), "text;int;real;empty;bytes;");
}

TEST(FieldSetTest, SetFieldSharesTheStringAndReleasesTheOld) {
    FieldSet fields;
    const STRING first("first value");
    const STRING second("second value");
    fields.setField("f", DynamicVar(first));
    // A string value is shared, not copied: the field points at the very buffer of first.
    EXPECT_EQ(fields[0].value.getString().getBuffer(), first.getBuffer());
    // "F" matches "f", so the value is replaced in place and no second field appears.
    fields.setField("F", DynamicVar(second));
    EXPECT_EQ(fields.getCount(), 1u);
    EXPECT_EQ(fields[0].value.getString().getBuffer(), second.getBuffer());
    // The set dropped its reference to the old buffer when it replaced the value, and the
    // temporary DynamicVar is gone, so first holds the only reference.
    EXPECT_EQ(first.getBuffer()->refCount, 1);  // only `first` holds it again
}

TEST(FieldSetTest, SetFieldWithTheFieldsOwnValue) {
    FieldSet fields;
    fields.setField("f", DynamicVar(STRING("kept")));
    fields.setField("f", fields[0].value);  // the value is copied before it is cleared
    EXPECT_STREQ(fields[0].value.getString().c_str(), "kept");

    fields.setField("g", DynamicVar(3.0));
    fields.setField("g", fields[1].value);
    EXPECT_EQ(fields[1].value.getDouble(), 3.0);

    // A new field that makes the array grow, given a value that lives in the old storage.
    while (fields.getCount() < fields.getCapacity()) fields.getOrCreateField(std::to_string(fields.getCount()).c_str());
    fields.setField("new", fields[0].value);
    // The name already exists, so this only finds the field and adds nothing.
    EXPECT_STREQ(fields.getOrCreateField("new").value.getString().c_str(), "kept");
}

TEST(FieldSetTest, FieldsSurviveGrowth) {
    FieldSet fields;
    // A hundred fields make the array grow several times; entries at the end and in the middle are
    // checked afterwards.
    for (int i = 0; i < 100; ++i) {
        const std::string name = "field" + std::to_string(i);
        fields.setField(name.c_str(), DynamicVar(STRING(std::to_string(i * i).c_str())));
    }
    ASSERT_EQ(fields.getCount(), 100u);
    EXPECT_EQ(fields.findField("FIELD99"), 99);
    // Field 99 holds 99 * 99 = 9801, stored as text.
    EXPECT_STREQ(fields[99].value.getString().c_str(), "9801");
    EXPECT_STREQ(fields[40].name.c_str(), "field40");
}

TEST(NamedFieldTest, CopyMakesAFreshName) {
    vok::Named_Field original;
    original.name = STRING::fromUtf8("caf\xC3\xA9");
    original.value.setString("v");
    ASSERT_EQ(original.name.getCharset(), vok::CHARSET_UTF8);

    // The copy gets a name buffer of its own yet keeps the charset, while the value still shares
    // the original's string buffer.
    const vok::Named_Field copy(original);
    EXPECT_NE(copy.name.getBuffer(), original.name.getBuffer());
    EXPECT_STREQ(copy.name.c_str(), original.name.c_str());
    EXPECT_EQ(copy.name.getCharset(), vok::CHARSET_UTF8);  // the bytes mean what they meant
    EXPECT_EQ(copy.value.getString().getBuffer(), original.value.getString().getBuffer());

    vok::Named_Field assigned;
    // Assignment behaves as the copy constructor does for the name.
    assigned = original;
    EXPECT_NE(assigned.name.getBuffer(), original.name.getBuffer());
    EXPECT_STREQ(assigned.value.getString().c_str(), "v");
}

}  // namespace
