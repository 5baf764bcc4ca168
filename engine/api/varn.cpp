// The library's calls: a run of the validator of a record, as varn.h says.
#include "varn.h"

#include <cstring>
#include <iterator>

#include "driver.h"
#include "record_definition.h"
#include "records/records.h"

namespace {

// The records the library carries.
const RecordDefinition* const kRecords[] = {&contract_definition, &person_definition};

const RecordDefinition* record_of(const char* code) {
    if (code == nullptr) return nullptr;
    for (const RecordDefinition* r : kRecords)
        if (fixed_text(r->record_type_code) == code) return r;
    return nullptr;
}

}  // namespace

extern "C" const char* varn_version(void) { return program_version; }

extern "C" const char* varn_rules_version(const char* code) {
    const RecordDefinition* r = record_of(code);
    return r != nullptr ? r->rules_version : nullptr;
}

extern "C" int varn_validate(const char* code, int argc, const char* const* argv, const char* folder,
                             const varn_callbacks* callbacks) {
    (void)folder;
    (void)callbacks;
    const RecordDefinition* r = record_of(code);
    if (r == nullptr) return -1;
    use_record(*r);
    return run_validator(argc, argv);
}
