// SHA-256: the plain compression of the standard's rounds, and the same
// rounds by the x86 SHA instructions where the processor has them.
#include "base/sha256.h"

#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && !defined(VARN_SCALAR) && (defined(__GNUC__) || defined(__clang__))
// The intrinsics, the target attribute and cpuid.h are taken in the GNU-style form, hence the
// compiler test. VARN_SCALAR turns this path off on x86 too.
#define VARN_SHA_INSTRUCTIONS 1
#include <cpuid.h>
#include <immintrin.h>
#else
#define VARN_SHA_INSTRUCTIONS 0
#endif

namespace {

// Round t adds entry t. The instruction path loads entries 4 * group to 4 * group + 3 at once, so
// the order matters to both compressions.
constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be 1 to 31, as a shift by 32 is undefined; the rounds use 2 to 25.
inline uint32_t rotate_right(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Each byte is widened before its shift, so a first byte of 0x80 or more never reaches the sign
// bit of an int.
inline uint32_t big_endian_word(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

#if VARN_SHA_INSTRUCTIONS

// The processor has the SHA instructions and the SSSE3 and SSE4.1 ones the
// rounds use around them.  (A processor emulator may offer fewer than the
// processor under it: it is asked, not the machine.)
bool processor_has_sha() {
    // The processor is asked once per process; the initialisation of a local static is
    // thread-safe, so runs in several threads may arrive here together.
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
        const bool ssse3 = (c >> 9) & 1, sse41 = (c >> 19) & 1;
        // Leaf 7 may be read only if the processor reports it; its EBX bit 29 is the SHA flag.
        if (__get_cpuid_max(0, nullptr) < 7) return false;
        __cpuid_count(7, 0, a, b, c, d);
        return ssse3 && sse41 && ((b >> 29) & 1);
    }();
    return has;
}

// Four rounds at a time: the state as the instructions hold it (ABEF and
// CDGH), the message words of each four rounds made from the sixteen before
// them by the schedule instructions.
[[gnu::target("sha,ssse3,sse4.1")]] void blocks_by_instructions(uint32_t* state, const uint8_t* blocks,
                                                                 size_t count) {
    // Reverses the bytes within each 32-bit lane, as message words are big-endian and the lanes
    // little-endian.
    const __m128i byte_order = _mm_set_epi64x(0x0c0d0e0f08090a0bll, 0x0405060700010203ll);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    // Names list the highest lane first, so the loaded a, b, c, d is dcba. 0xB1 swaps neighbours
    // (cdab) and 0x1B reverses all four (efgh); the alignr then joins ab to ef, and the blend cd
    // to gh.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abef_before = abef, cdgh_before = cdgh;
        __m128i words[4];
        for (int group = 0; group < 16; ++group) {
            __m128i w;
            if (group < 4) {
                w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * group)),
                                     byte_order);
            } else {
                // W[t-16] + s0(W[t-15]), + W[t-7], + s1(W[t-2]).
                const __m128i w16 = words[group % 4], w12 = words[(group + 1) % 4];
                // The ring slot about to be overwritten is the oldest. Group 5 makes W[20..23]
                // from w16 = W[4..7], w12 = W[8..11], w8 = W[12..15] and w4 = W[16..19].
                const __m128i w8 = words[(group + 2) % 4], w4 = words[(group + 3) % 4];
                w = _mm_sha256msg1_epu32(w16, w12);
                // The alignr picks W[t-7] for each lane, W[13..16] in group 5. This sum must come
                // before msg2, which needs it to finish the first two new words, on which the last
                // two depend.
                w = _mm_add_epi32(w, _mm_alignr_epi8(w4, w8, 4));
                w = _mm_sha256msg2_epu32(w, w4);
            }
            words[group % 4] = w;
            __m128i k_and_w = _mm_add_epi32(
                w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * group)));
            // Each instruction does two rounds and returns the new ABEF, while the old ABEF serves
            // as the new CDGH. The two variables therefore trade roles here and are back in their
            // own after the second call.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k_and_w);
            // Brings the upper two sums down, as the instruction reads only the low two lanes.
            k_and_w = _mm_shuffle_epi32(k_and_w, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, k_and_w);
        }
        abef = _mm_add_epi32(abef, abef_before);
        cdgh = _mm_add_epi32(cdgh, cdgh_before);
    }
    // Undoes the reordering at the start: feba and dchg recombine into dcba and hgfe, the layout
    // that the plain code and finish read.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), hgfe);
}

#endif

void compress(uint32_t* state, const uint8_t* blocks, size_t count) {
#if VARN_SHA_INSTRUCTIONS
    if (processor_has_sha()) {
        blocks_by_instructions(state, blocks, count);
        return;
    }
#endif
    sha256_blocks_plain(state, blocks, count);
}

// The digest of everything added, with the standard's padding: a 1 bit,
// zeros, and the length in bits as 64 bits.
void finish(const Sha256& digest, uint32_t* state) {
    // Works on a copy of the state, so the digest can take more bytes afterwards.
    std::memcpy(state, digest.state, sizeof digest.state);
    uint8_t tail[128] = {};
    std::memcpy(tail, digest.pending, digest.pending_used);
    // There is always room for this byte, because sha256_add leaves at most 63 bytes pending.
    tail[digest.pending_used] = 0x80;
    // 55 pending bytes plus the marker and the length fill one block exactly; 56 need a second.
    const size_t blocks = digest.pending_used + 1 + 8 <= 64 ? 1 : 2;
    const uint64_t bits = digest.length * 8;
    // Writes the length big-endian, its lowest byte last in the final block.
    for (int i = 0; i < 8; ++i) tail[64 * blocks - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    compress(state, tail, blocks);
}

}  // namespace

void sha256_blocks_plain(uint32_t* state, const uint8_t* blocks, size_t count) {
    for (; count > 0; --count, blocks += 64) {
        // The message schedule as a ring of the last sixteen words.
        uint32_t w[16];
        for (int t = 0; t < 16; ++t) w[t] = big_endian_word(blocks + 4 * t);
        uint32_t v[8];
        std::memcpy(v, state, sizeof v);
        // Round t with the eight working variables renamed rather than moved:
        // a is v[(8 - t) % 8], b the one after it, and so on; eight rounds
        // bring the names back.
#pragma GCC unroll 64
        for (int t = 0; t < 64; ++t) {
            if (t >= 16) {
                const uint32_t w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
                const uint32_t s0 = rotate_right(w15, 7) ^ rotate_right(w15, 18) ^ (w15 >> 3);
                const uint32_t s1 = rotate_right(w2, 17) ^ rotate_right(w2, 19) ^ (w2 >> 10);
                // The slot still holds W[t-16], so adding in place completes the sum. At t = 16,
                // w[0] takes in w[1], w[9] and w[14].
                w[t & 15] += s0 + w[(t - 7) & 15] + s1;
            }
            // In round 1, a is v[7], the h that round 0 overwrote with its result, and b is v[0],
            // the former a.
            uint32_t& a = v[(8 - t % 8) % 8];
            uint32_t& b = v[(9 - t % 8) % 8];
            uint32_t& c = v[(10 - t % 8) % 8];
            uint32_t& d = v[(11 - t % 8) % 8];
            uint32_t& e = v[(12 - t % 8) % 8];
            uint32_t& f = v[(13 - t % 8) % 8];
            uint32_t& g = v[(14 - t % 8) % 8];
            uint32_t& h = v[(15 - t % 8) % 8];
            const uint32_t s1 = rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25);
            const uint32_t choice = g ^ (e & (f ^ g));
            const uint32_t t1 = h + s1 + choice + kRoundConstants[t] + w[t & 15];
            const uint32_t s0 = rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22);
            const uint32_t majority = (a & b) | (c & (a | b));
            // d becomes the next round's e: v[3] is d in round 0 and e in round 1.
            d += t1;
            h = t1 + s0 + majority;  // the next round's a
        }
        for (int i = 0; i < 8; ++i) state[i] += v[i];
    }
}

int sha256_blocks_by_processor(uint32_t* state, const uint8_t* blocks, size_t count) {
#if VARN_SHA_INSTRUCTIONS
    if (processor_has_sha()) {
        blocks_by_instructions(state, blocks, count);
        return 1;
    }
#endif
    (void)state;
    (void)blocks;
    (void)count;
    // The state is untouched here, so a caller can tell "not done" from a result.
    return 0;
}

void sha256_add(Sha256& digest, const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    digest.length += n;
    if (digest.pending_used > 0) {
        // Tops up the pending block first. With 60 bytes pending and 10 added, 4 complete the
        // block and 6 become the new pending bytes.
        const size_t take = n < 64 - digest.pending_used ? n : 64 - digest.pending_used;
        std::memcpy(digest.pending + digest.pending_used, p, take);
        digest.pending_used += take;
        p += take;
        n -= take;
        if (digest.pending_used < 64) return;
        compress(digest.state, digest.pending, 1);
        digest.pending_used = 0;
    }
    if (n >= 64) {
        // Whole blocks are compressed straight from the caller's memory, without passing through
        // pending.
        compress(digest.state, p, n / 64);
        p += n / 64 * 64;
        n %= 64;
    }
    if (n > 0) std::memcpy(digest.pending, p, n);
    // Below 64 again, as finish and the next call require.
    digest.pending_used = n;
}

void sha256_bytes(const Sha256& digest, uint8_t* out) {
    uint32_t state[8];
    finish(digest, state);
    // Writes each state word highest byte first, 32 bytes in all.
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<uint8_t>(state[i] >> (24 - 8 * k));
}

// hex must have room for 65 characters, the NUL included.
void sha256_hex(const Sha256& digest, char* hex) {
    uint8_t bytes[32];
    sha256_bytes(digest, bytes);
    constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) {
        hex[2 * i] = kDigits[bytes[i] >> 4];
        hex[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    hex[kSha256HexLength] = '\0';
}
