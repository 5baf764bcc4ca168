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

// A JSON string: the text in quotes.
inline void string(LineWriter& w, std::string_view text) {
    w.text("\"");
    escaped(w, text);
    w.text("\"");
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

// A whole number.
inline void number(LineWriter& w, uint64_t v) { w.zero_padded(v, 1); }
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
