// Reading text files as the text mode does, in pieces of a given size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/line_reader.h"

namespace {

// The pieces a reader delivers, and where each starts in the file.
std::vector<std::string> pieces(const std::string& bytes, size_t max_piece, std::vector<uint64_t>* offsets = nullptr) {
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    LineReader r;
    reader_attach(r, f, "tmp");
    std::vector<std::string> out;
    std::vector<char> buffer(max_piece + 1);
    size_t length = 0;
    while (reader_next(r, buffer.data(), max_piece, &length) == kReadLine) {
        out.emplace_back(buffer.data(), length);
        if (offsets) offsets->push_back(r.piece_offset);
    }
    reader_close(r);
    return out;
}

using Lines = std::vector<std::string>;

TEST(LineReader, TextModeAndPieces) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t piece;
        Lines want;
    } cases[] = {
        {"lf", "a\nb\n", 10, {"a\n", "b\n"}},
        {"crlf_becomes_lf", "a\r\nb\r\n", 10, {"a\n", "b\n"}},
        {"only_last_cr_dropped", "a\r\r\n", 10, {"a\r\n"}},
        {"lone_cr_kept", "a\rb\n", 10, {"a\rb\n"}},
        {"last_line_without_lf", "a\nbc", 10, {"a\n", "bc"}},
        {"ctrl_z_ends_input", "a\nb\x1a" "c\n", 10, {"a\n", "b"}},
        {"pieces", "abcdefg\n", 3, {"abc", "def", "g\n"}},
        {"piece_exactly_with_lf", "ab\n", 3, {"ab\n"}},
        {"lf_alone_after_full_piece", "abc\n", 3, {"abc", "\n"}},
        {"empty_lines", "\n\r\n", 10, {"\n", "\n"}},
        {"empty_file", "", 10, {}},
        {"nul_byte_kept", std::string("a\0b\n", 4), 10, {std::string("a\0b\n", 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pieces(c.bytes, c.piece), c.want);
    }
}

TEST(LineReader, CrLfAcrossBlockBoundary) {
    // Blocks are 1 MiB: the CR of "abc\r\n" is the last byte of the first block.
    std::string bytes;
    for (int i = 0; i < 262143; ++i) bytes += "abc\n";
    bytes += "abc\r\nend\n";
    ASSERT_EQ(bytes[(1 << 20) - 1], '\r');
    Lines got = pieces(bytes, 4094);
    ASSERT_EQ(got.size(), 262145u);
    EXPECT_EQ(got[262143], "abc\n");
    EXPECT_EQ(got[262144], "end\n");
}

// The pieces worked out from their definition: the text ends at its first
// Ctrl-Z, every CR directly before a line feed is dropped, and each piece runs
// to the first line feed within max_piece characters, or is max_piece long.
// Each piece starts in the file where the one before it ends (a dropped CR
// before its line feed is a byte of the piece).
Lines defined_pieces(const std::string& bytes, size_t max_piece, std::vector<uint64_t>* offsets = nullptr) {
    std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::string kept;
    std::vector<uint64_t> where;  // the file position of each kept character
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            kept += text[i];
            where.push_back(i);
        }
    Lines out;
    for (size_t at = 0; at < kept.size();) {
        size_t lf = kept.find('\n', at);
        size_t n = lf != std::string::npos && lf - at < max_piece ? lf - at + 1 : max_piece;
        n = std::min(n, kept.size() - at);
        out.push_back(kept.substr(at, n));
        if (offsets) offsets->push_back(at == 0 ? 0 : where[at - 1] + 1);
        at += n;
    }
    return out;
}

// Random texts of CRs, line feeds, Ctrl-Zs and NULs, small pieces (a CR LF
// falls on every side of a piece's end), and texts around the 1 MiB block
// size with the read piece of a lookup line: the pieces and where each starts
// in the file.
TEST(LineReader, PiecesAsDefinedOnRandomTexts) {
    std::mt19937 random(2024);
    const std::string alphabet("ab\r\r\n\n\0\x1a", 8);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes(random() % 40, 'a');
        for (char& c : bytes) c = alphabet[random() % (round % 2 ? 7 : 8)];  // half without Ctrl-Z
        size_t piece = 1 + random() % 6;
        std::vector<uint64_t> got_offsets, want_offsets;
        ASSERT_EQ(pieces(bytes, piece, &got_offsets), defined_pieces(bytes, piece, &want_offsets)) << round;
        ASSERT_EQ(got_offsets, want_offsets) << round;
    }
    for (size_t tail : {4093u, 4094u, 4095u, 4096u}) {
        for (const char* line_end : {"\n", "\r\n", "\r\r\n", "\r"}) {
            SCOPED_TRACE(std::to_string(tail) + " " + line_end);
            std::string bytes;
            while (bytes.size() + 37 < (1u << 20) - tail / 2) bytes += "PC,AB1 0AA,somewhere in particular\r\n";
            bytes += std::string(tail, 'x') + line_end + std::string(tail, 'y') + line_end + "z";
            std::vector<uint64_t> got_offsets, want_offsets;
            ASSERT_EQ(pieces(bytes, 4094, &got_offsets), defined_pieces(bytes, 4094, &want_offsets));
            ASSERT_EQ(got_offsets, want_offsets);
        }
    }
}

// The pieces counted over the bytes given in parts of any size are the
// pieces a reader delivers, and a count that stops at the first line feed
// at or after an index stops where the reader's pieces reach it.  Long runs
// without a line feed take the count's 64-byte steps.
TEST(LineReader, CountedPiecesAreThePiecesDelivered) {
    std::mt19937 random(2026);
    const std::string alphabet("ab\r\r\n\n\0\x1a", 8);
    for (int round = 0; round < 4000; ++round) {
        // Short texts of every byte that matters, and long ones of long lines.
        std::string bytes(random() % (round % 3 ? 40 : 400), 'a');
        for (char& c : bytes)
            c = round % 3 ? alphabet[random() % 8] : random() % 40 == 0 ? '\n' : random() % 9 == 0 ? '\r' : 'a';
        const size_t piece = 1 + random() % (round % 3 ? 6 : 90);
        std::vector<uint64_t> offsets;
        const std::vector<std::string> delivered = pieces(bytes, piece, &offsets);
        // The caller cuts the bytes at a Ctrl-Z, as the reader does.
        const std::string input = bytes.substr(0, bytes.find('\x1a'));
        const size_t from = input.empty() ? 0 : random() % (input.size() + 1);
        PieceCount whole, stopped;
        size_t stop = kNoLineEnd;
        for (size_t at = 0; at < input.size();) {
            const size_t n = std::min(input.size() - at, size_t{1} + random() % 100);
            ASSERT_EQ(count_pieces(whole, input.data() + at, n, kNoLineEnd, piece), kNoLineEnd);
            if (stop == kNoLineEnd) {
                const size_t end = count_pieces(stopped, input.data() + at, n, from > at ? from - at : 0, piece);
                if (end != kNoLineEnd) stop = at + end;
            }
            at += n;
        }
        count_last_pieces(whole, piece);
        ASSERT_EQ(whole.pieces, delivered.size()) << round;
        // Where the reader's pieces first end in a line feed at or after `from`.
        size_t want_stop = kNoLineEnd, want_count = delivered.size();
        for (size_t i = 0; i < delivered.size(); ++i) {
            // A piece's line feed is the byte before the next piece's start.
            const size_t line_feed = (i + 1 < delivered.size() ? offsets[i + 1] : input.size()) - 1;
            if (delivered[i].back() == '\n' && line_feed >= from) {
                want_stop = line_feed + 1;
                want_count = i + 1;
                break;
            }
        }
        ASSERT_EQ(stop, want_stop) << round;
        if (stop != kNoLineEnd) {
            ASSERT_EQ(stopped.pieces, want_count) << round;
        }
    }
    // Texts of many lines counted with the reader's piece of 4094: lines of
    // any length up to two pieces, a few of them long.
    for (int round = 0; round < 300; ++round) {
        std::string input;
        const size_t size = 4000 + random() % 40000;
        while (input.size() < size) {
            const size_t length = random() % 50 == 0 ? 2000 + random() % 7000 : random() % 300;
            std::string line(length, 'x');
            for (char& c : line)
                if (random() % 500 == 0) c = '\r';
            input += line + (random() % 3 == 0 ? "\n" : random() % 2 ? "\r\n" : "\r\r\n");
        }
        if (round % 2) input.resize(size);
        const std::vector<std::string> delivered = pieces(input, 4094);
        PieceCount whole;
        for (size_t at = 0; at < input.size();) {
            const size_t n = std::min(input.size() - at, size_t{1} + random() % 30000);
            count_pieces(whole, input.data() + at, n, kNoLineEnd, 4094);
            at += n;
        }
        count_last_pieces(whole, 4094);
        ASSERT_EQ(whole.pieces, delivered.size()) << round;
        // A count that stops: the pieces up to the stop, where a whole-file
        // count finds them.
        const size_t from = random() % input.size();
        PieceCount stopped;
        const size_t stop = count_pieces(stopped, input.data(), input.size(), from, 4094);
        const size_t want = input.find('\n', from);
        ASSERT_EQ(stop, want == std::string::npos ? kNoLineEnd : want + 1) << round;
        if (stop != kNoLineEnd) {
            PieceCount upto;
            count_pieces(upto, input.data(), stop, kNoLineEnd, 4094);
            ASSERT_EQ(stopped.pieces, upto.pieces + 0) << round;
            ASSERT_EQ(upto.line, 0u) << round;
        }
    }
    for (size_t length : {4092u, 4093u, 4094u, 4095u, 8187u, 8188u, 8189u}) {
        for (const char* line_end : {"\n", "\r\n", "\r\r\n", ""}) {
            const std::string bytes = "a\r\n" + std::string(length, 'x') + line_end;
            PieceCount c;
            count_pieces(c, bytes.data(), bytes.size(), kNoLineEnd, 4094);
            count_last_pieces(c, 4094);
            EXPECT_EQ(c.pieces, pieces(bytes, 4094).size()) << length << " " << line_end;
        }
    }
}

// A range reader started where a piece starts delivers the pieces that the
// whole file's reader delivers from there, with their offsets, and none that
// starts at or past its stop.
TEST(LineReader, RangeReaderDeliversTheWholeFilesPiecesFromThere) {
    std::mt19937 random(31);
    const std::string alphabet("ab\r\r\n\n\x1a", 7);
    for (int round = 0; round < 500; ++round) {
        std::string bytes(random() % 60, 'a');
        for (char& c : bytes) c = alphabet[random() % 7];
        const size_t piece = 1 + random() % 6;
        std::vector<uint64_t> offsets;
        const std::vector<std::string> all = pieces(bytes, piece, &offsets);
        if (all.empty()) continue;
        const size_t first = random() % all.size();
        const size_t stop_index = first + random() % (all.size() - first + 1);
        const uint64_t stop = stop_index < all.size() ? offsets[stop_index] : UINT64_MAX;
        FILE* f = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fflush(f);
        LineReader r;
        reader_open_range(r, fileno(f), offsets[first], stop, "tmp");
        r.stop_offset = stop;
        std::vector<std::string> got;
        std::vector<uint64_t> got_offsets;
        std::vector<char> buffer(piece + 1);
        size_t length = 0;
        while (reader_next(r, buffer.data(), piece, &length) == kReadLine) {
            got.emplace_back(buffer.data(), length);
            got_offsets.push_back(r.piece_offset);
        }
        EXPECT_EQ(r.stopped, stop != UINT64_MAX) << round;
        reader_close(r);
        std::fclose(f);
        ASSERT_EQ(got, std::vector<std::string>(all.begin() + first, all.begin() + stop_index)) << round;
        ASSERT_EQ(got_offsets, std::vector<uint64_t>(offsets.begin() + first, offsets.begin() + stop_index)) << round;
    }
}

// A file shorter than a block is read through a block of its size; should it
// grow while it is read (a file another program is writing), the rest is read
// too, pieces longer than the small block included.
TEST(LineReader, SmallFileThatGrowsIsReadToItsEnd) {
    FILE* f = std::tmpfile();
    std::fputs("a\nb\n", f);
    std::fflush(f);
    std::rewind(f);
    LineReader r;
    reader_attach(r, f, "tmp");
    std::string_view piece;
    ASSERT_EQ(reader_next_view(r, 100000, &piece), kReadLine);
    EXPECT_EQ(piece, "a\n");
    const std::string long_line(50000, 'x');
    FILE* writer = std::fopen(("/proc/self/fd/" + std::to_string(fileno(f))).c_str(), "ab");
    ASSERT_NE(writer, nullptr);
    std::fputs((long_line + "\nend\n").c_str(), writer);
    std::fclose(writer);
    Lines rest;
    while (reader_next_view(r, 100000, &piece) == kReadLine) rest.emplace_back(piece);
    EXPECT_EQ(rest, (Lines{"b\n", long_line + "\n", "end\n"}));
    reader_close(r);
}

TEST(LineReader, DirectoryIsAReadFailure) {
    LineReader r;
    ASSERT_TRUE(reader_open(r, "."));
    char buffer[16];
    size_t length;
    EXPECT_EQ(reader_next(r, buffer, 10, &length), kReadFailed);
    reader_close(r);
}

}  // namespace
