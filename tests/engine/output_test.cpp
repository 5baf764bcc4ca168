// The printf-style formatter, and the LineWriter pieces that write every
// report line, against what the printf conversions they stand for give.
#include "engine/reports/output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

namespace {

TEST(Format, PrintfConversions) {
    struct Case {
        const char* name;
        std::string got;
        std::string want;
    } cases[] = {
        {"zero_padded", format_text("%08lu|%03u|%06u", 12u, 7u, 29016u), "00000012|007|029016"},
        {"left_text", format_text("[%-8s][%-3s]", "RECID", "Fld"), "[RECID   ][Fld]"},
        {"left_text_wider", format_text("[%-4s]", "ABCDEFG"), "[ABCDEFG]"},
        {"right_text", format_text("[%6s]", "ab"), "[    ab]"},
        {"plain_minus_s", format_text("%-s,%-s", "Record", "ID"), "Record,ID"},
        {"hex", format_text("No error for %08lx", 29016u), "No error for 00007158"},
        {"signed", format_text("%d|%d|%i", -1, 32, -5), "-1|32|-5"},
        {"unsigned_of_negative", format_text("%u", -1), "4294967295"},
        {"percent", format_text("100%%"), "100%"},
        {"char", format_text("(%c)", 'x'), "(x)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(Format, NulCharacterIsKept) {
    std::string text = format_text("(%c)", '\0');
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[1], '\0');
}

// What the pieces written by `write` put in a file, with CR LF line ends or
// without.
std::string written(const std::function<void(LineWriter&)>& write, bool crlf = true) {
    // A file of each test's own: the tests may run at the same time.
    const std::string name = ::testing::TempDir() + "line_writer_" + std::to_string(getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    OutStream s;
    EXPECT_EQ(out_open(s, name), 1);
    s.crlf = crlf;
    LineWriter w(s);
    write(w);
    w.end_line();
    EXPECT_EQ(out_close(s), 1);
    std::ifstream in(name, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(name.c_str());
    return got;
}

TEST(LineWriter, PiecesAsTheirConversions) {
    const std::string long_text(3000, 't');
    struct Case {
        const char* name;
        std::function<void(LineWriter&)> write;
        std::string want;
    } cases[] = {
        // "%08lu|%03u|%011lu" of 12, 7 and 42
        {"zero_padded",
         [](LineWriter& w) {
             w.zero_padded(12, 8);
             w.literal("|");
             w.zero_padded(7, 3);
             w.literal("|");
             w.zero_padded(42, 11);
         },
         "00000012|007|00000000042\r\n"},
        // numbers wider than their columns keep every digit
        {"wide_numbers",
         [](LineWriter& w) {
             w.zero_padded(123456789, 8);
             w.literal("|");
             w.zero_padded(1000, 3);
             w.literal("|");
             w.zero_padded(4294967295u, 4);
         },
         "123456789|1000|4294967295\r\n"},
        // "%030u" of 5: wider than any number's digits
        {"width_beyond_twenty_digits", [](LineWriter& w) { w.zero_padded(5, 30); },
         std::string(29, '0') + "5\r\n"},
        // "[%-8s][%-8s][%6s][%4s]" of "RECID", "TERMSLONGNAME", "ab", "abcdef"
        {"left_and_right",
         [](LineWriter& w) {
             w.literal("[");
             w.left("RECID", 8);
             w.literal("][");
             w.left("TERMSLONGNAME", 8);
             w.literal("][");
             w.right("ab", 6);
             w.literal("][");
             w.right("abcdef", 4);
             w.literal("]");
         },
         "[RECID   ][TERMSLONGNAME][    ab][abcdef]\r\n"},
        // "%-40s" and "%-500s" of texts past the short ones
        {"long_padding",
         [](LineWriter& w) {
             w.left("<x>", 40);
             w.literal("|");
             w.left(std::string(41, 'y'), 40);
             w.literal("|");
             w.left("e", 500);
         },
         "<x>" + std::string(37, ' ') + "|" + std::string(41, 'y') + "|e" + std::string(499, ' ') + "\r\n"},
        // "%s" of a text holding line feeds, on a CR LF stream
        {"line_feeds_in_a_text",
         [](LineWriter& w) {
             w.text("two\nlines\n");
             w.literal("<");
         },
         "two\r\nlines\r\n<\r\n"},
        // a line far longer than a writer's room, with a line feed inside
        // and fixed pieces after it
        {"long_line",
         [&](LineWriter& w) {
             w.text(long_text + "\n" + long_text);
             w.literal(" ");
             w.zero_padded(3, 6);
         },
         long_text + "\r\n" + long_text + " 000003\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.write), c.want);
    }
}

// The lines of field_left<words> for texts of every length in every width up
// to 8 * words, starting at several places of a longer text (a field's
// view has the rest of the line behind it), each filled with blanks, "#" or
// "$"; and what "[%-<width>s]" of each text with that fill gives.
template <size_t words>
void add_field_texts(OutStream& s, std::string& want) {
    const std::string line = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (size_t width = 0; width <= 8 * words; ++width)
        for (size_t length = 0; length <= width; ++length)
            for (size_t start : {0, 5, 29})
                for (char fill : {' ', '#', '$'}) {
                    const std::string_view text = std::string_view(line).substr(start, length);
                    LineWriter w(s);
                    w.literal("[");
                    w.field_left<words>(text, width, fill);
                    w.literal("]");
                    w.end_line();
                    want += "[" + std::string(text) + std::string(width - length, fill) + "]\r\n";
                }
}

TEST(LineWriter, FieldTextsInTheirWidths) {
    const std::string name = ::testing::TempDir() + "line_writer_field_texts_" + std::to_string(getpid()) + ".txt";
    OutStream s;
    ASSERT_EQ(out_open(s, name), 1);
    std::string want;
    add_field_texts<1>(s, want);
    add_field_texts<2>(s, want);
    add_field_texts<4>(s, want);
    ASSERT_EQ(out_close(s), 1);
    std::ifstream in(name, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(name.c_str());
    EXPECT_EQ(got, want);
}

TEST(LineWriter, PlainLineFeedsOnAStreamWithoutCrLf) {
    EXPECT_EQ(written([](LineWriter& w) { w.text("a\nb"); }, false), "a\nb\n");
}

}  // namespace
