// JSON strings of the machine reports: each byte one character (128 to 255
// as U+0080 to U+00FF in UTF-8), quotes, backslashes and control characters
// escaped; the word-at-a-time path for a field's text gives what the byte
// loop gives, for every byte at every place.
#include "engine/reports/json_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// What the writer puts into a file for the text.
template <typename Write>
std::string written(Write write) {
    const std::string name = ::testing::TempDir() + "json_text_test_" + std::to_string(getpid()) + ".txt";
    static OutStream s;
    EXPECT_EQ(out_open(s, name), 1);
    s.crlf = false;
    {
        LineWriter w(s);
        write(w);
        w.finish();
    }
    EXPECT_EQ(out_close(s), 1);
    std::ifstream in(name, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(name.c_str());
    return got;
}

TEST(JsonText, Strings) {
    struct Case {
        const char* name;
        std::string text;
        std::string want;
    } cases[] = {
        {"plain", "C0001", "\"C0001\""},
        {"empty", "", "\"\""},
        {"quote_and_backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line_ends_and_tab", "a\r\n\tb", "\"a\\r\\n\\tb\""},
        {"other_controls", std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
        {"delete_as_it_is", "\x7f", "\"\x7f\""},
        {"latin_1", "\xe9\xa3\x80\xff", "\"\xc3\xa9\xc2\xa3\xc2\x80\xc3\xbf\""},
        {"long", std::string(300, 'x') + "\"", "\"" + std::string(300, 'x') + "\\\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written([&](LineWriter& w) { json::string(w, c.text); }), c.want);
        EXPECT_EQ(json::string_text(c.text), c.want);
    }
}

TEST(JsonText, FieldStringsAreStrings) {
    // A field's text as the line buffer holds it: zero bytes behind it.
    for (int byte = 0; byte < 256; ++byte) {
        for (size_t length = 0; length <= 18; ++length) {
            for (size_t at = 0; at < length; at += 5) {
                char line[64] = {};
                std::string text(length, 'k');
                text[at] = static_cast<char>(byte);
                std::memcpy(line, text.data(), length);
                const std::string_view field(line, length);
                SCOPED_TRACE(std::to_string(byte) + " at " + std::to_string(at) + " of " + std::to_string(length));
                ASSERT_EQ(written([&](LineWriter& w) { json::field_string(w, field); }), json::string_text(text));
            }
        }
    }
}

TEST(JsonText, Numbers) {
    for (uint64_t v : {0ull, 7ull, 10ull, 99ull, 100ull, 999ull, 1000ull, 9999ull, 10000ull, 4294967296ull,
                       18446744073709551615ull})
        EXPECT_EQ(written([&](LineWriter& w) { json::number(w, v); }), std::to_string(v));
    EXPECT_EQ(written([&](LineWriter& w) { json::signed_number(w, -1); }), "-1");
}

}  // namespace
