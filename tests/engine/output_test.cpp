// The printf-style formatter behind every report line.
#include <gtest/gtest.h>

#include <string>

#include "engine/output.h"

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

}  // namespace
