// Report files: every "\n" written becomes CR LF, wherever it stands in the
// text and however the text meets the end of the write buffer and the end
// of a line writer's room; whether each text is written on its own or all
// of them make one long line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/reports/output.h"

namespace {

// How the pieces are handed to the stream: each with out_write, or all as
// the pieces of one LineWriter.
enum Writer { kOutWrite, kOneLine };

std::string written_through_file(const std::vector<std::string>& pieces,
                                 Writer writer = kOutWrite, bool crlf = true) {
    // A file of each test's own: the tests may run at the same time.
    const std::string name = ::testing::TempDir() + "output_line_end_test_" + std::to_string(getpid()) +
                             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    // One stream for every case, like the program's own: its buffer is
    // kept from one opening to the next.
    static OutStream s;
    EXPECT_EQ(out_open(s, name), 1);
    s.crlf = crlf;
    if (writer == kOutWrite) {
        for (const std::string& p : pieces) out_write(s, p);
    } else {
        LineWriter w(s);
        for (const std::string& p : pieces) w.text(p);
        w.finish();
    }
    EXPECT_EQ(out_close(s), 1);
    std::ifstream in(name, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(name.c_str());
    return got;
}

TEST(OutWrite, LineBreaksBecomeCrLf) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::string want;
    } cases[] = {
        {"one_line", {"abc\n"}, "abc\r\n"},
        {"bare_break", {"\n"}, "\r\n"},
        {"two_lines_one_write", {"a\nb\n"}, "a\r\nb\r\n"},
        {"break_inside_only", {"a\nb"}, "a\r\nb"},
        {"no_break", {"xy", "", "z"}, "xyz"},
        {"breaks_in_a_row", {"\n\n"}, "\r\n\r\n"},
        {"line_in_pieces", {"ab", "c\n", "d\n"}, "abc\r\nd\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written_through_file(c.pieces), c.want);
    }
}

TEST(OutWrite, LinesAcrossTheBufferEnd) {
    // 10,000 lines of 99 characters and a break: 1,000,000 bytes written,
    // far more than one buffer, so lines meet its end at many offsets.
    const std::string line = std::string(99, 'q') + "\n";
    std::vector<std::string> pieces(10000, line);
    std::string want;
    for (int i = 0; i < 10000; ++i) want += std::string(99, 'q') + "\r\n";
    EXPECT_EQ(written_through_file(pieces), want);
}

// Every "\n" of the text as "\r\n".
std::string with_cr_lf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Where two long texts first differ, or npos; keeps a failure message short.
size_t first_difference(const std::string& a, const std::string& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? std::string::npos : n;
}

TEST(OutWrite, ShortTextsOfEveryLengthWithABreakAnywhere) {
    // Texts of 0 to 30 characters, with no line break or one at each place:
    // the lengths of the word moves and of the plain way on either side.
    std::vector<std::string> texts;
    for (size_t n = 0; n <= 30; ++n) {
        std::string plain;
        for (size_t i = 0; i < n; ++i) plain += static_cast<char>('a' + i % 26);
        texts.push_back(plain);
        for (size_t at = 0; at < n; ++at) {
            std::string broken = plain;
            broken[at] = '\n';
            texts.push_back(broken);
        }
    }
    for (Writer writer : {kOutWrite, kOneLine}) {
        SCOPED_TRACE(writer == kOutWrite ? "out_write" : "one line");
        for (const std::string& t : texts) {
            SCOPED_TRACE(t);
            // The first piece makes the stream take its buffer.
            EXPECT_EQ(written_through_file({"<", t}, writer), "<" + with_cr_lf(t));
            EXPECT_EQ(written_through_file({"<", t}, writer, false), "<" + t);  // plain "\n"
        }
        // All of them one after the other, many times: far more than one
        // buffer, so that pieces meet its end at many offsets.
        std::vector<std::string> pieces;
        std::string all;
        for (int round = 0; round < 200; ++round) {
            pieces.insert(pieces.end(), texts.begin(), texts.end());
            for (const std::string& t : texts) all += t;
        }
        EXPECT_EQ(first_difference(written_through_file(pieces, writer), with_cr_lf(all)),
                  std::string::npos);
    }
}

TEST(LineWriter, LinesOfEveryLengthWithABreakAnywhere) {
    // Lines of 1 to 100 characters, one piece each, with no line break or
    // one at each place: the line is looked at whole, 32 bytes a step and
    // its end apart, when it is handed to the stream.
    const std::string name = ::testing::TempDir() + "line_writer_breaks_test_" + std::to_string(getpid()) + ".txt";
    static OutStream s;
    ASSERT_EQ(out_open(s, name), 1);
    std::string want;
    for (size_t n = 1; n <= 100; ++n) {
        std::string plain;
        for (size_t i = 0; i < n; ++i) plain += static_cast<char>('a' + i % 26);
        for (size_t at = 0; at <= n; ++at) {  // at n: no break
            std::string text = plain;
            if (at < n) text[at] = '\n';
            LineWriter w(s);
            w.text(text);
            w.end_line();
            want += with_cr_lf(text) + "\r\n";
        }
    }
    ASSERT_EQ(out_close(s), 1);
    std::ifstream in(name, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(name.c_str());
    EXPECT_EQ(first_difference(got, want), std::string::npos);
}

TEST(LineWriter, LinesAcrossTheRoomAndTheBuffer) {
    const std::string name = ::testing::TempDir() + "line_writer_room_test_" + std::to_string(getpid()) + ".txt";
    static OutStream s;
    ASSERT_EQ(out_open(s, name), 1);
    std::string want;
    // Lines of 1 to 2,999 characters, each one piece, between texts written
    // by out_write: longer than a writer's room of 1,024 bytes and, all of
    // them, than the stream's buffer.
    for (int i = 0; i < 2000; ++i) {
        const size_t n = 1 + static_cast<size_t>(i) * 7 % 2999;
        const char c = static_cast<char>('a' + i % 26);
        LineWriter w(s);
        w.fill(c, n);
        w.end_line();
        want += std::string(n, c) + "\r\n";
        out_write(s, "x\n");
        want += "x\r\n";
    }
    ASSERT_EQ(out_close(s), 1);
    std::ifstream in(name, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(name.c_str());
    EXPECT_EQ(first_difference(got, want), std::string::npos);
}

TEST(LineWriter, ClosedStreamTakesNothing) {
    OutStream s;  // never opened
    LineWriter w(s);
    w.fill('x', 5000);
    w.end_line();
    out_write(s, "more\n");
    EXPECT_EQ(s.buffer, nullptr);
    EXPECT_FALSE(s.failed);
}

}  // namespace
