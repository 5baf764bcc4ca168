// The digit writer against printf's "%0<width>u".
#include "engine/checks/digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The value returned by put_zero_padded marks where the text ends, so no terminating zero is
// relied on. The 32 characters are enough for the widest case below, which has 22.
std::string zero_padded(uint64_t v, int width) {
    char buffer[32];
    return std::string(buffer, put_zero_padded(buffer, v, width));
}

// The width is a minimum: 7 in width 3 gives 007, but 100 in width 2 keeps its three digits. Width
// 0 still writes one digit for the value 0.
TEST(Digits, ZeroPaddedAsPrintfGivesIt) {
    struct Case {
        uint64_t v;
        int width;
        const char* want;
    } cases[] = {
        {0, 0, "0"},                    // "%u" of 0
        {0, 1, "0"},
        {0, 8, "00000000"},             // "%08lu"
        {7, 3, "007"},                  // "%03u"
        {29016, 6, "029016"},           // "%06u"
        {99, 2, "99"},                  // exactly the width
        {100, 2, "100"},                // wider than the width: every digit kept
        {100000000, 8, "100000000"},
        {4294967295u, 4, "4294967295"}, // "%04u" of the 32-bit pattern of -1
        {5, 11, "00000000005"},         // "%011lu"
        {18446744073709551615ull, 0, "18446744073709551615"},
        {18446744073709551615ull, 22, "0018446744073709551615"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(zero_padded(c.v, c.width), c.want);
    }
}

// Unlike put_zero_padded, put_digits writes exactly the width asked for and drops the leading
// digits that do not fit: 20031 in width 2 gives 31. It returns the place after the last digit and
// writes no terminating zero, so the dashes behind stay.
TEST(Digits, FixedWidthKeepsTheLastDigits) {
    char buffer[8] = "-------";
    EXPECT_EQ(put_digits(buffer, 20031, 2), buffer + 2);
    EXPECT_EQ(std::string(buffer), "31-----");
    put_digits(buffer, 2003, 4);
    EXPECT_EQ(std::string(buffer), "2003---");
    // Writes 005 over the first three characters of 2003, so the old 3 remains as the fourth.
    put_digits(buffer, 5, 3);
    EXPECT_EQ(std::string(buffer), "0053---");
}

// Zero counts as one digit. The other values lie on either side of a step in length, up to the
// largest 64-bit number with 20 digits.
TEST(Digits, DecimalLength) {
    EXPECT_EQ(decimal_length(0), 1);
    EXPECT_EQ(decimal_length(9), 1);
    EXPECT_EQ(decimal_length(10), 2);
    EXPECT_EQ(decimal_length(99999999), 8);
    EXPECT_EQ(decimal_length(100000000), 9);
    EXPECT_EQ(decimal_length(18446744073709551615ull), 20);
}

}  // namespace
