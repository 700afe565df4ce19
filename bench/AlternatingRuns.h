#pragma once
// Our code and its peer on the same work, run in turn: run i of each side follows the other
// side's run i-1, and which side starts a round changes every round, so that neither always
// meets a warm or a cold machine. Each run is timed on the thread's CPU clock (a busy machine
// disturbs it less than the wall clock), or on the wall clock where the work waits for a server;
// the counters are the minimum and the median of each
// side in milliseconds and of the ratio of the two runs of a round, ours over the peer's (below
// 1 we are faster).
//
// A benchmark over several sizes notes each size's medians under its name; growth() then tells
// how the time per row and the ratio grew from the smallest size to the largest.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

enum class Clock { threadCpu, wall };

inline double seconds(Clock clock) {
    timespec t{};
    ::clock_gettime(clock == Clock::threadCpu ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Spread {
    double min = 0, median = 0;
};

inline Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return {values.front(), n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2};
}

// The medians of one size of a benchmark.
struct SizeResult {
    double rows = 0, oursMs = 0, peerMs = 0, ratio = 0;
};

inline std::map<std::string, std::map<double, SizeResult>>& sizeResults() {
    static std::map<std::string, std::map<double, SizeResult>> results;
    return results;
}

// One round per benchmark iteration (at least 3 are wanted); `prepare` runs untimed before each
// timed run of either side. `rows` is the size of the work, noted under `name` for growth().
inline void alternate(
    benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& peer,
    const std::string& name = {}, double rows = 0, const std::function<void()>& prepare = [] {},
    Clock clock = Clock::threadCpu) {
    std::vector<double> oursMs, peerMs, ratios;
    auto timed = [&](const std::function<void()>& work) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const double start = seconds(clock);
        work();
        return (seconds(clock) - start) * 1000;
    };
    for (auto _ : state) {
        const bool oursFirst = oursMs.size() % 2 == 0;
        double o = 0, p = 0;
        if (oursFirst) {
            o = timed(ours);
            p = timed(peer);
        } else {
            p = timed(peer);
            o = timed(ours);
        }
        oursMs.push_back(o);
        peerMs.push_back(p);
        ratios.push_back(o / p);
    }
    const Spread o = spreadOf(oursMs), p = spreadOf(peerMs), r = spreadOf(ratios);
    state.counters["ours_min_ms"] = o.min;
    state.counters["ours_med_ms"] = o.median;
    state.counters["peer_min_ms"] = p.min;
    state.counters["peer_med_ms"] = p.median;
    state.counters["ratio_min"] = r.min;
    state.counters["ratio_med"] = r.median;
    if (!name.empty()) sizeResults()[name][rows] = {rows, o.median, p.median, r.median};
}

// How the medians noted under `name` grew from the smallest size to each larger one: the time
// and the time per row of each side and the ratio, each as a multiple of its value at the
// smallest size (1 is no growth). Printed as lines, and the largest size's figures as counters.
inline void growth(benchmark::State& state, const std::string& name) {
    for (auto _ : state) {
    }
    const auto found = sizeResults().find(name);
    if (found == sizeResults().end() || found->second.size() < 2) {
        state.SkipWithError("the sizes of this benchmark did not run");
        return;
    }
    const SizeResult& first = found->second.begin()->second;
    for (const auto& [rows, at] : found->second) {
        const double ours = (at.oursMs / rows) / (first.oursMs / first.rows);
        const double peer = (at.peerMs / rows) / (first.peerMs / first.rows);
        const double ratio = at.ratio / first.ratio;
        std::printf(
            "%s at %.0f rows (%.0fx): ours %.1f ms, peer %.1f ms, ratio %.3f; against %.0f rows: time ours %.2fx, "
            "peer %.2fx; per row ours %.2fx, peer %.2fx; ratio %.2fx\n",
            name.c_str(), rows, rows / first.rows, at.oursMs, at.peerMs, at.ratio, first.rows, at.oursMs / first.oursMs,
            at.peerMs / first.peerMs, ours, peer, ratio);
        state.counters["ours_time_growth"] = at.oursMs / first.oursMs;
        state.counters["ours_per_row_growth"] = ours;
        state.counters["peer_per_row_growth"] = peer;
        state.counters["ratio_growth"] = ratio;
    }
}

}  // namespace bench
