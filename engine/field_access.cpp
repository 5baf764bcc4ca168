// The record reader (three splitters that cut the line buffer in place) and
// the getters that give rule functions and reports the text of a field.
#include "field_access.h"

#include <cstring>

#include "settings.h"

namespace {

// Each getter that returns a C string has its own buffer, so one result of each can be held at the
// same time, but a second call of the same getter overwrites its earlier result. The extra byte is
// for the closing NUL.
char text_buffer[kMaxFieldValue + 1];
char value_buffer[kMaxFieldValue + 1];
char part_buffer[kMaxFieldValue + 1];

bool is_white(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length of the text at p, at most max bytes (stops at NUL).
size_t bounded_length(const char* p, size_t max) {
    const void* nul = std::memchr(p, 0, max);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : max;
}

// The start of field i in the line buffer, and how many bytes may be read
// from there without leaving the buffer.
const char* field_start(int i, size_t* room) {
    int offset = record.field_table[i].start_offset;
    // An offset outside the buffer is swapped for kEmptyFieldOffset before any pointer is formed
    // from it.
    if (offset < 0 || offset >= kLineBufferAllocated) offset = kEmptyFieldOffset;
    *room = static_cast<size_t>(kLineBufferAllocated - offset);
    return run.line_buffer + offset;
}

// Does not check the size: the buffer must have room for v.size() + 1 bytes.
std::string_view copy_into(char* buffer, std::string_view v) {
    std::memcpy(buffer, v.data(), v.size());
    buffer[v.size()] = '\0';
    return v;
}

}  // namespace

// Cuts the line at commas outside quotes and returns how many fields it found, or -1 when a
// closing quote is followed by anything but a comma, a line end or NUL. With count 2, the line
// "a,b",c gives offsets 1 and 6 and returns 2; the first comma is data because in_quotes is still
// set there.
int split_comma_separated(FLD* fields, int count, char* line) {
    int found = 1;
    // An empty line returns before the table is touched, so the offsets stay as the previous line
    // left them.
    if (line[0] == '\0') return 1;
    // Entries the line does not reach start at its end and read as empty.
    const int end = static_cast<int>(std::strlen(line));
    for (int i = 1; i < count; ++i) fields[i].start_offset = end;
    fields[0].start_offset = 0;
    bool in_quotes = false;
    for (int p = 0; line[p] != '\0' && found < count; ++p) {
        char c = line[p];
        if (p == 0 && c == '"') {
            fields[0].start_offset = 1;
            line[0] = '\0';
            in_quotes = true;
            continue;
        }
        if (c == '"') {
            in_quotes = !in_quotes;
            char next = line[p + 1];
            // By now the line may be partly cut and some offsets already set.
            if (!in_quotes && next != '\0' && next != ',' && next != '\n' && next != '\r') return -1;
            continue;
        }
        if (c == ',' && !in_quotes) {
            // Ends the field just finished before its closing quote.
            if (p > 0 && line[p - 1] == '"') line[p - 1] = '\0';
            int start = p + 1;
            if (line[p + 1] == '"') {
                line[p + 1] = '\0';
                start = p + 2;
                in_quotes = true;
            }
            line[p] = '\0';
            fields[found].start_offset = start;
            // The last field takes the rest of the line, further commas included: with count 2,
            // a,b,c gives a and b,c. The loop ends here, so its closing quote has to be removed
            // now.
            if (found == count - 1) {
                size_t rest = std::strlen(line + start);
                if (rest > 0 && line[start + rest - 1] == '"') line[start + rest - 1] = '\0';
            }
            ++found;
            // A quote that opened the next field was stepped past.
            if (start == p + 2) ++p;
        }
    }
    return found;
}

int split_tab_separated(char* line) {
    const int count = record.field_count;
    FLD* fields = record.field_table;
    // Measured before the first cut, since each cut puts a NUL into the line.
    const int end = static_cast<int>(std::strlen(line));
    for (int i = 1; i < count; ++i) fields[i].start_offset = end;
    fields[0].start_offset = 0;
    int found = 1;
    for (int p = 0; line[p] != '\0' && found < count; ++p) {
        if (line[p] == '\t') {
            line[p] = '\0';
            fields[found].start_offset = p + 1;
            ++found;
        }
    }
    return found;
}

// Trims trailing white space by overwriting it with NULs, so no offset moves, and stops at the
// first field that runs past the line. Widths 3 and 4 with a line of 5 characters give 1, as the
// second field would need 7. A blank field still counts as full.
int count_full_fields(char* line) {
    int full = 0;
    for (int i = 0; i < record.field_count; ++i) {
        const FLD& f = record.field_table[i];
        if (f.start_offset + f.width > run.line_length) break;
        for (int p = f.start_offset + f.width - 1; p >= f.start_offset; --p) {
            if (!is_white(static_cast<unsigned char>(line[p]))) break;
            line[p] = '\0';
        }
        ++full;
    }
    return full;
}

std::string_view field_text_view(int index) {
    size_t room;
    const char* p = field_start(index, &room);
    size_t width = static_cast<size_t>(record.field_table[index].width);
    return std::string_view(p, bounded_length(p, width < room ? width : room));
}

std::string_view field_value_view(int index) {
    // Fixed-length fields have no separator, so one that fills its width runs straight into the
    // next; only the width ends it. A separated value may be longer than its width.
    if (settings.input_type == kFixedLength) return field_text_view(index);
    size_t room;
    const char* p = field_start(index, &room);
    size_t max = kMaxFieldValue < room ? kMaxFieldValue : room;
    return std::string_view(p, bounded_length(p, max));
}

std::string_view field_part_view(int index, int start, int length) {
    size_t room;
    const char* p = field_start(index, &room);
    // The part is bounded by length, kMaxFieldValue, the buffer's end and the first NUL after
    // start, not by the field's width.
    if (start < 0 || length <= 0 || static_cast<size_t>(start) >= room) return {};
    p += start;
    room -= static_cast<size_t>(start);
    size_t max = static_cast<size_t>(length);
    if (max > kMaxFieldValue) max = kMaxFieldValue;
    return std::string_view(p, bounded_length(p, max < room ? max : room));
}

const char* field_text(int index) {
    copy_into(text_buffer, field_text_view(index));
    return text_buffer;
}

const char* field_value(int index) {
    copy_into(value_buffer, field_value_view(index));
    return value_buffer;
}

const char* field_part(int index, int start, int length) {
    copy_into(part_buffer, field_part_view(index, start, length));
    return part_buffer;
}

int field_index(std::string_view name) {
    for (int i = 0; i < record.field_count; ++i) {
        const char* n = record.field_table[i].name;
        // The size test keeps n[name.size()] inside the array, and the NUL test there rejects a
        // name that is only a prefix.
        if (name.size() < sizeof record.field_table[i].name &&
            std::strncmp(n, name.data(), name.size()) == 0 && n[name.size()] == '\0')
            return i;
    }
    // An unknown name gives the same answer as the first field.
    return 0;
}

int country_selected(int n) {
    if (n < 1 || n > 6) return 0;
    return settings.country[n] ? 1 : 0;
}

int load_current_line(std::string_view text) {
    // Clearing the whole buffer leaves NULs after the new text, so nothing of a longer previous
    // line can be read.
    std::memset(run.line_buffer, 0, sizeof run.line_buffer);
    size_t n = text.size() < static_cast<size_t>(kLinePiece) ? text.size() : kLinePiece;
    std::memcpy(run.line_buffer, text.data(), n);
    run.line_length = static_cast<int32_t>(n);
    // The line's text ends at its first NUL.
    size_t real = std::strlen(run.line_buffer);
    if (real < n) run.line_length = static_cast<int32_t>(real);
    switch (settings.input_type) {
        case kFixedLength: {
            // The fixed layout, as compiled (a separated line may have moved it).
            int offset = 0;
            // Widths 3, 4 and 2 give offsets 0, 3 and 7.
            for (int i = 0; i < record.field_count; ++i) {
                record.field_table[i].start_offset = offset;
                offset += record.field_table[i].width;
            }
            return count_full_fields(run.line_buffer);
        }
        case kTabSeparated:
            return split_tab_separated(run.line_buffer);
        default:
            return split_comma_separated(record.field_table, record.field_count, run.line_buffer);
    }
}
