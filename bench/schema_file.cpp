// Reading hostile schema files: how long the schema kit takes and how much memory it holds at
// its peak, against the limits of 2 s and 200 MB for a file of 10 MB. Each kind is written at
// 1 MB and at 10 MB and read in a process of its own, so that each peak is its own; the shipped
// schema file is read the same way as the measure of an ordinary read.
// Usage: schema_file [path of the shipped ORVELLA.XML]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Exception.h"
#include "vok/exceptions.h"
#include "platform/schema/DatabaseSchema.h"

namespace {

std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) text += piece;
    return text;
}

std::string numbered(const std::string& before, const std::string& after, std::size_t bytes) {
    std::string text;
    for (long i = 0; text.size() < bytes; ++i) text += before + std::to_string(i) + after;
    return text;
}

const std::string header = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n<DATABASE dbVersion=\"1\">\n";

using Maker = std::function<std::string(std::size_t)>;
const std::vector<std::pair<const char*, Maker>> kinds = {
    {"deep nesting", [](std::size_t n) { return header + repeated("<TABLE name=\"T\">\n", n); }},
    {"unmatched end tags", [](std::size_t n) { return header + repeated("</x>\n", n); }},
    // names in descending order, each table joining the ordered list at its front
    {"many tables",
     [](std::size_t n) {
         std::string tables = header;
         for (long i = static_cast<long>(n / 60); tables.size() < n; --i)
             tables +=
                 "<TABLE name=\"T" + std::to_string(i) +
                 "\"><FIELD fldNum=\"1\" name=\"ID\" type=\"6\" subType=\"0\" unit1=\"0\" unit2=\"0\"/></TABLE>\n";
         return tables + "</DATABASE>\n";
     }},
    {"many fields",
     [](std::size_t n) {
         return header + std::string("<TABLE name=\"T\">\n") +
                numbered("<FIELD fldNum=\"1\" name=\"F", "\" type=\"6\" subType=\"0\" unit1=\"0\" unit2=\"0\"/>\n", n) +
                "</TABLE></DATABASE>\n";
     }},
    {"long name", [](std::size_t n) { return header + "<TABLE name=\"" + repeated("N", n) + "\"/></DATABASE>\n"; }},
};

// Reads the file in a child process: seconds taken, peak memory in MB, and the first line of
// the refusal (empty when the file was read).
struct Measure {
    double seconds = 0, peakMb = 0;
    std::string outcome;
};

Measure measure(const std::string& path) {
    int channel[2];
    if (::pipe(channel) != 0) std::exit(1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const auto start = std::chrono::steady_clock::now();
        std::string outcome = "read";
        try {
            vok::vcl::DatabaseSchema schema;
            schema.readFromXmlFile(vok::STRING::fromUtf8(path));
        } catch (const Exception& e) {
            outcome = e.what();
        } catch (const vok::LibraryException& e) {
            outcome = e.what();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        outcome = outcome.substr(0, outcome.find('\n')).substr(0, 90);
        const std::string report =
            std::to_string(seconds) + " " + std::to_string(usage.ru_maxrss / 1024.0) + " " + outcome;
        if (::write(channel[1], report.data(), report.size()) < 0) std::_Exit(1);
        std::_Exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    Measure m;
    const std::size_t first = report.find(' '), second = report.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) return {0, 0, "the child failed"};
    m.seconds = std::atof(report.substr(0, first).c_str());
    m.peakMb = std::atof(report.substr(first + 1, second - first - 1).c_str());
    m.outcome = report.substr(second + 1);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    char folder[] = "/tmp/schema_file_bench.XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string file = std::string(folder) + "/hostile.xml";
    std::printf("%-22s %9s %9s %10s  %s\n", "kind", "bytes", "seconds", "peak MB", "outcome");
    if (argc > 1) {
        const Measure shipped = measure(argv[1]);
        std::printf("%-22s %9s %9.3f %10.1f  %s\n", "shipped schema file", "", shipped.seconds, shipped.peakMb,
                    shipped.outcome.c_str());
    }
    bool withinLimits = true;
    for (const auto& [name, make] : kinds) {
        for (std::size_t bytes : {std::size_t{1000 * 1000}, std::size_t{10 * 1000 * 1000}}) {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << make(bytes);
            const Measure m = measure(file);
            std::printf("%-22s %9zu %9.3f %10.1f  %s\n", name, bytes, m.seconds, m.peakMb, m.outcome.c_str());
            withinLimits = withinLimits && m.seconds <= 2.0 && m.peakMb <= 200.0;
        }
    }
    std::remove(file.c_str());
    ::rmdir(folder);
    std::printf("limits (2 s, 200 MB) %s\n", withinLimits ? "kept" : "EXCEEDED");
    return withinLimits ? 0 : 1;
}
