// The contract record definition: the RecordDefinition and its field table;
// the rule table is kRuleTable of contract.h.
#include "contract.h"

#include <iterator>

#include "engine/run/record_definition.h"
#include "records/records.h"

namespace {

using namespace contract;

// ORDER FIELDS: one row per field, in field order.
constexpr FLD contract_fields[] = {
    // number, name, kind, width, start offset, g5 visible, rule function, applicability
    {1, "RECID", 1, 5, 0, 1, rule_recid, applies_for_flag_zero},
    {2, "INSTID", 1, 4, 5, 1, rule_instid, applies_for_flag_zero},
    {3, "CAMPID", 1, 1, 9, 1, rule_campid, applies_for_flag_zero},
    {4, "STAFFID", 1, 13, 10, 1, rule_staffid, applies_for_flag_zero},
    {5, "CONTID", 1, 20, 23, 1, rule_contid, applies_for_flag_zero},
    {6, "TERMS", 1, 1, 43, 1, rule_terms, applies_for_flag_zero},
    {7, "MOEMP", 1, 1, 44, 1, rule_moemp, applies_for_flag_zero},
    {8, "ACEMPFUN", 1, 1, 45, 1, rule_acempfun, applies_for_flag_zero},
    {9, "CONFTE", 0, 5, 46, 1, rule_confte, applies_for_flag_zero},
    {10, "TCHWLH", 1, 1, 51, 1, rule_tchwlh, applies_for_flag_zero},
    {11, "GRADE", 1, 2, 52, 1, rule_grade, applies_for_flag_zero},
    {12, "SMPH", 1, 1, 54, 1, rule_smph, applies_for_flag_zero},
    {13, "SOBS", 1, 2, 55, 1, rule_sobs, applies_for_flag_zero},
    {14, "PSCAG", 1, 5, 57, 1, rule_pscag, applies_for_flag_zero},
    {15, "SSOBS", 1, 2, 62, 1, rule_ssobs, applies_for_flag_zero},
    {16, "SPOINT", 1, 3, 64, 1, rule_spoint, applies_for_flag_zero},
    {17, "SALREF", 1, 7, 67, 1, rule_salref, applies_for_flag_zero},
    {18, "NHSCON", 1, 1, 74, 1, rule_nhscon, applies_for_flag_zero},
    {19, "NHSCONGR", 1, 2, 75, 1, rule_nhscongr, applies_for_flag_zero},
    {20, "HSPEC", 1, 2, 77, 1, rule_hspec, applies_for_flag_zero},
    {21, "HEIJOINT", 1, 4, 79, 1, rule_heijoint, applies_for_flag_zero},
    {22, "STARTCON", 1, 8, 83, 1, rule_startcon, applies_for_flag_zero},
    {23, "ENDCON", 1, 8, 91, 1, rule_endcon, applies_for_flag_zero},
    {24, "ACT1", 1, 2, 99, 1, rule_act1, applies_for_flag_zero},
    {25, "CCENTRE1", 0, 2, 101, 1, rule_ccentre1, applies_for_flag_zero},
    {26, "CCPROP1", 0, 5, 103, 1, rule_ccprop1, applies_for_flag_zero},
    {27, "ACT2", 1, 2, 108, 1, rule_act2, applies_for_flag_zero},
    {28, "CCENTRE2", 1, 2, 110, 1, rule_ccentre2, applies_for_flag_zero},
    {29, "CCPROP2", 1, 5, 112, 1, rule_ccprop2, applies_for_flag_zero},
    {30, "ACT3", 1, 2, 117, 1, rule_act3, applies_for_flag_zero},
    {31, "CCENTRE3", 1, 2, 119, 1, rule_ccentre3, applies_for_flag_zero},
    {32, "CCPROP3", 1, 5, 121, 1, rule_ccprop3, applies_for_flag_zero},
};


static_assert(std::size(contract_fields) == 32);

}  // namespace

extern const char* const contract_field_notes[];  // contract_field_notes.cpp

const RecordDefinition contract_definition = {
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
    kRuleTable,
    contract_field_notes,
    0,              // no Ownstu and OwnPsd columns
    0,              // no field may be missing
};
