// The XML parser against libxml2 (xmlReadMemory) on a realistic document of 20 MB: a catalogue
// of items with attributes, texts, entities, character references, comments and CDATA.
//
// Warm: both sides parse the same bytes in memory in this process, alternately, six times; the
// first parse of each is shown on its own, the later five give the median ratio. Fresh: this
// program is started again for every single parse ("--once vok|libxml2 FILE"), five times per
// side, so that each parse meets a new process; the median ratio of those is printed, and each side's
// peak memory in that process (the file's bytes included) over the document's size. The time is the parse alone:
// the tree is built, not freed. The parse must read the whole document: one the parser cut short ends the run.
// Usage: xml_document [megabytes]; "xml_document 100" is the 100 MB case.
#include <libxml/parser.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/AlternatingRounds.h"
#include "vok/xml/Parser.h"

namespace {

using bench::median;
using bench::minimum;

using Clock = std::chrono::steady_clock;

// Names, words and prices for the items, chosen by a fixed sequence so that every run parses the
// same document.
const char* const words[] = {"steel",  "Hammer",     "nails",   "board",  "Schraube", "cable",  "lamp",
                             "Garten", "wooden",     "handle",  "light",  "Zange",    "drill",  "set",
                             "bright", "compact",    "outdoor", "spare",  "Werkzeug", "grip",   "blade",
                             "socket", "adjustable", "Größe",   "colour", "weather",  "résumé", "box"};
const char* const categories[] = {"tools", "garden", "electrics", "fasteners", "lighting", "paint"};

std::string sentence(unsigned& seed, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % std::size(words)];
        text += (seed >> 8) % 11 == 0 ? ", " : " ";
    }
    return text;
}

std::string catalogue(std::size_t bytes) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- catalogue export: items with their stock and descriptions -->\n"
        "<catalogue xmlns:x=\"urn:example:extra\" generated=\"2026-12-15T04:00:00\" "
        "currency=\"EUR\">\n";
    unsigned seed = 1;
    for (long i = 0; text.size() < bytes; ++i) {
        const std::string id = std::to_string(100000 + i);
        text += "  <item id=\"i" + id + "\" category=\"" + categories[i % std::size(categories)] + "\" price=\"" +
                std::to_string(i % 997) + "." + std::to_string(10 + i % 90) + "\" available=\"" +
                (i % 3 == 0 ? "false" : "true") + "\" x:origin=\"DE\">\n";
        text += "    <name>" + sentence(seed, 3) + "&amp; " + sentence(seed, 1) + "no. " + id + "</name>\n";
        text += "    <description lang=\"de\">" + sentence(seed, 40) + "&lt;sized&gt; for " + sentence(seed, 30) +
                "&#169; &#8364; " + std::to_string(i % 50) + ",99 " + sentence(seed, 25) + "</description>\n";
        text += "    <stock warehouse=\"W" + std::to_string(i % 7) + "\" quantity=\"" + std::to_string(i % 250) +
                "\" reorder=\"" + std::to_string(i % 40) + "\"/>\n";
        if (i % 10 == 0) text += "    <note><![CDATA[checked <" + sentence(seed, 4) + "> by hand]]></note>\n";
        if (i % 25 == 0) text += "    <!-- " + sentence(seed, 6) + "-->\n";
        text += "  </item>\n";
    }
    return text + "</catalogue>\n";
}

// Reads the bytes in place, without the copy an istringstream makes.
class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(const std::string& bytes) {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

// Seconds for one parse; the tree is kept until the time is taken.
double parseVok(const std::string& bytes) {
    MemoryBuffer buffer(bytes);
    std::istream in(&buffer);
    vok::xml::Parser parser(in);
    const auto start = Clock::now();
    const std::unique_ptr<vok::xml::Document> document = parser.readFile(false);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!document || document->getNumObjects() < 2 || parser.getErrorCount() != 0) {
        std::fprintf(stderr, "vok: the document was not read whole (%llu errors)\n",
                     static_cast<unsigned long long>(parser.getErrorCount()));
        std::exit(1);
    }
    return seconds;
}

double parseLibxml2(const std::string& bytes) {
    const auto start = Clock::now();
    xmlDocPtr document = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "catalogue.xml", nullptr,
                                       XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_HUGE);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (document == nullptr) {
        std::fprintf(stderr, "libxml2: the document was refused\n");
        std::exit(1);
    }
    xmlFreeDoc(document);
    return seconds;
}

using Parse = double (*)(const std::string&);

Parse sideNamed(const std::string& name) {
    return name == "vok" ? parseVok : name == "libxml2" ? parseLibxml2 : nullptr;
}

struct FreshParse {
    double seconds;
    double peakBytes;  // the process's peak resident memory
};

// One parse of the file in a new process of this program.
FreshParse parseInNewProcess(const char* self, const char* side, const std::string& file) {
    int channel[2];
    if (::pipe(channel) != 0) std::exit(1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::dup2(channel[1], STDOUT_FILENO);
        ::execl(self, self, "--once", side, file.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[128];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the %s parse in a new process failed\n", side);
        std::exit(1);
    }
    return {std::atof(report.c_str()), static_cast<double>(usage.ru_maxrss) * 1024};  // ru_maxrss in kB
}

int parseOnce(const char* side, const char* file) {
    const Parse parse = sideNamed(side);
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    if (parse == nullptr || bytes.empty() || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return 2;
    std::printf("%.6f\n", parse(bytes));
    return 0;
}

constexpr int runs = 5;

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--once") == 0) return parseOnce(argv[2], argv[3]);
    const std::size_t megabytes = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 20;
    const std::string bytes = catalogue(megabytes << 20);
    std::printf("document: %zu bytes\n\n", bytes.size());

    std::vector<double> vok, libxml2, ratios;
    for (int run = 0; run <= runs; ++run) {
        vok.push_back(parseVok(bytes));
        libxml2.push_back(parseLibxml2(bytes));
        if (run > 0) ratios.push_back(vok.back() / libxml2.back());
    }
    std::printf("warm, in one process (%d parses each, alternating)\n", runs + 1);
    const auto firstAndLater = [](const char* side, const std::vector<double>& times) {
        const double later = median({times.begin() + 1, times.end()});
        std::printf("  %-8s first %8.3f s   later (median) %8.3f s   first / later %.2f\n", side, times[0], later,
                    times[0] / later);
    };
    firstAndLater("vok", vok);
    firstAndLater("libxml2", libxml2);
    // The first parses are not compared with each other: the one that runs second meets the
    // memory the first has freed.
    std::printf("  later ratio min %.2f median %.2f\n\n", minimum(ratios), median(ratios));

    char folder[] = "/tmp/xml_document_bench.XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 1;
    const std::string file = std::string(folder) + "/catalogue.xml";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    std::vector<double> freshVok, freshLibxml2, freshRatios, peakVok, peakLibxml2;
    for (int run = 0; run < runs; ++run) {
        const FreshParse withVok = parseInNewProcess("/proc/self/exe", "vok", file);
        const FreshParse withLibxml2 = parseInNewProcess("/proc/self/exe", "libxml2", file);
        freshVok.push_back(withVok.seconds);
        freshLibxml2.push_back(withLibxml2.seconds);
        peakVok.push_back(withVok.peakBytes);
        peakLibxml2.push_back(withLibxml2.peakBytes);
        freshRatios.push_back(freshVok.back() / freshLibxml2.back());
    }
    std::remove(file.c_str());
    ::rmdir(folder);
    std::printf("fresh, one parse per new process (%d each, alternating)\n", runs);
    // Over the warm parses' median: what a new process's memory costs each side.
    const auto fresh = [](const char* side, const std::vector<double>& times, const std::vector<double>& warm) {
        std::printf("  %-8s median %8.3f s   slowest %8.3f s   over warm %.2f\n", side, median(times),
                    *std::max_element(times.begin(), times.end()),
                    median(times) / median({warm.begin() + 1, warm.end()}));
    };
    fresh("vok", freshVok, vok);
    fresh("libxml2", freshLibxml2, libxml2);
    const auto peak = [&bytes](const char* side, const std::vector<double>& peaks) {
        std::printf("  %-8s peak memory (median) %8.1f MB   per document byte %.2f\n", side, median(peaks) / (1 << 20),
                    median(peaks) / static_cast<double>(bytes.size()));
    };
    peak("vok", peakVok);
    peak("libxml2", peakLibxml2);
    std::printf("  ratio min %.2f median %.2f\n\n", minimum(freshRatios), median(freshRatios));
    std::printf("ratio vok / libxml2: warm %.2f, fresh %.2f (goals: at most 2, at most 1.2)\n", median(ratios),
                median(freshRatios));
    return 0;
}
