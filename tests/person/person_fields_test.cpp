// The record-local fast forms of person.h against the engine's checks
// they stand in for, on the values where the two could part: the date facts
// (eight digits, other written forms, no date), the two-digit and
// one-character tests, and the country switches.
#include <string>

#include "engine/checks.h"
#include "person_fixture.h"

namespace {

// -1, 0 or 1 as a is less than, equal to or greater than b.
int order(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// The dates the person rules compare with.
constexpr int kRuleDates[][3] = {
    {1990, 8, 1}, {1901, 1, 1}, {1915, 7, 31}, {2006, 8, 1}, {2004, 7, 31}, {2006, 7, 31},
};

// Values around the compact form: valid days, impossible days, the two open
// forms, years out of range, bytes just outside '0' to '9', the written forms
// and values of no date at all.
constexpr const char* kDateValues[] = {
    "19600101", "19000101", "18991231", "20000229", "19000229", "20040229", "20050229",
    "20051231", "20051232", "20050001", "20051301", "20050100", "00000000", "99991231",
    "99999999", "99990101", "99991299", "99990099", "19150731", "19150801", "19010101",
    "19900731", "19900801", "2005:101", "2005/101", "20051?01", "2005-101", "31/12/9999",
    "99/99/9999", "1/1/1950", "01-02-2005", "29/02/1900", "29-2-2004", "2005010",
    "200501011", "31/12/99999", "01/01/2000 ", "", "abc", "-1", "  2005", "X",
};

TEST_F(PersonRules, date_facts_answer_as_the_engine_date_checks) {
    for (InputType type : {kCommaSeparated, kFixedLength}) {
        settings.input_type = type;
        for (const char* value : kDateValues) {
            const std::string v = value;
            if (type == kFixedLength && v.size() > 8) continue;
            SCOPED_TRACE(std::string(type == kFixedLength ? "fixed " : "comma ") + "'" + v + "'");
            if (type == kFixedLength) {
                // The base line's shape at the fixed offsets, DATELEFT set.
                std::string line(88, ' ');
                line.replace(67, v.size(), v);
                load_current_line(line);
            } else {
                load_current_line(make_line({{DATELEFT, value}}));
            }
            const DateFacts& d = line_dates().left;
            EXPECT_EQ(d.field, DATELEFT);
            EXPECT_EQ(d.date8, field_is_date8(DATELEFT) == 1);
            EXPECT_EQ(date_number(d), field_number(DATELEFT));
            const int32_t day = field_day_number(DATELEFT);
            EXPECT_EQ(d.key == kOpenKey, day == kOpenDay);
            EXPECT_EQ(d.key == -1, day == -1);
            for (const auto& [y, m, dd] : kRuleDates) {
                SCOPED_TRACE(date_key(y, m, dd));
                EXPECT_EQ(order(d.key, date_key(y, m, dd)),
                          order(day, day_number(static_cast<unsigned>(y), static_cast<unsigned>(m),
                                                static_cast<unsigned>(dd))));
            }
        }
    }
}

TEST_F(PersonRules, line_dates_follow_the_line) {
    load_current_line(make_line({{BIRTHDTE, "19500615"}, {DATEFHEI, "1/2/1990"}, {DATELEFT, "abc"}}));
    EXPECT_EQ(line_dates().birth.key, 19500615);
    EXPECT_EQ(line_dates().fhei.key, 19900201);
    EXPECT_FALSE(line_dates().fhei.date8);
    EXPECT_EQ(line_dates().left.key, -1);
    // The next line's dates, not the cached ones.
    load_current_line(make_line({{BIRTHDTE, "99999999"}}));
    EXPECT_EQ(line_dates().birth.key, kOpenKey);
    EXPECT_TRUE(line_dates().birth.date8);
    EXPECT_EQ(line_dates().birth.number, 99999999);
    EXPECT_EQ(line_dates().fhei.key, 19900101);
}

class PersonFields : public PersonRules {
protected:
    // is_listed against is_valid_entry for every value.
    static void expect_listed_as_valid_entry(int field, std::initializer_list<const char*> values) {
        for (const char* value : values) {
            SCOPED_TRACE(std::string(record.field_table[field].name) + " '" + value + "'");
            load_current_line(make_line({{field, value}}));
            EXPECT_EQ(is_listed(field), is_valid_entry(field) == 1);
        }
    }
};

// On the fixture's lists and on a list of entries of mixed lengths.
TEST_F(PersonFields, is_listed_answers_as_is_valid_entry) {
    expect_listed_as_valid_entry(GENDER, {"1", "2", "3", "", "12", "X", "1 "});
    expect_listed_as_valid_entry(ETHNIC, {"11", "13", "1", "111", "1 ", "31", "\xFF" "1"});
    expect_listed_as_valid_entry(INSTID, {"0001", "0002", "1", "00001", "000A", "XXXX", "0001 "});
    expect_listed_as_valid_entry(NATION, {"2826", "5826", "6826", "282", "28260"});
    ValueList& list = record.field_table[GENDER].valid_entries;
    reset_value_list(list);
    for (const char* e : {"1", "22", "3333", "ABCD", "55555", "6\xC9"}) append_to_list(list, e);
    expect_listed_as_valid_entry(GENDER, {"1", "22", "3333", "ABCD", "55555", "6\xC9", "2", "2222",
                                           "333", "5555", "ABC", "6", "0000", "9999", "0"});
}

TEST_F(PersonRules, is_listed_follows_a_refilled_list) {
    ValueList& list = record.field_table[GENDER].valid_entries;
    load_current_line(make_line({}));
    EXPECT_TRUE(is_listed(GENDER));  // "1"
    // The same count and the same last text, other entries.
    reset_value_list(list);
    append_to_list(list, "3");
    append_to_list(list, "2");
    EXPECT_FALSE(is_listed(GENDER));
    append_to_list(list, "1");
    EXPECT_TRUE(is_listed(GENDER));
    // A list filled without the appender (no index) is indexed by its first
    // look-up.
    const char* texts[] = {"7", "1"};
    const ValueList kept = list;
    auto fill_by_hand = [&] {
        if (list.index != kept.index) text_set_free(list.index);  // built by the last look-up
        list = ValueList{};
        list.entries = texts;
        list.count = 2;
    };
    fill_by_hand();
    EXPECT_TRUE(is_listed(GENDER));
    texts[1] = "8";
    fill_by_hand();
    EXPECT_FALSE(is_listed(GENDER));
    text_set_free(list.index);
    list = kept;
}

TEST_F(PersonRules, two_digit_number_is_the_numeric_range_check_of_a_width_2_field) {
    constexpr const char* kValues[] = {"00", "01", "05", "15", "16", "21", "22", "99", "5", "005",
                                       "", "1A", "A1", "XX", " 5", "5 ", "/0", ":0", "0:"};
    for (const char* value : kValues) {
        SCOPED_TRACE(value);
        load_current_line(make_line({{LEDEST, value}}));
        const int n = two_digit_number(field_value_view(LEDEST));
        for (const auto& [low, high] : {std::pair{1, 15}, {21, 22}, {0, 99}, {31, 31}})
            EXPECT_EQ(n >= low && n <= high, is_numeric_in_range(LEDEST, low, high) == 1);
    }
}

TEST_F(PersonRules, is_char_of_is_is_one_of_over_one_character_texts) {
    constexpr const char* kValues[] = {"X", "R", "U", "x", "XX", "", "B", "W", "1"};
    for (const char* value : kValues) {
        SCOPED_TRACE(value);
        EXPECT_EQ(is_char_of(value, "XRU"), is_one_of(value, {"X", "R", "U"}));
        EXPECT_EQ(is_char_of(value, "BEIOSW"), is_one_of(value, {"B", "E", "I", "O", "S", "W"}));
        EXPECT_EQ(is_char(value, 'X'), std::string_view(value) == "X");
    }
}

}  // namespace
