// The record the engine's unit tests are linked with (test_record.cpp), in
// place of the programs' records: ten fields of the widths the splitters,
// getters and checks care about, 64 characters in the fixed-length layout.
#pragma once

namespace test_record {

// The fields, by their 0-based index, with their widths and start offsets.
enum Field : int {
    RECID,     // 5, at 0: the record type code
    INSTID,    // 4, at 5: the institution identifier
    CAMPID,    // 1, at 9
    STAFFID,   // 13, at 10: the ID field
    CONTID,    // 20, at 23
    TERMS,     // 1, at 43
    STARTCON,  // 8, at 44: a date
    CONFTE,    // 5, at 52: nnn.n
    GRADE,     // 2, at 57
    TAIL,      // 5, at 59: the last field, ending at 64
};
constexpr int kFields = 10;
constexpr int kRecordLength = 64;

}  // namespace test_record
