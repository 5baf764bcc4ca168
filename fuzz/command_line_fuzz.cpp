// Fuzz target: the command-line reader.
//
// Input: words separated by NUL bytes become argv[1...] (argv[0] is the
// program name).  Words that would end the run (an unknown switch, a bad -a,
// -g, -i, -t or -u, a second file name, a 65th -j, a refused switch of two
// dashes) are left out, so that read_command_line accepts the command line;
// every 16th input instead reads all its words, which must be accepted
// exactly when no word would end the run, and otherwise refused with a
// failure of the command line noted.
//
// What must hold: the file name is the one file word; every -j number is
// kept in order; -g marks exactly the countries given; -uc and -uf switch
// off -h, -x, -r and -v.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/run/fatal.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxInput = 4096;

// In a child the leak check at exit is off: the child ends with the parent's
// whole heap still in use.

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct Expected {
    std::string file;
    std::vector<uint32_t> ignored;
    bool country[7] = {};
    bool have_file = false;
    bool have_json = false;
    bool have_sarif = false;
};

// 1 when a switch of two dashes keeps the run going: --json=FILE and
// --sarif=FILE once each with a name, --threads=N with N from 1 to the most.
bool long_switch_acceptable(const std::string& word, Expected& e) {
    const size_t equals = word.find('=');
    const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
    if (name == "json" || name == "sarif") {
        bool& seen = name == "json" ? e.have_json : e.have_sarif;
        if (seen || value.empty()) return false;
        seen = true;
        return true;
    }
    if (name != "threads" || value.empty()) return false;
    for (char c : value)
        if (c < '0' || c > '9') return false;
    const size_t first = value.find_first_not_of('0');
    if (first == std::string::npos || value.size() - first > 4) return false;
    const unsigned long n = std::stoul(value.substr(first));
    return n >= 1 && n <= kMaxThreads;
}

// 1 when the word keeps the run going (and notes what it sets).
bool acceptable(const std::string& word, Expected& e) {
    if (word.empty()) return true;
    if (word.size() > 1 && word[0] == '-' && word[1] == '-') return long_switch_acceptable(word, e);
    if (word[0] != '-') {
        if (e.have_file) return false;
        e.file = word;
        e.have_file = true;
        return true;
    }
    const char* rest = word.size() > 1 ? word.c_str() + 2 : word.c_str() + 1;
    char s = word.size() > 1 ? lower(word[1]) : '\0';
    char third = word.size() > 2 ? lower(word[2]) : '\0';
    switch (s) {
        case 'a': return static_cast<int32_t>(read_switch_number(rest)) > 0;
        case 'g':
        case 'l':
            if (third < '1' || third > '6') return false;
            e.country[third - '0'] = true;
            return true;
        case 'i': {
            uint32_t n = read_switch_number(rest);
            return n != 0 && n <= static_cast<uint32_t>(record.field_count);
        }
        case 'j':
            if (e.ignored.size() >= static_cast<size_t>(kMaxIgnoredRules)) return false;
            e.ignored.push_back(read_switch_number(rest));
            return true;
        case 't':
        case 'u': return third == 'c' || third == 't' || third == 'f';
        case 'b': case 'c': case 'd': case 'e': case 'f': case 'h': case 'n': case 'o':
        case 'p': case 'q': case 'r': case 's': case 'v': case 'w': case 'x': case 'y':
        case 'z': return true;
        default: return false;
    }
}

std::vector<std::string> words_of(const uint8_t* data, size_t size) {
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    return words;
}

std::vector<char*> argv_of(std::vector<std::string>& words) {
    static char program[] = "71040";
    std::vector<char*> argv{program};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

// The error file name as compiled (-g6 changes it).
void reset_state() {
    start_run_state();
    settings = Settings{};
}

// All the words: accepted exactly when every word is acceptable (and there
// is one), else refused with a failure of the command line.
void check_all_words(std::vector<std::string> words) {
    Expected e;
    bool all_acceptable = !words.empty();
    for (const std::string& w : words) all_acceptable = acceptable(w, e) && all_acceptable;
    start_failures();
    std::vector<char*> argv = argv_of(words);
    const int accepted = read_command_line(static_cast<int>(argv.size()) - 1, argv.data());
    FUZZ_CHECK(accepted == (all_acceptable ? 1 : 0));
    const Failure f = run_failure();
    FUZZ_CHECK(accepted ? f == kNoFailure
                        : (f == kUsage || f == kTooManyInputFiles || f == kUnknownSwitch ||
                           f == kFieldNumberOutOfRange || f == kTooManyRulesToIgnore || f == kSwitchGivenTwice ||
                           f == kSwitchWithoutFileName));
    start_failures();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    reset_state();
    std::vector<std::string> words = words_of(data, size);
    if (size > 0 && data[0] % 16 == 15) {
        check_all_words(words);
        return 0;
    }
    Expected e;
    std::vector<std::string> kept;
    for (const std::string& w : words)
        if (acceptable(w, e)) kept.push_back(w);
    std::vector<char*> argv = argv_of(kept);
    if (argv.size() < 3) return 0;  // a lone program name prints the usage and ends
    read_command_line(static_cast<int>(argv.size()) - 1, argv.data());

    FUZZ_CHECK(settings.data_file_name == e.file);
    FUZZ_CHECK(settings.ignored_rule_count == static_cast<int>(e.ignored.size()));
    for (size_t i = 0; i < e.ignored.size(); ++i) FUZZ_CHECK(settings.ignored_rules[i] == e.ignored[i]);
    for (int n = 1; n <= 6; ++n) FUZZ_CHECK(settings.country[n] == e.country[n]);
    FUZZ_CHECK(run.error_file_name[2] == (e.country[6] ? '1' : record.error_file_name[2]));
    if (settings.output_format == kOutputComma || settings.output_format == kOutputFixed)
        FUZZ_CHECK(!settings.database_input_report && !settings.error_texts && !settings.raw_output &&
                   !settings.verbose);
    FUZZ_CHECK(settings.allocation_step > 0 && settings.allocation_step <= INT32_MAX);
    reset_state();
    return 0;
}
