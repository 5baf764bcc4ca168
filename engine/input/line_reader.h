// Reading text files as the Windows text mode does: a carriage return directly
// before a line feed is dropped and a Ctrl-Z byte ends the input.  Lines are
// delivered in pieces of at most a given size, as a line read of that size
// would deliver them; a piece keeps its line feed.  The file is read in large
// blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/file_name.h"
#include "base/sha256.h"

struct LineReader {
    FILE* file = nullptr;
    FileName name;
    // Bytes read but not yet delivered: [pos, end), as they are in the file
    // except that the input already ends at a Ctrl-Z.  The CR of a CR LF pair
    // is dropped only when its line is delivered.
    char* block = nullptr;
    size_t pos = 0;
    size_t end = 0;
    size_t capacity = 0;
    bool at_end = false;      // end of file or Ctrl-Z seen
    bool failed = false;      // a read failed (a directory, an I/O error)
    uint64_t block_offset = 0;  // where block[0] stands in the file
    uint64_t piece_offset = 0;  // where the piece last delivered starts in the file
    // A range reader (reader_open_range) reads the file of another reader by
    // its descriptor, from an offset on, without moving the file's position:
    // the threads of a run read one data file so, each its own part.
    int range_fd = -1;
    uint64_t read_offset = 0;     // where the next read of the file starts
    uint64_t expected_end = 0;    // reads past here are small (the range is expected to end here)
    // No piece that starts here or later is delivered: the reader answers
    // kReadEnd and sets `stopped`.  (Every reader stops here; only a range
    // reader sets a stop short of the file's end.)
    uint64_t stop_offset = UINT64_MAX;
    bool stopped = false;
    // When set, every byte read from the file is added to it as it is read
    // (the bytes past a Ctrl-Z too): the digest of the file's bytes.
    Sha256* digest = nullptr;
    bool file_ended = false;  // a read found the end of the file
};

enum ReadResult { kReadLine = 1, kReadEnd = 0, kReadFailed = -1 };

// NUL bytes behind the undelivered ones in the reader's block, so that a
// caller may scan it 16 bytes at a time and stop at a NUL.
constexpr size_t kReaderPadding = 16;

// Opens the file for reading; 0 when it cannot be opened.  (No memory, for
// the file or later for the reader's block, ends the run: memory_exhausted.)
int reader_open(LineReader& reader, std::string_view name);
// Uses an already open file (standard input, tests).
void reader_attach(LineReader& reader, FILE* file, std::string_view name);
// Reads the file open as descriptor `fd` from `offset` on, as a reader of
// the whole file delivers it from there when a piece starts there: reads at
// that offset (pread), so that readers in several threads share the
// descriptor.  A block the reader holds already is kept.  The descriptor
// stays its owner's (reader_close leaves it open).  `expected_end`: where
// the caller means to stop; the reader reads little past it.
void reader_open_range(LineReader& reader, int fd, uint64_t offset, uint64_t expected_end, std::string_view name);
// Where the next piece starts in the file.
inline uint64_t reader_position(const LineReader& reader) { return reader.block_offset + reader.pos; }
void reader_close(LineReader& reader);
// Moves back to the start of the file.
void reader_rewind(LineReader& reader);

// Copies the next piece of at most `max_piece` characters into `dst` (which
// holds max_piece + 1 bytes), NUL-terminated, and stores its length in
// *length.  Returns kReadLine, kReadEnd when nothing is left, or kReadFailed.
ReadResult reader_next(LineReader& reader, char* dst, size_t max_piece, size_t* length);

// As reader_next, but without the copy: *piece views the piece inside the
// reader's block, valid until the next call on the reader.
ReadResult reader_next_view(LineReader& reader, size_t max_piece, std::string_view* piece);

// For callers that cut lines themselves: the undelivered bytes of the block
// as described at LineReader (so a line's CR LF is still there), followed by
// kReaderPadding NUL bytes; empty before the first read.  Nothing is
// read from the file.
std::string_view reader_buffered(const LineReader& reader);
// Passes over the first n bytes of reader_buffered, which must be whole lines
// (each ending with its line feed) that the caller has taken.
void reader_skip(LineReader& reader, size_t n);

// For a caller that looks ahead: reads the block's first bytes when the
// reader has none yet, and answers reader_buffered.  Nothing is delivered.
std::string_view reader_fill(LineReader& reader);

// The pieces a reader of at most `max_piece` characters delivers, counted
// without delivering them, over the file's bytes given in order (and cut at
// a Ctrl-Z by the caller, as the reader cuts them).
struct PieceCount {
    uint64_t pieces = 0;
    uint64_t line = 0;             // bytes of the line under way, before the bytes given next
    bool line_ends_with_cr = false;  // its last byte is a carriage return
};
// Counts the pieces of the bytes [p, p + n) after those counted before: up
// to the first line feed at index `from` or later; answers the index after
// that line feed, or kNoLineEnd when there is none (all n are counted).
constexpr size_t kNoLineEnd = SIZE_MAX;
size_t count_pieces(PieceCount& count, const char* p, size_t n, size_t from, size_t max_piece);
// The input ends: the pieces of its last line, which has no line feed.
void count_last_pieces(PieceCount& count, size_t max_piece);

// Reads what is left of the file after the bytes read so far into the
// reader's digest, when the reader has one and the file is a plain file (a
// pipe or a device is not read on: it might never end); the lines not yet
// delivered stay as they are for the digest's sake only.  Answers 1 when the
// digest then holds every byte of the file.  The bytes go through `block`
// (`size` bytes) when one is given, else through one of its own (without
// memory for it the run ends: memory_exhausted); a thread of the run other
// than its own gives one, and then no failure is noted.
int reader_digest_rest(LineReader& reader, char* block = nullptr, size_t size = 0);

// Reads the whole (translated) rest of the file into `text`.
ReadResult reader_read_all(LineReader& reader, std::string& text);
