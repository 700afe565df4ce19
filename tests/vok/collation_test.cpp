// Collation tables and the three-way comparison of texts through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "vok/STRING.h"
#include "vok/collation.h"

namespace {

TEST(CollationTables, WeightsArePermutationsAndCaseFoldingFollowsUpperCase) {
    std::array<bool, 256> seen{};
    for (int b = 0; b < 256; ++b) {
        EXPECT_FALSE(seen[vok::collationTable[b]]) << b;
        seen[vok::collationTable[b]] = true;
        EXPECT_EQ(vok::collationTableIgnoreCase[b], vok::collationTable[vok::upperCaseTable[b]]) << b;
    }
    EXPECT_EQ(vok::collationTable[0], 0);
    EXPECT_EQ(vok::collationTable['0'], 1);
    EXPECT_EQ(vok::collationTable['A'], 11);
    EXPECT_EQ(vok::collationTable[0x9D], 255);  // the undefined bytes weigh most
}

// The plain definition: weights of the first differing byte, NUL ending a text.
int reference(const vok::CharTable& weights, const std::string& a, const std::string& b) {
    for (size_t i = 0;; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        if (x != y || x == 0) return weights[x] - weights[y];
    }
}

int sign(int v) { return (v > 0) - (v < 0); }

// The texts below are beginnings of this one, up to 70 bytes: across the words and the 16-byte
// blocks that the comparison tests at once.
constexpr char kLongText[] =
    "Mustermann, Erika; Projekt Orvellar 0042 \xC4rger \xDF und Stra\xDF"
    "e 17, 80331 M\xFC"
    "nchen";
constexpr std::size_t kLongest = 70;
static_assert(sizeof kLongText - 1 >= kLongest);
const std::string base = kLongText;

// Texts of every length, differing at every position.
TEST(CompareText, AgreesWithTheDefinitionAtEveryLengthAndPosition) {
    struct Variant {
        char replacement;
    } variants[] = {{'a'}, {'\xE4'}, {'A'}, {'~'}, {'0'}};
    for (size_t length = 1; length <= kLongest; ++length) {
        const std::string a = base.substr(0, length);
        for (size_t position = 0; position <= length; ++position) {
            for (const Variant& v : variants) {
                std::string b = a.substr(0, position) + v.replacement + a.substr(std::min(position + 1, length));
                for (const std::string& other : {b, b.substr(0, position)}) {
                    const vok::STRING sa(a.c_str()), sb(other.c_str());
                    ASSERT_EQ(sign(vok::compareText(a.c_str(), other.c_str())),
                              sign(reference(vok::collationTable, a, other)))
                        << length << " " << position;
                    ASSERT_EQ(sign(sa.compare(sb)), sign(reference(vok::collationTable, a, other)))
                        << length << " " << position;
                    ASSERT_EQ(sign(vok::CI_STRING(sa).compare(sb)),
                              sign(reference(vok::collationTableIgnoreCase, a, other)))
                        << length << " " << position;
                }
            }
        }
    }
}

// A NUL inside a string's text ends it for comparison, wherever it falls.
TEST(CompareText, NulInsideTheTextEndsIt) {
    for (int position : {0, 5, 15, 16, 31, 33, 39}) {
        vok::STRING a("0123456789012345678901234567890123456789");
        vok::STRING b(a);
        a.replaceRange(position, 1, "x");
        a.replaceChar('x', '\0');
        b.replaceRange(position + 1, 1, "#");  // differs after a's end
        b.replaceRange(position, 1, "x");
        b.replaceChar('x', '\0');
        ASSERT_EQ(a.length(), 40);
        EXPECT_EQ(a.compare(b), 0) << position;
        EXPECT_GT(vok::STRING("0123456789012345678901234567890123456789").compare(a), 0) << position;
    }
}

// A NUL in either text, before, at or after the first difference, at every length: the scans
// test the bytes' equality first and look for a NUL only where they differ.
TEST(CompareText, NulInEitherTextEndsItWhereverTheFirstDifferenceFalls) {
    for (size_t length = 1; length <= kLongest; ++length) {
        for (size_t nul = 0; nul < length; ++nul) {
            std::string a = base.substr(0, length);
            a[nul] = '\0';
            for (size_t position = 0; position <= length; ++position) {
                std::string b = a;
                if (position < length)
                    b[position] = '~';
                else
                    b += 'x';  // longer, otherwise alike
                for (const auto& [own, other] : {std::pair(a, b), std::pair(b, a)}) {
                    ASSERT_EQ(sign(vok::compareText(own.data(), own.size(), other.data(), other.size())),
                              sign(reference(vok::collationTable, own, other)))
                        << length << " " << nul << " " << position;
                    ASSERT_EQ(sign(vok::compareTextIgnoreCase(own.data(), own.size(), other.data(), other.size())),
                              sign(reference(vok::collationTableIgnoreCase, own, other)))
                        << length << " " << nul << " " << position;
                }
            }
        }
    }
}

}  // namespace
