// The person record definition: the RecordDefinition and its field table;
// the rule table is kRuleTable of person.h.
#include "person.h"

#include <iterator>

#include "engine/run/record_definition.h"
#include "records/records.h"

namespace {

using namespace person;

// ORDER FIELDS: one row per field, in field order.
constexpr FLD person_fields[] = {
    // number, name, kind, width, start offset, g5 visible, rule function, applicability
    {1, "RECID", 1, 5, 0, 1, rule_recid, applies_for_flag_zero},
    {2, "INSTID", 1, 4, 5, 1, rule_instid, applies_for_flag_zero},
    {3, "STAFFID", 1, 13, 9, 1, rule_staffid, applies_for_flag_zero},
    {4, "BIRTHDTE", 1, 8, 22, 1, rule_birthdte, applies_for_flag_zero},
    {5, "GENDER", 1, 1, 30, 1, rule_gender, applies_for_flag_zero},
    {6, "NATION", 1, 4, 31, 1, rule_nation, applies_for_flag_zero},
    {7, "ETHNIC", 0, 2, 35, 1, rule_ethnic, applies_for_flag_zero},
    {8, "NATID1", 1, 1, 37, 1, rule_natid1, applies_for_flag_zero},
    {9, "NATID2", 1, 1, 38, 1, rule_natid2, applies_for_flag_zero},
    {10, "DISABLED", 1, 1, 39, 1, rule_disabled, applies_for_flag_zero},
    {11, "DATEFHEI", 1, 8, 40, 1, rule_datefhei, applies_for_flag_zero},
    {12, "PREVEMP", 1, 2, 48, 1, rule_prevemp, applies_for_flag_zero},
    {13, "PREVHEI", 1, 4, 50, 1, rule_prevhei, applies_for_flag_zero},
    {14, "HQHELD", 1, 2, 54, 1, rule_hqheld, applies_for_flag_zero},
    {15, "ACCDIS1", 1, 4, 56, 1, rule_accdis1, applies_for_flag_zero},
    {16, "ACCDIS2", 1, 4, 60, 1, rule_accdis2, applies_for_flag_zero},
    {17, "REGBODY", 1, 2, 64, 1, rule_regbody, applies_for_flag_zero},
    {18, "ABLWELSH", 1, 1, 66, 1, rule_ablwelsh, applies_for_flag_zero},
    {19, "DATELEFT", 1, 8, 67, 1, rule_dateleft, applies_for_flag_zero},
    {20, "LEDEST", 1, 2, 75, 1, rule_ledest, applies_for_flag_zero},
    {21, "RESACT", 1, 1, 77, 1, rule_resact, applies_for_flag_zero},
    {22, "UOA", 1, 3, 78, 1, rule_uoa, applies_for_flag_zero},
    {23, "TOTSAL", 1, 7, 81, 1, rule_totsal, applies_for_flag_zero},
};


static_assert(std::size(person_fields) == 23);

}  // namespace

extern const char* const person_field_notes[];  // person_field_notes.cpp

const RecordDefinition person_definition = {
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
    kRuleTable,
    person_field_notes,
    0,              // no Ownstu and OwnPsd columns
    0,              // no field may be missing
};
