// The record reader (three splitters that cut the line buffer in place) and
// the getters that give rule functions and reports the text of a field.
#include "input/field_access.h"

#include <bit>
#include <cstring>

#include "base/ascii.h"
#include "base/bits.h"
#include "base/simd.h"
#include "base/thread_local.h"
#include "run/settings.h"

namespace {

VARN_THREAD_LOCAL char text_buffer[kMaxFieldValue + 1];
VARN_THREAD_LOCAL char value_buffer[kMaxFieldValue + 1];
VARN_THREAD_LOCAL char part_buffer[kMaxFieldValue + 1];

using ascii::is_white;

// Length of the text at p, at most max bytes (stops at NUL).  Fields are
// short: look at the first bytes directly before calling memchr.
inline size_t bounded_length(const char* p, size_t max) {
    size_t n = 0;
    const size_t quick = max < 24 ? max : 24;
    while (n < quick) {
        if (p[n] == '\0') return n;
        ++n;
    }
    if (n == max) return n;
    const void* nul = std::memchr(p + n, 0, max - n);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : max;
}

// The views, for a writer other than the plain fixed-length cut (which then
// has to put back every view, not only those of the fields it trimmed).
FieldView* writable_views() {
    current_line.fixed.views_from_plain_cut = false;
    return current_line.views;
}

// Where field i of the record starts in the line buffer: its position in
// the fixed-length layout, or where the last cut of a separated line put it.
int32_t layout_start(int i) {
    return settings.input_type == kFixedLength ? record.field_table[i].start_offset : current_line.starts[i];
}

// The start of field i in the line buffer, and how many bytes may be read
// from there without leaving the buffer.
const char* field_start(int i, size_t* room) {
    int offset = layout_start(i);
    if (offset < 0 || offset >= kLineBufferAllocated) offset = kEmptyFieldOffset;
    *room = static_cast<size_t>(kLineBufferAllocated - offset);
    return run.line_buffer + offset;
}

std::string_view copy_into(char* buffer, std::string_view v) {
    if (!v.empty()) std::memcpy(buffer, v.data(), v.size());  // an empty view may have no data
    buffer[v.size()] = '\0';
    return v;
}

// Position of the first comma or double quote at or after p (end if none),
// eight bytes at a time.
inline int next_comma_or_quote(const char* line, int p, int end) {
    while (p + 8 <= end) {
        const uint64_t w = word_at(line + p);
        const uint64_t m = bytes_equal(w, ',') | bytes_equal(w, '"');
        if (m != 0) return p + (std::countr_zero(m) >> 3);
        p += 8;
    }
    while (p < end && line[p] != ',' && line[p] != '"') ++p;
    return p;
}

// Marks the commas of line[0, end) in `masks`, one 16-bit mask per 16 bytes,
// and answers false (masks unfinished) when the line holds a double quote.
// Reads up to 15 bytes past the end: only for the line buffer, whose zero
// tail always holds them.
bool mark_commas(const char* line, int end, uint16_t* masks) {
#if VARN_SSE2
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i quote = _mm_set1_epi8('"');
    for (int p = 0; p < end; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + p));
        uint32_t commas = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma)));
        uint32_t quotes = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
        if (end - p < 16) {
            const uint32_t inside = (1u << (end - p)) - 1;
            commas &= inside;
            quotes &= inside;
        }
        if (quotes != 0) return false;
        masks[p / 16] = static_cast<uint16_t>(commas);
    }
#else
    for (int p = 0; p < end; p += 16) {
        uint32_t commas = 0;
        for (int k = 0; k < 16 && p + k < end; ++k) {
            if (line[p + k] == '"') return false;
            if (line[p + k] == ',') commas |= 1u << k;
        }
        masks[p / 16] = static_cast<uint16_t>(commas);
    }
#endif
    return true;
}

// Cuts a line of the line buffer that holds no double quote over the
// record's own table (at most kViewedFields entries) at its first count - 1
// commas, from the comma masks of mark_commas: the getters' view of each
// entry is written as the line is cut, and entries the line does not reach
// start at its end and read as empty.
template <bool may_be_long>
int cut_and_cache_plain_commas_of(const FLD* fields, int32_t* starts, int count, char* line, int end,
                                  const uint16_t* masks) {
    FieldView* view = writable_views();  // the view of `entry`
    const FLD* entry = fields;           // the entry the next comma ends
    const FLD* const last_entry = fields + count - 1;
    int32_t* start_of_entry = starts;
    auto keep = [&](int start, int stop) {
        uint32_t n = static_cast<uint32_t>(stop - start);
        if constexpr (may_be_long) {
            if (n > kMaxFieldValue) n = kMaxFieldValue;
        }
        const uint32_t width = static_cast<uint32_t>(entry->width);
        *view++ = {n, n < width ? n : width, line + start};
    };
    *start_of_entry = 0;
    int start = 0;
    for (int p = 0; p < end; p += 16) {
        for (uint32_t commas = masks[p / 16]; commas != 0; commas &= commas - 1) {
            if (entry == last_entry) goto last;  // the rest of the line is the last entry's
            const int cut = p + __builtin_ctz(commas);
            line[cut] = '\0';
            keep(start, cut);
            start = cut + 1;
            ++entry;
            *++start_of_entry = start;
        }
    }
last:
    keep(start, end);
    const int found = static_cast<int>(entry - fields) + 1;
    // Entries the line does not reach start at its end and read as empty.
    while (entry != last_entry) {
        ++entry;
        *++start_of_entry = end;
        keep(end, end);
    }
    return found;
}

// A line of at most 1024 characters holds no value longer than that.
int cut_and_cache_plain_commas(const FLD* fields, int32_t* starts, int count, char* line, int end,
                               const uint16_t* masks) {
    if (end <= kMaxFieldValue) return cut_and_cache_plain_commas_of<false>(fields, starts, count, line, end, masks);
    return cut_and_cache_plain_commas_of<true>(fields, starts, count, line, end, masks);
}

// Records the value lengths of the record's fields for the getters.
void cache_lengths(const FLD* fields, const int32_t* starts, int count, const int* ends, int found) {
    FieldView* const views = writable_views();
    int n = count < kViewedFields ? count : kViewedFields;
    for (int i = 0; i < n; ++i) {
        int length = i < found ? ends[i] - starts[i] : 0;
        if (length < 0) length = 0;
        if (length > kMaxFieldValue) length = kMaxFieldValue;
        const auto value_length = static_cast<uint32_t>(length);
        const auto width = static_cast<uint32_t>(fields[i].width);
        views[i] = {value_length, value_length < width ? value_length : width, run.line_buffer + starts[i]};
    }
}

// The view of field i as the line buffer holds it: from the field's start (an
// offset outside the buffer is set to the empty field) up to the first NUL,
// at most the width (fixed-length input) or 1024 characters.
FieldView view_from_buffer(int index) {
    const FLD& f = record.field_table[index];
    if (settings.input_type != kFixedLength) {
        int32_t& start = current_line.starts[index];
        if (start < 0 || start >= kLineBufferAllocated) start = kEmptyFieldOffset;
    }
    size_t room;
    const char* p = field_start(index, &room);
    size_t max = settings.input_type == kFixedLength ? static_cast<size_t>(f.width)
                                                     : static_cast<size_t>(kMaxFieldValue);
    if (max > room) max = room;
    const auto n = static_cast<uint32_t>(bounded_length(p, max));
    const auto width = static_cast<uint32_t>(f.width);
    return {n, n < width ? n : width, p};
}

// A line that no cut reaches reads its fields at the starts the last cut
// left: a worker of a run on several threads notes when they are still
// those its part began from (separated input: fixed-length fields stand
// where the layout puts them).
void note_old_starts_read() {
    if (current_line.part_starts != nullptr && settings.input_type != kFixedLength &&
        std::memcmp(current_line.part_starts, current_line.starts, sizeof current_line.starts) == 0)
        current_line.part_read_starts = true;
}

// Works out the views of the record's fields from `first` on.
void fill_views(int first) {
    const int n = record.field_count < kViewedFields ? record.field_count : kViewedFields;
    FieldView* const views = writable_views();
    for (int i = first; i < n; ++i) views[i] = view_from_buffer(i);
}

// The comma splitter.  For the record's own table (at most kViewedFields
// entries) it writes the views of the entries it cuts.  A line that holds no
// double quote (nearly every data line) is cut at its commas alone, a block
// at a time; the general walk below it cuts every line.
int cut_comma_separated(const FLD* fields, int32_t* starts, int count, char* line, int length) {
    if (line[0] == '\0') {
        if (fields == record.field_table) {
            note_old_starts_read();
            fill_views(0);
        }
        return 1;
    }
    const int end = length >= 0 ? length : static_cast<int>(std::strlen(line));
    const bool own_table = fields == record.field_table && count <= kViewedFields;
    int ends[kViewedFields];
    if (count <= 1) {  // one entry: the whole line is its text
        starts[0] = 0;
        ends[0] = end;
        if (own_table) cache_lengths(fields, starts, count, ends, 1);
        return 1;
    }
    // Most lines hold no double quote: the commas alone cut them.
    if (own_table && line == run.line_buffer) {
        uint16_t masks[kLineBufferSize / 16 + 1];
        if (mark_commas(line, end, masks)) return cut_and_cache_plain_commas(fields, starts, count, line, end, masks);
    }
    // Entries the line does not reach start at its end and read as empty.
    for (int i = 1; i < count; ++i) starts[i] = end;
    starts[0] = 0;
    int found = 1;
    bool in_quotes = false;
    int p = 0;
    if (line[0] == '"') {  // a quote as the line's first character opens the first field
        starts[0] = 1;
        line[0] = '\0';
        in_quotes = true;
        p = 1;
    }
    for (;; ++p) {
        p = next_comma_or_quote(line, p, end);
        if (p >= end) break;
        if (line[p] == '"') {
            in_quotes = !in_quotes;
            const char next = line[p + 1];
            if (!in_quotes && next != '\0' && next != ',' && next != '\n' && next != '\r')
                return -1;
            continue;
        }
        if (in_quotes) continue;  // a comma inside quotes is data
        int field_end = p;
        if (p > 0 && line[p - 1] == '"') {  // the quote that closed the field goes
            line[p - 1] = '\0';
            field_end = p - 1;
        }
        if (own_table) ends[found - 1] = field_end;
        int start = p + 1;
        const bool quoted = line[p + 1] == '"';
        if (quoted) {  // the next field is quoted: step past its opening quote
            line[p + 1] = '\0';
            start = p + 2;
            in_quotes = true;
        }
        line[p] = '\0';
        starts[found] = start;
        ++found;
        if (found == count) {  // the rest of the line belongs to the last field
            int last_end = end;
            if (start < end && line[end - 1] == '"') {
                line[end - 1] = '\0';
                last_end = end - 1;
            }
            if (own_table) ends[found - 1] = last_end;
            if (own_table) cache_lengths(fields, starts, count, ends, found);
            return found;
        }
        if (quoted) ++p;
    }
    if (own_table) {
        ends[found - 1] = end;
        cache_lengths(fields, starts, count, ends, found);
    }
    return found;
}

}  // namespace

int split_comma_separated(const FLD* fields, int32_t* starts, int count, char* line, int length) {
    if (fields != record.field_table) return cut_comma_separated(fields, starts, count, line, length);
    start_line();
    const int found = cut_comma_separated(fields, starts, count, line, length);
    // The views the cut did not write (a misplaced quote ends it early; a
    // table of more entries than views, or fewer than the record's fields)
    // are read from the line buffer.
    fill_views(found >= 0 && count <= kViewedFields ? count : 0);
    return found;
}

int split_tab_separated(char* line) {
    const int count = record.field_count;
    int32_t* const starts = current_line.starts;
    const int end = static_cast<int>(std::strlen(line));
    for (int i = 1; i < count; ++i) starts[i] = end;
    starts[0] = 0;
    int found = 1;
    for (int p = 0; line[p] != '\0' && found < count; ++p) {
        if (line[p] == '\t') {
            line[p] = '\0';
            starts[found] = p + 1;
            ++found;
        }
    }
    start_line();
    fill_views(0);
    return found;
}

// Cuts the full fields of a fixed-length line of any content.
int count_full_fields(char* line) {
    start_line();
    // Locals: the stores into the line could otherwise alias every global.
    const FLD* const table = record.field_table;
    const int count = record.field_count;
    const int32_t length = run.line_length;
    FieldView* const views = writable_views();
    // A full field holds no NUL of its own unless the line does (cleared
    // carriage returns at its end): then its length is worked out after the cut.
    const bool inner_nul = length > 0 && std::memchr(line, 0, static_cast<size_t>(length)) != nullptr;
    const int cached = inner_nul ? 0 : (count < kViewedFields ? count : kViewedFields);
    int full = 0;
    for (int i = 0; i < count; ++i) {
        const int start = table[i].start_offset;
        const int end = start + table[i].width;
        if (end > length) break;
        int p = end;
        while (p > start && is_white(static_cast<unsigned char>(line[p - 1]))) line[--p] = '\0';
        if (i < cached) {
            const uint32_t n = static_cast<uint32_t>(p - start);  // never beyond the width
            views[i] = {n, n, line + start};
        }
        ++full;
    }
    // The fields that are not full (and, for a line holding a NUL, all).
    fill_views(cached != 0 ? full : 0);
    return full;
}

void prepare_fixed_layout() {
    FixedLayout& layout = current_line.fixed;
    layout = FixedLayout{};
    const int count = record.field_count;
    if (count <= 0 || count > kViewedFields) return;
    for (int i = 0; i < count; ++i) {
        const FLD& f = record.field_table[i];
        if (f.width <= 0 || f.start_offset < 0 || f.start_offset + f.width > kLinePiece) return;
        const int end = f.start_offset + f.width;
        const uint16_t mark = static_cast<uint16_t>(1u << ((end - 1) % 16));
        if (layout.last_marks[(end - 1) / 16] & mark) {  // two fields end together: cut the general way
            layout = FixedLayout{};
            return;
        }
        layout.last[i] = end - 1;
        layout.last_marks[(end - 1) / 16] = static_cast<uint16_t>(layout.last_marks[(end - 1) / 16] | mark);
        layout.field_ending_at[end - 1] = static_cast<uint8_t>(i);
        const auto width = static_cast<uint32_t>(f.width);
        layout.whole[i] = {width, width, run.line_buffer + f.start_offset};
        if (end > layout.line_end) layout.line_end = end;
    }
    layout.count = count;
    layout.ready = true;
}

int count_full_plain_fields(char* line) {
    FixedLayout& layout = current_line.fixed;
    const int32_t length = run.line_length;
    if (!layout.ready || length < layout.line_end || line != run.line_buffer) return count_full_fields(line);
    start_line();
    // A plain line holds no NUL and no white space but the blank, and this
    // one holds every field whole: each field's view is its whole view unless
    // its last character is a blank; such a field loses its trailing blanks.
    FieldView* const views = current_line.views;
    const int count = layout.count;
    if (layout.views_from_plain_cut) {
        for (int k = 0; k < layout.trimmed_count; ++k) views[layout.trimmed[k]] = layout.whole[layout.trimmed[k]];
    } else {
        std::memcpy(views, layout.whole, sizeof(FieldView) * static_cast<size_t>(count));
    }
    layout.trimmed_count = 0;
    auto trim = [&](int i) {
        layout.trimmed[layout.trimmed_count++] = static_cast<uint8_t>(i);
        const int start = record.field_table[i].start_offset;
        const int last = layout.last[i];
        int p = last + 1;
#if VARN_SSE2
        // The trailing blanks of the sixteen characters that end with the
        // field's last one, counted and cleared at once.  When all sixteen
        // are blanks and the field is longer, the loop below goes on with
        // the blanks before them (else it stops at once).
        if (last >= 15) {
            char* window = line + last - 15;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
            const auto blanks = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
            const int trailing = std::countl_one(blanks);  // bit 15 is the last character
            const int width = p - start;
            const int cut = trailing < width ? trailing : width;
            // Bytes 16 - cut to 15 of the window become NUL; the others are
            // stored back as they were read.
            alignas(16) static constexpr signed char kTail[32] = {
                0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
            const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTail + cut));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(window), _mm_andnot_si128(tail, v));
            p -= cut;
        }
#endif
        while (p > start && line[p - 1] == ' ') line[--p] = '\0';
        views[i].value_length = views[i].text_length = static_cast<uint32_t>(p - start);
    };
#if VARN_SSE2
    // The blanks among the fields' last characters, 64 characters at a time
    // (positions past the last field are not marked).  Every mask of a word
    // is taken before its fields are trimmed: a trim clears only the trailing
    // blanks of its own field, never another field's last character.
    const __m128i blank = _mm_set1_epi8(' ');
    for (int p = 0; p < layout.line_end; p += 64) {
        uint64_t ends_in_blank = 0;
        for (int k = 0; k < 4; ++k) {  // (the buffer's zero tail covers a word past the line)
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + p + 16 * k));
            const auto blanks = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
            ends_in_blank |= uint64_t{blanks & layout.last_marks[p / 16 + k]} << (16 * k);
        }
        for (; ends_in_blank != 0; ends_in_blank &= ends_in_blank - 1)
            trim(layout.field_ending_at[p + std::countr_zero(ends_in_blank)]);
    }
#else
    for (int i = 0; i < count; ++i)
        if (line[layout.last[i]] == ' ') trim(i);
#endif
    layout.views_from_plain_cut = true;
    return count;
}

void view_uncut_line() {
    start_line();
    note_old_starts_read();
    fill_views(0);
}

const FieldView& view_beyond_viewed_fields(int index) {
    static VARN_THREAD_LOCAL FieldView worked_out;
    worked_out = view_from_buffer(index);
    return worked_out;
}

std::string_view field_part_view_slow(int index, int start, int length) {
    size_t room;
    const char* p = field_start(index, &room);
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

void reset_field_starts() {
    for (int i = 0; i < record.field_count; ++i) current_line.starts[i] = record.field_table[i].start_offset;
}

int field_index(std::string_view name) {
    for (int i = 0; i < record.field_count; ++i) {
        const char* n = record.field_table[i].name;
        if (name.size() < sizeof record.field_table[i].name &&
            std::strncmp(n, name.data(), name.size()) == 0 && n[name.size()] == '\0')
            return i;
    }
    return 0;
}

int load_current_line(std::string_view text) {
    std::memset(run.line_buffer, 0, sizeof run.line_buffer);
    start_line();
    size_t n = text.size() < static_cast<size_t>(kLinePiece) ? text.size() : kLinePiece;
    std::memcpy(run.line_buffer, text.data(), n);
    run.line_length = static_cast<int32_t>(n);
    // The line's text ends at its first NUL; what follows it reads as empty,
    // as the driver keeps a line.
    size_t real = std::strlen(run.line_buffer);
    if (real < n) {
        std::memset(run.line_buffer + real, 0, n - real);
        run.line_length = static_cast<int32_t>(real);
    }
    switch (settings.input_type) {
        case kFixedLength: {
            reset_field_starts();
            return count_full_fields(run.line_buffer);
        }
        case kTabSeparated:
            return split_tab_separated(run.line_buffer);
        default:
            return split_comma_separated(record.field_table, current_line.starts, record.field_count,
                                         run.line_buffer);
    }
}
