// Tests of the date checks on fields of the test record: the written forms of a date,
// field_is_date8, the canonical date text, day numbers and date order, and
// field_number.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "engine/checks/checks.h"
#include "engine/input/field_access.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"
#include "test_record.h"

namespace {

using namespace test_record;

// Makes a comma-separated line with the value in the field's column (all
// other columns empty) the current line.
void put_field(int field, std::string_view value) {
    // SetUp of the fixture replaces the settings before each test, so the input type is set with
    // each line.
    settings.input_type = kCommaSeparated;
    std::string line;
    for (int i = 0; i < kFields; ++i) {
        if (i > 0) line += ',';
        // With field 2, for example, the line is two commas, the value and the commas of the
        // remaining columns. The value is not quoted, so one with a comma in it would spill into
        // the next column.
        if (i == field) line += value;
    }
    load_current_line(line);
}

// Starts each test with default settings. The current line is not cleared here, so a test that
// reads a field first calls put_field for it.
class Dates : public ::testing::Test {
protected:
    void SetUp() override { settings = Settings{}; }
};

// A rejected value is described by two things, the return value 0 and what is left in the caller's
// Date. The second tells whether no written form matched or a form matched with a day that does
// not exist.
struct DateCase {
    const char* name;
    const char* value;
    int valid;
    Date expected;  // year, month, day left in the caller's place
};

// What field_date leaves in the caller's place when no form matches.
constexpr Date kUntouched{7, 7, 7};
// Left behind when the value has a written form but names no valid day: 31/04/2005 gives 0, 0, 0,
// while 01/02/03 matches no form and leaves the caller's values alone.
constexpr Date kCleared{0, 0, 0};

// Covers the nine written forms, the limits 01/01/1900 and 31/12/9999, and the special date of
// nines. The special date needs day, month and year all in nines: 99/12/9999 and 99/99/9998 are
// rejected like any day that does not exist.
TEST_F(Dates, WrittenForms) {
    const DateCase cases[] = {
        {"leap_2004", "29/02/2004", 1, {2004, 2, 29}},
        {"leap_2000", "29/02/2000", 1, {2000, 2, 29}},
        {"no_leap_1900", "29/02/1900", 0, kCleared},
        {"no_leap_2005", "29/02/2005", 0, kCleared},
        {"no_leap_2100", "29/02/2100", 0, kCleared},
        {"april_has_30", "31/04/2005", 0, kCleared},
        {"day_32", "32/01/2006", 0, kCleared},
        {"year_1899", "31/12/1899", 0, kCleared},
        {"year_1899_compact", "18991231", 0, kCleared},
        {"first_day", "01/01/1900", 1, {1900, 1, 1}},
        {"last_day", "31/12/9999", 1, {9999, 12, 31}},
        {"form_1", "01/02/2003", 1, {2003, 2, 1}},
        {"form_2", "1/2/2003", 1, {2003, 2, 1}},
        {"form_3", "1/02/2003", 1, {2003, 2, 1}},
        {"form_4", "01/2/2003", 1, {2003, 2, 1}},
        {"form_5", "01-02-2003", 1, {2003, 2, 1}},
        {"form_6", "1-2-2003", 1, {2003, 2, 1}},
        {"form_7", "1-02-2003", 1, {2003, 2, 1}},
        {"form_8", "01-2-2003", 1, {2003, 2, 1}},
        {"form_9", "20030201", 1, {2003, 2, 1}},
        {"single_digits", "9/9/1999", 1, {1999, 9, 9}},
        {"three_digit_day", "001/02/2003", 0, kUntouched},
        {"two_digit_year", "01/02/03", 0, kUntouched},
        {"mixed_separators", "01/02-2003", 0, kUntouched},
        {"year_first", "2003-02-01", 0, kUntouched},
        {"leading_blank", " 01/02/2003", 0, kUntouched},
        {"empty", "", 0, kUntouched},
        {"seven_digits", "2003021", 0, kUntouched},
        {"special_compact", "99999999", 1, {9999, 99, 99}},
        {"special_slashes", "99/99/9999", 1, {9999, 99, 99}},
        {"special_dashes", "99-99-9999", 1, {9999, 99, 99}},
        {"day_99_only", "99/12/9999", 0, kCleared},
        {"month_99_only", "31/99/9999", 0, kCleared},
        {"special_wrong_year", "99/99/9998", 0, kCleared},
        {"day_0", "00/01/2000", 0, kCleared},
        {"month_0", "01/00/2000", 0, kCleared},
        {"month_13", "01/13/2000", 0, kCleared},
        {"compact_month_13", "20001301", 0, kCleared},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.name);
        put_field(STARTCON, c.value);
        // Set again for each case, so that a Date left from the case before cannot be taken for an
        // untouched one. No valid date in the table is 7, 7, 7.
        Date date = kUntouched;
        EXPECT_EQ(field_date(STARTCON, &date), c.valid);
        EXPECT_EQ(date.year, c.expected.year);
        EXPECT_EQ(date.month, c.expected.month);
        EXPECT_EQ(date.day, c.expected.day);
        // The caller may pass nullptr when the date itself is not wanted; the answer must be the
        // same as with a place to store it.
        EXPECT_EQ(field_date(STARTCON, nullptr), c.valid);
    }
}

// field_is_date8 is stricter than field_date: the value must be exactly eight digits as well as a
// valid date. 31/07/2006 and 1-7-2006 are dates to field_date but give 0 here, while 99999999 is
// accepted as the special date.
TEST_F(Dates, EightDigitDates) {
    const std::pair<const char*, int> cases[] = {
        {"20060731", 1}, {"99999999", 1}, {"31/07/2006", 0}, {"20060231", 0},
        {"2006073", 0},  {"200607311", 0}, {"", 0},
        // Eight characters that are not all digits, though some form a date.
        {"1-7-2006", 0}, {"2006073 ", 0}, {" 2006073", 0}, {"2006O731", 0},
        {"19000101", 1}, {"18991231", 0}, {"00000000", 0}, {"99991231", 1},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        put_field(STARTCON, value);
        EXPECT_EQ(field_is_date8(STARTCON), expected);
    }
}

// The accepted written forms come out as dd/mm/yyyy, with zeros added where needed: 9/9/1999
// becomes 09/09/1999. The special date keeps its nines and is not turned into 31/12/9999. A value
// without a valid date gives an empty text, whether its form or its day is wrong.
TEST_F(Dates, CanonicalText) {
    const std::pair<const char*, const char*> cases[] = {
        {"1-2-2003", "01/02/2003"},   {"01/02/2003", "01/02/2003"}, {"20030201", "01/02/2003"},
        {"9/9/1999", "09/09/1999"},   {"99999999", "99/99/9999"},   {"99-99-9999", "99/99/9999"},
        {"31/12/9999", "31/12/9999"}, {"31/02/2003", ""},           {"abc", ""},
        {"", ""},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        put_field(STARTCON, value);
        // Compares the characters; EXPECT_EQ on C strings would compare their addresses.
        EXPECT_STREQ(field_date_text(STARTCON), text);
    }
}

// Day numbers count from 0 at 01/01/1900. The years 1900 and 2100 are common because a century
// year is a leap year only when 400 divides it, as with 2000 and 2400.
TEST_F(Dates, LeapYearsAndDayNumbers) {
    EXPECT_EQ(is_leap_year(1900), 0);
    EXPECT_EQ(is_leap_year(2000), 1);
    EXPECT_EQ(is_leap_year(2004), 1);
    EXPECT_EQ(is_leap_year(2005), 0);
    EXPECT_EQ(is_leap_year(2100), 0);
    EXPECT_EQ(is_leap_year(2400), 1);

    EXPECT_EQ(day_number(1900, 1, 1), 0);
    // The year 1900 has 365 days, so its last day is number 364 and the next year starts at 365.
    EXPECT_EQ(day_number(1900, 12, 31), 364);
    EXPECT_EQ(day_number(1901, 1, 1), 365);
    // 100 years of 365 days, 24 leap days (1904 to 1996), 31 + 29 days.
    EXPECT_EQ(day_number(2000, 3, 1), 36584);
    // 8099 years of 365 days, 1964 leap days, 364 days of 9999.
    EXPECT_EQ(day_number(9999, 12, 31), 2958463);
}

// The result is the first date minus the second in days: from 28/02/2004 to 01/03/2004 it is 2,
// because of the leap day, and in 2100 it is 1. The special date counts as 31/12/9999, so those
// two compare as equal.
TEST_F(Dates, CompareDateTexts) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        // Two empty texts give -1 and not 0. A caller therefore cannot read 0 as "same text", and
        // swapping the arguments does not turn the sign round in that case.
        int expected;
    };
    const Case cases[] = {
        {"leap_february", "01/03/2004", "28/02/2004", 2},
        {"same_day", "31/07/2006", "31/07/2006", 0},
        {"year_end", "31/12/1900", "01/01/1901", -1},
        {"no_leap_2100", "01/03/2100", "28/02/2100", 1},
        {"year_1900_common", "01/01/1901", "01/01/1900", 365},
        {"year_2000_leap", "01/01/2001", "01/01/2000", 366},
        {"year_1904_leap", "01/01/1905", "01/01/1904", 366},
        {"special_is_last_day", "99/99/9999", "31/12/9999", 0},
        {"last_day_is_special", "31/12/9999", "99/99/9999", 0},
        {"special_after_30_12", "99/99/9999", "30/12/9999", 1},
        {"two_empty_texts", "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compare_date_texts(c.first, c.second), c.expected);
    }

    // A text that is no canonical date lies before every date.
    const char* not_dates[] = {"", "1/2/2003", "31/02/2003", "01-02-2003", "01/02/2003 "};
    for (const char* text : not_dates) {
        SCOPED_TRACE(text);
        // Just the sign is checked, against both ends of the range: the first valid day here and
        // the special date below.
        EXPECT_LT(compare_date_texts(text, "01/01/1900"), 0);
        EXPECT_GT(compare_date_texts("01/01/1900", text), 0);
        EXPECT_LT(compare_date_texts(text, "99/99/9999"), 0);
    }
}

// field_date_key orders a field's date against the dates the rules compare
// with as compare_date_texts orders its canonical text, for the first and
// last days of every month of the years, the special date and no date.
TEST_F(Dates, FieldDateKeysOrderAsTheTexts) {
    struct Reference {
        const char* text;
        // The key of the same day as `text`, so both ways of comparing are asked about the same
        // pair of dates.
        int32_t key;
    };
    const Reference references[] = {{"01/01/1901", date_key(1901, 1, 1)},   {"31/07/1915", date_key(1915, 7, 31)},
                                    {"01/08/1990", date_key(1990, 8, 1)},   {"31/07/2004", date_key(2004, 7, 31)},
                                    {"31/07/2006", date_key(2006, 7, 31)},  {"01/08/2006", date_key(2006, 8, 1)},
                                    {"31/12/9999", kOpenDateKey}};
    // A difference of keys need not be a number of days, so both results are reduced to -1, 0 or 1
    // and just the order is compared.
    const auto sign = [](int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    // Expects put_field to have loaded the date already, and `text` to be the canonical text of
    // that same date. The ASSERT ends this lambda at the first reference that fails; the loops
    // outside go on.
    const auto expect_order = [&](const char* text) {
        const int32_t key = field_date_key(STARTCON);
        for (const Reference& r : references) {
            SCOPED_TRACE(r.text);
            // (An empty text compares as earlier than every date.)
            ASSERT_EQ(sign(key - int64_t{r.key}), sign(compare_date_texts(text, r.text)));
        }
    };
    constexpr unsigned kLast[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    char compact[9];
    char slashes[11];
    // Goes through every year up to 2100 and then in steps of 97, up to 9957. As 97 is no multiple
    // of 4, the steps meet leap and common years alike. The last day, 31/12/9999, is covered by
    // the loop over the special dates.
    for (unsigned year = 1900; year <= 9999; year += year < 2100 ? 1 : 97) {
        for (unsigned month = 1; month <= 12; ++month) {
            const unsigned last = month == 2 && is_leap_year(year) ? 29 : kLast[month - 1];
            for (unsigned day : {1u, last}) {
                // The field holds the compact form while the comparison gets the slashed text, so
                // the key is worked out from a different form than the text.
                std::snprintf(compact, sizeof compact, "%04u%02u%02u", year, month, day);
                std::snprintf(slashes, sizeof slashes, "%02u/%02u/%04u", day, month, year);
                SCOPED_TRACE(compact);
                put_field(STARTCON, compact);
                expect_order(slashes);
            }
        }
    }
    // 31/12/9999 and both forms of the special date share one key, just as compare_date_texts
    // treats them as the same day.
    for (const char* special : {"99999999", "99/99/9999", "31/12/9999"}) {
        SCOPED_TRACE(special);
        put_field(STARTCON, special);
        EXPECT_EQ(field_date_key(STARTCON), kOpenDateKey);
        expect_order("99/99/9999");
    }
    // A day that does not exist, an empty field and mixed separators all give the key -1, which
    // must sort before every reference as the empty text does.
    for (const char* no_date : {"20060229", "", "31-12/9999"}) {
        SCOPED_TRACE(no_date);
        put_field(STARTCON, no_date);
        EXPECT_EQ(field_date_key(STARTCON), -1);
        expect_order("");
    }
}

// The number is read in the manner of atoi: leading white space, one optional sign, then digits up
// to the first other character, with 0 when there are none. Values too large for 32 bits wrap
// round: 4294967295 gives -1.
TEST_F(Dates, FieldNumber) {
    struct Case {
        const char* name;
        // The field matters because its width limits the text that is read: TAIL takes five
        // characters, so 1234567 gives 12345, while CONTID has room for eleven digits.
        int field;
        const char* value;
        int32_t expected;
    };
    const Case cases[] = {
        {"digits_then_letters", TAIL, "0012abc", 12},
        {"blank", TAIL, "", 0},
        {"negative", TAIL, "-5", -5},
        {"white_space_and_plus", TAIL, " \t+7", 7},
        {"letters", TAIL, "abc", 0},
        {"blank_after_sign", TAIL, "- 5", 0},
        {"stops_at_blank", TAIL, "12 3", 12},
        {"cut_to_width", TAIL, "1234567", 12345},
        {"largest", CONTID, "2147483647", 2147483647},
        {"wraps_to_lowest", CONTID, "2147483648", INT32_MIN},
        {"lowest", CONTID, "-2147483648", INT32_MIN},
        {"wraps_to_minus_1", CONTID, "4294967295", -1},
        {"wraps_to_0", CONTID, "4294967296", 0},
        // 99999999999 - 23 * 4294967296
        {"wraps_many_times", CONTID, "99999999999", 1215752191},
        // Eight characters, as a compact date has them.
        {"eight_digits", STARTCON, "20060731", 20060731},
        {"eight_nines", STARTCON, "99999999", 99999999},
        {"eight_with_zeros_in_front", STARTCON, "00000001", 1},
        {"seven_digits_then_letter", STARTCON, "2006073a", 2006073},
        {"blank_inside_eight", STARTCON, "2006 731", 2006},
        {"sign_and_seven_digits", STARTCON, "-0000001", -1},
        {"eight_digits_in_a_wide_field", CONTID, "12345678", 12345678},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_field(c.field, c.value);
        EXPECT_EQ(field_number(c.field), c.expected);
    }
}

// A field's number asked after its date: eight digits read as a date are the
// number only where the field's text is the whole value.
TEST_F(Dates, FieldNumberAfterTheFieldsDate) {
    const struct {
        int field;
        const char* value;
        // GRADE gives 20 for 20060731, because its text is cut to two characters even though the
        // whole value reads as a date. 20061331 is no valid date, yet its number is still all
        // eight digits.
        int32_t number;
    } cases[] = {
        {STARTCON, "20060731", 20060731}, {STARTCON, "20061331", 20061331}, {STARTCON, "31/07/2006", 31},
        {CONTID, "20060731", 20060731},   {GRADE, "20060731", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        put_field(c.field, c.value);
        // Called for its effect alone: whatever reading the date leaves behind must not change the
        // number asked for next.
        field_date(c.field, nullptr);
        EXPECT_EQ(field_number(c.field), c.number);
    }
}

}  // namespace
