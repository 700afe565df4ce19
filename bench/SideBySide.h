#pragma once
// Our code and the peer it is measured against, timed alternately in one benchmark: every
// iteration runs our side once, then the peer once, each on the thread's CPU clock (which a busy
// machine disturbs less than the wall clock). The counters are the two mean times in
// milliseconds and their ratio, ours over the peer's: below 1 we are faster. Run it with
// --benchmark_repetitions=3 for the median of three.
#include <benchmark/benchmark.h>
#include <time.h>

namespace bench {

inline double threadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <class Work>
double timedSeconds(Work& work) {
    const double start = threadSeconds();
    work();
    return threadSeconds() - start;
}

// ours and peer each do one batch of the same work; a batch should take a millisecond or more,
// so that reading the clock is lost in it.
template <class Ours, class Peer>
void sideBySide(benchmark::State& state, Ours ours, Peer peer) {
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        oursSeconds += timedSeconds(ours);
        peerSeconds += timedSeconds(peer);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursSeconds * 1000 / iterations;
    state.counters["peer_ms"] = peerSeconds * 1000 / iterations;
    state.counters["ratio"] = oursSeconds / peerSeconds;
}

}  // namespace bench
