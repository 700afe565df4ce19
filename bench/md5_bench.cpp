// vok::md5 against OpenSSL's MD5 over the same 256 MiB buffer, side by side in one run (see
// SideBySide.h). The goal is a ratio of 1 or less: at least OpenSSL's throughput.
#include "vok/md5.h"

#define OPENSSL_SUPPRESS_DEPRECATED  // MD5() is deprecated in OpenSSL 3 but still the reference
#include <openssl/md5.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "SideBySide.h"

namespace {

constexpr std::size_t kInputSize = std::size_t(256) << 20;

const std::vector<unsigned char>& input() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> data(kInputSize);
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
        }
        return data;
    }();
    return bytes;
}

void BM_Md5(benchmark::State& state) {
    const auto& data = input();
    std::uint8_t digest[vok::md5DigestLength];
    unsigned char reference[MD5_DIGEST_LENGTH];
    bench::sideBySide(
        state,
        [&] {
            vok::md5(data.data(), std::ptrdiff_t(data.size()), digest);
            benchmark::DoNotOptimize(digest);
        },
        [&] {
            MD5(data.data(), data.size(), reference);
            benchmark::DoNotOptimize(reference);
        });
    if (std::memcmp(digest, reference, sizeof reference) != 0) {
        state.SkipWithError("digest differs from OpenSSL's");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()) * 2);
}

}  // namespace

BENCHMARK(BM_Md5)->Name("Md5/256MiB")->Unit(benchmark::kMillisecond)->Iterations(4);
