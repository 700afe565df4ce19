// A buffered record's values packed into one block come back as they went in, one by one and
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
    };
    const PackedValues packed(values);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(packed.at(i), values[i]) << "column " << i;
    EXPECT_EQ(packed.unpack(), values);
    EXPECT_TRUE(packed.at(values.size()).isNull());
    EXPECT_TRUE(PackedValues().at(0).isNull());
    EXPECT_TRUE(PackedValues().unpack().empty());
    EXPECT_TRUE(PackedValues(std::vector<FieldValue>{}).unpack().empty());
}
