// Error texts: the error text store NNNNN.bin and the rule text file NNNNNrl.csv.
//
// Store format (unsigned 32-bit numbers, most significant byte first): the
// count N, then N rule numbers, then N texts of 32 bytes each (a shorter text
// ends with a zero byte).  The whole store is read into memory at load time,
// with a hash index from rule number to the first text that carries it.
#include "lists/error_texts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/ascii.h"
#include "base/folder.h"
#include "base/thread_local.h"
#include "input/line_reader.h"
#include "reports/output.h"
#include "run/fatal.h"
#include "run/record_definition.h"
#include "run/settings.h"

namespace {

constexpr size_t kTextSize = 32;
constexpr uint32_t kDataTooLongRule = 65535;

}  // namespace

// The loaded store.
struct ErrorTextStore {
    FILE* file = nullptr;
    uint32_t count = 0;
    uint32_t* rules = nullptr;   // rule number of text i
    char* texts = nullptr;       // count * 32 bytes
    uint8_t* lengths = nullptr;  // length of text i: up to its first zero byte, at most 32
    // Open addressing: slot holds text index + 1 (0 = empty); capacity a power of two.
    uint32_t* slots = nullptr;
    size_t slot_mask = 0;
};

namespace {

VARN_THREAD_LOCAL ErrorTextStore store;
VARN_THREAD_LOCAL char error_text_buffer[kTextSize + 1];

// Zeroed memory, or null with the failure noted.
void* allocate(size_t bytes) {
    void* p = std::calloc(bytes ? bytes : 1, 1);
    if (p == nullptr) memory_exhausted();
    return p;
}

uint32_t hash_rule(uint32_t rule) { return rule * 2654435761u; }

int cannot_read(const std::string& name) { return fail(kErrorTextsNotRead, name); }

// Builds the hash index; the first text of a rule number wins.  0 without
// memory for it.
int build_index() {
    size_t capacity = 16;
    while (capacity < store.count * size_t{2}) capacity *= 2;
    store.slots = static_cast<uint32_t*>(allocate(sizeof(uint32_t) * capacity));
    if (store.slots == nullptr) return 0;
    store.slot_mask = capacity - 1;
    for (uint32_t i = 0; i < store.count; ++i) {
        size_t slot = hash_rule(store.rules[i]) & store.slot_mask;
        while (store.slots[slot] != 0 && store.rules[store.slots[slot] - 1] != store.rules[i]) {
            slot = (slot + 1) & store.slot_mask;
        }
        if (store.slots[slot] == 0) store.slots[slot] = i + 1;
    }
    return 1;
}

// The index of the first text with the rule number, or -1.
long find_text(uint32_t rule) {
    if (store.slots == nullptr) return -1;
    size_t slot = hash_rule(rule) & store.slot_mask;
    while (store.slots[slot] != 0) {
        uint32_t i = store.slots[slot] - 1;
        if (store.rules[i] == rule) return static_cast<long>(i);
        slot = (slot + 1) & store.slot_mask;
    }
    return -1;
}

// The rule text file, read line by line from the top for every lookup.
VARN_THREAD_LOCAL LineReader rule_text_reader;
constexpr size_t kRuleLinePiece = 1023;
constexpr size_t kLongMessageSize = 600;
VARN_THREAD_LOCAL char rule_line[kRuleLinePiece + 1];
VARN_THREAD_LOCAL char long_message_buffer[kLongMessageSize];

using ascii::is_white;

// The rule number at the start of the line (leading white space skipped).
// Returns 0 when the line does not begin with a number that fits 32 bits.
int leading_number(const char* line, size_t length, uint32_t* number) {
    size_t i = 0;
    while (i < length && is_white(line[i])) ++i;
    if (i < length && line[i] == '+') ++i;  // a plus sign may stand before the digits
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < length && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
        value = value * 10 + static_cast<uint64_t>(line[i] - '0');
        if (value > UINT32_MAX) return 0;
    }
    if (digits == 0) return 0;
    *number = static_cast<uint32_t>(value);
    return 1;
}

// The position of the fourth comma of the line, or -1.
long fourth_comma(const char* line, size_t length) {
    int commas = 0;
    for (size_t i = 0; i < length; ++i) {
        if (line[i] == ',' && ++commas == 4) return static_cast<long>(i);
    }
    return -1;
}

// Frees the texts and the index of an earlier load (the store file stays).
void free_loaded_texts() {
    std::free(store.rules);
    std::free(store.texts);
    std::free(store.lengths);
    std::free(store.slots);
    store.rules = nullptr;
    store.texts = nullptr;
    store.lengths = nullptr;
    store.slots = nullptr;
    store.count = 0;
    store.slot_mask = 0;
}

}  // namespace

uint32_t read_be32(FILE* file, int* ok) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        int c = std::fgetc(file);
        if (c == EOF) {
            *ok = 0;
            return 0;
        }
        value = (value << 8) | static_cast<uint32_t>(c);
    }
    *ok = 1;
    return value;
}

int load_error_texts(FILE* file, const std::string& name) {
    free_loaded_texts();
    int ok = 0;
    uint32_t count = read_be32(file, &ok);
    if (!ok) return cannot_read(name);
    if (count == 0) return 1;
    if (!settings.database_mode) out_format(out_stdout, "Loading %u Error Strings...", count);

    // A damaged store is told by its size, before anything is allocated.
    if (std::fseek(file, 0, SEEK_END) != 0) return cannot_read(name);
    long size = std::ftell(file);
    uint64_t needed = 4 + 36 * static_cast<uint64_t>(count);
    if (size < 0 || static_cast<uint64_t>(size) < needed) return cannot_read(name);
    if (std::fseek(file, 4, SEEK_SET) != 0) return cannot_read(name);

    store.rules = static_cast<uint32_t*>(allocate(sizeof(uint32_t) * count));
    store.texts = static_cast<char*>(allocate(kTextSize * count));
    store.lengths = static_cast<uint8_t*>(allocate(count));
    if (store.rules == nullptr || store.texts == nullptr || store.lengths == nullptr) {
        free_loaded_texts();
        return 0;
    }
    store.count = count;
    for (uint32_t i = 0; i < count; ++i) {
        store.rules[i] = read_be32(file, &ok);
        if (!ok) return cannot_read(name);
    }
    if (std::fread(store.texts, kTextSize, count, file) != count) return cannot_read(name);
    // A stored text ends at its first zero byte or after 32 bytes.
    for (uint32_t i = 0; i < count; ++i)
        store.lengths[i] = static_cast<uint8_t>(strnlen(store.texts + kTextSize * i, kTextSize));
    if (!build_index()) return 0;

    if (!settings.database_mode) {
        out_format(out_stdout, "Done reading %lu strings.\n\n", static_cast<unsigned long>(count));
    }
    return 1;
}

int open_error_text_store() {
    const std::string name(fixed_text(record.error_text_store_name));
    store.file = folder_fopen(name, "rb");
    if (store.file == nullptr && errno == ENOMEM) return memory_exhausted();
    if (store.file == nullptr) return fail(kErrorTextsNotOpened, name);
    return load_error_texts(store.file, name);
}

void release_error_texts() {
    free_loaded_texts();
    if (store.file) std::fclose(store.file);
    store.file = nullptr;
}

const ErrorTextStore* lend_error_texts() { return &store; }

void borrow_error_texts(const ErrorTextStore* lender) {
    release_error_texts();
    store = *lender;
    store.file = nullptr;
}

void give_back_error_texts() { store = ErrorTextStore(); }

const char* error_text(uint32_t rule_number) {
    std::string_view text = error_text_view(rule_number);
    // The view may already be the buffer itself (the not-found text).
    if (!text.empty() && text.data() != error_text_buffer)
        std::memcpy(error_text_buffer, text.data(), text.size());
    error_text_buffer[text.size()] = '\0';
    return error_text_buffer;
}

std::string_view error_text_lookup(uint32_t rule_number) {
    if (rule_number == kDataTooLongRule) return "Data too long for field.";
    long i = find_text(rule_number);
    if (i >= 0) return std::string_view(store.texts + kTextSize * static_cast<size_t>(i), store.lengths[i]);
    if (settings.database_mode) return {};
    int n = std::snprintf(error_text_buffer, sizeof error_text_buffer,
                          "No error for %08lx           ", static_cast<unsigned long>(rule_number));
    return std::string_view(error_text_buffer, static_cast<size_t>(n));
}

int open_rule_text_file(const std::string& name) { return reader_open(rule_text_reader, name); }

void close_rule_text_file() { reader_close(rule_text_reader); }

int rule_text_file_open() { return rule_text_reader.file != nullptr; }

const char* long_error_message(uint32_t rule_number) {
    LineReader& r = rule_text_reader;
    if (r.file != nullptr) {
        reader_rewind(r);
        size_t length = 0;
        ReadResult got = reader_next(r, rule_line, kRuleLinePiece, &length);  // the heading
        while (got == kReadLine) {
            got = reader_next(r, rule_line, kRuleLinePiece, &length);
            if (got != kReadLine) break;
            if (length > 0 && rule_line[length - 1] == '\n') --length;
            uint32_t number = 0;
            if (!leading_number(rule_line, length, &number) || number != rule_number) continue;
            long comma = fourth_comma(rule_line, length);
            if (comma < 0) continue;
            // The message lies between the opening and the closing double quote.
            size_t from = static_cast<size_t>(comma) + 2;
            size_t to = length > 0 ? length - 1 : 0;
            size_t n = to > from ? to - from : 0;
            if (n > kLongMessageSize - 1) n = kLongMessageSize - 1;
            std::memcpy(long_message_buffer, rule_line + from, n);
            long_message_buffer[n] = '\0';
            return long_message_buffer;
        }
        if (got == kReadFailed) fail(kRuleTextsNotRead, r.name);
    }
    std::snprintf(long_message_buffer, sizeof long_message_buffer,
                  "Long Error Message not found for Rule %s%lu", rule_number < 999 ? "0" : "",
                  static_cast<unsigned long>(rule_number));
    return long_message_buffer;
}
