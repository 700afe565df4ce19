#pragma once
// Our code and the peer it is measured against, or one setting beside another, in alternating
// rounds, for benchmarks with their own main: each side's figure of at least 3 rounds, ours
// first in odd rounds and the peer first in even ones, so that a load that rises or falls
// meets both alike. The summary gives the minimum and median of each side and of the rounds'
// ratios; the sweep the same at 1x, 4x and 16x a base size, and the growth.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

// Seconds of the wall clock that the work took, for work that waits on other processes.
template <class Work>
double wallSeconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double minimum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One figure of each side per round (a time, a percentile, ...), in the order of the rounds.
struct Rounds {
    std::vector<double> ours, peer;

    // Ours over the peer's, round by round.
    std::vector<double> ratios() const {
        std::vector<double> result;
        for (std::size_t i = 0; i < std::min(ours.size(), peer.size()); ++i)
            result.push_back(peer[i] > 0 ? ours[i] / peer[i] : 0);
        return result;
    }
};

// ours(round) and peer(round) each run rounds times (at least 3), alternately: ours first in odd
// rounds (counted from 1), the peer first in even ones. They record their own figures.
template <class Ours, class Peer>
void alternate(int rounds, Ours&& ours, Peer&& peer) {
    for (int round = 1; round <= std::max(rounds, 3); ++round) {
        if (round % 2) {
            ours(round);
            peer(round);
        } else {
            peer(round);
            ours(round);
        }
    }
}

// The wall-clock seconds of each side, rounds times alternately.
template <class Ours, class Peer>
Rounds alternateTimed(int rounds, Ours&& ours, Peer&& peer) {
    Rounds result;
    alternate(
        rounds, [&](int) { result.ours.push_back(wallSeconds(ours)); },
        [&](int) { result.peer.push_back(wallSeconds(peer)); });
    return result;
}

// "label: ours min A median B | peer min C median D | ratio min E median F", figures in the
// unit the rounds hold; without peer figures only ours. The sides may be named otherwise.
inline void printSummary(std::ostream& out, const std::string& label, const Rounds& rounds,
                         const char* oursName = "ours", const char* peerName = "peer") {
    char line[512];
    if (rounds.peer.empty()) {
        std::snprintf(line, sizeof line, "%s: %s min %.4g median %.4g (%zu runs)\n", label.c_str(), oursName,
                      minimum(rounds.ours), median(rounds.ours), rounds.ours.size());
    } else {
        const std::vector<double> ratios = rounds.ratios();
        std::snprintf(line, sizeof line,
                      "%s: %s min %.4g median %.4g | %s min %.4g median %.4g | ratio min %.3f median %.3f "
                      "(%zu rounds)\n",
                      label.c_str(), oursName, minimum(rounds.ours), median(rounds.ours), peerName,
                      minimum(rounds.peer), median(rounds.peer), minimum(ratios), median(ratios), ratios.size());
    }
    out << line;
}

// The sizes of a sweep: 1x, 4x and 16x the base.
inline std::array<std::int64_t, 3> sweepSizes(std::int64_t base) { return {base, 4 * base, 16 * base}; }

// measure(size) -> Rounds at each size of the sweep, printed as they come, then the growth:
// each side's median at 4x and 16x over its median at 1x (4 and 16 when the cost grows in step
// with the size). measure may leave peer empty where there is no peer; the sides may be named
// otherwise.
template <class Measure>
std::vector<Rounds> sweep(std::ostream& out, const std::string& label, std::int64_t base, Measure&& measure,
                          const char* oursName = "ours", const char* peerName = "peer") {
    std::vector<Rounds> bySize;
    for (const std::int64_t size : sweepSizes(base)) {
        bySize.push_back(measure(size));
        printSummary(out, label + " at " + std::to_string(size), bySize.back(), oursName, peerName);
        out.flush();
    }
    const auto growth = [&](const std::vector<double> Rounds::*side) {
        const double atBase = median(bySize.front().*side);
        char text[64];
        std::snprintf(text, sizeof text, "4x %.2f, 16x %.2f", atBase > 0 ? median(bySize[1].*side) / atBase : 0,
                      atBase > 0 ? median(bySize[2].*side) / atBase : 0);
        return std::string(text);
    };
    out << label << ": growth from " << base << ": " << oursName << " " << growth(&Rounds::ours);
    if (!bySize.front().peer.empty()) out << " | " << peerName << " " << growth(&Rounds::peer);
    out << "\n";
    return bySize;
}

// The growth of several figures of a benchmark that measures many things at each size of its
// sweep: add each figure's median at each size in the order of the sizes, then print.
class GrowthTable {
public:
    void add(const std::string& figure, double median) { medians_[figure].push_back(median); }

    // "figure 4x A 16x B" per figure measured at all three sizes.
    void print(std::ostream& out) const {
        out << "growth of the medians from the first size to 4x and 16x:\n";
        for (const auto& [figure, medians] : medians_) {
            if (medians.size() != 3 || medians[0] <= 0) continue;
            char line[256];
            std::snprintf(line, sizeof line, "  %-52s 4x %6.2f  16x %6.2f\n", figure.c_str(), medians[1] / medians[0],
                          medians[2] / medians[0]);
            out << line;
        }
    }

private:
    std::map<std::string, std::vector<double>> medians_;
};

}  // namespace bench
