#include "vok/md5.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string.h>  // explicit_bzero
#include <utility>

namespace vok {

namespace {

// floor(|sin(i + 1)| * 2^32)
constexpr std::array<std::uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Which message word step i reads.
constexpr std::size_t messageIndex(std::size_t i) {
    switch (i / 16) {
        case 0:
            return i;
        case 1:
            return (5 * i + 1) % 16;
        case 2:
            return (3 * i + 5) % 16;
        default:
            return (7 * i) % 16;
    }
}

inline std::uint32_t load32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline void store32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// The value as it is, hidden from the optimiser: without it the compiler folds round 2's two
// halves back into c ^ (d & (b ^ c)), whose chain from b is two operations longer.
[[gnu::always_inline]] inline std::uint32_t opaque(std::uint32_t value) {
    asm("" : "+r"(value));
    return value;
}

// One of the 64 steps. The roles of A, B, C and D rotate by one register per
// step; resolving them at compile time lets the whole block stay in registers.
template <std::size_t I>
[[gnu::always_inline]] inline void step(std::uint32_t (&v)[4], const std::uint8_t* block) {
    std::uint32_t& a = v[(4 - I % 4) % 4];
    const std::uint32_t b = v[(5 - I % 4) % 4];
    const std::uint32_t c = v[(6 - I % 4) % 4];
    const std::uint32_t d = v[(7 - I % 4) % 4];
    // Everything that does not wait for b, the value the step before has just made, is added
    // first, so that each step's chain from b to the next b is as short as it can be.
    const std::uint32_t early = a + kSine[I] + load32(block + 4 * messageIndex(I));
    std::uint32_t sum;
    if constexpr (I < 16) {
        sum = early + (d ^ (b & (c ^ d)));
    } else if constexpr (I < 32) {
        // (b & d) | (c & ~d): the two halves share no bit, so they may be added one by one and
        // only b & d waits for b.
        sum = opaque(early + (c & ~d)) + (b & d);
    } else if constexpr (I < 48) {
        sum = early + (b ^ (c ^ d));
    } else {
        sum = early + (c ^ (b | ~d));
    }
    a = b + std::rotl(sum, kShift[I / 16][I % 4]);
}

template <std::size_t... I>
[[gnu::always_inline]] inline void allSteps(std::uint32_t (&v)[4], const std::uint8_t* block,
                                            std::index_sequence<I...>) {
    (step<I>(v, block), ...);
}

// Runs the transform over `count` consecutive 64-byte blocks.
void transform(std::uint32_t (&state)[4], const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t v[4] = {state[0], state[1], state[2], state[3]};
    for (; count > 0; --count, blocks += md5BlockLength) {
        const std::uint32_t saved[4] = {v[0], v[1], v[2], v[3]};
        allSteps(v, blocks, std::make_index_sequence<64>{});
        for (int i = 0; i < 4; ++i) {
            v[i] += saved[i];
        }
    }
    std::copy(std::begin(v), std::end(v), std::begin(state));
}

std::uint64_t totalBytes(const MD5_CONTEXT& context) {
    return std::uint64_t(context.total[1]) << 32 | context.total[0];
}

}  // namespace

void md5Wipe(MD5_CONTEXT& context) { explicit_bzero(&context, sizeof context); }

void md5Init(MD5_CONTEXT& context) {
    context.total[0] = context.total[1] = 0;
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
}

void md5Update(MD5_CONTEXT& context, const void* bytes, std::ptrdiff_t length) {
    if (length <= 0) {
        return;
    }
    auto input = static_cast<const std::uint8_t*>(bytes);
    auto remaining = static_cast<std::size_t>(length);
    const std::size_t used = context.total[0] % md5BlockLength;
    const std::uint64_t total = totalBytes(context) + remaining;
    context.total[0] = std::uint32_t(total);
    context.total[1] = std::uint32_t(total >> 32);

    if (used != 0) {
        const std::size_t take = std::min(remaining, md5BlockLength - used);
        std::memcpy(context.buffer + used, input, take);
        input += take;
        remaining -= take;
        if (used + take < md5BlockLength) {
            return;
        }
        transform(context.state, context.buffer, 1);
    }
    const std::size_t blocks = remaining / md5BlockLength;
    transform(context.state, input, blocks);
    input += blocks * md5BlockLength;
    remaining -= blocks * md5BlockLength;
    std::memcpy(context.buffer, input, remaining);
}

void md5Final(MD5_CONTEXT& context, std::uint8_t output[md5DigestLength]) {
    const std::uint64_t bits = totalBytes(context) * 8;
    std::uint8_t padding[md5BlockLength + 8] = {0x80};
    const std::size_t used = context.total[0] % md5BlockLength;
    const std::size_t padLength = used < 56 ? 56 - used : 120 - used;
    for (int i = 0; i < 8; ++i) {
        padding[padLength + i] = std::uint8_t(bits >> (8 * i));
    }
    md5Update(context, padding, std::ptrdiff_t(padLength + 8));
    for (int i = 0; i < 4; ++i) {
        store32(output + 4 * i, context.state[i]);
    }
}

void md5(const void* bytes, std::ptrdiff_t length, std::uint8_t output[md5DigestLength]) {
    MD5_CONTEXT context;
    md5Init(context);
    md5Update(context, bytes, length);
    md5Final(context, output);
    md5Wipe(context);
}

}  // namespace vok
