/*
 * Checks vok's MD5 and HMAC-MD5 against known digests, both in one call and through a context. The
 * context is fed by md5Init, any number of md5Update calls and md5Final, or by hmacMd5Init,
 * hmacMd5Update and hmacMd5Final. Digests are compared as lowercase hex. md5File is tested on
 * files written to a temporary directory, together with its return codes for a file that does not
 * exist and for a stream that cannot be read.
 */
#include "vok/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "TemporaryDirectory.h"
#include "vok/STRING.h"

namespace {

// Each byte becomes two lowercase hex digits, so 0x0b gives "0b" and a digest gives 32 characters.
// The buffer of 3 holds the two digits plus snprintf's NUL.
std::string hex(const std::uint8_t (&digest)[vok::md5DigestLength]) {
    std::string text;
    for (std::uint8_t byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// Lengths are passed as signed std::ptrdiff_t, the type every md5 and hmac call here takes.
std::string md5Hex(const std::string& input) {
    std::uint8_t digest[vok::md5DigestLength];
    vok::md5(input.data(), std::ptrdiff_t(input.size()), digest);
    return hex(digest);
}

// Among the padding cases, 55 bytes plus the 0x80 marker and the 8-byte length fill exactly one
// 64-byte block, while 56 bytes need a second block.
struct DigestCase {
    std::string input;
    const char* digest;
};

// The test suite of RFC 1321, then lengths around the padding boundary
// (1 to 64 padding bytes), a block multiple and a long input.
const std::vector<DigestCase> kDigestCases = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
    {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
};

// The failure message names the length, because inputs such as a million letters are too long to
// print.
TEST(Md5, KnownDigests) {
    for (const auto& c : kDigestCases) {
        EXPECT_EQ(md5Hex(c.input), c.digest) << "length " << c.input.size();
    }
}

// Feeding the input in two pieces, split anywhere, must give the one-shot digest:
// this walks every path through the partly filled buffer.
TEST(Md5, SplitUpdatesMatchOneShot) {
    // Each letter is 'A' + (i * 7 % 26), so the letters cycle A, H, O, and so on, and a byte
    // hashed in the wrong place changes the digest. 200 bytes are three 64-byte blocks and 8 more.
    std::string input;
    for (int i = 0; i < 200; ++i) {
        input += char('A' + i * 7 % 26);
    }
    const std::string expected = md5Hex(input);
    // Split 0 and split 200 each pass one empty piece. ASSERT stops at the first failing split
    // rather than reporting every split after it.
    for (std::size_t split = 0; split <= input.size(); ++split) {
        vok::MD5_CONTEXT context;
        vok::md5Init(context);
        vok::md5Update(context, input.data(), std::ptrdiff_t(split));
        vok::md5Update(context, input.data() + split, std::ptrdiff_t(input.size() - split));
        std::uint8_t digest[vok::md5DigestLength];
        vok::md5Final(context, digest);
        ASSERT_EQ(hex(digest), expected) << "split at " << split;
    }
}

// Lengths 0 and -5 must leave the context unchanged, so the digest equals that of the 150 bytes
// alone, fed one byte at a time across two block ends.
TEST(Md5, ByteByByteAndNonPositiveLengths) {
    const std::string input(150, 'q');
    vok::MD5_CONTEXT context;
    vok::md5Init(context);
    for (char c : input) {
        vok::md5Update(context, &c, 1);
        vok::md5Update(context, &c, 0);
        vok::md5Update(context, &c, -5);
    }
    std::uint8_t digest[vok::md5DigestLength];
    vok::md5Final(context, digest);
    EXPECT_EQ(hex(digest), md5Hex(input));
}

// The byte count is kept in two words; the low word must carry into the high one.
TEST(Md5, ByteCountCarriesIntoHighWord) {
    vok::MD5_CONTEXT context;
    vok::md5Init(context);
    // The low word starts 16 short of wrapping: 0xFFFFFFF0 + 32 = 0x1_00000010, so the low word
    // keeps 0x10 and the high word gets the carry of 1.
    context.total[0] = 0xFFFFFFF0u;
    const std::string input(32, 'x');
    vok::md5Update(context, input.data(), std::ptrdiff_t(input.size()));
    EXPECT_EQ(context.total[0], 0x10u);
    EXPECT_EQ(context.total[1], 1u);
}

// Keys of 64 bytes fit one block and are used as they are; the 65-byte and 80-byte keys are longer
// than a block and are hashed first, as HMAC requires.
struct HmacCase {
    std::string key;
    std::string data;
    const char* digest;
};

// RFC 2202 test cases 1 to 7, plus keys of exactly one block and one byte more.
const std::vector<HmacCase> kHmacCases = {
    {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
    {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
    {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
    {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
     std::string(50, '\xcd'), "697eaf0aca3a3aea3a75164746ffaa79"},
    {std::string(16, '\x0c'), "Test With Truncation", "56461ef2342edc00f9bab995690efd4c"},
    {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
     "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
    {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
     "6f630fad67cda0ee1fb1f562db3aa53e"},
    {std::string(64, '\xaa'), "data", "f9e83f610d02abfd97e2795ed3daf12a"},
    {std::string(65, '\xaa'), "data", "8db2b455985deda9033f76fe5bd895f3"},
};

TEST(HmacMd5, Rfc2202Vectors) {
    for (const auto& c : kHmacCases) {
        std::uint8_t digest[vok::md5DigestLength];
        vok::hmacMd5(c.key.data(), std::ptrdiff_t(c.key.size()), c.data.data(), std::ptrdiff_t(c.data.size()), digest);
        EXPECT_EQ(hex(digest), c.digest) << "key length " << c.key.size() << ", data " << c.data;
    }
}

TEST(HmacMd5, StepwiseMatchesOneShot) {
    // Feeding the data one byte at a time after hmacMd5Init with the key must give the same
    // digests as the one-call function.
    for (const auto& c : kHmacCases) {
        vok::MD5_CONTEXT context;
        vok::hmacMd5Init(context, c.key.data(), std::ptrdiff_t(c.key.size()));
        for (char byte : c.data) {
            vok::hmacMd5Update(context, &byte, 1);
        }
        std::uint8_t digest[vok::md5DigestLength];
        vok::hmacMd5Final(context, digest);
        EXPECT_EQ(hex(digest), c.digest) << "key length " << c.key.size();
    }
}

// A private directory holding the files to digest.
class Md5File : public ::testing::Test {
protected:
    // Writes the content to the named file in the directory and returns that file's name in the
    // vok::STRING form md5File takes.
    vok::STRING write(const char* name, const std::string& content) const {
        writeFile(directory.path(name), content);
        return directory.string(name);
    }

    TemporaryDirectory directory;
};

TEST_F(Md5File, DigestsWholeFilesAcrossReadPieces) {
    // 3000 bytes of i * 31 % 251 give varied values for a file read in several pieces; the empty
    // file, 3 bytes and 1024 bytes cover the small sizes.
    std::string large;
    for (int i = 0; i < 3000; ++i) {
        large += char(i * 31 % 251);
    }
    for (const std::string& content : {std::string(), std::string("abc"), std::string(1024, 'z'), large}) {
        std::uint8_t digest[vok::md5DigestLength];
        // A return of 0 means the file was read and digested.
        EXPECT_EQ(vok::md5File(write("input.bin", content), digest), 0);
        EXPECT_EQ(hex(digest), md5Hex(content)) << "length " << content.size();
    }
}

TEST_F(Md5File, MissingFileLeavesTheOutputAlone) {
    std::uint8_t digest[vok::md5DigestLength];
    // Filling with 0xA5 makes any write visible: for a file that does not exist, md5File returns 1
    // and leaves every byte as it was.
    std::fill(std::begin(digest), std::end(digest), std::uint8_t(0xA5));
    EXPECT_EQ(vok::md5File(directory.string("missing"), digest), 1);
    for (std::uint8_t byte : digest) {
        EXPECT_EQ(byte, 0xA5);
    }
}

TEST_F(Md5File, ReadErrorIsReported) {
    // A directory opens as a stream on this platform but every read fails.
    std::uint8_t digest[vok::md5DigestLength];
    // 2 is the code for a stream that opened but could not be read.
    EXPECT_EQ(vok::md5File(vok::STRING(directory.getRoot().c_str()), digest), 2);
}

}  // namespace
