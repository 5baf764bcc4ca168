// The person record definition: the RecordDefinition and its field table;
// the rule table is kRuleTable of person.h.
#include "person.h"

#include <array>
#include <iterator>

#include "engine/record_definition.h"

namespace {

using namespace person;

// ORDER FIELDS: one row per field, in field order.
FLD person_fields[] = {
    // number, name, kind, width, start offset, g5 visible, rule function, applicability
    {1, "RECID", 1, 5, 0, 1, rule_recid, applies_for_flag_zero, {}, 0},
    {2, "INSTID", 1, 4, 5, 1, rule_instid, applies_for_flag_zero, {}, 0},
    {3, "STAFFID", 1, 13, 9, 1, rule_staffid, applies_for_flag_zero, {}, 0},
    {4, "BIRTHDTE", 1, 8, 22, 1, rule_birthdte, applies_for_flag_zero, {}, 0},
    {5, "GENDER", 1, 1, 30, 1, rule_gender, applies_for_flag_zero, {}, 0},
    {6, "NATION", 1, 4, 31, 1, rule_nation, applies_for_flag_zero, {}, 0},
    {7, "ETHNIC", 0, 2, 35, 1, rule_ethnic, applies_for_flag_zero, {}, 0},
    {8, "NATID1", 1, 1, 37, 1, rule_natid1, applies_for_flag_zero, {}, 0},
    {9, "NATID2", 1, 1, 38, 1, rule_natid2, applies_for_flag_zero, {}, 0},
    {10, "DISABLED", 1, 1, 39, 1, rule_disabled, applies_for_flag_zero, {}, 0},
    {11, "DATEFHEI", 1, 8, 40, 1, rule_datefhei, applies_for_flag_zero, {}, 0},
    {12, "PREVEMP", 1, 2, 48, 1, rule_prevemp, applies_for_flag_zero, {}, 0},
    {13, "PREVHEI", 1, 4, 50, 1, rule_prevhei, applies_for_flag_zero, {}, 0},
    {14, "HQHELD", 1, 2, 54, 1, rule_hqheld, applies_for_flag_zero, {}, 0},
    {15, "ACCDIS1", 1, 4, 56, 1, rule_accdis1, applies_for_flag_zero, {}, 0},
    {16, "ACCDIS2", 1, 4, 60, 1, rule_accdis2, applies_for_flag_zero, {}, 0},
    {17, "REGBODY", 1, 2, 64, 1, rule_regbody, applies_for_flag_zero, {}, 0},
    {18, "ABLWELSH", 1, 1, 66, 1, rule_ablwelsh, applies_for_flag_zero, {}, 0},
    {19, "DATELEFT", 1, 8, 67, 1, rule_dateleft, applies_for_flag_zero, {}, 0},
    {20, "LEDEST", 1, 2, 75, 1, rule_ledest, applies_for_flag_zero, {}, 0},
    {21, "RESACT", 1, 1, 77, 1, rule_resact, applies_for_flag_zero, {}, 0},
    {22, "UOA", 1, 3, 78, 1, rule_uoa, applies_for_flag_zero, {}, 0},
    {23, "TOTSAL", 1, 7, 81, 1, rule_totsal, applies_for_flag_zero, {}, 0},
};

// The rule table of the run: the rows of kRuleTable (person.h), with the hit
// counts and latest severities the run keeps in them.
auto rule_table = std::to_array(kRuleTable);

static_assert(std::size(person_fields) == 23);

}  // namespace

extern const char* const person_field_notes[];  // person_field_notes.cpp

RecordDefinition record = {
    30,             // record number
    "71030",        // record type code
    88,            // record length
    23,             // field count
    48,             // rule count
    "71030va.csv",  // valid-entries file
    "71030.err",    // error file
    "71030.bin",    // error text store
    ".ERRORS",
    ".RULES",
    ".WARNINGS",
    ".SUMMARY",
    ".INF",
    "71030rl.csv",  // rule text file
    2,              // ID field index (STAFFID)
    1,              // Ownstu field index
    1,              // OwnPsd field index
    1,              // load POSTCODEs
    1,              // load SUBJCODEs
    "1.2",          // rules version
    "2007-01-11 12:32:23",  // date written
    person_fields,
    rule_table.data(),
    person_field_notes,
};
