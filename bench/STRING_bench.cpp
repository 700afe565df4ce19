// STRING against std::string, side by side in one run (see SideBySide.h): appending short texts,
// and three-way comparison. The byte-wise comparisons are like with like: equal texts are decided
// by their bytes alone on both sides. The collation case is reported on its own: STRING orders
// through the collation weights where std::string compares bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "SideBySide.h"
#include "vok/STRING.h"

namespace {

// Field-sized pieces, as the CSV and stream readers join them. They are made at
// run time, as a reader's are, so neither side gets lengths folded in at compile time.
const std::vector<std::string>& pieces() {
    static const std::vector<std::string> texts = {"Projekt", ";", "2026-12-14", " ",
                                                   "08:00",   ";", "Aufgabe 17", "\r\n"};
    return texts;
}
constexpr int kAppends = 64;
constexpr int kTextsPerBatch = 2000;

template <class Text>
void appendShortTexts() {
    const char* texts[8];
    for (int i = 0; i < 8; ++i) texts[i] = pieces()[static_cast<size_t>(i)].c_str();
    benchmark::DoNotOptimize(texts);
    for (int n = 0; n < kTextsPerBatch; ++n) {
        Text text;
        for (int i = 0; i < kAppends; ++i) text += texts[i % 8];
        benchmark::DoNotOptimize(text);
    }
}

void BM_AppendShort(benchmark::State& state) {
    bench::sideBySide(state, appendShortTexts<vok::STRING>, appendShortTexts<std::string>);
    state.SetItemsProcessed(state.iterations() * kTextsPerBatch * kAppends * 2);
}

constexpr int kComparesPerBatch = 200000;

// Compares left with right and right with left, kComparesPerBatch times each way. The texts are
// copied into texts of the side's own type, each with a buffer of its own.
template <class Text>
auto comparing(const char* leftText, const char* rightText) {
    return [left = Text(leftText), right = Text(rightText)] {
        for (int i = 0; i < kComparesPerBatch; ++i) {
            benchmark::DoNotOptimize(left.compare(right));
            benchmark::DoNotOptimize(right.compare(left));
        }
    };
}

template <const char* const* Texts>
void BM_Compare(benchmark::State& state) {
    bench::sideBySide(state, comparing<vok::STRING>(Texts[0], Texts[1]), comparing<std::string>(Texts[0], Texts[1]));
    state.SetItemsProcessed(state.iterations() * kComparesPerBatch * 4);
}

// Byte-wise: equal texts, a 40-character line and a short field name.
constexpr const char* kEqualLines[] = {"Mustermann, Erika; Projekt Orvellar 0042a",
                                       "Mustermann, Erika; Projekt Orvellar 0042a"};
constexpr const char* kEqualNames[] = {"Projekt", "Projekt"};
// Collation: two 40-character texts that differ only in their last character.
constexpr const char* kDifferentLines[] = {"Mustermann, Erika; Projekt Orvellar 0042a",
                                           "Mustermann, Erika; Projekt Orvellar 0042b"};

BENCHMARK(BM_AppendShort)->Name("AppendShort")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare<kEqualLines>)->Name("Compare/bytewise/equal_40")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare<kEqualNames>)->Name("Compare/bytewise/equal_7")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare<kDifferentLines>)
    ->Name("Compare/collation_vs_bytes/last_differs_40")
    ->Unit(benchmark::kMillisecond);

}  // namespace
