// STRING against std::string, side by side in one run (see SideBySide.h): appending short texts,
// and three-way comparison of texts of 7 to 4,096 bytes, equal and differing in the last byte.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// Pairs of texts of that size compared in turn: up to 16, up to 32 KB of text.
std::size_t pairsOf(std::size_t size) { return std::clamp<std::size_t>(16'384 / size, 1, 16); }

// Compares left with right and right with left, enough times each way for a batch of about a
// millisecond or more. The texts are copied into texts of the side's own type, each with a buffer
// of its own; several such pairs, up to 32 KB of text in all, are compared in turn, so that the
// time does not hang on where one pair happens to lie in memory.
template <class Text>
auto comparing(const std::string& leftText, const std::string& rightText, std::size_t pairs, int rounds) {
    std::vector<Text> lefts, rights;
    for (std::size_t i = 0; i < pairs; ++i) {
        lefts.emplace_back(leftText.c_str());
        rights.emplace_back(rightText.c_str());
    }
    return [lefts = std::move(lefts), rights = std::move(rights), rounds] {
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t i = 0; i < lefts.size(); ++i) {
                benchmark::DoNotOptimize(lefts[i].compare(rights[i]));
                benchmark::DoNotOptimize(rights[i].compare(lefts[i]));
            }
        }
    };
}

// A text of the given size cut from lines as a report holds them.
std::string lineText(std::size_t size) {
    const std::string line = "Mustermann, Erika; Projekt Orvellar 0042a\r\n";
    std::string text;
    while (text.size() < size) text += line;
    text.resize(size);
    return text;
}

// Two texts of state.range(0) bytes, equal (state.range(1) 0) or differing in the last byte (1).
// STRING orders them through the collation weights, std::string by their bytes; equal bytes weigh
// alike, so both sides decide by the same bytes.
void BM_Compare(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string left = lineText(size);
    std::string right = left;
    if (state.range(1) != 0) right.back() = 'b';
    const std::size_t pairs = pairsOf(size);
    const int rounds = std::clamp(static_cast<int>(16'000'000 / size), 2000, 200'000) / static_cast<int>(pairs);
    const int compares = rounds * static_cast<int>(pairs);
    bench::sideBySide(state, comparing<vok::STRING>(left, right, pairs, rounds),
                      comparing<std::string>(left, right, pairs, rounds));
    state.SetItemsProcessed(state.iterations() * compares * 4);
    state.SetBytesProcessed(state.iterations() * compares * 4 * state.range(0));
}

double smallest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

BENCHMARK(BM_AppendShort)->Name("AppendShort")->Unit(benchmark::kMillisecond);
// Five repetitions, each alternating the two sides; the min and median of each side's time and of
// the ratio are reported.
BENCHMARK(BM_Compare)
    ->Name("Compare")
    ->ArgNames({"bytes", "last_differs"})
    ->ArgsProduct({{7, 40, 160, 640, 4096}, {0, 1}})
    ->Repetitions(5)
    ->ComputeStatistics("min", smallest)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
