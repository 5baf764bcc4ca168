// Block-wise reading of text files with the line semantics of a text-mode
// line read: CR before LF dropped, Ctrl-Z ends the input, pieces of at most a
// given size that keep their line feed.
#include "line_reader.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kBlockSize = 1 << 20;
constexpr char kCtrlZ = 26;

// Drops every CR that stands directly before an LF in [p, p + n) and cuts the
// text at the first Ctrl-Z.  Returns the new length; *ctrl_z tells whether a
// Ctrl-Z was met.
size_t translate(char* p, size_t n, bool* ctrl_z) {
    *ctrl_z = false;
    char* z = static_cast<char*>(std::memchr(p, kCtrlZ, n));
    if (z != nullptr) {
        n = static_cast<size_t>(z - p);
        *ctrl_z = true;
    }
    // Move the stretches between dropped CRs down, a stretch at a time.
    size_t out = 0, in = 0;
    for (;;) {
        char* cr = static_cast<char*>(std::memchr(p + in, '\r', n - in));
        size_t stop = cr ? static_cast<size_t>(cr - p) : n;
        if (out != in) std::memmove(p + out, p + in, stop - in);
        out += stop - in;
        in = stop;
        if (cr == nullptr) return out;
        // A CR directly before an LF is dropped; any other CR is kept.
        if (in + 1 < n && p[in + 1] == '\n') {
            ++in;
        } else {
            p[out++] = '\r';
            ++in;
        }
    }
}

// Reads more of the file after the undelivered bytes.  Returns 0 at the end.
int refill(LineReader& r) {
    if (r.at_end || r.failed) return 0;
    if (r.block == nullptr) {
        r.block = static_cast<char*>(std::malloc(kBlockSize + 1));
        if (r.block == nullptr) {
            r.failed = true;
            return 0;
        }
        r.capacity = kBlockSize;
    }
    // Move what is left to the front.
    size_t left = r.end - r.pos;
    if (r.pos > 0 && left > 0) std::memmove(r.block, r.block + r.pos, left);
    r.pos = 0;
    r.end = left;
    size_t start = r.end;
    if (r.held_cr) {  // the CR held back from the last block comes first
        r.block[r.end++] = '\r';
        r.held_cr = false;
    }
    size_t got = std::fread(r.block + r.end, 1, r.capacity - r.end, r.file);
    if (got == 0) {
        if (std::ferror(r.file)) r.failed = true;
        r.at_end = true;
        return r.end > start;  // a held CR may still be delivered
    }
    size_t fresh_end = r.end + got;
    bool ctrl_z = false;
    // A CR at the very end may be followed by an LF in the next block: hold it.
    bool hold = r.block[fresh_end - 1] == '\r' && !std::feof(r.file);
    size_t span = fresh_end - start - (hold ? 1 : 0);
    size_t kept = translate(r.block + start, span, &ctrl_z);
    r.end = start + kept;
    if (ctrl_z) {
        r.at_end = true;
    } else if (hold) {
        r.held_cr = true;
    }
    return 1;
}

}  // namespace

int reader_open(LineReader& reader, const std::string& name) {
    reader_close(reader);
    reader.name = name;
    reader.file = name.empty() ? nullptr : std::fopen(name.c_str(), "rb");
    return reader.file != nullptr;
}

void reader_attach(LineReader& reader, FILE* file, const std::string& name) {
    reader_close(reader);
    reader.name = name;
    reader.file = file;
}

void reader_close(LineReader& reader) {
    if (reader.file) std::fclose(reader.file);
    std::free(reader.block);
    reader.file = nullptr;
    reader.block = nullptr;
    reader.pos = reader.end = reader.capacity = 0;
    reader.held_cr = reader.at_end = reader.failed = false;
}

void reader_rewind(LineReader& reader) {
    if (reader.file == nullptr) return;
    std::rewind(reader.file);
    reader.pos = reader.end = 0;
    reader.held_cr = reader.at_end = reader.failed = false;
}

ReadResult reader_next_view(LineReader& r, size_t max_piece, std::string_view* piece) {
    *piece = {};
    if (r.file == nullptr) return kReadEnd;
    if (max_piece > kBlockSize / 2) max_piece = kBlockSize / 2;
    for (;;) {
        size_t avail = r.end - r.pos;
        size_t scan = avail < max_piece ? avail : max_piece;
        const char* start = r.block ? r.block + r.pos : nullptr;
        const char* lf = scan ? static_cast<const char*>(std::memchr(start, '\n', scan)) : nullptr;
        size_t n = 0;
        if (lf != nullptr) {
            n = static_cast<size_t>(lf - start) + 1;
        } else if (avail >= max_piece) {
            n = max_piece;
        } else if (!refill(r)) {
            if (r.failed) return kReadFailed;
            n = r.end - r.pos;  // the last line, without a line feed
            if (n == 0) return kReadEnd;
            start = r.block + r.pos;
        } else {
            continue;
        }
        r.pos += n;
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

ReadResult reader_read_all(LineReader& r, std::string& text) {
    text.clear();
    if (r.file == nullptr) return kReadEnd;
    for (;;) {
        text.append(r.block ? r.block + r.pos : "", r.end - r.pos);
        r.pos = r.end;
        if (!refill(r)) break;
    }
    return r.failed ? kReadFailed : kReadEnd;
}
