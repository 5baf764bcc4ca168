// Buffered output streams and the printf-style formatter they use.
#include "reports/output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/folder.h"
#include "base/thread_local.h"
#include "run/fatal.h"
#include "run/faults.h"

constinit VARN_THREAD_LOCAL OutStream out_stdout;
constinit VARN_THREAD_LOCAL OutStream out_stderr;

namespace {

constexpr size_t kBufferSize = 1 << 16;

// The console's buffers are the program's own, so that telling the user
// that memory ran out needs none.
VARN_THREAD_LOCAL char stdout_buffer[kBufferSize];
VARN_THREAD_LOCAL char stderr_buffer[kBufferSize];
// And a file's stream that finds no memory for its buffer once the run has
// failed takes this one, while no other stream holds it: the way out (the
// status file's keys of a run that ran out of memory) needs no memory.
VARN_THREAD_LOCAL char spare_buffer[kBufferSize];
constinit VARN_THREAD_LOCAL bool spare_taken = false;

// Frees a file stream's buffer (the spare is given back).
void free_buffer(OutStream& s) {
    if (s.buffer == spare_buffer) spare_taken = false;
    else std::free(s.buffer);
    s.buffer = nullptr;
}

void ensure_buffer(OutStream& s) {
    if (s.buffer != nullptr) return;
    if (&s == &out_stdout) s.buffer = stdout_buffer;
    else if (&s == &out_stderr) s.buffer = stderr_buffer;
    else s.buffer = static_cast<char*>(std::malloc(kBufferSize));
    if (s.buffer == nullptr && run_failed() && !spare_taken) {
        s.buffer = spare_buffer;
        spare_taken = true;
    }
    s.used = 0;
    if (s.buffer == nullptr) {
        s.capacity = 0;  // the stream's bytes are thrown away, and the run ends
        memory_exhausted();
        return;
    }
    s.capacity = kBufferSize;
}


// Where the console's bytes go: the process's standard output and error, or
// the caller's function (a library call's console).
constinit VARN_THREAD_LOCAL ConsoleSink console_sink = nullptr;
constinit VARN_THREAD_LOCAL void* console_context = nullptr;

}  // namespace

void out_use_console(ConsoleSink sink, void* context) {
    console_sink = sink;
    console_context = context;
}

int out_console_is_the_process_own() { return console_sink == nullptr; }

namespace {

FILE* console_file(const OutStream& s) {
    if (&s == &out_stdout) return stdout;
    if (&s == &out_stderr) return stderr;
    return s.file;
}

// Writes n bytes to the stream's file; 0 when not all of them were written.
// (A failure made by the fault seam writes half of them, as a full disk may.)
int write_raw(OutStream& s, FILE* f, const char* p, size_t n) {
    if (f == nullptr) return 0;
    if (s.file != nullptr && fault_injected(s)) {
        std::fwrite(p, 1, n / 2, f);
        return 0;
    }
    return std::fwrite(p, 1, n, f) == n;
}

}  // namespace

void out_attach(OutStream& stream, FILE* file, std::string_view name) {
    stream.name.set(name);
    stream.failed = false;
    stream.used = 0;
    stream.crlf = true;
    stream.file = file;
}

int out_open(OutStream& stream, std::string_view name) {
    out_attach(stream, name.empty() ? nullptr : folder_fopen(name, "wb"), name);
    if (stream.file == nullptr && errno == ENOMEM) memory_exhausted();
    return stream.file != nullptr;
}

namespace {

// The plain files this run holds locked, each through a second descriptor
// that keeps the lock until the run ends.  A file named twice by the run
// itself is opened twice, as out_open would open it, and not taken for one
// that another run holds.
struct HeldFile {
    dev_t device;
    ino_t inode;
    int descriptor;
};
VARN_THREAD_LOCAL HeldFile held_files[16];
VARN_THREAD_LOCAL size_t held_count = 0;

bool held_here(const struct stat& info) {
    for (size_t i = 0; i < held_count; ++i)
        if (held_files[i].device == info.st_dev && held_files[i].inode == info.st_ino) return true;
    return false;
}

// Opens the file for writing without emptying it, creating it when missing
// (a symbolic link to nowhere makes its target).  -1 when it cannot.
int open_unemptied(const char* name, bool* created) {
    int fd = folder_open(name, O_WRONLY);
    if (fd < 0 && errno == ENOENT) {
        fd = folder_open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) *created = true;
        else if (errno == EEXIST) fd = folder_open(name, O_WRONLY | O_CREAT, 0666);
    }
    return fd;
}

}  // namespace

HeldOutput out_open_held(OutStream& stream, std::string_view name, bool* created) {
    *created = false;
    out_attach(stream, nullptr, name);
    if (name.empty()) return kOutputNotOpened;
    const int fd = open_unemptied(std::string(name).c_str(), created);
    if (fd < 0) {
        if (errno == ENOMEM) memory_exhausted();
        return kOutputNotOpened;
    }
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && !held_here(info)) {
        // A file system without such locks leaves the file unlocked.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            close(fd);
            *created = false;  // (made by the other run a moment ago)
            return kOutputBusy;
        }
        // The lock belongs to the open file: a second descriptor of it keeps
        // it when the stream is closed, until the run ends.
        if (held_count < std::size(held_files)) {
            const int keeper = dup(fd);
            if (keeper >= 0) held_files[held_count++] = HeldFile{info.st_dev, info.st_ino, keeper};
        }
    }
    FILE* file = fdopen(fd, "wb");  // ("w" does not empty a file that is already open)
    if (file == nullptr) {
        if (errno == ENOMEM) memory_exhausted();
        close(fd);
        return kOutputNotOpened;
    }
    out_attach(stream, file, name);
    return kOutputHeld;
}

void start_console() {
    out_stdout = OutStream();
    out_stderr = OutStream();
}

void out_release_held() {
    for (size_t i = 0; i < held_count; ++i) close(held_files[i].descriptor);
    held_count = 0;
}

int out_empty(OutStream& s) {
    if (s.file == nullptr) return 0;
    struct stat info;
    const int fd = fileno(s.file);
    if (fstat(fd, &info) != 0) return 0;
    // An empty file is left as it is: some file systems write a file back
    // whole when it is closed after it was emptied (a file's contents
    // replaced in place), which costs a large report its time again.
    return !S_ISREG(info.st_mode) || info.st_size == 0 || ftruncate(fd, 0) == 0;
}

namespace {

// Hands n bytes to where the stream's bytes go (its catcher, the caller's
// console, its file), then flushes the file; notes a failure.
void hand_on(OutStream& s, const char* bytes, size_t n) {
    if (s.catcher != nullptr) {
        if (n > 0) s.catcher(s.catch_context, s.catch_output, bytes, n);
        return;
    }
    if (console_sink != nullptr && (&s == &out_stdout || &s == &out_stderr)) {
        if (n > 0) console_sink(console_context, &s == &out_stdout ? 1 : 2, bytes, n);
        return;
    }
    FILE* f = console_file(s);
    if (n > 0 && !(s.failed && s.stop_at_failure) && !write_raw(s, f, bytes, n)) s.failed = true;
    if (f && ((s.file && fault_injected(s)) || std::fflush(f) != 0)) s.failed = true;
}

}  // namespace

void out_flush(OutStream& s) {
    const size_t n = s.used;
    s.used = 0;
    hand_on(s, s.buffer, n);
}

void out_sync(OutStream& s) {
    out_flush(s);
    if (s.file && (fault_injected(s) || fsync(fileno(s.file)) != 0)) s.failed = true;
}

int out_close(OutStream& s) {
    if (s.file == nullptr) return !s.failed;
    out_flush(s);
    if (std::ferror(s.file)) s.failed = true;
    // The file is closed even when the seam makes the close fail.
    const bool fault = fault_injected(s);
    if (std::fclose(s.file) != 0 || fault) s.failed = true;
    s.file = nullptr;
    free_buffer(s);
    s.used = s.capacity = 0;
    return !s.failed;
}

void out_catch(OutStream& s, bool crlf, CatchSink sink, void* context, int output) {
    s.crlf = crlf;
    s.catcher = sink;
    s.catch_context = context;
    s.catch_output = output;
}

void out_end_catch(OutStream& s) {
    out_flush(s);
    s.catcher = nullptr;
    s.catch_context = nullptr;
    if (&s != &out_stdout && &s != &out_stderr && s.file == nullptr) {
        free_buffer(s);
        s.used = s.capacity = 0;
    }
}

void out_put_bytes(OutStream& s, const char* bytes, size_t n) {
    if (!out_is_open(s) || n == 0) return;
    // Many bytes go on as they are, after what the buffer holds.
    if (n >= kBufferSize / 4) {
        if (s.unbuffered && &s == &out_stderr) out_flush(out_stdout);
        if (s.buffer != nullptr && s.used > 0) out_flush(s);
        hand_on(s, bytes, n);
        return;
    }
    ensure_buffer(s);
    if (s.buffer == nullptr) {  // no memory for a buffer
        s.failed = true;
        return;
    }
    while (n > 0) {
        if (s.used == s.capacity) out_flush(s);
        const size_t take = n < s.capacity - s.used ? n : s.capacity - s.used;
        std::memcpy(s.buffer + s.used, bytes, take);
        s.used += take;
        bytes += take;
        n -= take;
    }
    if (s.unbuffered) {
        if (&s == &out_stderr) out_flush(out_stdout);
        out_flush(s);
    }
}

namespace {
// The room of a stream that takes no bytes.
VARN_THREAD_LOCAL char discarded[LineWriter::kRoom];
}  // namespace

char* out_room_slow(OutStream& s, size_t n) {
    if (!out_is_open(s) || n > sizeof discarded) return discarded;
    ensure_buffer(s);
    if (s.buffer == nullptr) {  // no memory for a buffer
        s.failed = true;
        return discarded;
    }
    // Flushing a little earlier than a byte-by-byte write would changes where
    // the file writes split, not the bytes that reach the file.
    if (s.capacity - s.used < n) out_flush(s);
    return s.buffer + s.used;
}

void out_keep_slow(OutStream& s, const char* room, size_t n) {
    if (room == discarded) return;
    s.used += n;
    if (s.unbuffered) {
        // Console messages keep their order with what stands before them on stdout.
        if (&s == &out_stderr) out_flush(out_stdout);
        out_flush(s);
    }
}

namespace {

constexpr size_t kRoom = LineWriter::kRoom;
constexpr size_t kSlack = LineWriter::kSlack;

// Hands the bytes written up to p to the stream as they are and takes fresh
// room; returns the cursor.
char* keep_and_take_room(OutStream& s, char* p) {
    out_keep(s, s.room_start, static_cast<size_t>(p - s.room_start));
    char* const room = out_room(s, kRoom);
    s.room_start = room;
    s.room_end = room + kRoom;
    return room;
}

size_t room_at(const OutStream& s, const char* p) { return static_cast<size_t>(s.room_end - p); }

}  // namespace

char* line_more_room(OutStream& s, char* p) {
    if (s.crlf && holds_line_feed(s.room_start, static_cast<size_t>(p - s.room_start))) p = line_translate(s, p);
    return keep_and_take_room(s, p);
}

char* line_translate(OutStream& s, char* p) {
    // The bytes written (at most the room) are copied aside and written
    // again, each line feed as CR LF; they are then final, so what runs out
    // of room here is handed over as it is.
    char bytes[kRoom];
    const size_t n = static_cast<size_t>(p - s.room_start);
    std::memcpy(bytes, s.room_start, n);
    p = s.room_start;
    for (size_t i = 0; i < n; ++i) {
        if (room_at(s, p) < 2 + kSlack) p = keep_and_take_room(s, p);
        if (bytes[i] == '\n') *p++ = '\r';
        *p++ = bytes[i];
    }
    return p;
}

char* line_copy(OutStream& s, char* p, const char* bytes, size_t n) {
    while (n > 0) {
        if (room_at(s, p) <= kSlack) p = line_more_room(s, p);
        const size_t take = n < room_at(s, p) - kSlack ? n : room_at(s, p) - kSlack;
        std::memcpy(p, bytes, take);
        p += take;
        bytes += take;
        n -= take;
    }
    return p;
}

char* line_fill(OutStream& s, char* p, char c, size_t n) {
    while (n > 0) {
        if (room_at(s, p) <= kSlack) p = line_more_room(s, p);
        const size_t take = n < room_at(s, p) - kSlack ? n : room_at(s, p) - kSlack;
        std::memset(p, c, take);
        p += take;
        n -= take;
    }
    return p;
}

namespace {

// Writes into [out, out + cap) and counts every byte, so that the caller
// learns the whole length even when the room ran out.
struct Sink {
    char* out;
    size_t cap;
    size_t length = 0;
    void put(const char* p, size_t n) {
        if (n != 0 && length < cap) std::memcpy(out + length, p, n < cap - length ? n : cap - length);
        length += n;
    }
    void fill(char c, size_t n) {
        if (length < cap) std::memset(out + length, c, n < cap - length ? n : cap - length);
        length += n;
    }
};

// The hexadecimal digits of v into the end of a buffer; returns where they
// start.
char* hex_digits(uint64_t v, char* end, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* p = end;
    do {
        *--p = digits[v & 15];
        v >>= 4;
    } while (v != 0);
    return p;
}

// The decimal digits of v into the end of a buffer; returns where they start.
char* decimal_digits(uint64_t v, char* end) {
    char* const start = end - decimal_length(v);
    put_digits(start, v, static_cast<int>(end - start));
    return start;
}

// Formats by the printf format; returns the length of the whole text.
size_t format_raw(char* out, size_t cap, const char* format, const FormatArg* args, size_t count) {
    Sink sink{out, cap};
    size_t next = 0;
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            const char* q = p;
            while (*q && *q != '%') ++q;
            sink.put(p, static_cast<size_t>(q - p));
            p = q;
            continue;
        }
        ++p;
        if (*p == '%') {
            sink.put("%", 1);
            ++p;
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
        const char conv = *p;
        if (conv == '\0') break;
        ++p;
        static const FormatArg kMissing(0);
        const FormatArg& arg = next < count ? args[next] : kMissing;
        ++next;
        char num[24];
        char* const num_end = num + sizeof num;
        const char* text = nullptr;
        size_t text_length = 0;
        bool negative = false, numeric = false;
        switch (conv) {
            case 's':
                if (arg.kind == FormatArg::kText) {
                    text = arg.s.data();
                    text_length = arg.s.size();
                }
                break;
            case 'c':
                num[0] = static_cast<char>(arg.kind == FormatArg::kChar ? arg.u : static_cast<uint64_t>(arg.i));
                text = num;
                text_length = 1;
                break;
            case 'u':
            case 'x':
            case 'X': {
                uint64_t v = arg.kind == FormatArg::kSigned ? static_cast<uint64_t>(arg.i) : arg.u;
                // Without "l" a negative int prints its 32-bit pattern, as printf would.
                if (arg.kind == FormatArg::kSigned && arg.i < 0 && arg.i >= INT32_MIN) v &= 0xffffffffu;
                text = conv == 'u' ? decimal_digits(v, num_end) : hex_digits(v, num_end, conv == 'X');
                text_length = static_cast<size_t>(num_end - text);
                numeric = true;
                break;
            }
            case 'd':
            case 'i': {
                int64_t v = arg.kind == FormatArg::kSigned ? arg.i : static_cast<int64_t>(arg.u);
                negative = v < 0;
                uint64_t m = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                text = decimal_digits(m, num_end);
                text_length = static_cast<size_t>(num_end - text);
                numeric = true;
                break;
            }
            default:
                break;
        }
        const size_t total = text_length + (negative ? 1 : 0);
        const size_t padding = width > total ? width - total : 0;
        if (left) {
            if (negative) sink.put("-", 1);
            sink.put(text, text_length);
            sink.fill(' ', padding);
        } else if (zero && numeric) {
            if (negative) sink.put("-", 1);
            sink.fill('0', padding);
            sink.put(text, text_length);
        } else {
            sink.fill(' ', padding);
            if (negative) sink.put("-", 1);
            sink.put(text, text_length);
        }
    }
    return sink.length;
}

}  // namespace

void format_into(std::string& dst, const char* format, const FormatArg* args, size_t count) {
    char small[512];
    size_t n = format_raw(small, sizeof small, format, args, count);
    if (n <= sizeof small) {
        dst.assign(small, n);
        return;
    }
    dst.assign(n, '\0');
    format_raw(dst.data(), n, format, args, count);
}

void out_format_args(OutStream& stream, const char* format, const FormatArg* args, size_t count) {
    char line[4096];
    size_t n = format_raw(line, sizeof line, format, args, count);
    if (n <= sizeof line) {
        out_write(stream, std::string_view(line, n));
        return;
    }
    std::string text(n, '\0');
    format_raw(text.data(), n, format, args, count);
    out_write(stream, text);
}
