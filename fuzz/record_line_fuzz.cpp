// Fuzz target: a whole data line through every rule function of the record
// this executable is linked with (built once with the contract record, once
// with the person record).  The shipped lookup files are loaded once at start.
//
// Input: byte 0 picks the form (comma, tab, fixed length), byte 1 the -g
// countries (bits 1 to 6), byte 2 how many rules are ignored (0 to 3) and
// bytes 3 to 5 which rows of the rule table; the rest is the line.
//
// What must hold: a rule function answers 0 or a rule of its own field that
// is not ignored, and then with a severity and an English text; in the
// database form, every field is "$" across its width when it broke an error
// rule, else "#" across its width or, when it applies, its text
// left-justified in its width (a date field: ten blanks or dd/mm/yyyy).
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/checks/checks.h"
#include "engine/input/field_access.h"
#include "engine/lists/code_lists.h"
#include "engine/reports/database_form.h"
#include "engine/reports/output.h"
#include "engine/reports/report.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxInput = 6 + kLineBufferSize;

// The database form's line is written here and read back from its buffer;
// the error lines it writes on the way go to /dev/null.
OutStream form_output;
OutStream report_output;

bool rule_of_field(unsigned rule, int field_number) {
    for (int r = 0; r < record.rule_count; ++r)
        if (record.rule_table[r].rule_number == static_cast<int32_t>(rule))
            return record.rule_table[r].field_number == field_number;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_stdout();
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) return 0;
    if (chdir(VARN_DATA_DIR) != 0) return 0;
    settings.error_texts = false;
    list_loader();
    if (chdir(here) != 0) return 0;
    if (!out_open(form_output, "/dev/null") || !out_open(report_output, "/dev/null")) return 0;
    form_output.crlf = false;  // the pieces as they are, line feeds and all
    streams.report = &report_output;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6 || size > kMaxInput) return 0;
    const int form = data[0] % 3;
    settings.input_type = form == 0 ? kCommaSeparated : form == 1 ? kTabSeparated : kFixedLength;
    for (int n = 1; n <= 6; ++n) settings.country[n] = (data[1] >> n) & 1;
    settings.ignored_rule_count = data[2] % 4;
    for (int k = 0; k < settings.ignored_rule_count; ++k)
        settings.ignored_rules[k] = static_cast<uint32_t>(record.rule_table[data[3 + k] % record.rule_count].rule_number);
    settings.allow_structure_errors = true;

    load_current_line(std::string_view(reinterpret_cast<const char*>(data) + 6, size - 6));
    run.line_number = 1 + (data[2] >> 7);
    if (run.line_number == 1) {
        std::string_view inst = field_text_view(1);
        size_t k = inst.size() < sizeof run.institution_identifier - 1 ? inst.size()
                                                                      : sizeof run.institution_identifier - 1;
        std::memcpy(run.institution_identifier, inst.data(), k);
        run.institution_identifier[k] = '\0';
    }

    // Whether each field broke an error rule.
    bool error[kViewedFields] = {};
    for (int i = 0; i < record.field_count; ++i) {
        const FLD& f = record.field_table[i];
        run.current_field_index = i;
        run.current_severity = 0;
        run.english_text[0] = '\0';
        unsigned r = f.rule_function();
        if (r != 0) {
            if (!rule_of_field(r, f.number)) {
                std::fprintf(stderr, "field %s answered rule %u, not one of its own\n", f.name, r);
                FUZZ_CHECK(false);
            }
            FUZZ_CHECK(!rule_ignored(r));
            FUZZ_CHECK(run.current_severity > 0);
            FUZZ_CHECK(run.english_text[0] != '\0');
            error[i] = run.current_severity > 9;
        }
    }

    // The line's database form, as a database-mode run writes it.
    settings.database_mode = true;
    prepare_database_form();
    out_flush(form_output);
    write_database_line(form_output);
    std::string_view pieces(form_output.buffer, form_output.used);
    auto all = [](std::string_view t, char c) { return t.find_first_not_of(c) == std::string_view::npos; };
    auto all_digits = [](std::string_view t) { return t.find_first_not_of("0123456789") == std::string_view::npos; };
    for (int i = 0; i < record.field_count; ++i) {
        const FLD& f = record.field_table[i];
        const size_t width = static_cast<size_t>(f.width);
        const bool masked = !field_applies(i) || (country_selected(5) && f.g5_visible == 0);
        FUZZ_CHECK(pieces.size() >= width);
        if (error[i] || masked) {
            FUZZ_CHECK(all(pieces.substr(0, width), error[i] ? '$' : '#'));
            pieces.remove_prefix(width);
        } else if (f.kind == kDateField) {
            FUZZ_CHECK(pieces.size() >= 10);
            const std::string_view d = pieces.substr(0, 10);
            FUZZ_CHECK(all(d, ' ') || (d[2] == '/' && d[5] == '/' &&
                                       all_digits(d.substr(0, 2)) && all_digits(d.substr(3, 2)) &&
                                       all_digits(d.substr(6, 4))));
            pieces.remove_prefix(10);
        } else {
            const std::string_view text = field_text_view(i);
            FUZZ_CHECK(text.size() <= width);
            FUZZ_CHECK(pieces.substr(0, text.size()) == text);
            FUZZ_CHECK(all(pieces.substr(text.size(), width - text.size()), ' '));
            pieces.remove_prefix(width);
        }
    }
    FUZZ_CHECK(pieces == "\n");

    settings.input_type = kCommaSeparated;
    settings.database_mode = false;
    settings.ignored_rule_count = 0;
    for (bool& c : settings.country) c = false;
    return 0;
}
