// Buffered output streams and the printf-style formatter they use.
#include "output.h"

#include <cstdlib>
#include <cstring>

// Collects written text in a buffer per stream and passes it to C FILE streams, expanding line
// feeds to CR LF where the stream asks for it, and builds text from printf-style formats.
// Formatted output goes from out_format_args through format_into to out_write, which hands pieces
// to put_bytes; out_flush empties the buffer into the FILE. A failure sets the stream's failed
// flag, which stays set until out_open clears it, so callers can write freely and look at the
// result of out_close.
OutStream out_stdout;
OutStream out_stderr;

namespace {

constexpr size_t kBufferSize = 1 << 16;

// Allocates on first use. If malloc fails, capacity stays 0, which tells put_bytes to write
// directly, and the next write tries the allocation again.
void ensure_buffer(OutStream& s) {
    if (s.buffer == nullptr) {
        s.buffer = static_cast<char*>(std::malloc(kBufferSize));
        s.capacity = s.buffer ? kBufferSize : 0;
        s.used = 0;
    }
}

// The console streams are recognised by address, so their file member can stay null; a copy of
// out_stdout would not count as the console.
FILE* console_file(const OutStream& s) {
    if (&s == &out_stdout) return stdout;
    if (&s == &out_stderr) return stderr;
    return s.file;
}

void put_bytes(OutStream& s, const char* p, size_t n) {
    ensure_buffer(s);
    if (s.capacity == 0) {  // no memory for a buffer: write straight through
        FILE* f = console_file(s);
        if (f && n && std::fwrite(p, 1, n, f) != n) s.failed = true;
        return;
    }
    while (n > 0) {
        // Relies on out_flush emptying the buffer even when the write fails; otherwise room would
        // be 0 and the loop would never end. With 65530 of 65536 bytes used, a 10-byte text is
        // copied as 6 bytes, a flush, then 4.
        if (s.used == s.capacity) out_flush(s);
        size_t room = s.capacity - s.used;
        size_t take = n < room ? n : room;
        std::memcpy(s.buffer + s.used, p, take);
        s.used += take;
        p += take;
        n -= take;
    }
}

// Appends an unsigned number in decimal or hexadecimal.
size_t number_digits(char* out, uint64_t v, int base, bool upper) {
    char tmp[24];
    size_t n = 0;
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Runs at least once, so 0 gives "0". Digits come out lowest first: 26 in base 16 is stored as
    // "A1" and reversed to "1A".
    do {
        tmp[n++] = digits[v % static_cast<unsigned>(base)];
        v /= static_cast<unsigned>(base);
    } while (v != 0);
    for (size_t i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return n;
}

void pad(std::string& dst, size_t n, char c) { dst.append(n, c); }

}  // namespace

int out_open(OutStream& stream, const std::string& name) {
    stream.name = name;
    stream.failed = false;
    // Drops bytes left unflushed from earlier use; a buffer already allocated is kept for the new
    // file.
    stream.used = 0;
    stream.crlf = true;
    stream.file = name.empty() ? nullptr : std::fopen(name.c_str(), "wb");
    return stream.file != nullptr;
}

int out_is_open(const OutStream& stream) {
    return stream.file != nullptr || &stream == &out_stdout || &stream == &out_stderr;
}

void out_flush(OutStream& s) {
    FILE* f = console_file(s);
    if (s.used > 0) {
        if (f == nullptr || std::fwrite(s.buffer, 1, s.used, f) != s.used) s.failed = true;
        // Reset after a failed write too: those bytes are lost and only the failed flag tells of
        // it.
        s.used = 0;
    }
    if (f && std::fflush(f) != 0) s.failed = true;
}

int out_close(OutStream& s) {
    if (s.file == nullptr) return !s.failed;
    out_flush(s);
    // Must be asked before fclose, after which the FILE may no longer be used.
    if (std::ferror(s.file)) s.failed = true;
    if (std::fclose(s.file) != 0) s.failed = true;
    s.file = nullptr;
    return !s.failed;
}

void out_write(OutStream& s, std::string_view text) {
    // Text for a closed stream is dropped without setting failed.
    if (!out_is_open(s)) return;
    // Console messages keep their order with what stands before them on stdout.
    if (&s == &out_stderr && s.unbuffered) out_flush(out_stdout);
    if (!s.crlf) {
        put_bytes(s, text.data(), text.size());
    } else {
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            // Splits at each line feed: "a\nb" is put as "a", CR LF, "b". A CR already in the text
            // is kept, so "\r\n" becomes "\r\r\n".
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (lf == nullptr) {
                put_bytes(s, p, static_cast<size_t>(end - p));
                break;
            }
            put_bytes(s, p, static_cast<size_t>(lf - p));
            put_bytes(s, "\r\n", 2);
            p = lf + 1;
        }
    }
    if (s.unbuffered) out_flush(s);
}

void out_char(OutStream& s, char c) { out_write(s, std::string_view(&c, 1)); }

void format_into(std::string& dst, const char* format, const FormatArg* args, size_t count) {
    // Cleared before the arguments are read, so no text argument may be a view into dst.
    dst.clear();
    size_t next = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            const char* q = p;
            while (*q && *q != '%') ++q;
            dst.append(p, static_cast<size_t>(q - p));
            // The loop's own increment then lands on the "%" or the final NUL.
            p = q - 1;
            continue;
        }
        ++p;
        if (*p == '%') {
            dst.push_back('%');
            continue;
        }
        bool left = false, zero = false;
        for (;; ++p) {
            if (*p == '-') left = true;
            else if (*p == '0') zero = true;
            else break;
        }
        size_t width = 0;
        while (*p >= '0' && *p <= '9') width = width * 10 + static_cast<size_t>(*p++ - '0');
        while (*p == 'l' || *p == 'h') ++p;
        char conv = *p;
        // A format that ends inside a conversion stops here, before the loop could step past its
        // NUL.
        if (conv == '\0') break;
        // A conversion without an argument gets 0, which "%s" shows as empty text.
        FormatArg arg = next < count ? args[next] : FormatArg(0);
        ++next;
        char num[32];
        size_t len = 0;
        bool negative = false;
        std::string_view text;
        bool numeric = true;
        switch (conv) {
            case 's':
                numeric = false;
                text = arg.kind == FormatArg::kText ? arg.s : std::string_view();
                break;
            case 'c':
                numeric = false;
                num[0] = static_cast<char>(arg.kind == FormatArg::kChar ? arg.u : static_cast<uint64_t>(arg.i));
                text = std::string_view(num, 1);
                break;
            case 'u':
            case 'x':
            case 'X': {
                uint64_t v = arg.kind == FormatArg::kSigned ? static_cast<uint64_t>(arg.i) : arg.u;
                // Without "l" a negative int prints its 32-bit pattern, as printf would.
                if (arg.kind == FormatArg::kSigned && arg.i < 0 && arg.i >= INT32_MIN) v &= 0xffffffffu;
                len = number_digits(num, v, conv == 'u' ? 10 : 16, conv == 'X');
                break;
            }
            case 'd':
            case 'i': {
                int64_t v = arg.kind == FormatArg::kSigned ? arg.i : static_cast<int64_t>(arg.u);
                negative = v < 0;
                // Negating as unsigned keeps the lowest int64_t value from overflowing: its
                // magnitude becomes 9223372036854775808.
                uint64_t m = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                len = number_digits(num, m, 10, false);
                break;
            }
            default:
                // An unknown conversion still uses up an argument and yields only its width in
                // spaces.
                numeric = false;
                break;
        }
        if (numeric) {
            size_t total = len + (negative ? 1 : 0);
            if (left) {
                if (negative) dst.push_back('-');
                dst.append(num, len);
                if (width > total) pad(dst, width - total, ' ');
            } else if (zero) {
                // The sign goes before the zeros and counts towards the width: "%05d" of -42 gives
                // "-0042". With "-" also given, the left branch wins and pads with spaces.
                if (negative) dst.push_back('-');
                if (width > total) pad(dst, width - total, '0');
                dst.append(num, len);
            } else {
                if (width > total) pad(dst, width - total, ' ');
                if (negative) dst.push_back('-');
                dst.append(num, len);
            }
        } else {
            // Width is only a minimum, so longer text is not cut; the "0" flag has no effect on
            // text.
            if (!left && width > text.size()) pad(dst, width - text.size(), ' ');
            dst.append(text.data(), text.size());
            if (left && width > text.size()) pad(dst, width - text.size(), ' ');
        }
    }
}

void out_format_args(OutStream& stream, const char* format, const FormatArg* args, size_t count) {
    static std::string scratch;  // reused: no allocation once it has grown
    format_into(scratch, format, args, count);
    out_write(stream, scratch);
}
