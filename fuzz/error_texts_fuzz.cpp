// Fuzz target: the error text store reader and the rule text file reader.
//
// Input: byte 0 picks the mode and the switches.
// - Bit 0 clear: the rest is an error text store (count N, N rule numbers,
//   N texts of 32 bytes, numbers most significant byte first), loaded with
//   load_error_texts; bit 1 is database mode, bit 2 error texts off.  A store
//   shorter than its count says ends the run by design, so such inputs are
//   not loaded.  Every stored rule number must give the first text stored
//   for it (up to a zero byte, 32 characters at most), 65535 "Data too long
//   for field.", and a number not stored the not-found text (through
//   error_text and error_text_view alike).
// - Bit 0 set: the rest is a rule text file.  For the rule number of every
//   line, long_error_message must give the text between the quotes after
//   the fourth comma of the first line that carries it (for files of plain
//   lines: no CR, NUL or Ctrl-Z, shorter than a read piece).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lists/error_texts.h"
#include "engine/run/settings.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxInput = 1 + 8192;

uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

std::string not_found_text(uint32_t rule) {
    char text[64];
    std::snprintf(text, sizeof text, "No error for %08x           ", rule);
    return text;
}

void store_mode(uint8_t switches, const uint8_t* data, size_t size) {
    if (size < 4) return;
    const uint64_t count = be32(data);
    if (size < 4 + 36 * count) return;  // a damaged store: the run would end
    settings.database_mode = (switches >> 1) & 1;
    settings.error_texts = ((switches >> 2) & 1) == 0;

    FILE* store = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    FUZZ_CHECK(store != nullptr);
    load_error_texts(store, "fuzz.bin");
    std::fclose(store);

    const uint8_t* rules = data + 4;
    const uint8_t* texts = data + 4 + 4 * count;
    auto expected = [&](uint32_t rule) -> std::string {
        if (!settings.error_texts) return "";
        if (rule == 65535) return "Data too long for field.";
        for (uint64_t i = 0; i < count; ++i)
            if (be32(rules + 4 * i) == rule) {
                const char* t = reinterpret_cast<const char*>(texts + 32 * i);
                return std::string(t, strnlen(t, 32));
            }
        return settings.database_mode ? "" : not_found_text(rule);
    };
    // error_text and the view the error lines use give the same text.
    auto check = [&](uint32_t rule) {
        const std::string want = expected(rule);
        FUZZ_CHECK(error_text(rule) == want);
        FUZZ_CHECK(error_text_view(rule) == want);
    };
    for (uint64_t i = 0; i < count; ++i) check(be32(rules + 4 * i));
    // Numbers that are probably not stored: neighbours, 0 and 65535.
    const uint32_t others[] = {0, 65535, count ? be32(rules) + 1 : 29016, count ? be32(rules) - 1 : 1};
    for (uint32_t rule : others) check(rule);
    settings.database_mode = false;
    settings.error_texts = false;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        size_t lf = text.find('\n');
        out.push_back(text.substr(0, lf));
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return out;
}

// The rule number at the start of a line (after white space, and a plus
// sign if one stands before the digits, as the unsigned decimal reading of
// the engine takes it).  *fits becomes false for a number beyond 32 bits.
bool leading_rule(std::string_view line, uint32_t* rule, bool* fits = nullptr) {
    size_t i = line.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string_view::npos) return false;
    if (line[i] == '+') ++i;
    size_t digits = 0;
    uint64_t n = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
        n = n * 10 + static_cast<uint64_t>(line[i] - '0');
        if (n > UINT32_MAX) {
            if (fits) *fits = false;
            return false;
        }
    }
    if (digits == 0) return false;
    *rule = static_cast<uint32_t>(n);
    return true;
}

void rule_text_mode(std::string_view text) {
    const std::string name = fuzz::scratch_folder() + "/rules.csv";
    fuzz::write_file(name, text.data(), text.size());
    FUZZ_CHECK(open_rule_text_file(name) == 1);
    std::vector<std::string_view> lines = lines_of(text);
    bool plain = text.find_first_of(std::string_view("\r\0\x1a", 3)) == std::string_view::npos;
    for (std::string_view line : lines) {
        uint32_t ignored = 0;
        if (line.size() >= 1023) plain = false;
        leading_rule(line, &ignored, &plain);
    }
    for (size_t l = 1; l < lines.size() && l < 64; ++l) {
        uint32_t rule = 0;
        if (!leading_rule(lines[l], &rule)) continue;
        std::string got = long_error_message(rule);
        FUZZ_CHECK(got.size() < 600);
        if (!plain) continue;
        // The first line that carries the number.
        size_t first = 1;
        uint32_t r = 0;
        while (!(leading_rule(lines[first], &r) && r == rule)) ++first;
        std::string_view line = lines[first];
        size_t comma = 0;
        int commas = 0;
        for (size_t i = 0; i < line.size() && commas < 4; ++i)
            if (line[i] == ',' && ++commas == 4) comma = i;
        if (commas < 4) continue;  // the number alone does not make a message
        size_t from = comma + 2, to = line.empty() ? 0 : line.size() - 1;
        std::string_view message = to > from ? line.substr(from, to - from) : std::string_view();
        FUZZ_CHECK(got == message.substr(0, 599));
    }
    std::string missing = long_error_message(4000000000u);
    close_rule_text_file();
    FUZZ_CHECK(open_rule_text_file(fuzz::scratch_folder() + "/none.csv") == 0);
    FUZZ_CHECK(std::string(long_error_message(29016)) == "Long Error Message not found for Rule 29016");
    FUZZ_CHECK(std::string(long_error_message(12)) == "Long Error Message not found for Rule 012");
    close_rule_text_file();
    (void)missing;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    if (data[0] % 2 == 0)
        store_mode(data[0], data + 1, size - 1);
    else
        rule_text_mode(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
