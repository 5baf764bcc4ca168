// Fuzz target: the keyed text file reader and writer (get_key, set_key).
//
// Input: byte 0 picks the mode.
// - Even: the rest is a list of lines taken three at a time as section,
//   key and value; each triple is set with set_key on a file that starts
//   missing.  Before each set, get_key must answer the value set last for
//   that section and key (names compared without regard to the case of A to
//   Z), or the default when none was; at the end every pair reads back.  A
//   value reads back with "?" for every byte below 32 and for 127.  Triples
//   whose names hold "[", "]", "=" or such a byte (it would be written as
//   "?" and no longer match) are skipped, and so are long ones, so that
//   every line written fits one read piece.
// - Odd: the rest is the file's content; its first line is a section name and
//   its second a key name.  get_key must leave the file as it was and answer
//   a terminated text within its size; set_key and get_key must not fail.
//   Then the lines from the third on, three at a time as section, key and
//   value (a value "?" reads the key instead), are applied to the content
//   once call by call and once grouped (begin_keyed_changes): the answers and
//   the files must be the same.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/keyed_file.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxInput = 1 + 8192;
constexpr size_t kMaxName = 200;
constexpr size_t kMaxValue = 500;
constexpr char kDefault[] = "\x01(default)";

std::string file_name;

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        size_t lf = text.find('\n');
        if (lf == std::string_view::npos) {
            out.push_back(text);
            break;
        }
        out.push_back(text.substr(0, lf));
        text.remove_prefix(lf + 1);
    }
    return out;
}

bool control_byte(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

bool usable_name(std::string_view name) {
    if (name.size() > kMaxName || name.find_first_of("[]=") != std::string_view::npos) return false;
    for (char c : name)
        if (control_byte(c)) return false;
    return true;
}

bool usable_value(std::string_view value) { return value.size() <= kMaxValue; }

// A value as the file holds it.
std::string as_written(std::string_view value) {
    std::string out(value);
    for (char& c : out)
        if (control_byte(c)) c = '?';
    return out;
}

std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct Pair {
    std::string section;  // as folded
    std::string key;      // as folded
    std::string value;
};

std::string read_key(const std::string& section, const std::string& key) {
    static char output[2048];
    int n = get_key(section.c_str(), key.c_str(), kDefault, output, sizeof output, file_name);
    FUZZ_CHECK(n >= 0 && static_cast<size_t>(n) < sizeof output);
    FUZZ_CHECK(output[n] == '\0');
    return std::string(output, static_cast<size_t>(n));
}

void pairs_mode(std::string_view text) {
    std::remove(file_name.c_str());
    std::vector<std::string_view> lines = lines_of(text);
    std::vector<Pair> model;
    for (size_t i = 0; i + 2 < lines.size() && i < 3 * 16; i += 3) {
        std::string_view section = lines[i], key = lines[i + 1], value = lines[i + 2];
        if (!usable_name(section) || !usable_name(key) || !usable_value(value)) continue;
        std::string s(section), k(key);
        Pair* known = nullptr;
        for (Pair& p : model)
            if (p.section == folded(s) && p.key == folded(k)) known = &p;
        FUZZ_CHECK(read_key(s, k) == (known ? known->value : std::string(kDefault)));
        FUZZ_CHECK(set_key(s.c_str(), k.c_str(), std::string(value), file_name) == 1);
        if (known)
            known->value = as_written(value);
        else
            model.push_back({folded(s), folded(k), as_written(value)});
    }
    for (const Pair& p : model) FUZZ_CHECK(read_key(p.section, p.key) == p.value);
}

// Applies the steps to the file, call by call or grouped; returns the
// answers of the reads.
std::vector<std::string> apply_steps(const std::vector<std::string_view>& lines, const std::string& file,
                                     bool grouped) {
    std::vector<std::string> answers;
    if (grouped) begin_keyed_changes(file);
    for (size_t i = 2; i + 2 < lines.size() && i < 2 + 3 * 16; i += 3) {
        const std::string section(lines[i].substr(0, kMaxName)), key(lines[i + 1].substr(0, kMaxName));
        if (lines[i + 2] == "?") {
            static char output[2048];
            int n = get_key(section.c_str(), key.c_str(), kDefault, output, sizeof output, file);
            answers.emplace_back(output, static_cast<size_t>(n));
        } else {
            set_key(section.c_str(), key.c_str(), std::string(lines[i + 2].substr(0, kMaxValue)), file);
        }
    }
    if (grouped) end_keyed_changes();
    return answers;
}

void content_mode(std::string_view text) {
    fuzz::write_file(file_name, text.data(), text.size());
    std::vector<std::string_view> lines = lines_of(text);
    std::string section = lines.size() > 0 ? std::string(lines[0].substr(0, kMaxName)) : "Flags";
    std::string key = lines.size() > 1 ? std::string(lines[1].substr(0, kMaxName)) : "Errors";
    section = section.c_str();  // the C text ends at a NUL
    key = key.c_str();
    std::string before = read_file(file_name);
    std::string first = read_key(section, key);
    FUZZ_CHECK(read_file(file_name) == before);
    FUZZ_CHECK(read_key(section, key) == first);
    // A short output buffer cuts the answer to its size less one.
    char small[4];
    int n = get_key(section.c_str(), key.c_str(), kDefault, small, sizeof small, file_name);
    FUZZ_CHECK(n >= 0 && n <= 3 && small[n] == '\0');
    FUZZ_CHECK(std::string_view(small, static_cast<size_t>(n)) == std::string_view(first).substr(0, 3));
    FUZZ_CHECK(set_key(section.c_str(), key.c_str(), "value", file_name) == 1);
    read_key(section, key);

    const std::string grouped_name = file_name + ".grouped";
    fuzz::write_file(file_name, text.data(), text.size());
    fuzz::write_file(grouped_name, text.data(), text.size());
    const std::vector<std::string> one_by_one = apply_steps(lines, file_name, false);
    FUZZ_CHECK(apply_steps(lines, grouped_name, true) == one_by_one);
    FUZZ_CHECK(read_file(grouped_name) == read_file(file_name));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    file_name = fuzz::scratch_folder() + "/keyed.inf";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        pairs_mode(text);
    else
        content_mode(text);
    return 0;
}
