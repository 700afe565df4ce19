// A dataset's buffered records packed into shared blocks: every record keeps its values and its
// serial through blocks filling up, records larger than a block, records replaced by longer or
// shorter ones, records inserted and removed anywhere, and the blocks being tidied up.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/db/PackedRows.h"

namespace {

// Values of record `n`, sized by `textSize`.
std::vector<FieldValue> valuesOf(int n, std::size_t textSize) {
    return {FieldValue(n), FieldValue(std::string(textSize, static_cast<char>('a' + n % 26))),
            FieldValue(Timestamp{2024, 1 + n % 12, 1 + n % 28, n % 24, n % 60, 0, n % 1000}), FieldValue(),
            FieldValue(n * 0.5)};
}

// The rows and what they must hold, side by side.
struct Rows {
    PackedRows packed;
    std::deque<std::pair<std::uint64_t, std::vector<FieldValue>>> expected;

    // A record after the last, as the dataset adds a record it has read.
    void add(std::uint64_t serial, const std::vector<FieldValue>& values) {
        packed::Writer record;
        record.values(values);
        packed.append(serial, record);
        expected.emplace_back(serial, values);
    }

    void expectSame() const {
        ASSERT_EQ(packed.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(packed.serial(i), expected[i].first) << "row " << i;
            ASSERT_EQ(packed.unpack(i), expected[i].second) << "row " << i;
            ASSERT_EQ(packed.at(i, 1), expected[i].second[1]) << "row " << i;
        }
    }
};

}  // namespace

TEST(PackedRows, RecordsKeepTheirValuesAcrossBlocksOfEverySize) {
    // small records that fill many blocks, the small ones and the huge-page ones, with records
    // that do not fit the rest of a block and records larger than any block between them
    Rows rows;
    for (int n = 0; n < 60000; ++n) {
        const std::size_t textSize = n % 20000 == 19999 ? 3 * 1024 * 1024 : n % 997 == 0 ? 40000 : n % 7;
        rows.add(static_cast<std::uint64_t>(n + 1), valuesOf(n, textSize));
    }
    rows.expectSame();
    EXPECT_TRUE(rows.packed.at(0, 5).isNull());  // past the last column
    rows.packed.clear();
    EXPECT_TRUE(rows.packed.empty());
    EXPECT_EQ(rows.packed.blockBytes(), 0u);
}

// A few records, and more than one huge page of the index that finds them holds.
TEST(PackedRows, ReplacedInsertedAndRemovedRecordsStayInOrder) {
    for (int count : {3000, 140000}) {
        SCOPED_TRACE(count);
        Rows rows;
        for (int n = 0; n < count; ++n) {
            rows.add(static_cast<std::uint64_t>(n + 1), valuesOf(n, 10));
        }
        // an edit that makes a record longer, one that makes it shorter, one that keeps it
        for (auto [row, textSize] : {std::pair{0, 5000}, {count / 2, 0}, {count - 1, 10}}) {
            rows.packed.replace(static_cast<std::size_t>(row), 700000u + static_cast<std::uint64_t>(row),
                                valuesOf(row, textSize));
            rows.expected[static_cast<std::size_t>(row)] = {700000u + static_cast<std::uint64_t>(row),
                                                            valuesOf(row, textSize)};
        }
        rows.expectSame();
        // records inserted at the front, in the middle and at the end
        for (std::size_t at : {std::size_t{0}, std::size_t{1700}, rows.expected.size() + 2}) {
            const std::vector<PackedRows::Record> added = {{900000 + at, valuesOf(1, 3)},
                                                           {900001 + at, valuesOf(2, 300)}};
            rows.packed.insert(at, added);
            rows.expected.insert(rows.expected.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
        }
        rows.expectSame();
        // removing records: the first, the last, one in the middle
        auto erase = [&](std::size_t at) {
            rows.packed.erase(at);
            rows.expected.erase(rows.expected.begin() + static_cast<std::ptrdiff_t>(at));
        };
        erase(0);
        erase(rows.expected.size() - 1);
        erase(1000);
        rows.expectSame();
    }
}

TEST(PackedRows, BytesLeftBehindByEditsAndDeletesAreGivenBack) {
    Rows rows;
    for (int n = 0; n < 2000; ++n) {
        rows.add(static_cast<std::uint64_t>(n + 1), valuesOf(n, 100));
    }
    const std::size_t filled = rows.packed.blockBytes();
    // a window left open while one record is edited over and over, as the minute check does
    for (int round = 0; round < 50000; ++round) {
        const auto row = static_cast<std::size_t>(round % 2000);
        rows.packed.replace(row, rows.expected[row].first, valuesOf(round, 100 + round % 50));
        rows.expected[row].second = valuesOf(round, 100 + round % 50);
    }
    rows.expectSame();
    EXPECT_LE(rows.packed.blockBytes(), 2 * filled + 2 * 1024 * 1024);
    // deleting all but a few records
    while (rows.expected.size() > 10) {
        rows.packed.erase(rows.expected.size() / 2);
        rows.expected.erase(rows.expected.begin() + static_cast<std::ptrdiff_t>(rows.expected.size() / 2));
    }
    rows.expectSame();
    EXPECT_LE(rows.packed.blockBytes(), 2 * 64 * 1024u);
    // down to one record, replaced over and over as a unidirectional dataset moves on, by
    // records of every size: larger than a block once
    while (rows.expected.size() > 1) {
        rows.packed.erase(0);
        rows.expected.pop_front();
    }
    for (int round = 0; round < 20000; ++round) {
        const std::size_t textSize = round == 7000 ? 3 * 1024 * 1024 : static_cast<std::size_t>(round % 300);
        rows.packed.replace(0, static_cast<std::uint64_t>(round), valuesOf(round, textSize));
        rows.expected[0] = {static_cast<std::uint64_t>(round), valuesOf(round, textSize)};
        ASSERT_EQ(rows.packed.at(0, 2), rows.expected[0].second[2]) << round;
    }
    rows.expectSame();
    EXPECT_LE(rows.packed.blockBytes(), 4 * 1024 * 1024u);
}
