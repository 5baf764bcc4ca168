// Fuzz target: the lookup-file loader.  The input becomes postcode.csv,
// subjcode.csv or the valid-entries file (the other two are empty) in a
// folder of the target's own, and list_loader reads all three.
//
// Input: byte 0 picks the file, byte 1 the allocation step (-a); the rest is
// the file.
//
// What must hold: no crash; cutting plain lines in the reader's block gives
// the lists that cutting every piece gives; every list answers "contains"
// for each of its entries; and for a file of plain lines (no double quote, CR, Ctrl-Z, or
// line longer than a read piece) the entries are, in order, the Code column
// of every line with a comma before any NUL, up to its NUL, and a
// valid-entries line goes to the field its Abbrev column names (the first
// field for an unknown name).
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lists/code_lists.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxInput = 2 + 3 * kLineBufferSize;

std::string home;

void reset_lists() {
    reset_value_list(code_lists.postcode);
    reset_value_list(code_lists.subjcode);
    for (int i = 0; i < record.field_count; ++i) reset_value_list(valid_entries_of(i));
}

std::string_view upto_nul(std::string_view v) {
    size_t nul = v.find('\0');
    return nul == std::string_view::npos ? v : v.substr(0, nul);
}

bool plain_file(std::string_view file) {
    if (file.find_first_of(std::string_view("\"\r\x1a", 3)) != std::string_view::npos) return false;
    size_t line_start = 0;
    for (;;) {
        size_t lf = file.find('\n', line_start);
        size_t length = (lf == std::string_view::npos ? file.size() : lf + 1) - line_start;
        if (length > static_cast<size_t>(kLinePiece)) return false;
        if (lf == std::string_view::npos) return true;
        line_start = lf + 1;
    }
}

struct Entry {
    int field;
    std::string_view code;
};

int field_named(std::string_view name) {
    for (int i = 0; i < record.field_count; ++i)
        if (name.size() < sizeof record.field_table[i].name && name == record.field_table[i].name) return i;
    return 0;
}

// The entries a plain file gives, in order.
std::vector<Entry> expected_entries(std::string_view file) {
    std::vector<Entry> out;
    while (!file.empty()) {
        size_t lf = file.find('\n');
        std::string_view line = file.substr(0, lf == std::string_view::npos ? file.size() : lf + 1);
        file.remove_prefix(line.size());
        size_t comma = line.find(',');
        if (comma == std::string_view::npos || line.substr(0, comma).find('\0') != std::string_view::npos) continue;
        std::string_view abbrev = line.substr(0, comma);
        std::string_view rest = upto_nul(line.substr(comma + 1));
        size_t second = rest.find(',');
        std::string_view code = second == std::string_view::npos ? rest : rest.substr(0, second);
        out.push_back({field_named(abbrev), code});
    }
    return out;
}

void check_list_answers(const ValueList& list) {
    for (uint32_t i = 0; i < list.count; ++i) FUZZ_CHECK(value_list_contains(list, list.entries[i]));
}

void check_list(const ValueList& list, const std::vector<Entry>& want, int field) {
    uint32_t n = 0;
    for (const Entry& e : want) {
        if (field >= 0 && e.field != field) continue;
        FUZZ_CHECK(n < list.count);
        FUZZ_CHECK(std::string_view(list.entries[n]) == e.code);
        ++n;
    }
    FUZZ_CHECK(n == list.count);
}

// Every list's entries, in order.
std::vector<std::vector<std::string>> all_entries() {
    std::vector<std::vector<std::string>> lists;
    for (const ValueList* list : {&code_lists.postcode, &code_lists.subjcode}) lists.emplace_back(list->entries, list->entries + list->count);
    for (int i = 0; i < record.field_count; ++i) {
        const ValueList& list = valid_entries_of(i);
        lists.emplace_back(list.entries, list.entries + list.count);
    }
    return lists;
}

void load_in(const std::string& dir, bool in_place) {
    reset_lists();
    lookup_lines_in_place = in_place;
    FUZZ_CHECK(chdir(dir.c_str()) == 0);
    list_loader();
    FUZZ_CHECK(home.empty() || chdir(home.c_str()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_stdout();
    char here[4096];
    if (getcwd(here, sizeof here) != nullptr) home = here;
    const std::string& dir = fuzz::scratch_folder();
    fuzz::write_file(dir + "/postcode.csv", "", 0);
    fuzz::write_file(dir + "/subjcode.csv", "", 0);
    fuzz::write_file(dir + "/" + record.valid_entries_file_name, "", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > kMaxInput) return 0;
    static const std::string names[3] = {"postcode.csv", "subjcode.csv", record.valid_entries_file_name};
    const int which = data[0] % 3;
    const std::string& dir = fuzz::scratch_folder();
    std::string_view file(reinterpret_cast<const char*>(data) + 2, size - 2);
    fuzz::write_file(dir + "/" + names[which], file.data(), file.size());

    settings.error_texts = false;
    settings.allocation_step = data[1];
    record.load_postcodes = 1;
    record.load_subjcodes = 1;
    load_in(dir, false);
    const std::vector<std::vector<std::string>> piece_by_piece = all_entries();
    load_in(dir, true);
    FUZZ_CHECK(all_entries() == piece_by_piece);

    check_list_answers(code_lists.postcode);
    check_list_answers(code_lists.subjcode);
    for (int i = 0; i < record.field_count; ++i) check_list_answers(valid_entries_of(i));

    if (plain_file(file)) {
        std::vector<Entry> want = expected_entries(file);
        std::vector<Entry> none;
        check_list(code_lists.postcode, which == 0 ? want : none, -1);
        check_list(code_lists.subjcode, which == 1 ? want : none, -1);
        for (int i = 0; i < record.field_count; ++i)
            check_list(valid_entries_of(i), which == 2 ? want : none, i);
    }

    fuzz::write_file(dir + "/" + names[which], "", 0);
    reset_lists();
    settings.allocation_step = 128;
    return 0;
}
