// The XML parser and the CSS reader against hostile and large input.
//
// Each hostile kind runs at 1 MB and at 10 MB: linear reading shows as a time ratio of about
// 10 between the two (compare the pairs in the output). Beside the time each prints the
// process's peak memory while reading (peak_MB) and that peak over the input's size
// (peak_per_input_byte): reading any input may take at most 20 times its size plus 50 MB. The two speed limits of the
// parser are run as they are stated: 50,000 attributes on one element within 50 ms, and 200,000 distinct tag names
// within 200 ms; the limit is printed beside the time as a counter.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vok/repeatedText.h"
#include "vok/css/Styles.h"
#include "vok/css/parse.h"
#include "vok/xml/Parser.h"

using vok::testing::repeatedText;

namespace {

std::string numbered(const std::string& before, const std::string& after, std::size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) text += before + std::to_string(i) + after;
    return text;
}

using Maker = std::function<std::string(std::size_t)>;

const std::vector<std::pair<const char*, Maker>>& xmlKinds() {
    static const std::vector<std::pair<const char*, Maker>> kinds = {
        {"deep nesting", [](std::size_t n) { return repeatedText("<a>", n); }},
        {"long text", [](std::size_t n) { return "<a>" + repeatedText("t", n) + "</a>"; }},
        {"ampersands", [](std::size_t n) { return "<a>" + repeatedText("&", n) + "</a>"; }},
        {"long attribute value", [](std::size_t n) { return "<a v='" + repeatedText("&amp;", n) + "'/>"; }},
        {"comment of '>'", [](std::size_t n) { return "<!--" + repeatedText(">", n) + "-->"; }},
        {"doctype of '<'",
         [](std::size_t n) { return "<!DOCTYPE " + repeatedText("<", n / 2) + repeatedText(">", n / 2) + ">"; }},
        {"unmatched end tags", [](std::size_t n) { return "<a>" + repeatedText("</x>", n) + "</a>"; }},
        {"many attributes", [](std::size_t n) { return "<a " + numbered("x", "='' ", n) + "/>"; }},
        {"many names", [](std::size_t n) { return "<r>" + numbered("<n", "/>", n) + "</r>"; }},
        {"many empty elements", [](std::size_t n) { return "<r>" + repeatedText("<a/>", n) + "</r>"; }},
        {"many attributed elements", [](std::size_t n) { return "<r>" + repeatedText("<a x=''/>", n) + "</r>"; }},
    };
    return kinds;
}

const std::vector<std::pair<const char*, Maker>>& cssKinds() {
    static const std::vector<std::pair<const char*, Maker>> kinds = {
        {"run of '!'", [](std::size_t n) { return "color: red" + repeatedText("!", n); }},
        {"comments", [](std::size_t n) { return repeatedText("/**/", n) + " color: blue"; }},
        {"brackets", [](std::size_t n) { return "color: 'x' " + repeatedText("(", n); }},
        {"long value", [](std::size_t n) { return "color: " + repeatedText("b", n); }},
        {"colons", [](std::size_t n) { return repeatedText(":;", n); }},
    };
    return kinds;
}

// The process's peak resident memory from here on: the kernel's high-water mark is reset
// when the object is made and read by peakBytes.
class PeakMemory {
public:
    PeakMemory() {
        ::malloc_trim(0);  // what earlier runs freed is not counted
        std::ofstream("/proc/self/clear_refs") << "5";
    }

    static double peakBytes() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;  // kB
        return 0;
    }
};

void reportPeak(benchmark::State& state, double inputBytes) {
    const double peak = PeakMemory::peakBytes();
    state.counters["peak_MB"] = peak / (1 << 20);
    state.counters["peak_per_input_byte"] = peak / inputBytes;
}

void parseXml(benchmark::State& state, const std::string& text) {
    const PeakMemory peak;
    for (auto _ : state) {
        std::istringstream in(text);
        vok::xml::Parser parser(in);
        benchmark::DoNotOptimize(parser.readFile(false));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    reportPeak(state, static_cast<double>(text.size()));
}

void HostileXml(benchmark::State& state) {
    const auto& kind = xmlKinds()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(kind.first);
    parseXml(state, kind.second(static_cast<std::size_t>(state.range(1)) << 20));
}

void HostileCss(benchmark::State& state) {
    const auto& kind = cssKinds()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(kind.first);
    const vok::STRING text = kind.second(static_cast<std::size_t>(state.range(1)) << 20).c_str();
    const PeakMemory peak;
    for (auto _ : state) {
        vok::css::Styles styles;
        vok::css::parseStyle(styles, text, false);
        benchmark::DoNotOptimize(styles);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * text.length());
    reportPeak(state, text.length());
}

void Attributes50000(benchmark::State& state) {
    std::string text = "<a";
    for (int i = 0; i < 50000; ++i) text += " attribute" + std::to_string(i) + "='" + std::to_string(i) + "'";
    text += "/>";
    state.counters["limit_ms"] = 50;
    parseXml(state, text);
}

void Names200000(benchmark::State& state) {
    std::string text = "<r>";
    for (int i = 0; i < 200000; ++i) text += "<name" + std::to_string(i) + "/>";
    text += "</r>";
    state.counters["limit_ms"] = 200;
    parseXml(state, text);
}

void hostileArguments(benchmark::internal::Benchmark* b, std::size_t kinds) {
    for (std::size_t kind = 0; kind < kinds; ++kind)
        for (const int megabytes : {1, 10}) b->Args({static_cast<std::int64_t>(kind), megabytes});
}

}  // namespace

BENCHMARK(HostileXml)->Apply([](auto* b) { hostileArguments(b, xmlKinds().size()); }) -> Unit(benchmark::kMillisecond);
BENCHMARK(HostileCss)->Apply([](auto* b) { hostileArguments(b, cssKinds().size()); }) -> Unit(benchmark::kMillisecond);
BENCHMARK(Attributes50000)->Unit(benchmark::kMillisecond);
BENCHMARK(Names200000)->Unit(benchmark::kMillisecond);
