// MD5 message digest (RFC 1321) and the keyed HMAC-MD5 (RFC 2104).
// Contexts are owned by the caller and keep no hidden state, so every
// function may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vok {

class STRING;

inline constexpr std::size_t md5DigestLength = 16;
inline constexpr std::size_t md5BlockLength = 64;

struct MD5_CONTEXT {
    std::uint32_t total[2];               // bytes processed, low word first
    std::uint32_t state[4];               // A, B, C, D
    std::uint8_t buffer[md5BlockLength];  // input not yet processed
    std::uint8_t ipad[md5BlockLength];    // HMAC: key XOR 0x36
    std::uint8_t opad[md5BlockLength];    // HMAC: key XOR 0x5C
};

// Overwrites the context in a way the optimiser may not drop.
void md5Wipe(MD5_CONTEXT& context);

void md5Init(MD5_CONTEXT& context);
// A length of 0 or below adds nothing.
void md5Update(MD5_CONTEXT& context, const void* bytes, std::ptrdiff_t length);
void md5Final(MD5_CONTEXT& context, std::uint8_t output[md5DigestLength]);
void md5(const void* bytes, std::ptrdiff_t length, std::uint8_t output[md5DigestLength]);

// Digest of a whole file: 0 done, 1 the file cannot be opened (output untouched),
// 2 a read error happened (output holds the digest of what was read).
int md5File(const STRING& path, std::uint8_t output[md5DigestLength]);

// A key longer than one block is first replaced by its digest.
void hmacMd5Init(MD5_CONTEXT& context, const void* key, std::ptrdiff_t keyLength);
void hmacMd5Update(MD5_CONTEXT& context, const void* bytes, std::ptrdiff_t length);
void hmacMd5Final(MD5_CONTEXT& context, std::uint8_t output[md5DigestLength]);
void hmacMd5(const void* key, std::ptrdiff_t keyLength, const void* bytes, std::ptrdiff_t length,
             std::uint8_t output[md5DigestLength]);

}  // namespace vok
