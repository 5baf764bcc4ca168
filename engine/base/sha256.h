// SHA-256 of a stream of bytes, fed piece by piece as they are read.
//
//     Sha256 digest;                       // started
//     sha256_add(digest, bytes, n);        // as often as there are pieces
//     char hex[kSha256HexLength + 1];
//     sha256_hex(digest, hex);             // the 64 lower-case hex digits
//
// The blocks of 64 bytes are compressed by the processor's SHA instructions
// where it has them (x86 with the SHA extensions), by plain code elsewhere;
// both give the same digest.
#pragma once

#include <cstddef>
#include <cstdint>

struct Sha256 {
    uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint64_t length = 0;    // bytes added
    uint8_t pending[64] = {};  // the bytes of a block not yet whole
    size_t pending_used = 0;
};

constexpr size_t kSha256HexLength = 64;

void sha256_add(Sha256& digest, const void* bytes, size_t n);
// Finishes a copy of the digest (the digest itself may go on) and writes its
// 64 hex digits and a NUL to `hex`.
void sha256_hex(const Sha256& digest, char* hex);
// The 32 bytes of the finished digest.
void sha256_bytes(const Sha256& digest, uint8_t* out);

// The two compressions of whole blocks, for the tests: the plain one, and
// the processor's (1 when it has the instructions and the blocks were
// compressed, 0 when it has none).
void sha256_blocks_plain(uint32_t* state, const uint8_t* blocks, size_t count);
int sha256_blocks_by_processor(uint32_t* state, const uint8_t* blocks, size_t count);
