// Block-wise reading of text files with the line semantics of a text-mode
// line read: CR before LF dropped, Ctrl-Z ends the input, pieces of at most a
// given size that keep their line feed.
//
// The block holds the bytes as read, cut at a Ctrl-Z.  A CR can only be
// dropped where a line feed follows, and the first line feed of the rest ends
// the piece being looked for, so at most one CR is dropped per piece: the one
// just before its line feed.  It is dropped when the piece is delivered, by
// moving the line feed onto it, and the text is never moved for it.
#include "input/line_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/folder.h"
#include "base/simd.h"
#include "base/thread_local.h"
#include "run/fatal.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;
// The block of a file smaller than a block holds all of it, but is never
// smaller than this: twice the longest piece any caller asks for.
constexpr size_t kSmallBlock = 1 << 13;
// A range reader's block holds a chunk of a run on several threads (about a
// block) and the line that it ends with.
constexpr size_t kRangeBlock = kBlockSize + (1 << 16);
constexpr char kCtrlZ = 26;

// The size of a reader's first block: a plain file shorter than a block gets
// one that holds it whole (a status file, a lookup list), so that reading it
// takes little memory; the way out of a run that ran out of memory reads one.
size_t first_block_size(FILE* file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) >= kBlockSize)
        return kBlockSize;
    return std::max(static_cast<size_t>(info.st_size) + 1, kSmallBlock);
}

// A block of `size` bytes for the reader; 0 without memory for it (noted,
// and the reader then fails as a read does).
int take_block(LineReader& r, size_t size) {
    char* block = static_cast<char*>(std::realloc(r.block, size + kReaderPadding));
    if (block == nullptr) {
        r.failed = true;
        return memory_exhausted();
    }
    r.block = block;
    r.capacity = size;
    return 1;
}

// Reads up to n bytes of a range reader's file at its read offset into
// `to`: past the range's expected end a small step at a time.  0 at the end
// of the file or when the read failed (noted).
size_t read_range(LineReader& r, char* to, size_t n) {
    const uint64_t left = r.expected_end > r.read_offset ? r.expected_end - r.read_offset : 0;
    if (left != 0 && left < n) n = static_cast<size_t>(left);
    if (left == 0 && n > kSmallBlock) n = kSmallBlock;
    for (;;) {
        const ssize_t got = pread(r.range_fd, to, n, static_cast<off_t>(r.read_offset));
        if (got >= 0) {
            r.read_offset += static_cast<uint64_t>(got);
            return static_cast<size_t>(got);
        }
        if (errno != EINTR) {
            r.failed = true;
            return 0;
        }
    }
}

// Reads more of the file after the undelivered bytes.  Returns 0 when nothing
// more can come (end of file, Ctrl-Z seen, or a failure).
int refill(LineReader& r) {
    if (r.at_end || r.failed) return 0;
    if (r.block == nullptr && !take_block(r, r.range_fd >= 0 ? kRangeBlock : first_block_size(r.file))) return 0;
    // Move what is left to the front.
    size_t left = r.end - r.pos;
    if (r.pos > 0 && left > 0) std::memmove(r.block, r.block + r.pos, left);
    r.block_offset += r.pos;
    r.pos = 0;
    r.end = left;
    // A small file that grew while it was read gets a whole block.
    if (left > r.capacity / 2 && r.capacity < kBlockSize && !take_block(r, kBlockSize)) return 0;
    size_t got = r.range_fd >= 0 ? read_range(r, r.block + r.end, r.capacity - r.end)
                                  : std::fread(r.block + r.end, 1, r.capacity - r.end, r.file);
    if (got == 0) {
        if (r.range_fd < 0 && std::ferror(r.file)) r.failed = true;
        else if (!r.failed) r.file_ended = true;
        r.at_end = true;
        return 0;
    }
    if (r.digest != nullptr) sha256_add(*r.digest, r.block + r.end, got);
    // The input ends at the first Ctrl-Z.
    if (const void* z = std::memchr(r.block + r.end, kCtrlZ, got)) {
        got = static_cast<size_t>(static_cast<const char*>(z) - (r.block + r.end));
        r.at_end = true;
    }
    r.end += got;
    // The padding behind the bytes (see reader_buffered).
    std::memset(r.block + r.end, 0, kReaderPadding);
    return 1;
}

}  // namespace

int reader_open(LineReader& reader, std::string_view name) {
    reader_close(reader);
    reader.name.set(name);
    reader.file = name.empty() ? nullptr : folder_fopen(name, "rb");
    if (reader.file == nullptr && errno == ENOMEM) memory_exhausted();
    return reader.file != nullptr;
}

void reader_attach(LineReader& reader, FILE* file, std::string_view name) {
    reader_close(reader);
    reader.name.set(name);
    reader.file = file;
}

void reader_open_range(LineReader& reader, int fd, uint64_t offset, uint64_t expected_end, std::string_view name) {
    if (reader.file) std::fclose(reader.file);
    reader.file = nullptr;
    reader.name.set(name);
    reader.range_fd = fd;
    reader.pos = reader.end = 0;
    reader.at_end = reader.failed = reader.stopped = false;
    reader.block_offset = reader.piece_offset = reader.read_offset = offset;
    reader.expected_end = expected_end;
    reader.stop_offset = UINT64_MAX;
}

void reader_close(LineReader& reader) {
    if (reader.file) std::fclose(reader.file);
    std::free(reader.block);
    reader.file = nullptr;
    reader.block = nullptr;
    reader.pos = reader.end = reader.capacity = 0;
    reader.at_end = reader.failed = reader.stopped = reader.file_ended = false;
    reader.block_offset = reader.piece_offset = reader.read_offset = reader.expected_end = 0;
    reader.range_fd = -1;
    reader.stop_offset = UINT64_MAX;
    reader.digest = nullptr;
}

void reader_rewind(LineReader& reader) {
    if (reader.file == nullptr) return;
    std::rewind(reader.file);
    reader.pos = reader.end = 0;
    reader.at_end = reader.failed = reader.file_ended = false;
    reader.block_offset = reader.piece_offset = 0;
}

ReadResult reader_next_view(LineReader& r, size_t max_piece, std::string_view* piece) {
    *piece = {};
    if (r.file == nullptr && r.range_fd < 0) return kReadEnd;
#if VARN_THREADS
    if (reader_position(r) >= r.stop_offset) {
        r.stopped = true;
        return kReadEnd;
    }
#endif
    if (max_piece > kBlockSize / 2) max_piece = kBlockSize / 2;
    for (;;) {
        char* start = r.block ? r.block + r.pos : nullptr;
        const size_t avail = r.end - r.pos;
        // A line feed at byte max_piece still ends the piece when a dropped
        // CR stands before it, so one byte more than a piece is searched.
        const size_t scan = avail < max_piece + 1 ? avail : max_piece + 1;
        char* lf = scan ? static_cast<char*>(std::memchr(start, '\n', scan)) : nullptr;
        size_t n = 0;     // bytes of the piece
        size_t used = 0;  // bytes of the block it takes (with a dropped CR)
        if (lf != nullptr) {
            const size_t at = static_cast<size_t>(lf - start);
            const bool dropped_cr = at > 0 && start[at - 1] == '\r';
            const size_t line = at - (dropped_cr ? 1 : 0);  // characters before the line feed
            if (line < max_piece) {
                if (dropped_cr) start[at - 1] = '\n';
                n = line + 1;
                used = at + 1;
            } else {
                n = used = max_piece;
            }
        } else if (avail > max_piece || (avail == max_piece && (avail == 0 || start[avail - 1] != '\r'))) {
            // No line feed within reach: a full piece.  (A CR as its last
            // byte might be a dropped one: the next byte decides.)
            n = used = max_piece;
        } else if (!refill(r)) {
            if (r.failed) return kReadFailed;
            n = used = r.end - r.pos;  // the last line, without a line feed
            if (n == 0) return kReadEnd;
            start = r.block + r.pos;
        } else {
            continue;
        }
        r.piece_offset = r.block_offset + r.pos;
        r.pos += used;
        *piece = std::string_view(start, n);
        return kReadLine;
    }
}

ReadResult reader_next(LineReader& r, char* dst, size_t max_piece, size_t* length) {
    std::string_view piece;
    const ReadResult result = reader_next_view(r, max_piece, &piece);
    if (result == kReadLine) {
        std::memcpy(dst, piece.data(), piece.size());
        dst[piece.size()] = '\0';
    }
    *length = piece.size();
    return result;
}

std::string_view reader_buffered(const LineReader& r) {
    if (r.block == nullptr) return {};
    return std::string_view(r.block + r.pos, r.end - r.pos);
}

void reader_skip(LineReader& r, size_t n) { r.pos += n; }

std::string_view reader_fill(LineReader& r) {
    if ((r.file != nullptr || r.range_fd >= 0) && r.pos == r.end) refill(r);
    return reader_buffered(r);
}

namespace {

#if VARN_SSE2
// The line feeds of groups of this many bytes are counted at once: when
// every group holds one, no line within them is as long as 2 * kGroup.
constexpr size_t kGroup = 64 * 31;

// The line feeds in the kGroup bytes at p, 64 bytes a step.
uint64_t line_feeds_in_group(const char* p) {
    const __m128i lf = _mm_set1_epi8('\n');
    auto feeds = [&](size_t i) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), lf);
    };
    // Each byte of the two counts counts to at most 64.
    __m128i a = _mm_setzero_si128(), b = _mm_setzero_si128();
    for (size_t i = 0; i < kGroup; i += 64) {
        a = _mm_sub_epi8(a, _mm_add_epi8(feeds(i), feeds(i + 16)));
        b = _mm_sub_epi8(b, _mm_add_epi8(feeds(i + 32), feeds(i + 48)));
    }
    const __m128i sums = _mm_add_epi64(_mm_sad_epu8(a, _mm_setzero_si128()), _mm_sad_epu8(b, _mm_setzero_si128()));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(sums, 8)));
}
#endif

}  // namespace

size_t count_pieces(PieceCount& c, const char* p, size_t n, size_t from, size_t max_piece) {
    size_t line_start = 0;  // where the line under way starts in p (c.line of its bytes came before p)
    // A line feed at index `at`: the line before it makes one piece, and
    // one more for every max_piece characters (its CR before the line feed
    // is dropped).  True when the count stops there.
    auto line_feed = [&](size_t at) {
        const uint64_t bytes = c.line + (at - line_start);
        const bool cr = at > line_start ? p[at - 1] == '\r' : c.line_ends_with_cr;
        c.pieces += 1 + (bytes - (cr ? 1 : 0)) / max_piece;
        c.line = 0;
        c.line_ends_with_cr = false;
        line_start = at + 1;
        return at >= from;
    };
    size_t i = 0;
#if VARN_SSE2
    // After the first line feed and short of `from` (so that no line feed
    // there stops the count), the lines of whole groups that each hold a
    // line feed are shorter than a piece when a piece is as long as two
    // groups: one piece each.
    if (max_piece >= 2 * kGroup) {
        const void* first = std::memchr(p, '\n', n);
        if (first != nullptr) {
            const size_t at = static_cast<size_t>(static_cast<const char*>(first) - p);
            if (line_feed(at)) return at + 1;
            i = at + 1;
            const size_t limit = from < n ? from : n;
            size_t end = i;
            uint64_t feeds = 0;
            while (end + kGroup <= limit) {
                const uint64_t k = line_feeds_in_group(p + end);
                if (k == 0) break;
                feeds += k;
                end += kGroup;
            }
            if (feeds != 0) {
                c.pieces += feeds;
                while (p[end - 1] != '\n') --end;  // the last group's last line feed
                i = line_start = end;
            }
        }
    }
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 64 <= n; i += 64) {
        uint64_t mask = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
            mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << (16 * k);
        }
        for (; mask != 0; mask &= mask - 1) {
            const size_t at = i + static_cast<size_t>(__builtin_ctzll(mask));
            if (line_feed(at)) return at + 1;
        }
    }
#endif
    for (; i < n; ++i)
        if (p[i] == '\n' && line_feed(i)) return i + 1;
    if (n > line_start) {
        c.line += n - line_start;
        c.line_ends_with_cr = p[n - 1] == '\r';
    }
    return kNoLineEnd;
}

void count_last_pieces(PieceCount& c, size_t max_piece) {
    c.pieces += (c.line + max_piece - 1) / max_piece;
    c.line = 0;
    c.line_ends_with_cr = false;
}

int reader_digest_rest(LineReader& r, char* block, size_t size) {
    if (r.digest == nullptr || r.file == nullptr || r.failed) return 0;
    if (r.file_ended) return 1;
    struct stat info;
    if (fstat(fileno(r.file), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    // The bytes go through a block of their own, so that the undelivered
    // ones stay where they are.
    constexpr size_t kRestBlock = 1 << 16;
    char* const own = block == nullptr ? static_cast<char*>(std::malloc(kRestBlock)) : nullptr;
    if (block == nullptr) {
        if (own == nullptr) return memory_exhausted();
        block = own;
        size = kRestBlock;
    }
    for (;;) {
        const size_t got = std::fread(block, 1, size, r.file);
        if (got == 0) break;
        sha256_add(*r.digest, block, got);
    }
    std::free(own);
    if (std::ferror(r.file)) {
        r.failed = true;  // (the digest is not the file's: it stays so)
        return 0;
    }
    r.file_ended = true;
    return 1;
}

ReadResult reader_read_all(LineReader& r, std::string& text) {
    text.clear();
    if (r.file == nullptr) return kReadEnd;
    for (;;) {
        text.append(r.block ? r.block + r.pos : "", r.end - r.pos);
        r.pos = r.end;
        if (!refill(r)) break;
    }
    // Drop every CR that stands directly before a line feed.
    size_t out = 0;
    for (size_t in = 0; in < text.size(); ++in)
        if (text[in] != '\r' || in + 1 == text.size() || text[in + 1] != '\n') text[out++] = text[in];
    text.resize(out);
    return r.failed ? kReadFailed : kReadEnd;
}
