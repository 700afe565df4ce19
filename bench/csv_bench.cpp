// readCSVRecord over a 20 MB CSV text, side by side with a plain std::getline-and-split loop over
// the same text.
#include <benchmark/benchmark.h>

#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"

namespace {

constexpr std::size_t kTextSize = 20u << 20;

// An activity export: a header line and records with quoted and plain fields, CR LF line ends.
const std::string& csvText() {
  static const std::string text = [] {
    std::string out = "\"Start\";\"Ende\";\"Titel\";\"Projekt\";\"Stunden\";\"Notiz\"\r\n";
    out.reserve(kTextSize + 256);
    for (unsigned row = 0; out.size() < kTextSize; ++row) {
      out += "\"2026-12-" + std::to_string(10 + row % 20) + " 08:00:00\";";
      out += "\"2026-12-" + std::to_string(10 + row % 20) + " 16:30:00\";";
      out += "\"Aufgabe Nummer " + std::to_string(row) + "\";";
      out += "Projekt " + std::to_string(row % 50) + ";";
      out += std::to_string(row % 9) + ",5;";
      out += "eine kurze Notiz\r\n";
    }
    return out;
  }();
  return text;
}

// Reads the text in place, so that no copy of 20 MB is timed.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(const std::string& text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

// Times readAll(stream) over the whole text; readAll returns how many records it read.
template <class ReadAll>
void overText(benchmark::State& state, ReadAll readAll) {
  const std::string& text = csvText();
  std::size_t records = 0;
  for (auto _ : state) {
    TextBuffer buffer(text);
    std::istream in(&buffer);
    records += readAll(in);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["records"] = static_cast<double>(records) / static_cast<double>(state.iterations());
}

void BM_readCSVRecord(benchmark::State& state) {
  overText(state, [](std::istream& in) {
    std::size_t records = 0;
    vok::ArrayOfStrings header;
    vok::readCSVLine(in, header);
    vok::FieldSet record;
    while (in.good()) {
      vok::readCSVRecord(in, header, record);
      ++records;
    }
    benchmark::DoNotOptimize(record);
    return records;
  });
}
BENCHMARK(BM_readCSVRecord)->Unit(benchmark::kMillisecond);

void BM_getlineAndSplit(benchmark::State& state) {
  overText(state, [](std::istream& in) {
    std::size_t records = 0;
    std::string line;
    std::vector<std::string> fields;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      fields.clear();
      std::size_t start = 0;
      for (std::size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1) {
        fields.emplace_back(line, start, end - start);
      }
      fields.emplace_back(line, start);
      ++records;
    }
    benchmark::DoNotOptimize(fields);
    return records;
  });
}
BENCHMARK(BM_getlineAndSplit)->Unit(benchmark::kMillisecond);

}  // namespace
