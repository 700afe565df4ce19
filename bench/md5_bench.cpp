// vok::md5 against OpenSSL's MD5 over the same buffer of 16, 64 and 256 MiB, side by side in
// one run (see SideBySide.h). The goal is a ratio of 1 or less: at least OpenSSL's throughput.
#include "vok/md5.h"

#define OPENSSL_SUPPRESS_DEPRECATED  // MD5() is deprecated in OpenSSL 3 but still the reference
#include <openssl/md5.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "SideBySide.h"

namespace {

constexpr std::int64_t kBaseMiB = 16;

// The largest size asked for; smaller ones are its beginning.
const std::vector<unsigned char>& input() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> data(static_cast<std::size_t>(bench::sweepSizes(kBaseMiB).back()) << 20);
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
        }
        return data;
    }();
    return bytes;
}

void BM_Md5(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
    const unsigned char* data = input().data();
    std::uint8_t digest[vok::md5DigestLength];
    unsigned char reference[MD5_DIGEST_LENGTH];
    bench::sideBySideSized(
        state, "Md5", kBaseMiB,
        [&] {
            vok::md5(data, std::ptrdiff_t(size), digest);
            benchmark::DoNotOptimize(digest);
        },
        [&] {
            MD5(data, size, reference);
            benchmark::DoNotOptimize(reference);
        });
    if (std::memcmp(digest, reference, sizeof reference) != 0) {
        state.SkipWithError("digest differs from OpenSSL's");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size) * 2);
}

}  // namespace

BENCHMARK(BM_Md5)->Name("Md5/MiB")->Unit(benchmark::kMillisecond)->Iterations(4)->Apply(bench::sizes<kBaseMiB>);
