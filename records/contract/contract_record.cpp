// The contract record definition: the RecordDefinition, its field table and
// its rule table (rows in the order of the rules summary).
#include "contract.h"

#include <iterator>

#include "engine/record_definition.h"

namespace {

using namespace contract;

// ORDER FIELDS: one row per field, in field order.
FLD contract_fields[] = {
    // number, name, kind, width, start offset, g5 visible, rule function, applicability
    {1, "RECID", 1, 5, 0, 1, rule_recid, applies_for_flag_zero, {}, 0},
    {2, "INSTID", 1, 4, 5, 1, rule_instid, applies_for_flag_zero, {}, 0},
    {3, "CAMPID", 1, 1, 9, 1, rule_campid, applies_for_flag_zero, {}, 0},
    {4, "STAFFID", 1, 13, 10, 1, rule_staffid, applies_for_flag_zero, {}, 0},
    {5, "CONTID", 1, 20, 23, 1, rule_contid, applies_for_flag_zero, {}, 0},
    {6, "TERMS", 1, 1, 43, 1, rule_terms, applies_for_flag_zero, {}, 0},
    {7, "MOEMP", 1, 1, 44, 1, rule_moemp, applies_for_flag_zero, {}, 0},
    {8, "ACEMPFUN", 1, 1, 45, 1, rule_acempfun, applies_for_flag_zero, {}, 0},
    {9, "CONFTE", 0, 5, 46, 1, rule_confte, applies_for_flag_zero, {}, 0},
    {10, "TCHWLH", 1, 1, 51, 1, rule_tchwlh, applies_for_flag_zero, {}, 0},
    {11, "GRADE", 1, 2, 52, 1, rule_grade, applies_for_flag_zero, {}, 0},
    {12, "SMPH", 1, 1, 54, 1, rule_smph, applies_for_flag_zero, {}, 0},
    {13, "SOBS", 1, 2, 55, 1, rule_sobs, applies_for_flag_zero, {}, 0},
    {14, "PSCAG", 1, 5, 57, 1, rule_pscag, applies_for_flag_zero, {}, 0},
    {15, "SSOBS", 1, 2, 62, 1, rule_ssobs, applies_for_flag_zero, {}, 0},
    {16, "SPOINT", 1, 3, 64, 1, rule_spoint, applies_for_flag_zero, {}, 0},
    {17, "SALREF", 1, 7, 67, 1, rule_salref, applies_for_flag_zero, {}, 0},
    {18, "NHSCON", 1, 1, 74, 1, rule_nhscon, applies_for_flag_zero, {}, 0},
    {19, "NHSCONGR", 1, 2, 75, 1, rule_nhscongr, applies_for_flag_zero, {}, 0},
    {20, "HSPEC", 1, 2, 77, 1, rule_hspec, applies_for_flag_zero, {}, 0},
    {21, "HEIJOINT", 1, 4, 79, 1, rule_heijoint, applies_for_flag_zero, {}, 0},
    {22, "STARTCON", 1, 8, 83, 1, rule_startcon, applies_for_flag_zero, {}, 0},
    {23, "ENDCON", 1, 8, 91, 1, rule_endcon, applies_for_flag_zero, {}, 0},
    {24, "ACT1", 1, 2, 99, 1, rule_act1, applies_for_flag_zero, {}, 0},
    {25, "CCENTRE1", 0, 2, 101, 1, rule_ccentre1, applies_for_flag_zero, {}, 0},
    {26, "CCPROP1", 0, 5, 103, 1, rule_ccprop1, applies_for_flag_zero, {}, 0},
    {27, "ACT2", 1, 2, 108, 1, rule_act2, applies_for_flag_zero, {}, 0},
    {28, "CCENTRE2", 1, 2, 110, 1, rule_ccentre2, applies_for_flag_zero, {}, 0},
    {29, "CCPROP2", 1, 5, 112, 1, rule_ccprop2, applies_for_flag_zero, {}, 0},
    {30, "ACT3", 1, 2, 117, 1, rule_act3, applies_for_flag_zero, {}, 0},
    {31, "CCENTRE3", 1, 2, 119, 1, rule_ccentre3, applies_for_flag_zero, {}, 0},
    {32, "CCPROP3", 1, 5, 121, 1, rule_ccprop3, applies_for_flag_zero, {}, 0},
};

// ORDER RULES: one row per rule, grouped by field, in summary order.
RuleEntry contract_rules[] = {
    // field number, rule number, severity, hit count
    {1, 29094, 99, 0},  // RECID
    {1, 29016, 99, 0},  // RECID
    {1, 29017, 99, 0},  // RECID
    {1, 29018, 99, 0},  // RECID
    {2, 29019, 99, 0},  // INSTID
    {3, 29412, 99, 0},  // CAMPID
    {3, 29020, 99, 0},  // CAMPID
    {4, 29021, 99, 0},  // STAFFID
    {4, 29022, 99, 0},  // STAFFID
    {4, 29023, 99, 0},  // STAFFID
    {4, 29025, 99, 0},  // STAFFID
    {4, 29024, 99, 0},  // STAFFID
    {5, 29026, 99, 0},  // CONTID
    {5, 29096, 99, 0},  // CONTID
    {6, 29028, 99, 0},  // TERMS
    {6, 29027, 99, 0},  // TERMS
    {7, 29029, 99, 0},  // MOEMP
    {7, 29030, 99, 0},  // MOEMP
    {8, 29090, 99, 0},  // ACEMPFUN
    {8, 29032, 99, 0},  // ACEMPFUN
    {8, 29031, 99, 0},  // ACEMPFUN
    {9, 29036, 99, 0},  // CONFTE
    {9, 29035, 99, 0},  // CONFTE
    {9, 29034, 99, 0},  // CONFTE
    {9, 29033, 99, 0},  // CONFTE
    {10, 29039, 99, 0},  // TCHWLH
    {10, 29037, 99, 0},  // TCHWLH
    {10, 29038, 99, 0},  // TCHWLH
    {10, 29091, 99, 0},  // TCHWLH
    {11, 29041, 99, 0},  // GRADE
    {11, 29040, 99, 0},  // GRADE
    {11, 29084, 99, 0},  // GRADE
    {12, 29042, 99, 0},  // SMPH
    {12, 29085, 99, 0},  // SMPH
    {12, 29092, 99, 0},  // SMPH
    {13, 29043, 99, 0},  // SOBS
    {13, 29086, 99, 0},  // SOBS
    {14, 29045, 99, 0},  // PSCAG
    {14, 29044, 99, 0},  // PSCAG
    {14, 29046, 99, 0},  // PSCAG
    {14, 29087, 99, 0},  // PSCAG
    {15, 29048, 99, 0},  // SSOBS
    {15, 29047, 99, 0},  // SSOBS
    {15, 29088, 99, 0},  // SSOBS
    {16, 29093, 99, 0},  // SPOINT
    {16, 29049, 99, 0},  // SPOINT
    {17, 29099, 99, 0},  // SALREF
    {17, 29100, 9, 0},  // SALREF
    {17, 29052, 99, 0},  // SALREF
    {17, 29051, 99, 0},  // SALREF
    {17, 29050, 99, 0},  // SALREF
    {18, 29054, 99, 0},  // NHSCON
    {18, 29053, 99, 0},  // NHSCON
    {19, 29056, 99, 0},  // NHSCONGR
    {19, 29055, 99, 0},  // NHSCONGR
    {20, 29058, 99, 0},  // HSPEC
    {20, 29057, 99, 0},  // HSPEC
    {21, 29059, 99, 0},  // HEIJOINT
    {22, 29101, 99, 0},  // STARTCON
    {22, 29060, 99, 0},  // STARTCON
    {22, 29061, 99, 0},  // STARTCON
    {22, 29097, 99, 0},  // STARTCON
    {23, 29062, 99, 0},  // ENDCON
    {23, 29063, 99, 0},  // ENDCON
    {23, 29089, 99, 0},  // ENDCON
    {23, 29098, 99, 0},  // ENDCON
    {24, 29064, 99, 0},  // ACT1
    {25, 29065, 99, 0},  // CCENTRE1
    {26, 29095, 99, 0},  // CCPROP1
    {26, 29067, 99, 0},  // CCPROP1
    {27, 29068, 99, 0},  // ACT2
    {28, 29071, 99, 0},  // CCENTRE2
    {28, 29069, 99, 0},  // CCENTRE2
    {28, 29072, 99, 0},  // CCENTRE2
    {29, 29075, 99, 0},  // CCPROP2
    {29, 29073, 99, 0},  // CCPROP2
    {29, 29074, 99, 0},  // CCPROP2
    {30, 29076, 99, 0},  // ACT3
    {31, 29079, 99, 0},  // CCENTRE3
    {31, 29080, 99, 0},  // CCENTRE3
    {31, 29077, 99, 0},  // CCENTRE3
    {32, 29081, 99, 0},  // CCPROP3
    {32, 29082, 99, 0},  // CCPROP3
    {32, 29083, 99, 0},  // CCPROP3
};

static_assert(std::size(contract_fields) == 32);
static_assert(std::size(contract_rules) == 84);

}  // namespace

extern const char* const contract_field_notes[];  // contract_field_notes.cpp

RecordDefinition record = {
    40,             // record number
    "71040",        // record type code
    126,            // record length
    32,             // field count
    84,             // rule count
    "71040va.csv",  // valid-entries file
    "71040.err",    // error file
    "71040.bin",    // error text store
    ".ERRORS",
    ".RULES",
    ".WARNINGS",
    ".SUMMARY",
    ".INF",
    "71040rl.csv",  // rule text file
    3,              // ID field index (STAFFID)
    1,              // Ownstu field index
    1,              // OwnPsd field index
    1,              // load POSTCODEs
    1,              // load SUBJCODEs
    "1.3",          // rules version
    "2006-09-29 15:53:16",  // date written
    contract_fields,
    contract_rules,
    contract_field_notes,
};
