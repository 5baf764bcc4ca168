// SHA-256 against the standard's own examples, fed whole and in pieces of
// every size, and the processor's rounds against the plain ones.
#include "engine/base/sha256.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds the message in a single sha256_add call, so its result can serve as the reference for
// digests built piece by piece. The extra character in the buffer holds the terminating NUL that
// the conversion to std::string relies on.
std::string hex_of(const std::string& bytes) {
    Sha256 digest;
    sha256_add(digest, bytes.data(), bytes.size());
    char hex[kSha256HexLength + 1];
    sha256_hex(digest, hex);
    return hex;
}

TEST(Sha256, ExamplesOfTheStandard) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 448 bits: the length no longer fits the first padded block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Cut to 20 characters so that a failure does not print the million-letter message.
        SCOPED_TRACE(c.message.substr(0, 20));
        EXPECT_EQ(hex_of(c.message), c.digest);
    }
}

TEST(Sha256, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
    std::string bytes(1000, '\0');
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (char& c : bytes) c = static_cast<char>(random());
    // Padding adds one byte and an 8-byte length: 55 + 1 + 8 = 64 just fills a block, while 56
    // spills into another. 119 and 120 are the same edge one block later.
    for (size_t total : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        const std::string whole = hex_of(bytes.substr(0, total));
        // Up to 130, so that a piece can be shorter than a 64-byte block, end on its edge or span
        // two. For a total of 0 nothing is added, and the untouched digest must match one fed zero
        // bytes.
        for (size_t piece = 1; piece <= 130; ++piece) {
            SCOPED_TRACE(std::to_string(total) + " bytes in pieces of " + std::to_string(piece));
            Sha256 digest;
            for (size_t at = 0; at < total; at += piece)
                sha256_add(digest, bytes.data() + at, std::min(piece, total - at));
            char hex[kSha256HexLength + 1];
            sha256_hex(digest, hex);
            ASSERT_EQ(std::string(hex), whole);
            // Counted in bytes, and unchanged by the sha256_hex call above.
            EXPECT_EQ(digest.length, total);
        }
    }
}

TEST(Sha256, FinishingLeavesTheDigestToGoOn) {
    Sha256 digest;
    sha256_add(digest, "ab", 2);
    char hex[kSha256HexLength + 1];
    sha256_hex(digest, hex);
    // Continues after a finished digest: had the padding for "ab" stayed in the state, the result
    // would not be that of "abc".
    sha256_add(digest, "c", 1);
    sha256_hex(digest, hex);
    EXPECT_STREQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, ProcessorRoundsAreThePlainOnes) {
    std::vector<uint8_t> blocks(64 * 37);
    std::mt19937 random(11);
    for (uint8_t& b : blocks) b = static_cast<uint8_t>(random());
    uint32_t plain[8], processor[8];
    // Both copies start from a new digest's state, since each function updates its array in place.
    const Sha256 start;
    std::memcpy(plain, start.state, sizeof plain);
    std::memcpy(processor, start.state, sizeof processor);
    sha256_blocks_plain(plain, blocks.data(), 37);
    // A false return means no rounds were run, so there is nothing to compare.
    if (!sha256_blocks_by_processor(processor, blocks.data(), 37))
        GTEST_SKIP() << "this processor has no SHA instructions";
    for (int i = 0; i < 8; ++i) EXPECT_EQ(processor[i], plain[i]) << i;
}

}  // namespace
