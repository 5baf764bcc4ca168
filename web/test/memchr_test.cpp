// The page's memchr (web/memchr.cpp) against a byte-by-byte search: every
// start within two 16-byte blocks, every length up to five blocks, the byte
// sought at every place, before the range and behind it, and a range that
// ends with the module's memory.  Built with emscripten beside the programs;
// prints what differs and exits 1 then.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const void* plain_memchr(const void* src, int c, size_t n) {
    const auto* s = static_cast<const unsigned char*>(src);
    for (size_t i = 0; i < n; ++i)
        if (s[i] == static_cast<unsigned char>(c)) return s + i;
    return nullptr;
}

int failures = 0;

void check(const unsigned char* s, int c, size_t n, const char* what) {
    const void* got = std::memchr(s, c, n);
    const void* want = plain_memchr(s, c, n);
    if (got != want && failures++ < 20) {
        std::printf("%s: start %% 16 = %u, length %zu, byte %d: got %td, want %td\n", what,
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(s) & 15), n, c,
                    got ? static_cast<const unsigned char*>(got) - s : -1,
                    want ? static_cast<const unsigned char*>(want) - s : -1);
    }
}

alignas(16) unsigned char area[256];

}  // namespace

int main() {
    // The byte sought as memchr takes it: a char, an int above 127, negative.
    const int wanted[] = {'\n', 0, 0xe9, -23, 0xff, -1};
    for (int c : wanted) {
        const unsigned char b = static_cast<unsigned char>(c);
        const unsigned char other = static_cast<unsigned char>(b ^ 0x5a);
        for (size_t start = 16; start < 48; ++start) {
            for (size_t n = 0; n <= 80; ++n) {
                unsigned char* s = area + start;
                std::memset(area, other, sizeof area);
                check(s, c, n, "not there");
                // Just outside the range, both ends: must not be found.
                s[-1] = b;
                if (start + n < sizeof area) s[n] = b;
                check(s, c, n, "outside");
                for (size_t at = 0; at < n; ++at) {
                    s[at] = b;
                    check(s, c, n, "inside");
                    if (at + 1 < n) {  // a second one behind it: the first is found
                        s[at + 1] = b;
                        check(s, c, n, "twice");
                        s[at + 1] = other;
                    }
                    s[at] = other;
                }
            }
        }
    }
    // The last bytes of the module's memory: the search must not read past it.
    auto* end = reinterpret_cast<unsigned char*>(__builtin_wasm_memory_size(0) * 65536);
    for (size_t n = 1; n <= 20; ++n) {
        unsigned char* s = end - n;
        std::memset(s, 'a', n);
        check(s, '\n', n, "memory end, not there");
        s[n - 1] = '\n';
        check(s, '\n', n, "memory end, last byte");
    }
    if (failures) std::printf("%d searches differ\n", failures);
    else std::printf("memchr: every search agrees\n");
    return failures ? 1 : 0;
}
