// Person rules of DATELEFT, LEDEST, RESACT, UOA and TOTSAL.
#include "person_fixture.h"

namespace {

// Rows without LEDEST use the base value 05, and those without DATELEFT use 20050101. Both ends of
// 20040731 to 20060731 pass, and so do the open dates, but these bring in 28992: LEDEST 05, 15,
// 21, 22, 31 and 99 conflict with an open date, 16 and 23 do not. The written form 31/12/9999
// fails here with 28990, although DATEFHEI accepts it. An open DATEFHEI switches 28993 off.
TEST_F(PersonRules, dateleft) {
    check_cases(DATELEFT, {
        {"r28991_20040730", {{DATELEFT, "20040730"}}, 28991, {}, {}},
        {"r28991_20040731_first_day", {{DATELEFT, "20040731"}}, 0, {}, {}},
        {"r28991_20060731_last_day", {{DATELEFT, "20060731"}}, 0, {}, {}},
        {"r28991_20060801", {{DATELEFT, "20060801"}}, 28991, {}, {}},
        {"r28990_not_yyyymmdd", {{DATELEFT, "31/12/9999"}}, 28990, {}, {}},
        {"r28990_seven_digits", {{DATELEFT, "2005010"}}, 28990, {}, {}},
        {"r28992_open_ledest_05", {{DATELEFT, "99991231"}}, 28992, {}, {}},
        {"r28992_open_ledest_15", {{DATELEFT, "99991231"}, {LEDEST, "15"}}, 28992, {}, {}},
        {"r28992_open_ledest_16", {{DATELEFT, "99991231"}, {LEDEST, "16"}}, 0, {}, {}},
        {"r28992_open_ledest_21", {{DATELEFT, "99991231"}, {LEDEST, "21"}}, 28992, {}, {}},
        {"r28992_open_ledest_22", {{DATELEFT, "99991231"}, {LEDEST, "22"}}, 28992, {}, {}},
        {"r28992_open_ledest_23", {{DATELEFT, "99991231"}, {LEDEST, "23"}}, 0, {}, {}},
        {"r28992_open_ledest_31", {{DATELEFT, "99991231"}, {LEDEST, "31"}}, 28992, {}, {}},
        {"r28992_open_ledest_99", {{DATELEFT, "99991231"}, {LEDEST, "99"}}, 28992, {}, {}},
        {"r28992_open_ledest_5_one_character", {{DATELEFT, "99991231"}, {LEDEST, "5"}}, 0, {}, {}},
        {"r28992_special_99999999_ledest_05", {{DATELEFT, "99999999"}}, 28992, {}, {}},
        {"r28993_equal_to_datefhei", {{DATEFHEI, "20050101"}}, 0, {}, {}},
        {"r28993_day_before_datefhei", {{DATEFHEI, "20050101"}, {DATELEFT, "20041231"}}, 28993,
         {}, {}},
        {"r28993_datefhei_open", {{DATEFHEI, "99991231"}}, 0, {}, {}},
        // Numbers are signed: -1 is less than 19900101.
        {"r28993_negative_number_is_less", {{DATELEFT, "-1"}}, 28993, {}, {28990, 28991}},
    });
}

TEST_F(PersonRules, ledest_and_resact_are_severity_98) {
    // LEDEST's own function reports only that the code is not listed; a clash with an open
    // DATELEFT is reported on DATELEFT as 28992.
    check_cases(LEDEST, {
        {"r28994_not_listed", {{LEDEST, "17"}}, 28994, {}, {}},
    });
    check_cases(RESACT, {
        {"r28995_not_listed", {{RESACT, "9"}}, 28995, {}, {}},
    });
}

// The first two characters are compared as text, not as a number: from "01" to below "12", from
// "13" to below "70", or "99". So "0A" falls in the first range, and "1A" and a lone "5" in the
// second, while "9" lies between "70" and "99" and fails. XXX skips these tests but clashes with
// RESACT 1 or 2 (28997); RESACT is compared as whole text, so "01" is not "1".
TEST_F(PersonRules, uoa) {
    check_cases(UOA, {
        {"r28996_12A", {{UOA, "12A"}}, 28996, {}, {}},
        {"r28996_70A", {{UOA, "70A"}}, 28996, {}, {}},
        {"r28996_00A", {{UOA, "00A"}}, 28996, {}, {}},
        {"r28996_98A", {{UOA, "98A"}}, 28996, {}, {}},
        {"r28996_01A", {{UOA, "01A"}}, 0, {}, {}},
        {"r28996_13B", {{UOA, "13B"}}, 0, {}, {}},
        {"r28996_69a", {{UOA, "69a"}}, 0, {}, {}},
        {"r28996_99Z", {{UOA, "99Z"}}, 0, {}, {}},
        {"r28996_0A_sorts_in_first_range", {{UOA, "0AB"}}, 0, {}, {}},
        {"r28996_third_not_letter", {{UOA, "111"}}, 28996, {}, {}},
        {"r28996_lower_case_xxx", {{UOA, "xxx"}}, 28996, {}, {}},
        // Characters 1 and 2 compare as unsigned bytes: 0xFF sorts after '0'.
        {"r28996_7_byte_ff_above_70", {{UOA, "7\xFF" "A"}}, 28996, {}, {}},
        {"r28996_6_byte_ff_below_70", {{UOA, "6\xFF" "A"}}, 0, {}, {}},
        {"r28996_third_byte_above_127", {{UOA, "11\xC9"}}, 28996, {}, {}},
        // Not three characters: a missing character 3 passes the letter test,
        // and only the first three characters (the width) are read.
        {"r28996_11_two_characters", {{UOA, "11"}}, 0, {}, {}},
        {"r28996_1A_sorts_in_second_range", {{UOA, "1A"}}, 0, {}, {}},
        {"r28996_5_one_character", {{UOA, "5"}}, 0, {}, {}},
        {"r28996_9_one_character", {{UOA, "9"}}, 28996, {}, {}},
        {"r28996_12_two_characters", {{UOA, "12"}}, 28996, {}, {}},
        {"r28996_empty", {{UOA, ""}}, 28996, {}, {}},
        {"r28996_11AB_four_characters", {{UOA, "11AB"}}, 0, {}, {}},
        {"r28996_111B_four_characters", {{UOA, "111B"}}, 28996, {}, {}},
        {"r28997_xxx_resact_1", {{UOA, "XXX"}}, 28997, {}, {}},
        {"r28997_xxx_resact_2", {{UOA, "XXX"}, {RESACT, "2"}}, 28997, {}, {}},
        {"r28997_xxx_resact_3", {{UOA, "XXX"}, {RESACT, "3"}}, 0, {}, {}},
        {"r28997_xxx_resact_01", {{UOA, "XXX"}, {RESACT, "01"}}, 0, {}, {}},
    });
}

// The base line's seven nines pass, so these rows try one digit fewer and one more. A test for
// nines alone, without the length, would let both through.
TEST_F(PersonRules, totsal) {
    check_cases(TOTSAL, {
        {"r28999_six_nines", {{TOTSAL, "999999"}}, 28999, {}, {}},
        {"r28999_eight_nines", {{TOTSAL, "99999999"}}, 28999, {}, {}},
    });
}

}  // namespace
