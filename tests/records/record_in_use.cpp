// The record of a record's unit tests (VARN_TEST_RECORD, its definition),
// put in place before the tests run on the main thread.
#include "engine/run/record_definition.h"
#include "records/records.h"

namespace {

const bool record_in_use = [] {
    use_record(VARN_TEST_RECORD);
    return true;
}();

}  // namespace
