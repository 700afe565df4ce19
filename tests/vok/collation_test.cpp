// Collation tables and the three-way comparison of texts through them.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "vok/STRING.h"
#include "vok/collation.h"
#include "vok/collation_scan.h"

namespace {

TEST(CollationTables, WeightsArePermutationsAndCaseFoldingFollowsUpperCase) {
    std::array<bool, 256> seen{};
    for (int b = 0; b < 256; ++b) {
        EXPECT_FALSE(seen[vok::collationTable[b]]) << b;
        seen[vok::collationTable[b]] = true;
        EXPECT_EQ(vok::collationTableIgnoreCase[b], vok::collationTable[vok::upperCaseTable[b]]) << b;
    }
    EXPECT_EQ(vok::collationTable[0], 0);
    // A text's end weighs least, and nothing else weighs as much, with or without regard to case.
    for (int b = 1; b < 256; ++b) EXPECT_NE(vok::collationTableIgnoreCase[b], 0) << b;
    EXPECT_EQ(vok::collationTable['0'], 1);
    EXPECT_EQ(vok::collationTable['A'], 11);
    EXPECT_EQ(vok::collationTable[0x9D], 255);  // the undefined bytes weigh most
}

// The plain definition: weights of the first bytes that weigh differently, NUL ending a text.
int reference(const vok::CharTable& weights, const std::string& a, const std::string& b) {
    for (size_t i = 0;; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        if (weights[x] != weights[y] || x == 0) return weights[x] - weights[y];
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

// Every way of scanning long texts that this processor has, each held to the same cases: the
// deciding byte (a difference, or a NUL in both) at every position of texts of 65 to 300 bytes and
// around 640 and 4,096, at several alignments. The texts are allocated to their last byte, so a
// scan that reads beyond it is caught.
TEST(LongScan, EveryWayFindsTheFirstDecidingByte) {
    std::vector<std::pair<const char*, vok::scans::Scan>> ways = {{"16-byte blocks", vok::scans::blocksOf16}};
    if (const vok::scans::Scan scan = vok::scans::blocksOf32()) ways.emplace_back("32-byte blocks", scan);
    if (const vok::scans::Scan scan = vok::scans::blocksOf64()) ways.emplace_back("64-byte blocks", scan);
    std::vector<std::size_t> sizes;
    for (std::size_t m = 65; m <= 300; ++m) sizes.push_back(m);
    for (std::size_t m : {639u, 640u, 641u, 4095u, 4096u, 4097u}) sizes.push_back(m);
    for (const auto& [name, scan] : ways) {
        for (std::size_t m : sizes) {
            for (std::size_t offset : {0u, 1u, 20u, 33u, 63u}) {
                std::vector<char> a(offset + m), b(offset + m);
                for (std::size_t i = 0; i < m; ++i) a[offset + i] = b[offset + i] = base[i % kLongest];
                const std::size_t step = m > 300 ? 7 : 1;
                for (std::size_t position = 0; position < m; position += step) {
                    for (const bool nul : {false, true}) {
                        std::vector<char> x = a, y = b;
                        if (nul)
                            x[offset + position] = y[offset + position] = '\0';
                        else
                            y[offset + position] = '~';
                        ASSERT_EQ(scan(x.data() + offset, y.data() + offset, m), position)
                            << name << ", " << m << " bytes at " << offset << (nul ? ", NUL" : ", difference");
                    }
                }
            }
        }
    }
}

// The ways of comparing texts that this processor has, each with its name.
std::vector<std::pair<const char*, vok::compares::Compare>> compareWays() {
    std::vector<std::pair<const char*, vok::compares::Compare>> ways = {{"any processor", vok::compares::anyProcessor}};
    if (const vok::compares::Compare compare = vok::compares::blocksOf32())
        ways.emplace_back("32-byte blocks", compare);
    if (const vok::compares::Compare compare = vok::compares::blocksOf64())
        ways.emplace_back("64-byte blocks", compare);
    return ways;
}

// Every way of comparing texts that this processor has, each held to the definition: a difference
// that decides, one in case only, or a NUL in either text, at positions all along texts of 1 to 300
// bytes and around 640 and 4,096, the other text as long or longer, at several alignments, under
// both weight tables.
TEST(CompareWays, EveryWayOrdersAsTheDefinitionSays) {
    const auto ways = compareWays();
    // Where the blocks' places change, every position; elsewhere every fifth.
    const std::vector<std::size_t> edges = {63, 64, 65, 127, 128, 129, 191, 192, 193, 255, 256, 257};
    std::vector<std::size_t> sizes = {639, 640, 641, 4095, 4096, 4097};
    for (std::size_t n = 1; n <= 300; n += n < 64 ? 1 : 7) sizes.push_back(n);
    sizes.insert(sizes.end(), edges.begin(), edges.end());
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    struct Change {
        const char* what;
        char own, other;
        bool laterDifference;  // and the other's last byte differs
    } changes[] = {{"difference", 'a', '~', false},
                   {"case only, then the end", 'a', 'A', false},
                   {"NUL in one", '\0', 'a', false},
                   {"NUL in both, then a difference", '\0', '\0', true}};
    for (const auto& [name, compare] : ways) {
        for (std::size_t n : sizes) {
            std::string own(n, ' ');
            for (std::size_t i = 0; i < n; ++i) own[i] = base[i % kLongest];
            std::string other = own;
            for (std::size_t offset : {0u, 20u, 33u}) {
                // Each text on its own, followed by its NUL, at the offset (the other's with room to go
                // on by a byte); changed in place below.
                std::vector<char> x(offset + n + 1, '\0'), y(offset + n + 2, '\0');
                std::copy(own.begin(), own.end(), x.begin() + static_cast<std::ptrdiff_t>(offset));
                std::copy(other.begin(), other.end(), y.begin() + static_cast<std::ptrdiff_t>(offset));
                const bool edge = std::find(edges.begin(), edges.end(), n) != edges.end();
                const std::size_t step = n > 300 ? n / 40 : edge ? 1 : 5;
                for (std::size_t position = 0; position < n; position += step) {
                    for (const Change& change : changes) {
                        own[position] = x[offset + position] = change.own;
                        other[position] = y[offset + position] = change.other;
                        if (change.laterDifference && position + 1 < n) other[n - 1] = y[offset + n - 1] = '~';
                        for (const vok::CharTable* weights : {&vok::collationTable, &vok::collationTableIgnoreCase}) {
                            for (const bool longer : {false, true}) {
                                // The other text the same length, or going on past the own one's end.
                                y[offset + n] = longer ? 'a' : '\0';
                                const std::string otherWhole = longer ? other + 'a' : other;
                                ASSERT_EQ(sign(compare(x.data() + offset, n, y.data() + offset, *weights)),
                                          sign(reference(*weights, own, otherWhole)))
                                    << name << ", " << n << " bytes at " << offset << ", " << change.what << " at "
                                    << position << (longer ? ", other longer" : "");
                                ASSERT_EQ(sign(compare(y.data() + offset, n, x.data() + offset, *weights)),
                                          sign(reference(*weights, otherWhole, own)))
                                    << name << ", " << n << " bytes at " << offset << ", " << change.what << " at "
                                    << position << (longer ? ", other longer" : "");
                            }
                        }
                        own[position] = other[position] = x[offset + position] = y[offset + position] =
                            base[position % kLongest];
                        other[n - 1] = y[offset + n - 1] = base[(n - 1) % kLongest];
                    }
                }
            }
        }
    }
}

// A page that can be read and written, followed by one that cannot: a text placed at the end of
// the first shows whether a comparison reads past the page its text lies on.
class PageBeforeAGap {
public:
    PageBeforeAGap() {
        const long size = sysconf(_SC_PAGESIZE);
        if (size <= 0) return;
        pageSize_ = static_cast<std::size_t>(size);
        void* mapped = mmap(nullptr, 2 * pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return;
        pages_ = static_cast<char*>(mapped);
        if (mprotect(pages_ + pageSize_, pageSize_, PROT_NONE) != 0) {
            munmap(pages_, 2 * pageSize_);
            pages_ = nullptr;
        }
    }
    ~PageBeforeAGap() {
        if (pages_) munmap(pages_, 2 * pageSize_);
    }
    PageBeforeAGap(const PageBeforeAGap&) = delete;
    PageBeforeAGap& operator=(const PageBeforeAGap&) = delete;

    bool ready() const { return pages_ != nullptr; }
    // The text with its NUL, ending `before` bytes before the gap.
    const char* place(const std::string& text, std::size_t before) {
        char* start = pages_ + pageSize_ - before - text.size() - 1;
        std::copy(text.begin(), text.end(), start);
        start[text.size()] = '\0';
        return start;
    }

private:
    std::size_t pageSize_ = 0;
    char* pages_ = nullptr;
};

// Every way of comparing texts, with texts that end at or near the end of their page and
// nothing readable after it: equal, or differing at the first or last byte or one of the middle.
TEST(CompareWays, NoWayReadsPastThePageOfItsTexts) {
    const auto ways = compareWays();
    PageBeforeAGap own, other;
    ASSERT_TRUE(own.ready() && other.ready());
    std::string line;
    while (line.size() < 300) line += kLongText;
    for (const auto& [name, compare] : ways) {
        for (std::size_t n = 1; n <= 260; n += n < 70 ? 1 : 19) {
            const std::string text = line.substr(0, n);
            for (const std::size_t position : {n, std::size_t{0}, n / 2, n - 1}) {
                std::string changed = text;
                if (position < n) changed[position] = '~';
                for (std::size_t before = 0; before <= 70; before += before < 8 ? 1 : 9) {
                    const char* x = own.place(text, before);
                    const char* y = other.place(changed, 70 - before);
                    ASSERT_EQ(sign(compare(x, n, y, vok::collationTable)),
                              sign(reference(vok::collationTable, text, changed)))
                        << name << ", " << n << " bytes, " << before << " before the page's end, difference at "
                        << position;
                    ASSERT_EQ(sign(compare(y, n, x, vok::collationTable)),
                              sign(reference(vok::collationTable, changed, text)))
                        << name << ", " << n << " bytes, " << before << " before the page's end, difference at "
                        << position;
                }
            }
        }
    }
}

// A STRING holding the text whole, NULs inside it included (they are put in after the text).
vok::STRING withNuls(const std::string& text) {
    std::string marked = text;
    std::replace(marked.begin(), marked.end(), '\0', '\x01');
    vok::STRING result(marked.c_str());
    result.replaceChar('\x01', '\0');
    return result;
}

// Long texts order as the definition says, through the string types: equal, differing in the last
// byte or earlier, in case only (equal without regard to case, then a difference that decides),
// by an umlaut, or ended early by a NUL.
TEST(CompareText, LongTextsOrderAsTheDefinitionSays) {
    struct Change {
        const char* what;
        char replacement;
    } changes[] = {{"digit", '0'}, {"umlaut", '\xC4'}, {"small umlaut", '\xE4'}, {"sharp s", '\xDF'}, {"capital", 'M'},
                   {"blank", ' '}, {"NUL", '\0'}};
    std::string line;
    while (line.size() < 4200) line += kLongText;
    for (std::size_t length : {63u, 64u, 65u, 127u, 128u, 129u, 160u, 255u, 256u, 257u, 640u, 641u, 4096u, 4097u}) {
        const std::string a = line.substr(0, length);
        for (std::size_t position :
             {std::size_t{0}, std::size_t{31}, std::size_t{64}, length / 2, length - 2, length - 1}) {
            if (position >= length) continue;
            for (const Change& change : changes) {
                std::string b = a;
                b[position] = change.replacement;
                // The same text in the other case up to the change: equal without regard to case.
                std::string otherCase = b;
                for (std::size_t i = 0; i < position; ++i)
                    otherCase[i] = static_cast<char>(vok::lowerCaseTable[static_cast<unsigned char>(b[i])]);
                for (const std::string& other : {b, otherCase, a}) {
                    const vok::STRING own(a.c_str()), theirs = withNuls(other);
                    SCOPED_TRACE(std::to_string(length) + " bytes, " + change.what + " at " + std::to_string(position));
                    EXPECT_EQ(sign(own.compare(theirs)), sign(reference(vok::collationTable, a, other)));
                    EXPECT_EQ(sign(theirs.compare(own)), sign(reference(vok::collationTable, other, a)));
                    EXPECT_EQ(sign(vok::CI_STRING(own).compare(theirs)),
                              sign(reference(vok::collationTableIgnoreCase, a, other)));
                    EXPECT_EQ(sign(vok::CI_STRING(theirs).compare(own)),
                              sign(reference(vok::collationTableIgnoreCase, other, a)));
                }
            }
        }
    }
}

}  // namespace
