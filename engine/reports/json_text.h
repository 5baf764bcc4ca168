// JSON strings and numbers written through a LineWriter, for the reports a
// machine reads.
//
// A data file is read as bytes, one character each (the positions of the
// error lines and of the character check count bytes), so a JSON string
// holds one character per byte too: the bytes 128 to 255 are the characters
// U+0080 to U+00FF, written in UTF-8; a quote, a backslash and the control
// characters below 32 are escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/bits.h"
#include "checks/digits.h"
#include "reports/output.h"

namespace json {

// The bytes of a text that need more than themselves in a JSON string.
inline bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c >= 0x80; }

// What one byte that needs_escape becomes (at most 6 characters) at `to`;
// returns the end.
inline char* put_escaped_byte(char* to, unsigned char c) {
    constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"': *to++ = '\\'; *to++ = '"'; return to;
        case '\\': *to++ = '\\'; *to++ = '\\'; return to;
        case '\n': *to++ = '\\'; *to++ = 'n'; return to;
        case '\r': *to++ = '\\'; *to++ = 'r'; return to;
        case '\t': *to++ = '\\'; *to++ = 't'; return to;
        default: break;
    }
    if (c < 0x20) {
        std::memcpy(to, "\\u00", 4);
        to[4] = kHex[c >> 4];
        to[5] = kHex[c & 15];
        return to + 6;
    }
    // U+0080 to U+00FF in UTF-8.
    *to++ = static_cast<char>(0xC0 | (c >> 6));
    *to++ = static_cast<char>(0x80 | (c & 0x3F));
    return to;
}

// The text's characters as they stand inside a JSON string (no quotes).
inline void escaped(LineWriter& w, std::string_view text) {
    size_t plain_from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!needs_escape(c)) continue;
        if (i > plain_from) w.text(text.substr(plain_from, i - plain_from));
        char bytes[kShortText];  // (a short text's copy may touch all of it)
        w.text(std::string_view(bytes, static_cast<size_t>(put_escaped_byte(bytes, c) - bytes)));
        plain_from = i + 1;
    }
    if (plain_from < text.size()) w.text(text.substr(plain_from));
}

// 1 when no byte of the text needs escaping.
inline bool plain(std::string_view text) {
    unsigned bad = 0;
    for (unsigned char c : text) bad |= static_cast<unsigned>(needs_escape(c));
    return bad == 0;
}

// A JSON string: the text in quotes.  A short plain text (the usual field
// value) is written in one piece.
inline void string(LineWriter& w, std::string_view text) {
    if (text.size() <= kShortText && plain(text)) {
        w.need(kShortText + 2);
        char* p = w.p_;
        p[0] = '"';
        copy_short(p + 1, text.data(), text.size());
        p[1 + text.size()] = '"';
        w.p_ = p + text.size() + 2;
        return;
    }
    w.text("\"");
    escaped(w, text);
    w.text("\"");
}

// A JSON string of a field's text or value of at most 16 characters, as
// the line buffer holds it: its words may be read 16 bytes from its start
// (the buffer's zero tail lies behind every field), so that it is looked at
// a word at a time.  Longer ones, and ones that need escaping, are
// written by `string`.
inline void field_string(LineWriter& w, std::string_view text) {
    if (text.size() <= 16) {
        const uint64_t fill = repeated_byte('a');
        const char* const mask = kByteWindow + kShortText - text.size();
        const uint64_t w0 = blend_bytes(word_at(text.data()), word_at(mask), fill);
        const uint64_t w1 = blend_bytes(word_at(text.data() + 8), word_at(mask + 8), fill);
        // Below 32 or from 128 on (is_printable_word), a quote, a backslash.
        auto bad = [](uint64_t x) {
            return (((x - 0x2020202020202020ull) | x) & 0x8080808080808080ull) | bytes_equal(x, '"') |
                   bytes_equal(x, '\\');
        };
        if ((bad(w0) | bad(w1)) == 0) {
            w.need(kShortText + 2);
            char* p = w.p_;
            p[0] = '"';
            std::memcpy(p + 1, &w0, 8);
            std::memcpy(p + 9, &w1, 8);
            p[1 + text.size()] = '"';
            w.p_ = p + text.size() + 2;
            return;
        }
    }
    string(w, text);
}

// The same as a text of its own (for what is made once and written often).
inline std::string string_text(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (!needs_escape(c)) {
            out += static_cast<char>(c);
            continue;
        }
        char bytes[8];
        out.append(bytes, static_cast<size_t>(put_escaped_byte(bytes, c) - bytes));
    }
    return out + "\"";
}

// A whole number: numbers below 10,000 (columns, lengths, counts of a
// line) without a look at their length.
inline void number(LineWriter& w, uint64_t v) {
    if (v < 10) {
        w.need(1);
        *w.p_++ = static_cast<char>('0' + v);
    } else if (v < 100) {
        w.need(2);
        std::memcpy(w.p_, kTwoDigits + 2 * v, 2);
        w.p_ += 2;
    } else if (v < 10000) {
        w.need(4);
        const int width = v < 1000 ? 3 : 4;
        put_digits_32(w.p_, static_cast<uint32_t>(v), width);
        w.p_ += width;
    } else {
        w.zero_padded(v, decimal_length(v));
    }
}
inline void signed_number(LineWriter& w, int64_t v) {
    if (v < 0) {
        w.text("-");
        w.zero_padded(static_cast<uint64_t>(0) - static_cast<uint64_t>(v), 1);
    } else {
        w.zero_padded(static_cast<uint64_t>(v), 1);
    }
}

inline void boolean(LineWriter& w, bool v) { w.text(v ? "true" : "false"); }

}  // namespace json
