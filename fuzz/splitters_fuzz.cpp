// Fuzz target: the comma, tab and fixed-length splitters and the field
// getters, over the contract record's field table (and, for the comma
// splitter, over a table of any size up to 80 entries).
//
// Input: byte 0 picks the form (comma, tab, fixed, comma over an own table),
// byte 1 the own table's size, bytes 2 to 5 a start and a length for
// field_part; the rest is the line.
//
// What must hold: every view lies within the line buffer; field_text is
// never longer than the field's width and equals its copying form; a line
// without double quotes splits at its separators exactly (values cut to 1024
// characters); the comma splitter's cut of the record's line (by the commas
// alone when it holds no quote) agrees with its general walk over a copy of
// the table; a fixed-length field holds its columns less trailing white
// space when the line covers it whole, also when a plain line is cut by the
// prepared layout as the line loop cuts it, and both cuts give the same
// values.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/field_access.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxInput = 6 + 2 * kLineBufferSize;
constexpr int kMaxRecordFields = 80;

bool within_buffer(std::string_view v) {
    if (v.empty()) return true;
    const char* begin = run.line_buffer;
    const char* end = run.line_buffer + kLineBufferAllocated;
    return v.data() >= begin && v.data() <= end && v.size() <= static_cast<size_t>(end - v.data());
}

bool is_white(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The line as load_current_line keeps it: at most 4094 characters, up to the
// first NUL.
std::string_view kept_line(std::string_view text) {
    if (text.size() > static_cast<size_t>(kLinePiece)) text = text.substr(0, kLinePiece);
    size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// The pieces of a line cut at the first count - 1 separators.
std::vector<std::string_view> pieces(std::string_view line, char separator, int count) {
    std::vector<std::string_view> out;
    while (static_cast<int>(out.size()) < count - 1) {
        size_t at = line.find(separator);
        if (at == std::string_view::npos) break;
        out.push_back(line.substr(0, at));
        line.remove_prefix(at + 1);
    }
    out.push_back(line);
    return out;
}

std::string_view cut(std::string_view v, size_t n) { return v.size() > n ? v.substr(0, n) : v; }

// The getters' properties for every field of the record.
void check_getters(int part_start, int part_length) {
    for (int i = 0; i < record.field_count; ++i) {
        const size_t width = static_cast<size_t>(record.field_table[i].width);
        std::string_view value = field_value_view(i);
        std::string_view text = field_text_view(i);
        FUZZ_CHECK(within_buffer(value));
        FUZZ_CHECK(within_buffer(text));
        FUZZ_CHECK(text.size() <= width);
        FUZZ_CHECK(value.size() <= static_cast<size_t>(kMaxFieldValue));
        FUZZ_CHECK(value.substr(0, text.size()) == text);
        FUZZ_CHECK(std::string_view(field_text(i)) == text);
        FUZZ_CHECK(std::string_view(field_value(i)) == value);
        std::string_view part = field_part_view(i, part_start, part_length);
        FUZZ_CHECK(within_buffer(part));
        FUZZ_CHECK(part_length > 0 || part.empty());
        FUZZ_CHECK(part.size() <= static_cast<size_t>(part_length > 0 ? part_length : 0));
        FUZZ_CHECK(std::string_view(field_part(i, part_start, part_length)) == part);
    }
}

void check_separated(std::string_view line, char separator, int found) {
    // Only a misplaced double quote gives -1.
    FUZZ_CHECK((separator == ',' && found == -1) || (found >= 1 && found <= record.field_count));
    if (separator == ',' && line.find('"') != std::string_view::npos) return;
    std::vector<std::string_view> expected = pieces(line, separator, record.field_count);
    if (!line.empty()) FUZZ_CHECK(found == static_cast<int>(expected.size()));
    for (int i = 0; i < record.field_count; ++i) {
        std::string_view want = i < static_cast<int>(expected.size()) ? expected[i] : std::string_view();
        FUZZ_CHECK(field_value_view(i) == cut(want, kMaxFieldValue));
    }
}

void check_fixed(std::string_view line, int full) {
    FUZZ_CHECK(full >= 0 && full <= record.field_count);
    int expected_full = 0;
    for (int i = 0; i < record.field_count; ++i) {
        const FLD& f = record.field_table[i];
        const size_t start = static_cast<size_t>(f.start_offset);
        const size_t width = static_cast<size_t>(f.width);
        std::string_view want;
        if (start + width <= line.size()) {
            ++expected_full;
            want = line.substr(start, width);
            while (!want.empty() && is_white(static_cast<unsigned char>(want.back()))) want.remove_suffix(1);
        } else if (start < line.size()) {
            want = line.substr(start, width);
        }
        if (field_value_view(i) != want)
            std::fprintf(stderr, "field %d: [%.*s] want [%.*s]\n", i, (int)field_value_view(i).size(),
                         field_value_view(i).data(), (int)want.size(), want.data());
        FUZZ_CHECK(field_value_view(i) == want);
    }
    FUZZ_CHECK(full == expected_full);
}

// The comma splitter over a table of its own: the count it answers and where
// each entry starts.
void check_own_table(std::string_view text, int count) {
    static FLD table[80];
    static int32_t starts[80];
    static char line[kLineBufferAllocated];
    std::memset(line, 0, sizeof line);
    std::string_view kept = kept_line(text);
    std::memcpy(line, kept.data(), kept.size());
    for (int32_t& start : starts) start = -7;
    int found = split_comma_separated(table, starts, count, line);
    FUZZ_CHECK(found == -1 || (found >= 1 && found <= count));
    if (kept.empty() || found < 0) return;
    for (int i = 0; i < count; ++i)
        FUZZ_CHECK(starts[i] >= 0 && static_cast<size_t>(starts[i]) <= kept.size());
    for (int i = count; i < 80; ++i) FUZZ_CHECK(starts[i] == -7);
    if (kept.find('"') != std::string_view::npos) return;
    std::vector<std::string_view> expected = pieces(kept, ',', count);
    FUZZ_CHECK(found == static_cast<int>(expected.size()));
    for (int i = 0; i < found; ++i) {
        size_t start = static_cast<size_t>(expected[i].data() - kept.data());
        FUZZ_CHECK(static_cast<size_t>(starts[i]) == start);
        FUZZ_CHECK(std::string_view(line + start) == expected[i]);
    }
    for (int i = found; i < count; ++i) FUZZ_CHECK(static_cast<size_t>(starts[i]) == kept.size());
}

// The comma splitter's two ways agree: the record's own line, cut in the line
// buffer (by its commas alone when it holds no double quote), and the same
// line cut over a copy of the field table in a buffer of its own (the general
// walk): the same count, the same start offsets, the same values.
void check_comma_ways_agree(std::string_view text) {
    static FLD table[kMaxRecordFields];
    static int32_t starts[kMaxRecordFields];
    static char line[kLineBufferAllocated];
    const int count = record.field_count;
    std::memset(line, 0, sizeof line);
    std::string_view kept = kept_line(text);
    std::memcpy(line, kept.data(), kept.size());
    // Both ways start from where the last cut left the record's fields (an
    // empty line cuts nothing).
    for (int i = 0; i < count; ++i) {
        table[i] = record.field_table[i];
        starts[i] = current_line.starts[i];
    }
    const int general = split_comma_separated(table, starts, count, line);
    const int own = load_current_line(text);
    FUZZ_CHECK(own == general);
    if (own < 0) return;
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(starts[i] == current_line.starts[i]);
        const std::string_view value(line + starts[i]);
        FUZZ_CHECK(field_value_view(i) == cut(value, kMaxFieldValue));
    }
}

// Every byte from 32 to 127: a line the line loop cuts by the fixed layout.
bool is_plain(std::string_view line) {
    for (unsigned char c : line)
        if (c < 32 || c > 127) return false;
    return true;
}

// Cuts a plain line the way the line loop does.
int plain_cut(std::string_view line) {
    std::memset(run.line_buffer, 0, sizeof run.line_buffer);
    std::memcpy(run.line_buffer, line.data(), line.size());
    run.line_length = static_cast<int32_t>(line.size());
    start_line();
    return count_full_plain_fields(run.line_buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6 || size > kMaxInput) return 0;
    const int form = data[0] % 4;
    const int own_count = 1 + data[1] % 80;
    const int part_start = static_cast<int>(data[2] | ((data[3] % 8) << 8)) - 16;
    const int part_length = static_cast<int>(data[4] | ((data[5] % 8) << 8)) - 16;
    std::string_view text(reinterpret_cast<const char*>(data) + 6, size - 6);

    if (form == 3) {
        check_own_table(text, own_count);
        return 0;
    }
    settings.input_type = form == 0 ? kCommaSeparated : form == 1 ? kTabSeparated : kFixedLength;
    // What follows a NUL byte reads as empty (crash-fixed-bytes-after-nul).
    int found = load_current_line(text);
    std::string_view line = kept_line(text);
    FUZZ_CHECK(run.line_length == static_cast<int32_t>(line.size()));
    if (form == 2)
        check_fixed(line, found);
    else
        check_separated(line, form == 0 ? ',' : '\t', found);
    check_getters(part_start, part_length);
    if (form == 0) {
        check_comma_ways_agree(text);
        check_getters(part_start, part_length);
    }
    // A plain line also through the line loop's cut, right after the plain
    // line of an earlier input (that cut leaves views this one must put back).
    static std::string last_plain;
    if (form == 2 && is_plain(line)) {
        static const bool prepared = (prepare_fixed_layout(), true);
        (void)prepared;
        // The general cut's views, then the plain cut's: the same.
        std::vector<std::string_view> general;
        for (int i = 0; i < record.field_count; ++i) general.push_back(field_value_view(i));
        std::vector<std::string> general_values(general.begin(), general.end());
        if (!last_plain.empty()) plain_cut(last_plain);
        check_fixed(line, plain_cut(line));
        for (int i = 0; i < record.field_count; ++i) FUZZ_CHECK(field_value_view(i) == general_values[i]);
        check_getters(part_start, part_length);
        last_plain = std::string(line);
    }
    settings.input_type = kCommaSeparated;
    return 0;
}
