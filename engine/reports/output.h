// Buffered output streams with printf-style formatting.
//
// Files the engine writes get CR LF line ends (every "\n" is written as
// "\r\n"); standard output and standard error are written with plain "\n".
// A stream remembers whether any write to it failed, so that the caller can
// report it when the stream is closed.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/bits.h"
#include "base/file_name.h"
#include "base/simd.h"
#include "base/thread_local.h"
#include "checks/digits.h"

// Where the bytes of a caught stream go (out_catch): `output` is the
// stream's number among the caller's.
using CatchSink = void (*)(void* context, int output, const char* bytes, size_t length);

struct OutStream {
    FILE* file = nullptr;
    bool crlf = false;        // translate "\n" into "\r\n"
    bool failed = false;      // a write or the close failed
    bool unbuffered = false;  // flush after every write (console messages)
    // A report file: after a failed write nothing more reaches the file, so
    // that it holds a first part of the report and never a gap.
    bool stop_at_failure = false;
    FileName name;            // for "Can't write: %s"
    char* buffer = nullptr;
    size_t used = 0;
    size_t capacity = 0;
    // The room of the LineWriter writing to the stream (one at a time): the
    // bytes it has written and not yet handed over start at room_start, and
    // the room ends at room_end.
    char* room_start = nullptr;
    char* room_end = nullptr;
    // A caught stream (out_catch) hands its bytes to `catcher` instead of
    // a file or the console.
    CatchSink catcher = nullptr;
    void* catch_context = nullptr;
    int catch_output = 0;
};

// Console streams.
extern constinit VARN_THREAD_LOCAL OutStream out_stdout;
extern constinit VARN_THREAD_LOCAL OutStream out_stderr;

// Opens a file for writing (created or truncated).  Returns 0 when it cannot.
int out_open(OutStream& stream, std::string_view name);

// Opens a file for writing as out_open does, but held against other runs and
// not yet emptied: a plain file gets an advisory lock that lasts as long as
// the run (past the stream's close: out_release_held gives it back), and
// keeps its bytes until out_empty; a file that is not a plain file (a device, a pipe) is not
// locked.  kOutputBusy: another process holds the lock, and the file is
// left as it was.  *created: the file did not exist and was made here.
enum HeldOutput { kOutputHeld, kOutputNotOpened, kOutputBusy };
HeldOutput out_open_held(OutStream& stream, std::string_view name, bool* created);
// Gives back the locks of the files out_open_held opened (the end of a run).
void out_release_held();
// The console streams as a new run finds them.
void start_console();
// Empties a file that out_open_held opened; 0 when it cannot.
int out_empty(OutStream& stream);
// Writes to a file the caller has opened (a temporary file); failures are
// reported under `name`.
void out_attach(OutStream& stream, FILE* file, std::string_view name);
// Flushes the buffer to the file; notes a failure.
void out_flush(OutStream& stream);
// Flushes, then has the system put the file's bytes on the disk; notes a
// failure.
void out_sync(OutStream& stream);
// Flushes and closes; returns 1 when every write and the close succeeded.
int out_close(OutStream& stream);
// The console streams write to the process's own standard output and
// error, or, for a caller of the library, through its function: stream 1
// standard output, 2 standard error.  (A run's setting.)
using ConsoleSink = void (*)(void* context, int stream, const char* bytes, size_t length);
void out_use_console(ConsoleSink sink, void* context);
// 1 when the console streams write to the process's own standard output
// and error (the programs), not to a caller of the library.
int out_console_is_the_process_own();
inline int out_is_open(const OutStream& stream) {
    return stream.file != nullptr || &stream == &out_stdout || &stream == &out_stderr || stream.catcher != nullptr;
}

// Catches the stream: every flush hands its bytes to `sink` (with the
// context and the output number), the line ends as they are already made;
// nothing reaches a file or the console.  The worker threads of a run catch
// their outputs so (run/parallel.h).  out_end_catch flushes and lets go.
void out_catch(OutStream& stream, bool crlf, CatchSink sink, void* context, int output);
void out_end_catch(OutStream& stream);
// Writes bytes to the stream as they are: no line end is made of them (a
// caught stream's bytes, written again).  An unbuffered stream is flushed.
void out_put_bytes(OutStream& stream, const char* bytes, size_t n);

// Room for a LineWriter: n bytes at the end of the stream's buffer, which
// is flushed first when it has less.  A closed stream gets room whose bytes
// are thrown away, as writing to it does.  out_keep keeps the n bytes put at
// the room: they are the stream's bytes as they stand (line ends already
// made); an unbuffered stream is flushed.
//
// A file's stream has a buffer only while it is open: out_room_slow gives
// one only to an open stream (without memory for it the stream's bytes are
// thrown away and the failure noted: the run ends with IERR_MEMORY), and
// out_close frees it.  The console's buffers are fixed.
char* out_room_slow(OutStream& stream, size_t n);
inline char* out_room(OutStream& stream, size_t n) {
    if (stream.buffer != nullptr && stream.capacity - stream.used >= n) return stream.buffer + stream.used;
    return out_room_slow(stream, n);
}
void out_keep_slow(OutStream& stream, const char* room, size_t n);
inline void out_keep(OutStream& stream, const char* room, size_t n) {
    if (room == stream.buffer + stream.used && !stream.unbuffered) {
        stream.used += n;
        return;
    }
    out_keep_slow(stream, room, n);
}

// Texts of at most this many bytes are copied in a few word moves.
constexpr size_t kShortText = 32;

// Copies a text of at most 32 bytes to `to` by two moves of the same size,
// one from each end (they may overlap), so that no byte outside the n at
// either end is read or written.
[[gnu::always_inline]] inline void copy_short(char* to, const char* from, size_t n) {
    if (n >= 8) {
        if (n >= 16) {
            char a[16], b[16];
            std::memcpy(a, from, 16);
            std::memcpy(b, from + n - 16, 16);
            std::memcpy(to, a, 16);
            std::memcpy(to + n - 16, b, 16);
        } else {
            uint64_t a, b;
            std::memcpy(&a, from, 8);
            std::memcpy(&b, from + n - 8, 8);
            std::memcpy(to, &a, 8);
            std::memcpy(to + n - 8, &b, 8);
        }
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n >= 2) {
        uint16_t a, b;
        std::memcpy(&a, from, 2);
        std::memcpy(&b, from + n - 2, 2);
        std::memcpy(to, &a, 2);
        std::memcpy(to + n - 2, &b, 2);
    } else if (n == 1) {
        *to = *from;
    }
}

// The n bytes at p hold a line feed.  A line is looked at whole, 32 bytes
// a step, and its last 32 (or, when shorter, its first 16 and last 16) read
// where they end, so that no byte outside the n is read; short texts, and
// builds without SSE2, ask memchr.
inline bool holds_line_feed(const char* p, size_t n) {
#if VARN_SSE2
    if (n >= 16) {
        const __m128i lf = _mm_set1_epi8('\n');
        auto at = [&](size_t i) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), lf);
        };
        __m128i found = _mm_or_si128(at(n >= 32 ? n - 32 : 0), at(n - 16));
        for (size_t i = 0; i + 32 <= n; i += 32) found = _mm_or_si128(found, _mm_or_si128(at(i), at(i + 16)));
        return _mm_movemask_epi8(found) != 0;
    }
#endif
    return std::memchr(p, '\n', n) != nullptr;
}

// A line written piece by piece, each piece the bytes of one printf
// conversion, straight into the stream's buffer.  Every line the engine
// writes goes through here, so a layout is one list of pieces:
//
//     LineWriter w(out);                // "%08lu %-8s\n"
//     w.zero_padded(line_number, 8);
//     w.literal(" ");
//     w.left(name, 8);
//     w.end_line();
//
// The pieces handle every case themselves: a number wider than its width
// keeps all its digits, a text longer than the room at hand goes to the
// stream in parts, and on a CR LF stream every line feed in the texts
// becomes CR LF: the bytes are looked at once, when they are handed to the
// stream.  Nothing reaches the stream before end_line or finish (or a piece
// that needs more room); nothing else may write to the stream meanwhile, nor
// another writer take room of it (the room is the stream's).
//
// The writer is a plain value of two words, the stream and the cursor, kept
// in registers while its pieces run: its slow paths (below) take the two
// and give back the cursor, so that the writer's address is never taken and
// no byte stored through the cursor can be taken for a change of the cursor
// itself.  Where the writer's room starts and ends is the stream's
// (room_start, room_end).
//
// The slow paths, each at cursor p of the stream's room: finish(), then
// fresh room.
char* line_more_room(OutStream& out, char* p);
// The bytes written and not yet handed over, with CR LF for each line feed.
char* line_translate(OutStream& out, char* p);
// n bytes as they are, and n copies of c, in as many rooms as they take.
char* line_copy(OutStream& out, char* p, const char* bytes, size_t n);
char* line_fill(OutStream& out, char* p, char c, size_t n);

struct LineWriter {
    // Room taken from the stream at a time; no step of a piece needs more.
    static constexpr size_t kRoom = 1024;
    // Room every piece but the fixed ones leaves behind it.
    static constexpr size_t kSlack = 512;

    explicit LineWriter(OutStream& out) : out_(&out), p_(out_room(out, kRoom)) {
        out.room_start = p_;
        out.room_end = p_ + kRoom;
    }

    // %s
    void text(std::string_view t) {
        if (t.size() <= kShortText && room() >= kShortText + kSlack) {
            copy_short(p_, t.data(), t.size());
            p_ += t.size();
            return;
        }
        p_ = line_copy(*out_, p_, t.data(), t.size());
    }
    // %-<width>s: the text, then blanks up to the width.
    void left(std::string_view t, size_t width) {
        if (t.size() <= kShortText && width <= 2 * kShortText) {
            const size_t blanks = width <= kShortText ? kShortText : 2 * kShortText;
            need(blanks);
            std::memcpy(p_, kBlanks, blanks);  // the blanks under the text
            copy_short(p_, t.data(), t.size());
            p_ += t.size() > width ? t.size() : width;
            return;
        }
        text(t);
        if (t.size() < width) fill(' ', width - t.size());
    }
    // %<width>s: blanks up to the width, then the text.
    void right(std::string_view t, size_t width) {
        if (t.size() < width) fill(' ', width - t.size());
        text(t);
    }
    // n copies of c.
    void fill(char c, size_t n) {
        if (n + kSlack <= room()) {
            std::memset(p_, c, n);
            p_ += n;
            return;
        }
        p_ = line_fill(*out_, p_, c, n);
    }
    // The fixed pieces below take no room of their own: they write into the
    // kSlack bytes that every other piece leaves behind it, at most 32 bytes
    // each, so that up to 16 of them may follow one another.
    //
    // %0<width>u (also %0<width>lu): at least `width` digits.
    [[gnu::always_inline]] void zero_padded(uint64_t v, int width) {
        if (width > 20) {  // the zeros a number of 20 digits or fewer lacks
            const int digits = decimal_length(v);
            if (digits < width) fill('0', static_cast<size_t>(width - digits));
            width = digits;
        }
        assert(room() >= 20);
        p_ = put_zero_padded(p_, v, width);
    }
    // %-<width>s of a field's text no longer than the width, the rest of
    // the width `fill` (an empty text gives `width` fill characters):
    // exactly `width` characters, written as `words` whole words at the
    // cursor (the width at most 8 * words, words at most 4).  Narrow texts
    // after one another may take widths of up to kSlack - 32 in all.  Each
    // word is the text's bytes blended with the fill by a mask of the
    // text's length, so that no length or width takes a branch of its own.
    // It reads the words from the text's start: a field's view always has
    // them (the line buffer's zero tail lies behind it), and so has kBlanks.
    template <size_t words>
    [[gnu::always_inline]] void field_left(std::string_view t, size_t width, char fill) {
        static_assert(words >= 1 && words <= kShortText / 8);
        assert(t.size() <= width && width <= 8 * words && room() >= 8 * words);
        const char* const mask = kByteWindow + kShortText - t.size();
        const uint64_t fills = repeated_byte(fill);
        for (size_t k = 0; k < 8 * words; k += 8) {
            const uint64_t w = blend_bytes(word_at(t.data() + k), word_at(mask + k), fills);
            std::memcpy(p_ + k, &w, 8);
        }
        p_ += width;
    }
    // A text of the line's format itself.
    template <size_t N>
    void literal(const char (&s)[N]) {
        static_assert(N - 1 <= kShortText, "a format text is short");
        assert(room() >= N - 1);
        std::memcpy(p_, s, N - 1);
        p_ += N - 1;
    }
    // "\n", the stream's line end; then hands the line to the stream.
    void end_line() {
        if (out_->crlf) {
            if (holds_line_feed(out_->room_start, written())) p_ = line_translate(*out_, p_);
            *p_++ = '\r';
        }
        *p_++ = '\n';
        keep();
    }
    // Hands what was written to the stream, without a line end.  The writer
    // may go on with the next piece.
    void finish() {
        if (out_->crlf && holds_line_feed(out_->room_start, written())) p_ = line_translate(*out_, p_);
        keep();
    }

    size_t room() const { return static_cast<size_t>(out_->room_end - p_); }
    size_t written() const { return static_cast<size_t>(p_ - out_->room_start); }
    // Room for n bytes and the slack behind them (n at most kRoom - kSlack).
    void need(size_t n) {
        if (room() < n + kSlack) p_ = line_more_room(*out_, p_);
    }
    // Hands the bytes written to the stream as they are.
    void keep() {
        out_keep(*out_, out_->room_start, written());
        out_->room_start = p_;
    }

    static constexpr char kBlanks[2 * kShortText + 1] =
        "                                                                ";
    OutStream* out_;
    char* p_;  // where the next piece goes
};

// Writes the text; every line feed in it becomes the stream's line end.
inline void out_write(OutStream& stream, std::string_view text) {
    LineWriter w(stream);
    w.text(text);
    w.finish();
}
inline void out_char(OutStream& stream, char c) { out_write(stream, std::string_view(&c, 1)); }

// One argument of out_format: a number, a text or a character.
struct FormatArg {
    enum Kind { kUnsigned, kSigned, kText, kChar } kind;
    uint64_t u = 0;
    int64_t i = 0;
    std::string_view s;
    FormatArg(unsigned v) : kind(kUnsigned), u(v) {}
    FormatArg(unsigned long v) : kind(kUnsigned), u(v) {}
    FormatArg(unsigned long long v) : kind(kUnsigned), u(v) {}
    FormatArg(int v) : kind(kSigned), i(v) {}
    FormatArg(long v) : kind(kSigned), i(v) {}
    FormatArg(long long v) : kind(kSigned), i(v) {}
    FormatArg(char c) : kind(kChar), u(static_cast<unsigned char>(c)) {}
    FormatArg(const char* v) : kind(kText), s(v ? v : "") {}
    FormatArg(std::string_view v) : kind(kText), s(v) {}
    FormatArg(const std::string& v) : kind(kText), s(v) {}
};

// Formats into `dst` (cleared first) by a printf format: flags "-" and "0",
// a width, the length modifiers l/ll/h (ignored), and the conversions
// s, u, d, i, c, x, X and "%%".  Numbers are taken as the C promotion of the
// argument would give them (%u of a negative int prints its 32-bit pattern).
// A "%c" of NUL puts a NUL byte into the text.
void format_into(std::string& dst, const char* format, const FormatArg* args, size_t count);

void out_format_args(OutStream& stream, const char* format, const FormatArg* args, size_t count);

template <typename... Args>
void out_format(OutStream& stream, const char* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    out_format_args(stream, format, list, sizeof...(Args));
}

template <typename... Args>
std::string format_text(const char* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    std::string text;
    format_into(text, format, list, sizeof...(Args));
    return text;
}
