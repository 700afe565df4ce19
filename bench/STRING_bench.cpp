// STRING against std::string: appending short texts and three-way comparison.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vok/STRING.h"

namespace {

// Field-sized pieces, as the CSV and stream readers join them. They are made at
// run time, as a reader's are, so neither side gets lengths folded in at compile time.
const std::vector<std::string>& pieces() {
  static const std::vector<std::string> texts = {"Projekt", ";", "2026-12-14", " ", "08:00", ";", "Aufgabe 17", "\r\n"};
  return texts;
}
constexpr int kAppends = 64;

template <class Text>
void appendShortTexts(benchmark::State& state) {
  const char* texts[8];
  for (int i = 0; i < 8; ++i) texts[i] = pieces()[static_cast<size_t>(i)].c_str();
  benchmark::DoNotOptimize(texts);
  for (auto _ : state) {
    Text text;
    for (int i = 0; i < kAppends; ++i) text += texts[i % 8];
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}

void BM_STRING_AppendShort(benchmark::State& state) { appendShortTexts<vok::STRING>(state); }
void BM_StdString_AppendShort(benchmark::State& state) { appendShortTexts<std::string>(state); }

// Two 40-character texts that differ only in their last character.
constexpr const char* kLeft = "Mustermann, Erika; Projekt Orvellar 0042a";
constexpr const char* kRight = "Mustermann, Erika; Projekt Orvellar 0042b";

void BM_STRING_Compare(benchmark::State& state) {
  const vok::STRING left(kLeft), right(kRight);
  for (auto _ : state) {
    benchmark::DoNotOptimize(left.compare(right));
    benchmark::DoNotOptimize(right.compare(left));
  }
}

void BM_StdString_Compare(benchmark::State& state) {
  const std::string left(kLeft), right(kRight);
  for (auto _ : state) {
    benchmark::DoNotOptimize(left.compare(right));
    benchmark::DoNotOptimize(right.compare(left));
  }
}

BENCHMARK(BM_STRING_AppendShort);
BENCHMARK(BM_StdString_AppendShort);
BENCHMARK(BM_STRING_Compare);
BENCHMARK(BM_StdString_Compare);

}  // namespace
