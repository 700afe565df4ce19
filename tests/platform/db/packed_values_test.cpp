// A buffered record's values packed into one run of bytes come back as they went in, one by one and
// all together, whatever their kind and size.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/db/PackedValues.h"

TEST(PackedValues, EveryKindOfValueComesBackAsItWasAtItsPlace) {
    const std::vector<FieldValue> values = {
        FieldValue(),
        FieldValue(std::numeric_limits<long long>::min()),
        FieldValue(std::numeric_limits<long long>::max()),
        FieldValue(-0.5),
        FieldValue(std::string()),
        FieldValue(std::string("Bespre\0chung", 12)),  // a NUL inside is kept
        FieldValue(std::string(300, 'x') + "\xc3\xa4"),
        FieldValue(Timestamp{2024, 2, 29, 23, 59, 59, 999}),
        FieldValue(Timestamp{1899, 12, 30, 0, 0, 0, 0}),
        FieldValue(Timestamp{99999, 1, 1, 0, 0, 0, 0}),  // beyond the short form
        FieldValue(Timestamp{-40000, 12, 31, 1, 2, 3, 4}),
        FieldValue(),
        // each size an integer, a text and a date-time may take, on both sides of its edges
        FieldValue(0), FieldValue(-128), FieldValue(127), FieldValue(128), FieldValue(-129),
        FieldValue(32767), FieldValue(-32768), FieldValue(32768), FieldValue(-32769),
        FieldValue(2147483647LL), FieldValue(-2147483648LL), FieldValue(2147483648LL), FieldValue(-2147483649LL),
        FieldValue(std::string(255, 'k')), FieldValue(std::string(256, 'l')),
        FieldValue(Timestamp{-32768, 15, 31, 31, 63, 63, 1023}),
        FieldValue(Timestamp{32767, 0, 0, 0, 0, 0, 0}),
        FieldValue(Timestamp{32768, 1, 1, 0, 0, 0, 0}),
        FieldValue(Timestamp{2024, 16, 1, 0, 0, 0, 0}),
        FieldValue(Timestamp{2024, 1, 32, 24, 64, 64, 1024}),
        FieldValue(Timestamp{2024, 1, 1, -1, 0, 0, 0}),
    };
    packed::Writer writer;
    writer.values(values);
    const unsigned char* record = writer.data();
    EXPECT_EQ(packed::length(record), writer.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(packed::at(record, i), values[i]) << "column " << i;
    EXPECT_EQ(packed::unpack(record), values);
    EXPECT_TRUE(packed::at(record, values.size()).isNull());
    // a record copied whole is the same record
    packed::Writer copy;
    copy.record(record);
    EXPECT_EQ(packed::unpack(copy.data()), values);
    // the bytes are reused for a smaller record, and for none at all
    writer.values({FieldValue(7)});
    EXPECT_EQ(packed::unpack(writer.data()), std::vector<FieldValue>{FieldValue(7)});
    writer.values({});
    EXPECT_TRUE(packed::unpack(writer.data()).empty());
    EXPECT_TRUE(packed::at(writer.data(), 0).isNull());
    EXPECT_EQ(packed::length(writer.data()), writer.size());
}
