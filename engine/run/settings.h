// The settings of a run: the value of every switch of the command line.
//
// Written only by read_command_line and by the database-mode set-up of the
// driver; every other module only reads `settings`.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/thread_local.h"
#include "run/record_definition.h"

enum InputType : uint32_t { kCommaSeparated = 1, kTabSeparated = 2, kFixedLength = 3 };
enum OutputFormat : uint32_t { kOutputNone = 0, kOutputComma = 1, kOutputTab = 2, kOutputFixed = 3 };

constexpr int kMaxIgnoredRules = 64;
// The most threads --threads asks for.
constexpr uint32_t kMaxThreads = 256;

struct Settings {
    uint32_t allocation_step = 128;   // -a<n>: only the figures of the loading messages use it
    bool wait_for_key = false;        // -b
    bool update_control_file = false; // -c
    uint32_t diagnostic_level = 0;    // -d<n>
    uint32_t max_errors = 1000;       // -e<n>; 0 means no limit
    uint32_t warning_limit = 1000;    // -e<n> too: caps the .WARNINGS file
    bool database_mode = false;       // -f<n>
    uint32_t batch_number = 0;        // -f<n>
    bool country[7] = {};             // -g<n> / -l<n>, n from 1 to 6
    bool database_input_report = false;  // -h
    bool only_marked_fields = false;  // -n
    std::string_view database_output_name;    // -o<file>
    std::string_view lookup_directory = "../";  // -p<dir>, a plain prefix
    bool quiet = false;               // -q
    bool raw_output = false;          // -r
    InputType input_type = kCommaSeparated;  // -tc, -tt, -tf
    OutputFormat output_format = kOutputNone;  // -uc, -ut, -uf
    bool verbose = false;             // -v
    uint32_t warning_level = 10;      // -w<nn>
    bool error_texts = false;         // -x (forced on in database mode)
    bool allow_structure_errors = false;  // -y
    bool validate_nothing = false;    // -z
    uint32_t ignored_rules[kMaxIgnoredRules] = {};  // -j<nnn>, in command-line order
    int ignored_rule_count = 0;
    uint8_t i_mark[kMaxFields] = {};  // -i<nnn>: 1 for field nnn (by 0-based index)
    uint32_t threads = 0;             // --threads=<n>; 0: every core for a file large enough
    std::string_view json_report_name;  // --json=FILE: the JSON report
    std::string_view sarif_log_name;    // --sarif=FILE: the SARIF log
    std::string_view data_file_name;  // the one file argument
    std::string_view program_name;    // the first word of the command line
};
// (The names are words of the command line, which a run keeps to its end.)

extern constinit VARN_THREAD_LOCAL Settings settings;

// Reads the command line into `settings` (and the -g6 error file name of the
// run state).  Answers 1 when the command line is acceptable; else 0, with
// the failure noted (fatal.h): no argument (the usage text), a second file,
// an unknown switch, a field or rule number refused.
int read_command_line(int argc, const char* const* argv);

// Writes the usage text to standard error (outside database mode).
void print_usage();

// Reads a number of a switch: leading white space, an optional sign, digits up
// to the first other character, wrapping modulo 2^32; no digits give 0.
uint32_t read_switch_number(const char* text);
