// Field indexes of the person record and the small helpers its rule
// functions share.
#pragma once

#include <initializer_list>
#include <string_view>

// 0-based indexes of the person fields (field number less one).
enum PersonField : int {
    kRecid = 0, kInstid, kStaffid, kBirthdte, kGender, kNation, kEthnic, kNatid1,
    kNatid2, kDisabled, kDatefhei, kPrevemp, kPrevhei, kHqheld, kAccdis1, kAccdis2,
    kRegbody, kAblwelsh, kDateleft, kLedest, kResact, kUoa, kTotsal
};

// 1 when the text equals one of the literals exactly.
inline bool is_one_of(std::string_view text, std::initializer_list<std::string_view> literals) {
    for (std::string_view literal : literals)
        if (text == literal) return true;
    return false;
}
