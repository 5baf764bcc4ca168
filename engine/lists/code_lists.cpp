// The code lists: appending to a value list with its load figures, membership
// tests, and the list loader that reads postcode.csv, subjcode.csv and the
// record's valid-entries file at start.
//
// The "capacity" of a list and the "Reallocations" figure follow the
// allocation step (-a, 128 by default): the capacity starts at the step and
// grows by it whenever the count reaches it.  They are worked out from the
// counts only; the array itself grows by doubling whatever the step says.
//
// The two code lists (postcode.csv, subjcode.csv) get their hash index on
// their first look-up, not at load: the postcodes are never looked up by
// either record, and 1.8 million of them would need 32 MiB of index.
#include "lists/code_lists.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/folder.h"
#include "base/simd.h"
#include "base/thread_local.h"
#include "input/field_access.h"
#include "input/line_reader.h"
#include "lists/error_texts.h"
#include "reports/output.h"
#include "run/driver.h"
#include "run/fatal.h"
#include "run/settings.h"

constinit VARN_THREAD_LOCAL CodeLists code_lists;
constinit VARN_THREAD_LOCAL bool lookup_lines_in_place = true;

namespace {

// The three columns of every lookup file, and where the splitter found each
// column of the current lookup line to start.
constexpr FLD kLookupColumns[3] = {
    {1, "Abbrev", 2, 16, 0, 1, nullptr, nullptr},
    {2, "Code", 2, 100, 0, 1, nullptr, nullptr},
    {3, "Desc", 2, 100, 0, 1, nullptr, nullptr},
};
VARN_THREAD_LOCAL int32_t lookup_column_starts[3];
constexpr int kAbbrevColumn = 0;
constexpr int kCodeColumn = 1;

// Load counters of the file being read, for its "Finished Reading" message.
struct LoadCounters {
    uint32_t entries = 0;
    uint32_t bytes = 0;          // sum of (length + 4)
    uint32_t reallocations = 0;  // capacity growths by the allocation step
};
VARN_THREAD_LOCAL LoadCounters counters;

// The lookup line being split; its last byte stays NUL, so that a column the
// splitter does not reach (start offset kEmptyFieldOffset) reads as empty.
VARN_THREAD_LOCAL char lookup_line[kLineBufferSize];

// A list's array or index could not get memory: the failure names the bytes
// of the list's capacity.  Answers 0.
int memory_failure(uint32_t capacity, int first_array) {
    return fail(first_array ? kListMemory : kListMemoryGrowing, format_text("%u", capacity * 4u));
}

int list_memory_failure(const ValueList& list, int first_array) { return memory_failure(list.capacity, first_array); }

// The allocation step as the figures count it: a step of 0 counts as 1 (each
// entry after the first then counts one reallocation, as a step of 1 does).
uint32_t figures_step() { return settings.allocation_step != 0 ? settings.allocation_step : 1; }

// Marks every byte of the text in the list's character set.  (Bytes below 128
// go to two words in registers, chosen by mask: no memory round trip per byte
// and no branch that letters and digits would mislead.)
void set_char_bits(ValueList& list, std::string_view text) {
    uint64_t low = 0, high = 0;
    for (unsigned char c : text) {
        uint64_t bit = uint64_t{1} << (c & 63);
        if (c >= 128) {
            list.chars[c >> 6] |= bit;
            continue;
        }
        uint64_t in_high = uint64_t{0} - (c >> 6);
        high |= bit & in_high;
        low |= bit & ~in_high;
    }
    list.chars[0] |= low;
    list.chars[1] |= high;
}

std::string_view column_text(int column) {
    return std::string_view(lookup_line + lookup_column_starts[column]);
}

// The figures and the array of a list that gets one more entry, when it is
// its first, the count reaches the capacity or the array is full.  Answers 0
// when the array could not grow (the failure noted).
int count_new_entry_slowly(ValueList& list) {
    int first_array = list.count == 0;
    int grew = 0;
    if (first_array) {
        list.capacity = figures_step();
    } else if (list.count >= list.capacity) {
        list.capacity += figures_step();
        grew = 1;
    }
    if (list.count >= list.slots) {  // the array is full: 16 slots to start, then twice as many
        const size_t slots = list.count == 0 ? 16 : size_t{list.count} * 2;
        void* entries = std::realloc(list.entries, slots * sizeof(const char*));
        if (entries == nullptr) return list_memory_failure(list, first_array);
        list.entries = static_cast<const char**>(entries);
        list.slots = static_cast<uint32_t>(slots);
        ask_for_huge_pages(entries, slots * sizeof(const char*));
    }
    if (grew) ++counters.reallocations;
    return 1;
}

// Counts one more entry of `length` bytes in the list's figures and makes an
// array slot for it (list.entries[list.count]).  0 when there is no slot.
inline int count_new_entry(ValueList& list, size_t length) {
    counters.bytes += static_cast<uint32_t>(length) + 4;
    ++counters.entries;
    if (list.count != 0 && list.count < list.capacity && list.count < list.slots) return 1;
    return count_new_entry_slowly(list);
}

// Appends the text to the list as append_to_list does, except for the index:
// the caller adds the entry to list.index (created here) itself.  0 when
// memory ran out.
int append_unindexed(ValueList& list, std::string_view text) {
    // An entry is a C text: it ends at its first NUL.
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        text = text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
    const int first_array = list.count == 0;
    if (!count_new_entry(list, text.size())) return 0;
    if (list.index == nullptr && (list.index = text_set_new()) == nullptr) return list_memory_failure(list, first_array);
    list.entries[list.count++] = stralloc(text, diagnostic_print);
    set_char_bits(list, text);
    return 1;
}

// Appends an entry (without NUL) to a code list: no index until the list's
// first look-up, and no character set (code lists are never searched by
// character).  `padded`: the text has at least 16 readable bytes behind it
// (pool_store_padded).
inline void append_code(ValueList& list, std::string_view text, bool padded = false) {
    if (!count_new_entry(list, text.size())) return;  // no memory (noted)
    // stralloc's diagnostic line for each entry, at level 9.
    list.entries[list.count++] = settings.diagnostic_level >= 9 ? stralloc(text, diagnostic_print)
                                 : padded                       ? pool_store_padded(text)
                                                                : pool_store(text);
}

// Makes the index of a list that was loaded without one (a code list).  A
// failure is the list's memory failure: the one its first entry's index
// would have given, or the one of indexing a file's entries; then 0.
int build_index(ValueList& list) {
    if ((list.index = text_set_new()) == nullptr) return memory_failure(figures_step(), 1);
    if (!text_set_insert_all(list.index, list.entries, list.count)) return list_memory_failure(list, 0);
    return 1;
}

// One lookup line's entry: to `list` (a code file), or else to the
// valid-entries list of the field that Abbrev names (an unknown name gives
// field 0, as field_index answers).
void add_entry(ValueList* list, std::string_view abbrev, std::string_view code) {
    if (list != nullptr) append_code(*list, code);
    else append_to_list(valid_entries_of(field_index(abbrev)), code);
}

// The entry of one lookup line as a line read delivers it (a piece), cut
// into its columns by the comma splitter in a copy.
void add_piece(ValueList* list, std::string_view piece) {
    const size_t length = piece.size();
    std::memcpy(lookup_line, piece.data(), length);
    lookup_line[length] = '\0';
    // The line's text ends at its first NUL.  A line without any comma (even
    // one in quotes counts) adds nothing.
    const size_t end = std::strlen(lookup_line);
    if (std::memchr(lookup_line, ',', end) == nullptr) return;
    for (int32_t& start : lookup_column_starts) start = kEmptyFieldOffset;
    split_comma_separated(kLookupColumns, lookup_column_starts, 3, lookup_line, static_cast<int>(end));
    // The Code column keeps the line feed of a line that has no third column.
    add_entry(list, column_text(kAbbrevColumn), column_text(kCodeColumn));
}

// Bit i set: byte p[i] is a line feed, comma, double quote or NUL (p[0] to
// p[15]; all 16 bytes must be readable).
uint32_t marked_bytes(const char* p) {
#if VARN_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lf_or_comma = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
    const __m128i quote_or_nul = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(lf_or_comma, quote_or_nul)));
#else
    uint32_t mask = 0;
    for (int i = 0; i < 16; ++i)
        if (p[i] == '\n' || p[i] == ',' || p[i] == '"' || p[i] == '\0') mask |= uint32_t{1} << i;
    return mask;
#endif
}

// Takes the whole plain lines at the front of `bytes` (the reader's buffered
// bytes, kReaderPadding NUL bytes behind them) and adds their entries;
// the bytes taken.  It stops at the first line that is not plain.
//
// A plain line ends with a line feed inside `bytes`, is at most one read
// piece long, holds no double quote and no NUL, and, when it has no second
// comma, does not end with CR LF.  Such a line is the one piece a line read
// gives (the reader's dropped CR, if any, stands after the Code column),
// so the Code column cut here, from the first comma to the second or to the
// line feed, is the one add_piece cuts.
size_t take_plain_lines(std::string_view bytes, ValueList* list) {
    if (bytes.empty()) return 0;
    const char* const begin = bytes.data();
    const char* line = begin;
    const char* first_comma = nullptr;
    const char* second_comma = nullptr;
    // The marked bytes of 16 at a time, in order, across the lines.  The NUL
    // padding behind the bytes stops the scan at their end, as a NUL in a
    // line stops it there.
    const char* p = begin;
    uint32_t mask = marked_bytes(p);
    for (;;) {
        while (mask == 0) {
            p += 16;
            mask = marked_bytes(p);
        }
        const char* at = p + std::countr_zero(mask);
        mask &= mask - 1;
        if (*at == ',') {
            if (first_comma == nullptr) first_comma = at;
            else if (second_comma == nullptr) second_comma = at;
            continue;
        }
        // A quote or a NUL, or the end of the bytes in the middle of a line.
        if (*at != '\n') return static_cast<size_t>(line - begin);
        const char* lf = at;
        if (lf - line >= kLinePiece) return static_cast<size_t>(line - begin);
        if (first_comma != nullptr) {
            if (second_comma == nullptr && lf[-1] == '\r') return static_cast<size_t>(line - begin);
            const char* code_end = second_comma != nullptr ? second_comma : lf + 1;
            const std::string_view code(first_comma + 1, static_cast<size_t>(code_end - first_comma - 1));
            // (The code lies in the reader's block, its padding behind.)
            if (list != nullptr) append_code(*list, code, true);
            else add_entry(list, std::string_view(line, static_cast<size_t>(first_comma - line)), code);
        }
        line = lf + 1;
        first_comma = second_comma = nullptr;
    }
}

// Reads every line of an open lookup file.  Entries go to `list`, or, when it
// is null, to the valid-entries list of the field named in the Abbrev column.
ReadResult read_lookup_lines(LineReader& reader, ValueList* list) {
    const uint32_t first_new = list != nullptr ? list->count : 0;
    std::string_view piece;
    ReadResult result;
    for (;;) {
        // The plain lines in the reader's block are cut where they lie; the
        // line after them (or the one that runs past the block) goes the
        // ordinary way.
        if (lookup_lines_in_place) reader_skip(reader, take_plain_lines(reader_buffered(reader), list));
        if (run_failed()) return kReadFailed;  // out of memory
        if ((result = reader_next_view(reader, kLinePiece, &piece)) != kReadLine) break;
        add_piece(list, piece);
    }
    // A code list that is indexed already (filled by append_to_list before)
    // keeps its index whole.
    if (list != nullptr && list->index != nullptr && list->count > first_new &&
        !text_set_insert_all(list->index, list->entries + first_new, list->count - first_new)) {
        list_memory_failure(*list, 0);
        return kReadFailed;
    }
    return result;
}

struct CodeFile {
    const char* name;
    const char* loading;
    const char* finished;
};

constexpr CodeFile kPostcodeFile = {
    "postcode.csv", "Loading POSTCODEs\n",
    "Finished Reading %lu POSTCODEs.\nPOSTCODEs need %lu bytes of memory. %lu Reallocations were made\n\n"};
constexpr CodeFile kSubjcodeFile = {
    "subjcode.csv", "Loading SUBJCODEs\n",
    "Finished Reading %lu SUBJCODEs.\nSUBJCODEs need %lu bytes of memory. %lu Reallocations were made\n\n"};

// Gives an empty code list an array sized for the file, one slot for every
// 16 bytes (a postcode line has about 30), so that a big list is not copied
// from array to array as it doubles.  The slots the entries do not reach are
// never touched, so they take no memory.  Without the room (no size known, or
// no memory) the array grows as usual.
void reserve_code_slots(ValueList& list, const LineReader& reader) {
    struct stat info;
    if (list.entries != nullptr || reader.file == nullptr || fstat(fileno(reader.file), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return;
    constexpr size_t kMaxReserved = size_t{1} << 26;
    const size_t slots = std::min(static_cast<size_t>(info.st_size) / 16, kMaxReserved);
    if (slots <= 16) return;
    void* entries = std::malloc(slots * sizeof(const char*));
    if (entries == nullptr) return;
    ask_for_huge_pages(entries, slots * sizeof(const char*));
    list.entries = static_cast<const char**>(entries);
    list.slots = static_cast<uint32_t>(slots);
}

// postcode.csv or subjcode.csv: the working folder first, then the lookup
// directory as a plain prefix of the name.  0 when it cannot be loaded (the
// failure noted).
int load_code_file(const CodeFile& file, ValueList& list) {
    LineReader reader;
    if (!reader_open(reader, code_file_path(file.name))) return fail(kLookupFileNotOpened, file.name);
    reserve_code_slots(list, reader);
    if (!settings.database_mode) out_write(out_stdout, file.loading);
    counters = LoadCounters{};
    const ReadResult read = read_lookup_lines(reader, &list);
    reader_close(reader);
    if (read == kReadFailed) return fail(kLookupFileNotRead, file.name);
    // Shrinking the array to count slots: the array is already as small as
    // doubling leaves it, and nothing can fail here.
    if (!settings.database_mode)
        out_format(out_stdout, file.finished, counters.entries, counters.bytes, counters.reallocations);
    return 1;
}

// The record's valid-entries file, in the working folder only.
int load_valid_entries() {
    const char* name = record.valid_entries_file_name;
    LineReader reader;
    if (!reader_open(reader, name)) return fail(kLookupFileNotOpened, name);
    if (!settings.database_mode) out_write(out_stdout, "Loading Valid Entries\n");
    counters = LoadCounters{};
    const ReadResult read = read_lookup_lines(reader, nullptr);
    reader_close(reader);
    if (read == kReadFailed) return fail(kLookupFileNotRead, name);
    // (Shrinking each field's array: nothing to do, as for the code files.)
    if (!settings.database_mode)
        out_format(out_stdout,
                   "Finished Reading %lu Valid Entries.\nValid Entries need %lu bytes of memory. %lu "
                   "Reallocations were made\n\n",
                   counters.entries, counters.bytes, counters.reallocations);
    return 1;
}

}  // namespace

namespace {

struct ChosenPath {
    const char* name;
    std::string path;  // empty until chosen
};
VARN_THREAD_LOCAL ChosenPath chosen_paths[] = {{"postcode.csv", {}}, {"subjcode.csv", {}}};

}  // namespace

void choose_code_file_paths() {
    forget_code_file_paths();
    for (ChosenPath& c : chosen_paths) c.path = code_file_path(c.name);
}

void forget_code_file_paths() {
    for (ChosenPath& c : chosen_paths) c.path.clear();
}

std::string code_file_path(const char* name) {
    for (const ChosenPath& c : chosen_paths)
        if (!c.path.empty() && std::strcmp(c.name, name) == 0) return c.path;
    if (FILE* file = folder_fopen(name, "rb")) {
        std::fclose(file);
        return name;
    }
    if (errno == ENOMEM) memory_exhausted();
    return std::string(settings.lookup_directory) + name;
}

int append_to_list(ValueList& list, std::string_view text) {
    if (list.index == nullptr && list.count > 0 && !build_index(list)) return 0;
    if (!append_unindexed(list, text)) return 0;
    const char* copy = list.entries[list.count - 1];
    if (!text_set_insert(list.index, copy, static_cast<uint32_t>(std::strlen(copy))))
        return list_memory_failure(list, list.count == 1);
    return 1;
}

int value_list_contains_unindexed(const ValueList& list, std::string_view text) {
    if (list.count == 0) return 0;
    // A code list is indexed on its first look-up.  (Every list is one of the
    // program's own, none is const.)
    ValueList& loaded = const_cast<ValueList&>(list);
    if (!build_index(loaded)) return 0;  // out of memory: the run ends after this line
    return text_set_contains(loaded.index, text);
}

void reset_value_list(ValueList& list) {
    std::free(list.entries);
    text_set_free(list.index);
    list = ValueList{};
}

void release_code_lists() {
    for (ValueList& list : code_lists.valid_entries) reset_value_list(list);
    reset_value_list(code_lists.subjcode);
    reset_value_list(code_lists.postcode);
    forget_code_file_paths();
}

void borrow_code_lists(const CodeLists& lender) { code_lists = lender; }

void give_back_code_lists(const CodeLists& lender) {
    auto give_back = [](ValueList& list, const ValueList& lent) {
        if (list.index != lent.index) text_set_free(list.index);
        list = ValueList{};
    };
    for (int i = 0; i < kMaxFields; ++i) give_back(code_lists.valid_entries[i], lender.valid_entries[i]);
    give_back(code_lists.subjcode, lender.subjcode);
    give_back(code_lists.postcode, lender.postcode);
}

int list_loader() {
    if (settings.error_texts && !open_error_text_store()) return 0;
    if (record.load_postcodes && !load_code_file(kPostcodeFile, code_lists.postcode)) return 0;
    if (record.load_subjcodes && !load_code_file(kSubjcodeFile, code_lists.subjcode)) return 0;
    return load_valid_entries();
}
