/*
 * Computes HMAC-MD5 on one MD5_CONTEXT: init XORs the key into ipad and opad, keeps both in the
 * context and starts the inner hash with ipad; update feeds message bytes; final closes the inner
 * hash and hashes opad followed by that digest. Calls must run init, any updates, then final.
 */
#include "vok/md5.h"

#include <algorithm>
#include <iterator>
#include <string.h>  // explicit_bzero

namespace vok {

void hmacMd5Init(MD5_CONTEXT& context, const void* key, std::ptrdiff_t keyLength) {
    std::uint8_t keyDigest[md5DigestLength];
    auto keyBytes = static_cast<const std::uint8_t*>(key);
    std::size_t length = keyLength > 0 ? static_cast<std::size_t>(keyLength) : 0;
    if (length > md5BlockLength) {
        // A key over one block becomes its 16-byte digest; a 100-byte key thus leaves pad bytes 16
        // to 63 at 0x36 and 0x5C. A non-positive length counts as an empty key.
        md5(key, keyLength, keyDigest);
        keyBytes = keyDigest;
        length = md5DigestLength;
    }
    std::fill(std::begin(context.ipad), std::end(context.ipad), std::uint8_t(0x36));
    std::fill(std::begin(context.opad), std::end(context.opad), std::uint8_t(0x5C));
    for (std::size_t i = 0; i < length; ++i) {
        context.ipad[i] ^= keyBytes[i];
        context.opad[i] ^= keyBytes[i];
    }
    // The digest stands in for the key, so it is cleared.
    explicit_bzero(keyDigest, sizeof keyDigest);
    md5Init(context);
    md5Update(context, context.ipad, md5BlockLength);
}

void hmacMd5Update(MD5_CONTEXT& context, const void* bytes, std::ptrdiff_t length) {
    md5Update(context, bytes, length);
}

void hmacMd5Final(MD5_CONTEXT& context, std::uint8_t output[md5DigestLength]) {
    std::uint8_t inner[md5DigestLength];
    md5Final(context, inner);
    // The context is restarted for the outer hash but still supplies opad.
    md5Init(context);
    md5Update(context, context.opad, md5BlockLength);
    md5Update(context, inner, md5DigestLength);
    md5Final(context, output);
    explicit_bzero(inner, sizeof inner);
}

void hmacMd5(const void* key, std::ptrdiff_t keyLength, const void* bytes, std::ptrdiff_t length,
             std::uint8_t output[md5DigestLength]) {
    MD5_CONTEXT context;
    hmacMd5Init(context, key, keyLength);
    hmacMd5Update(context, bytes, length);
    hmacMd5Final(context, output);
    // The context still holds the key-derived pads after final.
    md5Wipe(context);
}

}  // namespace vok
