// Person rules of DATELEFT, LEDEST, RESACT, UOA and TOTSAL.
#include "person_fixture.h"

namespace {

TEST_F(PersonRules, dateleft) {
    check_cases(kDateleft, {
        {"r28991_20040730", {{kDateleft, "20040730"}}, 28991, {}, {}},
        {"r28991_20040731_first_day", {{kDateleft, "20040731"}}, 0, {}, {}},
        {"r28991_20060731_last_day", {{kDateleft, "20060731"}}, 0, {}, {}},
        {"r28991_20060801", {{kDateleft, "20060801"}}, 28991, {}, {}},
        {"r28990_not_yyyymmdd", {{kDateleft, "31/12/9999"}}, 28990, {}, {}},
        {"r28990_seven_digits", {{kDateleft, "2005010"}}, 28990, {}, {}},
        {"r28992_open_ledest_05", {{kDateleft, "99991231"}}, 28992, {}, {}},
        {"r28992_open_ledest_15", {{kDateleft, "99991231"}, {kLedest, "15"}}, 28992, {}, {}},
        {"r28992_open_ledest_16", {{kDateleft, "99991231"}, {kLedest, "16"}}, 0, {}, {}},
        {"r28992_open_ledest_21", {{kDateleft, "99991231"}, {kLedest, "21"}}, 28992, {}, {}},
        {"r28992_open_ledest_22", {{kDateleft, "99991231"}, {kLedest, "22"}}, 28992, {}, {}},
        {"r28992_open_ledest_23", {{kDateleft, "99991231"}, {kLedest, "23"}}, 0, {}, {}},
        {"r28992_open_ledest_31", {{kDateleft, "99991231"}, {kLedest, "31"}}, 28992, {}, {}},
        {"r28992_open_ledest_99", {{kDateleft, "99991231"}, {kLedest, "99"}}, 28992, {}, {}},
        {"r28992_open_ledest_5_one_character", {{kDateleft, "99991231"}, {kLedest, "5"}}, 0, {}, {}},
        {"r28992_special_99999999_ledest_05", {{kDateleft, "99999999"}}, 28992, {}, {}},
        {"r28993_equal_to_datefhei", {{kDatefhei, "20050101"}}, 0, {}, {}},
        {"r28993_day_before_datefhei", {{kDatefhei, "20050101"}, {kDateleft, "20041231"}}, 28993,
         {}, {}},
        {"r28993_datefhei_open", {{kDatefhei, "99991231"}}, 0, {}, {}},
        // Numbers are signed: -1 is less than 19900101.
        {"r28993_negative_number_is_less", {{kDateleft, "-1"}}, 28993, {}, {28990, 28991}},
    });
}

TEST_F(PersonRules, ledest_and_resact_are_severity_98) {
    check_cases(kLedest, {
        {"r28994_not_listed", {{kLedest, "17"}}, 28994, {}, {}},
    });
    check_cases(kResact, {
        {"r28995_not_listed", {{kResact, "9"}}, 28995, {}, {}},
    });
}

TEST_F(PersonRules, uoa) {
    check_cases(kUoa, {
        {"r28996_12A", {{kUoa, "12A"}}, 28996, {}, {}},
        {"r28996_70A", {{kUoa, "70A"}}, 28996, {}, {}},
        {"r28996_00A", {{kUoa, "00A"}}, 28996, {}, {}},
        {"r28996_98A", {{kUoa, "98A"}}, 28996, {}, {}},
        {"r28996_01A", {{kUoa, "01A"}}, 0, {}, {}},
        {"r28996_13B", {{kUoa, "13B"}}, 0, {}, {}},
        {"r28996_69a", {{kUoa, "69a"}}, 0, {}, {}},
        {"r28996_99Z", {{kUoa, "99Z"}}, 0, {}, {}},
        {"r28996_0A_sorts_in_first_range", {{kUoa, "0AB"}}, 0, {}, {}},
        {"r28996_third_not_letter", {{kUoa, "111"}}, 28996, {}, {}},
        {"r28996_lower_case_xxx", {{kUoa, "xxx"}}, 28996, {}, {}},
        // Characters 1 and 2 compare as unsigned bytes: 0xFF sorts after '0'.
        {"r28996_7_byte_ff_above_70", {{kUoa, "7\xFF" "A"}}, 28996, {}, {}},
        {"r28996_6_byte_ff_below_70", {{kUoa, "6\xFF" "A"}}, 0, {}, {}},
        {"r28996_third_byte_above_127", {{kUoa, "11\xC9"}}, 28996, {}, {}},
        // Not three characters: a missing character 3 passes the letter test,
        // and only the first three characters (the width) are read.
        {"r28996_11_two_characters", {{kUoa, "11"}}, 0, {}, {}},
        {"r28996_1A_sorts_in_second_range", {{kUoa, "1A"}}, 0, {}, {}},
        {"r28996_5_one_character", {{kUoa, "5"}}, 0, {}, {}},
        {"r28996_9_one_character", {{kUoa, "9"}}, 28996, {}, {}},
        {"r28996_12_two_characters", {{kUoa, "12"}}, 28996, {}, {}},
        {"r28996_empty", {{kUoa, ""}}, 28996, {}, {}},
        {"r28996_11AB_four_characters", {{kUoa, "11AB"}}, 0, {}, {}},
        {"r28996_111B_four_characters", {{kUoa, "111B"}}, 28996, {}, {}},
        {"r28997_xxx_resact_1", {{kUoa, "XXX"}}, 28997, {}, {}},
        {"r28997_xxx_resact_2", {{kUoa, "XXX"}, {kResact, "2"}}, 28997, {}, {}},
        {"r28997_xxx_resact_3", {{kUoa, "XXX"}, {kResact, "3"}}, 0, {}, {}},
        {"r28997_xxx_resact_01", {{kUoa, "XXX"}, {kResact, "01"}}, 0, {}, {}},
    });
}

TEST_F(PersonRules, totsal) {
    check_cases(kTotsal, {
        {"r28999_six_nines", {{kTotsal, "999999"}}, 28999, {}, {}},
        {"r28999_eight_nines", {{kTotsal, "99999999"}}, 28999, {}, {}},
    });
}

}  // namespace
