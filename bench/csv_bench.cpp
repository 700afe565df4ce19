// readCSVRecord over CSV texts of 4, 16 and 64 MiB, side by side in one run (see SideBySide.h) with a minimal
// RFC 4180 reader written here on the standard library that does the same work: quoted fields,
// doubled quotes, quoted line breaks, a CR before the LF dropped, and each line's values paired
// with the header's names into a record.
#include <benchmark/benchmark.h>

#include <istream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "SideBySide.h"
#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"

namespace {

constexpr std::int64_t kBaseMiB = 4;

// An activity export: a header line and records with quoted and plain fields, CR LF line ends.
// Every tenth note is quoted and holds a doubled quote, a separator and a line break.
// The text of the last size asked for is kept.
const std::string& csvText(std::size_t size) {
    static std::string text;
    if (text.size() >= size && text.size() < size + 256) return text;
    text = [size] {
        std::string out = "\"Start\";\"Ende\";\"Titel\";\"Projekt\";\"Stunden\";\"Notiz\"\r\n";
        out.reserve(size + 256);
        for (unsigned row = 0; out.size() < size; ++row) {
            out += "\"2026-12-" + std::to_string(10 + row % 20) + " 08:00:00\";";
            out += "\"2026-12-" + std::to_string(10 + row % 20) + " 16:30:00\";";
            out += "\"Aufgabe Nummer " + std::to_string(row) + "\";";
            out += "Projekt " + std::to_string(row % 50) + ";";
            out += std::to_string(row % 9) + ",5;";
            out += row % 10 == 0 ? "\"eine \"\"lange\"\"; Notiz\r\nin zwei Zeilen\"\r\n" : "eine kurze Notiz\r\n";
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

// Runs readAll(stream) over the whole text; readAll returns how many records it read.
template <class ReadAll>
auto overText(const std::string& text, ReadAll readAll, std::size_t& records) {
    return [&text, readAll, &records] {
        TextBuffer buffer(text);
        std::istream in(&buffer);
        records = readAll(in);
    };
}

std::size_t readAllWithLibrary(std::istream& in) {
    std::size_t records = 0;
    vok::ArrayOfStrings header;
    vok::readCSVLine(in, header);
    vok::FieldSet record;
    while (in.good()) {
        if (vok::readCSVRecord(in, header, record) > 0) ++records;  // the end of the text gives none
    }
    benchmark::DoNotOptimize(record);
    return records;
}

// The peer: one record of ';'-separated fields, line by line with std::getline. A field that
// begins with a quote runs to the closing quote, a doubled quote inside standing for one, and
// takes the next line when the quote is still open at the line's end. `fields` keeps its strings
// from record to record; `count` tells how many this record has. False at the end of the stream.
bool getRecord(std::istream& in, std::string& line, std::vector<std::string>& fields, std::size_t& count) {
    const auto nextLine = [&] {
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    if (!nextLine()) return false;
    count = 0;
    for (std::size_t at = 0;;) {
        if (count == fields.size()) fields.emplace_back();
        std::string& field = fields[count++];
        field.clear();
        if (at < line.size() && line[at] == '"') {
            for (++at;;) {
                const std::size_t quote = line.find('"', at);
                if (quote == std::string::npos) {
                    field.append(line, at).push_back('\n');
                    if (!nextLine()) return true;
                    at = 0;
                    continue;
                }
                field.append(line, at, quote - at);
                at = quote + 1;
                if (at < line.size() && line[at] == '"') {
                    field.push_back('"');
                    ++at;
                    continue;
                }
                break;
            }
            at = std::min(line.find(';', at), line.size());  // text after the closing quote is dropped
        } else {
            const std::size_t end = std::min(line.find(';', at), line.size());
            field.assign(line, at, end - at);
            at = end;
        }
        if (at == line.size()) return true;
        ++at;  // past the separator
    }
}

std::size_t readAllWithPeer(std::istream& in) {
    std::size_t records = 0;
    std::string line;
    std::vector<std::string> header, values;
    std::size_t names = 0, count = 0;
    getRecord(in, line, header, names);
    std::vector<std::pair<std::string, std::string>> record(names);
    while (getRecord(in, line, values, count)) {
        for (std::size_t i = 0; i < names; ++i) {
            record[i].first = header[i];
            if (i < count) {
                record[i].second.swap(values[i]);
            } else {
                record[i].second.clear();
            }
        }
        ++records;
    }
    benchmark::DoNotOptimize(record);
    return records;
}

void BM_ReadRecords(benchmark::State& state) {
    const std::string& text = csvText(static_cast<std::size_t>(state.range(0)) << 20);
    std::size_t ours = 0, peers = 0;
    bench::sideBySideSized(state, "ReadRecords", kBaseMiB, overText(text, readAllWithLibrary, ours),
                           overText(text, readAllWithPeer, peers));
    if (ours != peers) state.SkipWithError("the two readers found a different number of records");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * 2));
    state.counters["records"] = static_cast<double>(ours);
}
BENCHMARK(BM_ReadRecords)
    ->Name("ReadRecords/MiB")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Apply(bench::sizes<kBaseMiB>);

}  // namespace
