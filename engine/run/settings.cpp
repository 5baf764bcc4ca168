// Reading the command line into the settings, and the usage text.
#include "run/settings.h"

#include "base/ascii.h"
#include "base/thread_local.h"
#include "checks/numbers.h"
#include "reports/output.h"
#include "run/fatal.h"
#include "run/record_definition.h"

// Turns the argument list into the `settings` object, which starts with its declared defaults.
// read_command_line walks the arguments from left to right: a word without a leading dash is the
// data file, two dashes go through a table of readers, and a single dash goes through a switch on
// its letter. A refusal notes its failure and travels back as 0, ending the walk at the first bad
// argument while what earlier ones set stays set. Names are kept as views into the argument
// strings, not as copies.
constinit VARN_THREAD_LOCAL Settings settings;

namespace {


// Hands on the 0 of fail, so a reader can refuse in one return statement. form_letter relies on
// this too, 0 being none of its three forms.
int unknown_switch(const char* argument) { return fail(kUnknownSwitch, argument); }

// The third character of -t and -u: c, t or f (either case) gives 1, 2 or 3,
// the value of comma separated, tab separated and fixed length alike; any
// other is an unknown switch (0).
static_assert(kCommaSeparated == 1 && kTabSeparated == 2 && kFixedLength == 3);
static_assert(kOutputComma == 1 && kOutputTab == 2 && kOutputFixed == 3);
uint32_t form_letter(const char* argument) {
    // For a bare "-t" or "-u" this reads the terminating NUL, which falls to the default and is
    // refused.
    switch (ascii::to_lower(argument[2])) {
        case 'c': return 1;
        case 't': return 2;
        case 'f': return 3;
        default: return unknown_switch(argument);
    }
}

// The switches of two dashes, "--name=value": each row reads its value (the
// text after "=", null when there is none) into the settings; 0 when it is
// refused (the failure noted).
struct LongSwitch {
    // Without the dashes and the "=", since the whole name is compared: "--js" does not match
    // "json".
    const char* name;
    // `argument` is the whole word, kept for the failure message; `value` points into the same
    // word.
    int (*read)(const char* argument, const char* value);
};

// A report's file name: given once, and not empty.
int read_report_file(std::string_view& setting, const char* argument, const char* value) {
    // A non-empty setting proves the switch was seen before, because an empty name is never
    // stored. This test comes first, so a second "--json=" counts as given twice, not as lacking a
    // name.
    if (!setting.empty()) return fail(kSwitchGivenTwice, argument);
    if (value == nullptr || value[0] == '\0') return fail(kSwitchWithoutFileName, argument);
    setting = value;
    return 1;
}
int read_json_report(const char* argument, const char* value) {
    return read_report_file(settings.json_report_name, argument, value);
}
int read_sarif_log(const char* argument, const char* value) {
    return read_report_file(settings.sarif_log_name, argument, value);
}

// --threads=<n>: the line loop's threads, 1 to kMaxThreads.
int read_threads(const char* argument, const char* value) {
    if (value == nullptr || value[0] == '\0') return unknown_switch(argument);
    uint32_t n = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        // Testing n before it is multiplied keeps the sum from overflowing: n is at most 256 here,
        // so the next value is at most 2569. "10000" is refused at its fifth digit, when n is
        // already 1000.
        if (*c < '0' || *c > '9' || n > kMaxThreads) return unknown_switch(argument);
        n = n * 10 + static_cast<uint32_t>(*c - '0');
    }
    // Catches what the loop lets through at the last digit, such as "300", and also "0", which as
    // a setting means that no thread count was asked for.
    if (n == 0 || n > kMaxThreads) return unknown_switch(argument);
    settings.threads = n;
    return 1;
}

// ORDER LONG SWITCHES: one row per switch.
constexpr LongSwitch kLongSwitches[] = {
    // name, reader
    {"json", read_json_report},
    {"sarif", read_sarif_log},
    {"threads", read_threads},
};

// "--name" or "--name=value" by its row; an unknown name is an unknown switch.
int read_long_switch(const char* argument) {
    const std::string_view rest(argument + 2);
    // For "--json=r.txt" `equals` is 4, so the value starts at argument + 7: two dashes, four
    // letters and the "=". Without "=" the name is all of `rest` and the value is null, whereas
    // "--json=" gives an empty value.
    const size_t equals = rest.find('=');
    const std::string_view name = rest.substr(0, equals);
    for (const LongSwitch& row : kLongSwitches)
        if (name == row.name) return row.read(argument, equals == std::string_view::npos ? nullptr : argument + 3 + equals);
    return unknown_switch(argument);
}

}  // namespace

uint32_t read_switch_number(const char* text) { return static_cast<uint32_t>(read_integer(text)); }

// Names the program by settings.program_name, which read_command_line does not set, so it must be
// filled in before this is called.
void print_usage() {
    if (!settings.database_mode) {
        OutStream& e = out_stderr;
        out_write(e, "VARN Record Validation Program. \n");
        out_format(e, "Validation Rules Version %s\n", record.rules_version);
        out_format(e, "Date written: %s\n", record.date_written);
        out_write(e, "Copyright (C) 2026 the validator team. All rights reserved.\n");
        out_format(e, "Usage: %s <filename> [switches]\n\n", settings.program_name);
        out_write(e,
                  "Switches are:\n"
                  "\t-b\tWait for keypress before exiting\n"
                  "\t-e<n>\tMaximum number of errors (Default 1000)\n"
                  "\t-g<n>\tCountry of Institution : England(g1), Scotland(g2),\n\t\t Wales(g3), N.Ireland(g4)\n"
                  "\t-i<nnn>\tDon't validate field <nnn>\n"
                  "\t-j<nnn>\tIgnore rule <nnn>\n"
                  "\t-n\tIgnore all fields EXCEPT those given by -i\n"
                  "\t-p<dir>\tlook for subjcode,postcode in <dir>\n"
                  "\t-q\tQuiet mode\n"
                  "\t-h\tError report in database input format\n"
                  "\t-r\tRaw Output\n"
                  "\t-tc\tInput is comma separated\n"
                  "\t-tf\tInput is fixed length\n"
                  "\t-uc\tOutput in comma separated format, including full English text\n"
                  "\t-uf\tOutput in fixed length format, including full English text\n"
                  "\t-v\tVerbose Output\n"
                  "\t-w<nn>\tSet warning level (-w0) to include warnings in error file\n"
                  "\t-x\tExplain Errors (Wide Output)\n"
                  "\t-y\tAllows Data Structure Errors in data\n");
    }
}

int read_command_line(int argc, const char* const* argv) {
    if (argc < 2) return fail(kUsage);
    bool have_file = false;
    for (int a = 1; a < argc; ++a) {
        const char* arg = argv[a];
        if (arg[0] != '-') {
            if (arg[0] == '\0') continue;  // an empty argument names no file
            if (have_file) return fail(kTooManyInputFiles, arg);
            settings.data_file_name = arg;
            have_file = true;
            continue;
        }
        // Must come before the letter switch, where a second dash would be an unknown letter.
        if (arg[1] == '-') {
            if (!read_long_switch(arg)) return 0;
            continue;
        }
        // What follows the two switch characters ("-" alone has none).
        const char* rest = arg[1] ? arg + 2 : arg + 1;
        // Either case of a letter is accepted. A lone "-" gives NUL here and ends in the default.
        switch (ascii::to_lower(arg[1])) {
            case 'a': {
                int32_t step = static_cast<int32_t>(read_switch_number(rest));
                // The signed view refuses zero, a missing number and anything from 2^31 up:
                // 3000000000 becomes -1294967296.
                if (step <= 0) return unknown_switch(arg);
                settings.allocation_step = static_cast<uint32_t>(step);
                break;
            }
            case 'b': settings.wait_for_key = true; break;
            case 'c': settings.update_control_file = true; break;
            case 'd': settings.diagnostic_level = read_switch_number(rest); break;
            case 'e':
                settings.max_errors = read_switch_number(rest);
                // One number sets both limits, so -e also moves the cap of the warnings file.
                settings.warning_limit = settings.max_errors;
                break;
            case 'f':
                settings.database_mode = true;
                settings.batch_number = read_switch_number(rest);
                break;
            case 'g':
            case 'l': {
                char c = arg[2];
                // Keeps the index within country[7], whose element 0 stays unused. Only this one
                // character is read, and repeated switches add countries rather than replace them.
                if (c < '1' || c > '6') return unknown_switch(arg);
                settings.country[c - '0'] = true;
                if (c == '6') run.error_file_name[2] = '1';
                break;
            }
            case 'h': settings.database_input_report = true; break;
            case 'i': {
                uint32_t n = read_switch_number(rest);
                // A missing number reads as 0 and is refused. The check also keeps n - 1 from
                // wrapping below the first field.
                if (n == 0 || n > static_cast<uint32_t>(record.field_count))
                    return fail(kFieldNumberOutOfRange, format_text("%u", n));
                // The mark alone does not mean "skip": field_is_validated reads it together with
                // -n, which may come before or after.
                settings.i_mark[n - 1] = 1;
                break;
            }
            case 'j':
                // Tested before the store, so the last index written is 63 and a 65th -j is
                // refused.
                if (settings.ignored_rule_count >= kMaxIgnoredRules) return fail(kTooManyRulesToIgnore);
                settings.ignored_rules[settings.ignored_rule_count++] = read_switch_number(rest);
                break;
            case 'n': settings.only_marked_fields = true; break;
            case 'o': settings.database_output_name = rest; break;
            case 'p': settings.lookup_directory = rest; break;
            case 'q': settings.quiet = true; break;
            case 'r': settings.raw_output = true; break;
            case 's': break;  // accepted; the number has no effect
            case 't': {
                const uint32_t form = form_letter(arg);
                // form_letter has already noted the failure.
                if (form == 0) return 0;
                settings.input_type = static_cast<InputType>(form);
                break;
            }
            case 'u': {
                const uint32_t form = form_letter(arg);
                if (form == 0) return 0;
                settings.output_format = static_cast<OutputFormat>(form);
                break;
            }
            case 'v': settings.verbose = true; break;
            case 'w': settings.warning_level = read_switch_number(rest); break;
            case 'x': settings.error_texts = true; break;
            case 'y': settings.allow_structure_errors = true; break;
            case 'z': settings.validate_nothing = true; break;
            default: return unknown_switch(arg);
        }
    }
    // Done after the loop so that the order of switches does not matter: "-x -uc" and "-uc -x"
    // both end with error texts off. Tab separated output leaves these four settings as given.
    if (settings.output_format == kOutputComma || settings.output_format == kOutputFixed) {
        settings.database_input_report = false;
        settings.error_texts = false;
        settings.raw_output = false;
        settings.verbose = false;
    }
    return 1;
}
