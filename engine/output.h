// Buffered output streams with printf-style formatting.
//
// Files the engine writes get CR LF line ends (every "\n" is written as
// "\r\n"); standard output and standard error are written with plain "\n".
// A stream remembers whether any write to it failed, so that the caller can
// report it when the stream is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

struct OutStream {
    FILE* file = nullptr;
    bool crlf = false;        // translate "\n" into "\r\n"
    bool failed = false;      // a write or the close failed
    bool unbuffered = false;  // flush after every write (console messages)
    std::string name;         // for "Can't write: %s"
    char* buffer = nullptr;
    size_t used = 0;
    size_t capacity = 0;
};

// Console streams.
extern OutStream out_stdout;
extern OutStream out_stderr;

// Opens a file for writing (created or truncated).  Returns 0 when it cannot.
int out_open(OutStream& stream, const std::string& name);
// Writes to a file the caller has opened (a temporary file); failures are
// reported under `name`.
void out_attach(OutStream& stream, FILE* file, const std::string& name);
// Flushes the buffer to the file; notes a failure.
void out_flush(OutStream& stream);
// Flushes, then has the system put the file's bytes on the disk; notes a
// failure.
void out_sync(OutStream& stream);
// Flushes and closes; returns 1 when every write and the close succeeded.
int out_close(OutStream& stream);
inline int out_is_open(const OutStream& stream) {
    return stream.file != nullptr || &stream == &out_stdout || &stream == &out_stderr;
}

void out_write(OutStream& stream, std::string_view text);
void out_char(OutStream& stream, char c);

// Texts of at most this many bytes are copied by out_write_piece in a few
// word moves, their line feeds looked for in the same words.
constexpr size_t kShortText = 24;

// An 8-byte word has a line feed byte: the word XOR "\n\n..." has a zero
// byte, found by the borrow trick (exact for "is there one").
inline bool has_line_feed(uint64_t w) {
    const uint64_t x = w ^ 0x0a0a0a0a0a0a0a0aull;
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

// Copies a text of at most 24 bytes to `to` by a few word moves (which may
// overlap) and returns 1, unless `check` is set and the text holds a line
// feed: then returns 0, and what was copied is not to be kept.
inline int out_copy_short(char* to, const char* from, size_t n, bool check) {
    if (n >= 8) {
        uint64_t a, b, c;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(&c, from + (n > 16 ? 8 : 0), 8);
        if (check && (has_line_feed(a) || has_line_feed(b) || has_line_feed(c))) return 0;
        std::memcpy(to, &a, 8);
        std::memcpy(to + (n > 16 ? 8 : 0), &c, 8);
        std::memcpy(to + n - 8, &b, 8);
        return 1;
    }
    if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        if (check && has_line_feed((static_cast<uint64_t>(a) << 32) | b)) return 0;
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
        return 1;
    }
    for (size_t i = 0; i < n; ++i) {
        if (check && from[i] == '\n') return 0;
        to[i] = from[i];
    }
    return 1;
}

// out_write for the small pieces written most often, done here when the
// text is short, holds no line feed and fits the buffer; anything else goes
// to out_write.
inline void out_write_piece(OutStream& stream, std::string_view text) {
    const size_t n = text.size();
    if (n <= kShortText && stream.buffer != nullptr && !stream.unbuffered &&
        stream.capacity - stream.used >= n && out_is_open(stream) &&
        out_copy_short(stream.buffer + stream.used, text.data(), n, stream.crlf)) {
        stream.used += n;
        return;
    }
    out_write(stream, text);
}

// Writing a line straight into the stream's buffer, for the lines written
// most often.  out_reserve gives room for n bytes at the end of the buffer
// (flushing it first when it has less), or nullptr when the text must go
// through out_write instead: the stream is closed, unbuffered, or has no
// buffer big enough.  The caller puts the bytes there itself, with its own
// line end (out_line_end), and keeps them with out_commit; bytes put there
// but not committed are dropped by the next write.  A line written this way
// holds the same bytes out_write would have written for it.
char* out_reserve_slow(OutStream& stream, size_t n);
inline char* out_reserve(OutStream& stream, size_t n) {
    if (stream.buffer != nullptr && !stream.unbuffered && stream.capacity - stream.used >= n &&
        out_is_open(stream))
        return stream.buffer + stream.used;
    return out_reserve_slow(stream, n);
}
inline void out_commit(OutStream& stream, size_t n) { stream.used += n; }
// The line end of the stream: CR LF or LF.  Returns its length.
inline size_t out_line_end(const OutStream& stream, char* p) {
    if (stream.crlf) {
        p[0] = '\r';
        p[1] = '\n';
        return 2;
    }
    p[0] = '\n';
    return 1;
}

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
