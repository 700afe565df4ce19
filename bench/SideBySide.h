#pragma once
// Our code and the peer it is measured against, timed alternately in one benchmark.
//
// With Google Benchmark (sideBySide): every iteration runs both sides once, each on the thread's
// CPU clock (which a busy machine disturbs less than the wall clock); the side that goes first
// swaps from iteration to iteration. The counters are the mean times in milliseconds and their
// ratio (ours_ms, peer_ms, ratio), and the minimum and median of each side and of the
// iterations' ratios (ours_min_ms, ours_median_ms, ..., ratio_min, ratio_median): below 1 we
// are faster. Run at least 3 iterations (->Iterations(3) or more) for a median.
// sideBySideSized adds the growth over the sizes of a benchmark registered with sizes<base>.
// sideBySidePrepared runs untimed work before each timed run of either side (emptying a table,
// closing a window), and may time on the wall clock where the work waits on another process.
// Benchmarks with their own main use AlternatingRounds.h alone.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

#include "AlternatingRounds.h"

namespace bench {

enum class Clock { threadCpu, wall };

inline double clockSeconds(Clock clock) {
    timespec t{};
    ::clock_gettime(clock == Clock::threadCpu ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <class Work>
double timedSeconds(Work& work, Clock clock = Clock::threadCpu) {
    const double start = clockSeconds(clock);
    work();
    return clockSeconds(clock) - start;
}

// The prepare step of sideBySide: none, and no pause of the benchmark's timer for it.
struct NothingToPrepare {
    void operator()() const {}
};

// The counters of alternating rounds of seconds: each side's mean, minimum and median in
// milliseconds, and the ratio of the means, the minimum and median of the rounds' ratios.
inline void setCounters(benchmark::State& state, const Rounds& rounds, const std::string& ours = "ours",
                        const std::string& peer = "peer") {
    double oursSeconds = 0, peerSeconds = 0;
    for (std::size_t i = 0; i < rounds.ours.size(); ++i) {
        oursSeconds += rounds.ours[i];
        peerSeconds += rounds.peer[i];
    }
    const auto count = static_cast<double>(rounds.ours.size());
    state.counters[ours + "_ms"] = oursSeconds * 1000 / count;
    state.counters[peer + "_ms"] = peerSeconds * 1000 / count;
    state.counters["ratio"] = oursSeconds / peerSeconds;
    state.counters[ours + "_min_ms"] = minimum(rounds.ours) * 1000;
    state.counters[ours + "_median_ms"] = median(rounds.ours) * 1000;
    state.counters[peer + "_min_ms"] = minimum(rounds.peer) * 1000;
    state.counters[peer + "_median_ms"] = median(rounds.peer) * 1000;
    state.counters["ratio_min"] = minimum(rounds.ratios());
    state.counters["ratio_median"] = median(rounds.ratios());
}

// For a benchmark registered with sizes<base> (or any sizes, the base first) under the name
// family: the counters <ours>_growth and <peer>_growth, each side's median at this size over its
// median at the base, and ratio_growth, the median ratio at this size over the one at the base
// (1 when the ratio does not grow with the size).
inline void setGrowthCounters(benchmark::State& state, const std::string& family, std::int64_t base,
                              const Rounds& rounds, const std::string& ours = "ours",
                              const std::string& peer = "peer") {
    struct Medians {
        double ours, peer, ratio;
    };
    static std::map<std::string, Medians> atBase;
    const Medians medians{median(rounds.ours), median(rounds.peer), median(rounds.ratios())};
    if (state.range(0) == base) atBase[family] = medians;
    if (const auto found = atBase.find(family); found != atBase.end() && found->second.ours > 0) {
        state.counters[ours + "_growth"] = medians.ours / found->second.ours;
        if (found->second.peer > 0) state.counters[peer + "_growth"] = medians.peer / found->second.peer;
        if (found->second.ratio > 0) state.counters["ratio_growth"] = medians.ratio / found->second.ratio;
    }
}

// sideBySide with prepare() run untimed (the benchmark's timer paused) before each timed run of
// either side, each run timed on the given clock.
template <class Ours, class Peer, class Prepare>
Rounds sideBySidePrepared(benchmark::State& state, Ours ours, Peer peer, Prepare prepare,
                          Clock clock = Clock::threadCpu) {
    const auto timed = [&](auto& work) {
        if constexpr (!std::is_same_v<Prepare, NothingToPrepare>) {
            state.PauseTiming();
            prepare();
            state.ResumeTiming();
        }
        return timedSeconds(work, clock);
    };
    Rounds rounds;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            rounds.ours.push_back(timed(ours));
            rounds.peer.push_back(timed(peer));
        } else {
            rounds.peer.push_back(timed(peer));
            rounds.ours.push_back(timed(ours));
        }
        oursFirst = !oursFirst;
    }
    setCounters(state, rounds);
    return rounds;
}

// ours and peer each do one batch of the same work; a batch should take a millisecond or more,
// so that reading the clock is lost in it. Returns the seconds of each iteration.
template <class Ours, class Peer>
Rounds sideBySide(benchmark::State& state, Ours ours, Peer peer) {
    return sideBySidePrepared(state, std::move(ours), std::move(peer), NothingToPrepare{});
}

// Registers a benchmark at 1x, 4x and 16x the base size (state.range(0)), base first:
// BENCHMARK(...)->Apply(bench::sizes<base>).
template <std::int64_t Base>
void sizes(benchmark::internal::Benchmark* b) {
    for (const std::int64_t size : sweepSizes(Base)) b->Arg(size);
}

// sideBySide for a benchmark registered with sizes<base> under the name family: adds
// ours_growth and peer_growth, each side's median at this size over its median at the base.
template <class Ours, class Peer>
Rounds sideBySideSized(benchmark::State& state, const std::string& family, std::int64_t base, Ours ours, Peer peer) {
    Rounds rounds = sideBySide(state, std::move(ours), std::move(peer));
    setGrowthCounters(state, family, base, rounds);
    return rounds;
}

}  // namespace bench
