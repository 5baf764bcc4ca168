// Person rules that depend on the country switches: ETHNIC, NATID1, NATID2
// and ABLWELSH (1 England, 2 Scotland, 3 Wales, 4 Northern Ireland).
#include "person_fixture.h"

namespace {

// The fourth column holds the country switches turned on for the row, and several may be on at
// once. Code 14 passes with Northern Ireland alone but fails once Scotland is on as well, so
// another country's switch is enough to forbid it. With no switch on, 14 passes.
TEST_F(PersonRules, ethnic) {
    check_cases(ETHNIC, {
        {"r28967_14_northern_ireland_passes", {{ETHNIC, "14"}}, 0, {4}, {}},
        {"r28967_14_england", {{ETHNIC, "14"}}, 28967, {1}, {}},
        {"r28967_14_wales", {{ETHNIC, "14"}}, 28967, {3}, {}},
        {"r28967_14_scotland_and_northern_ireland", {{ETHNIC, "14"}}, 28967, {2, 4}, {}},
        {"r28967_14_no_country", {{ETHNIC, "14"}}, 0, {}, {}},
        {"r29015_13_scotland_passes", {{ETHNIC, "13"}}, 0, {2}, {}},
        {"r29015_13_northern_ireland", {{ETHNIC, "13"}}, 29015, {4}, {}},
        {"r29015_13_wales", {{ETHNIC, "13"}}, 29015, {3}, {}},
        {"r29014_not_listed", {{ETHNIC, "99"}}, 29014, {1}, {}},
        {"r29014_ignored_then_29015", {{ETHNIC, "13"}}, 29015, {1}, {29014}},
    });
}

// The base line has X in NATID1 and NATID2, which is why the Wales row needs no values to break
// 28969. "1" fails for England and Northern Ireland but passes when no country is set. U or R
// needs X in NATID2, and that pairing (28970) is reported ahead of the country rule.
TEST_F(PersonRules, natid1) {
    check_cases(NATID1, {
        {"r28971_no_country_1_passes", {{NATID1, "1"}}, 0, {}, {}},
        {"r28971_england_1", {{NATID1, "1"}}, 28971, {1}, {}},
        {"r28971_northern_ireland_1", {{NATID1, "1"}}, 28971, {4}, {}},
        {"r28971_wales_1_passes", {{NATID1, "1"}}, 0, {3}, {}},
        {"r28969_wales_x", {}, 28969, {3}, {}},
        {"r28970_u_with_natid2_b", {{NATID1, "U"}, {NATID2, "B"}}, 28970, {}, {}},
        {"r28970_u_with_natid2_x", {{NATID1, "U"}}, 0, {}, {}},
        {"r28970_before_28971", {{NATID1, "R"}, {NATID2, "B"}}, 28970, {1}, {}},
        {"r28968_not_listed", {{NATID1, "Q"}}, 28968, {}, {}},
        {"r28968_xx_is_not_x", {{NATID1, "XX"}}, 28968, {}, {}},
    });
}

// Unlike NATID1, having no country set is no excuse here: "1" gives 28973 unless Wales is on, and
// Wales together with England is enough. In Wales, a NATID1 of X or U requires X here (28974), but
// an unlisted Q is reported as 28972 first.
TEST_F(PersonRules, natid2) {
    check_cases(NATID2, {
        {"r28973_no_country_1", {{NATID2, "1"}}, 28973, {}, {}},
        {"r28973_england_1", {{NATID2, "1"}}, 28973, {1}, {}},
        {"r28973_wales_1_passes", {{NATID1, "1"}, {NATID2, "1"}}, 0, {3}, {}},
        {"r28973_wales_and_england_1_passes", {{NATID1, "1"}, {NATID2, "1"}}, 0, {1, 3}, {}},
        {"r28974_wales_natid1_x", {{NATID2, "1"}}, 28974, {3}, {}},
        {"r28974_wales_natid1_u", {{NATID1, "U"}, {NATID2, "B"}}, 28974, {3}, {}},
        {"r28972_not_listed", {{NATID2, "Q"}}, 28972, {3}, {}},
    });
}

TEST_F(PersonRules, ablwelsh) {
    check_cases(ABLWELSH, {
        {"r28989_no_country_1_passes", {{ABLWELSH, "1"}}, 0, {}, {}},
        {"r28989_england_1", {{ABLWELSH, "1"}}, 28989, {1}, {}},
        {"r28989_scotland_1", {{ABLWELSH, "1"}}, 28989, {2}, {}},
        {"r28989_northern_ireland_1", {{ABLWELSH, "1"}}, 28989, {4}, {}},
        {"r28989_wales_1_passes", {{ABLWELSH, "1"}}, 0, {3}, {}},
        {"r28988_not_listed", {{ABLWELSH, "Q"}}, 28988, {}, {}},
    });
    // run_rule takes no switches, so England is turned on by hand before the call that fills
    // run.english_text. The comparison is byte for byte, so changing the wording or spelling of
    // the message breaks this test.
    settings.country[1] = true;
    run_rule(ABLWELSH, make_line({{ABLWELSH, "1"}}));
    EXPECT_STREQ(run.english_text,
                 "If this institution is English, Scottish or Nothern Irish then this field must be X.");
}

}  // namespace
