// Report files: every "\n" written becomes CR LF, wherever it stands in the
// text and however the text meets the end of the write buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/output.h"

namespace {

std::string written_through_file(const std::vector<std::string>& pieces) {
    const std::string name = ::testing::TempDir() + "output_line_end_test.txt";
    // One stream for every case, like the program's own: its buffer is
    // kept from one opening to the next.
    static OutStream s;
    EXPECT_EQ(out_open(s, name), 1);
    for (const std::string& p : pieces) out_write(s, p);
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

}  // namespace
