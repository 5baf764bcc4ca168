// Field validation and its error lines, the report header, the rules summary
// and the database-input output form.
#include "report.h"

#include <cstring>
#include <string>
#include <string_view>

#include "checks.h"
#include "error_texts.h"
#include "field_access.h"
#include "settings.h"

ReportStreams streams;

namespace {

// Set once the warning count has reached the warning limit (database mode).
bool warning_limit_noticed = false;

// Row of each rule number in the rule table, built on first use: the answers
// of a linear search from the first row, in O(1).
constexpr uint32_t kRuleIndexSize = 1u << 16;
int16_t rule_rows[kRuleIndexSize];
bool rule_rows_built = false;

int find_rule_row(const RuleEntry* rules, unsigned rule_number) {
    if (!rule_rows_built) {
        for (uint32_t i = 0; i < kRuleIndexSize; ++i) rule_rows[i] = -1;
        for (int i = record.rule_count - 1; i >= 0; --i) {
            uint32_t n = static_cast<uint32_t>(rules[i].rule_number);
            if (n < kRuleIndexSize) rule_rows[n] = static_cast<int16_t>(i);
        }
        rule_rows_built = true;
    }
    if (rule_number < kRuleIndexSize) return rule_rows[rule_number];
    for (int i = 0; i < record.rule_count; ++i)
        if (static_cast<unsigned>(rules[i].rule_number) == rule_number) return i;
    return -1;
}

// The columns of an error line, taken from the current line.
struct Columns {
    std::string_view record_id;  // ID field text, at most 16 characters
    std::string_view data;       // the field data
    std::string_view ownstu;
    std::string_view ownpsd;
};

inline Columns build_columns(int index) {
    Columns c;
    c.record_id = field_text_view(record.id_field_index).substr(0, 16);
    if (settings.input_type == kFixedLength) {
        c.data = field_text_view(index);
    } else {
        c.data = field_value_view(index).substr(0, 127);
    }
    const char* code = record.record_type_code;
    if (code[3] == '1' && (code[4] == '1' || code[4] == '2')) {
        c.ownstu = field_text_view(record.ownstu_field_index);
        c.ownpsd = field_text_view(record.ownpsd_field_index);
    } else {
        c.ownstu = "    ";
        c.ownpsd = "    ";
    }
    return c;
}

bool extra_columns() { return record.record_number == 11 || record.record_number == 12; }

// "00" to "99" one after the other.
constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A line built by hand for the layout written most often (one line per
// broken rule); each piece says the printf conversion it stands for.
struct LineBuilder {
    void text(std::string_view t) {  // %s
        size_t n = t.size() < room() ? t.size() : room();
        std::memcpy(buffer_ + used_, t.data(), n);
        used_ += n;
    }
    void left(std::string_view t, size_t width) {  // %-<width>s
        text(t);
        if (t.size() < width) blanks(width - t.size());
    }
    void zero_padded(uint64_t v, size_t width) {  // %0<width>u
        char digits[24];
        size_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (n < width) fill('0', width - n);
        while (n > 0 && room() > 0) buffer_[used_++] = digits[--n];
    }
    void blanks(size_t n) { fill(' ', n); }
    std::string_view line() const { return std::string_view(buffer_, used_); }

    size_t room() const { return sizeof buffer_ - used_; }
    void fill(char c, size_t n) {
        if (n > room()) n = room();
        std::memset(buffer_ + used_, c, n);
        used_ += n;
    }
    char buffer_[1024];
    size_t used_ = 0;
};

// "%08lu %-16s %03u %-8s %06u %04u %s <%s>        %s        %s\n"
void write_l1(OutStream& out, const Columns& c, const FLD& f, unsigned r, int s) {
    LineBuilder b;
    b.zero_padded(run.line_number, 8);
    b.text(" ");
    b.left(c.record_id, 16);
    b.text(" ");
    b.zero_padded(static_cast<unsigned>(f.number), 3);
    b.text(" ");
    b.left(std::string_view(f.name, strnlen(f.name, sizeof f.name)), 8);
    b.text(" ");
    b.zero_padded(r, 6);
    b.text(" ");
    b.zero_padded(static_cast<unsigned>(s), 4);
    b.text(" ");
    b.text(error_text(r));
    b.text(" <");
    b.text(c.data);
    b.text(">        ");
    b.text(c.ownstu);
    b.text("        ");
    b.text(c.ownpsd);
    b.text("\n");
    out_write(out, b.line());
}

// Error lines written straight into the stream's buffer.  Each piece below
// gives the bytes of its conversion in the line's format; a line the fast
// writers cannot take whole (a number wider than its column, an L1 line
// longer than LineBuilder's buffer, a line feed inside a column that the
// stream would translate, no room in the stream) takes the plain way instead:
// write_l1, or out_format with the line's format.

// The digits of v, zero-padded to W characters, at p.  Only for v below 10
// to the power W.
template <int W>
inline void put_digits(char* p, uint32_t v) {
    p += W;
    for (int left = W; left >= 2; left -= 2) {
        p -= 2;
        std::memcpy(p, kTwoDigits + 2 * (v % 100), 2);
        v /= 100;
    }
    if (W % 2 == 1) *--p = static_cast<char>('0' + v);
}

// "%08lu" of the line number, kept for the next error line of the same line.
struct LineNumberText {
    uint32_t number = 0;
    char digits[8] = {'0', '0', '0', '0', '0', '0', '0', '0'};
};
LineNumberText line_number_text;

inline const char* line_number_digits(uint32_t line) {
    if (line_number_text.number != line) {
        put_digits<8>(line_number_text.digits, line);
        line_number_text.number = line;
    }
    return line_number_text.digits;
}

// memcpy, with the short lengths of an error line's columns copied in place
// instead of by a library call.
inline void copy_bytes(char* to, const char* from, size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {  // two 8-byte moves that may overlap
        uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else {
        out_copy_short(to, from, n, false);
    }
}

// copy_bytes that also tells whether the bytes held a line feed, looked for
// in the words being moved.
inline bool copy_finding_line_feed(char* to, const char* from, size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
        return std::memchr(from, '\n', n) != nullptr;
    }
    if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
        return has_line_feed(a) || has_line_feed(b);
    }
    if (out_copy_short(to, from, n, true)) return false;
    out_copy_short(to, from, n, false);
    return true;
}

// "%06u %04u " of a rule number and severity, kept by rule number: a rule
// is mostly reported with the same severity, so its text is made once.
struct RuleText {
    uint32_t rule = 0;
    uint32_t severity = 0;
    char text[12] = {};
    bool made = false;
};
constexpr size_t kRuleTextSlots = 1024;  // the rule numbers of one record lie within a thousand
RuleText rule_texts[kRuleTextSlots];

inline const char* rule_severity_digits(uint32_t r, uint32_t severity) {
    RuleText& t = rule_texts[r % kRuleTextSlots];
    if (!t.made || t.rule != r || t.severity != severity) {
        put_digits<6>(t.text, r);
        t.text[6] = ' ';
        put_digits<4>(t.text + 7, severity);
        t.text[11] = ' ';
        t.rule = r;
        t.severity = severity;
        t.made = true;
    }
    return t.text;
}

// "%03u %-8s " of each field, made once per field on its first error line.
// The pieces belong to the field table they were made from: when
// record.field_table names another table (tests swap tables), they are
// made afresh.
struct FieldPiece {
    char text[32];
    uint8_t length = 0;       // 0: not made yet
    uint8_t name_length = 0;  // the name alone, from text + 4
};
constexpr int kMaxPieceFields = 256;
FieldPiece field_pieces[kMaxPieceFields];
const FLD* field_pieces_table = nullptr;

// Makes the piece of field f; 0 when it cannot have one (a field number
// wider than three digits, a line feed in the name).
[[gnu::noinline]] int make_field_piece(FieldPiece& p, const FLD& f) {
    const unsigned number = static_cast<unsigned>(f.number);
    if (number > 999) return 0;
    put_digits<3>(p.text, number);
    p.text[3] = ' ';
    const size_t name = strnlen(f.name, sizeof f.name);
    // The fast writers look for line feeds only in the line's own columns.
    if (std::memchr(f.name, '\n', name) != nullptr) return 0;
    std::memcpy(p.text + 4, f.name, name);
    size_t n = 4 + name;
    for (; n < 12; ++n) p.text[n] = ' ';
    p.text[n++] = ' ';
    p.length = static_cast<uint8_t>(n);
    p.name_length = static_cast<uint8_t>(name);
    return 1;
}

[[gnu::noinline]] void forget_field_pieces() {
    for (FieldPiece& p : field_pieces) p.length = 0;
    field_pieces_table = record.field_table;
}

// The piece of field `index`, or nullptr when it has none (then the line
// takes the plain way).
inline const FieldPiece* field_piece(int index) {
    if (field_pieces_table != record.field_table) forget_field_pieces();
    if (index < 0 || index >= kMaxPieceFields) return nullptr;
    FieldPiece& p = field_pieces[index];
    if (p.length == 0 && !make_field_piece(p, record.field_table[index])) return nullptr;
    return &p;
}

constexpr std::string_view kFourBlanks = "    ";
// ">", eight blanks, Ownstu, eight blanks, OwnPsd when both are four blanks.
constexpr std::string_view kBlankOwnTail = ">                        ";

// The one-line layouts the fast writer knows.
enum class Layout { kL1, kL2, kL3 };

// Writes the line of layout L by the fast way; returns 0 (nothing written)
// when the line must take the plain way.  The layouts differ in three places:
// L3 has the record number "%02u " after the ID, L2 right-aligns the data in
// 100 characters, and L3 has one blank where L1 and L2 have eight around the
// Ownstu value.
template <Layout L>
[[gnu::always_inline]] inline int write_line_fast(OutStream& out, const Columns& c, int index,
                                                  unsigned r, int s) {
    const uint64_t line = run.line_number;
    const uint32_t severity = static_cast<uint32_t>(s);
    if (line > 99999999 || r > 999999 || severity > 9999) return 0;
    const uint32_t record_number = static_cast<uint32_t>(record.record_number);
    if (L == Layout::kL3 && record_number > 99) return 0;
    const FieldPiece* piece = field_piece(index);
    if (piece == nullptr) return 0;
    const std::string_view text = error_text_view(r);
    constexpr size_t gap = L == Layout::kL3 ? 1 : 8;  // blanks around the Ownstu value
    const bool blank_own = gap == 8 && c.ownstu == kFourBlanks && c.ownpsd == kFourBlanks;
    const size_t data_pad = L == Layout::kL2 && c.data.size() < 100 ? 100 - c.data.size() : 0;
    // Everything up to the line end; record_id is at most 16 characters.
    const size_t body = 8 + 1 + 16 + 1 + (L == Layout::kL3 ? 3 : 0) + piece->length + 6 + 1 + 4 +
                        1 + text.size() + 2 + data_pad + c.data.size() + 1 + gap +
                        c.ownstu.size() + gap + c.ownpsd.size();
    // write_l1 cuts a line at the end of its builder's buffer.
    if (L == Layout::kL1 && body + 1 > sizeof LineBuilder::buffer_) return 0;
    char* const start = out_reserve(out, body + 2);
    if (start == nullptr) return 0;
    char* p = start;
    std::memcpy(p, line_number_digits(static_cast<uint32_t>(line)), 8);
    p[8] = ' ';
    // Only the columns taken from the line and the error text can hold a
    // line feed, which the stream would translate: the other pieces are
    // digits, blanks, brackets and the field name (made without one).
    std::memset(p + 9, ' ', 16);
    bool line_feed = copy_finding_line_feed(p + 9, c.record_id.data(), c.record_id.size());
    p[25] = ' ';
    p += 26;
    if (L == Layout::kL3) {
        put_digits<2>(p, record_number);
        p[2] = ' ';
        p += 3;
    }
    std::memcpy(p, piece->text, 16);  // the piece's bytes past its length are overwritten
    if (piece->length > 16) std::memcpy(p + 16, piece->text + 16, piece->length - 16u);
    p += piece->length;
    std::memcpy(p, rule_severity_digits(r, severity), 12);
    p += 12;
    line_feed |= copy_finding_line_feed(p, text.data(), text.size());
    p += text.size();
    p[0] = ' ';
    p[1] = '<';
    p += 2;
    if (L == Layout::kL2) {
        std::memset(p, ' ', data_pad);
        p += data_pad;
    }
    line_feed |= copy_finding_line_feed(p, c.data.data(), c.data.size());
    p += c.data.size();
    if (blank_own) {
        std::memcpy(p, kBlankOwnTail.data(), kBlankOwnTail.size());
        p += kBlankOwnTail.size();
    } else {
        *p++ = '>';
        std::memset(p, ' ', gap);
        p += gap;
        line_feed |= copy_finding_line_feed(p, c.ownstu.data(), c.ownstu.size());
        p += c.ownstu.size();
        std::memset(p, ' ', gap);
        p += gap;
        line_feed |= copy_finding_line_feed(p, c.ownpsd.data(), c.ownpsd.size());
        p += c.ownpsd.size();
    }
    if (out.crlf && line_feed) return 0;
    out_commit(out, body + out_line_end(out, p));
    return 1;
}

// "%011lu" of a 32-bit number (at most ten digits, so it always fits).
inline void put_eleven_digits(char* p, uint32_t v) {
    p[0] = '0';
    put_digits<5>(p + 1, v / 100000);
    put_digits<5>(p + 6, v % 100000);
}

// Database mode, the line on the report stream:
// "%011lu%011lu%-16s%03u%-8s%06u%04u%-40s\n", written straight into the
// stream's buffer as write_line_fast does; returns 0 when it must take the
// plain way.
int write_database_line_fast(OutStream& out, const Columns& c, int index, unsigned r, int s) {
    const uint32_t severity = static_cast<uint32_t>(s);
    if (r > 999999 || severity > 9999) return 0;
    const FieldPiece* piece = field_piece(index);
    if (piece == nullptr) return 0;
    // The piece is "%03u %-8s "; this line has "%03u%-8s".
    const size_t name = piece->length - 5u;
    const size_t data = c.data.size() > 40 ? c.data.size() : 40;
    const size_t body = 11 + 11 + 16 + 3 + name + 6 + 4 + data;
    char* const start = out_reserve(out, body + 2);
    if (start == nullptr) return 0;
    char* p = start;
    put_eleven_digits(p, settings.batch_number);
    put_eleven_digits(p + 11, run.line_number);
    std::memset(p + 22, ' ', 16);
    copy_bytes(p + 22, c.record_id.data(), c.record_id.size());
    p += 38;
    std::memcpy(p, piece->text, 3);
    std::memcpy(p + 3, piece->text + 4, name);
    p += 3 + name;
    const char* digits = rule_severity_digits(r, severity);  // "%06u %04u "
    std::memcpy(p, digits, 6);
    std::memcpy(p + 6, digits + 7, 4);
    p += 10;
    std::memset(p, ' ', 40);
    copy_bytes(p, c.data.data(), c.data.size());
    p += data;
    // A line feed inside a column would be translated by the stream; standard
    // error, where this line goes in a run, translates none, so no scan.
    if (out.crlf && std::memchr(start, '\n', body) != nullptr) return 0;
    out_commit(out, body + out_line_end(out, p));
    return 1;
}

[[gnu::always_inline]] inline void write_standard_line(OutStream& out, const Columns& c, int index, unsigned r,
                                                       int s) {
    if (!write_line_fast<Layout::kL1>(out, c, index, r, s))
        write_l1(out, c, record.field_table[index], r, s);
}

// The same, with the columns taken here: the line written most often, made
// in one piece.
[[gnu::noinline]] void write_standard_line(OutStream& out, int index, unsigned r, int s) {
    write_standard_line(out, build_columns(index), index, r, s);
}

void write_l2(OutStream& out, const Columns& c, int index, unsigned r, int s) {
    if (write_line_fast<Layout::kL2>(out, c, index, r, s)) return;
    out_format(out, "%08lu %-16s %03u %-8s %06u %04u %s <%100s>        %s        %s\n",
               run.line_number, c.record_id, static_cast<unsigned>(record.field_table[index].number),
               record.field_table[index].name, r, static_cast<unsigned>(s), error_text(r), c.data,
               c.ownstu, c.ownpsd);
}

void write_l3(OutStream& out, const Columns& c, int index, unsigned r, int s) {
    if (write_line_fast<Layout::kL3>(out, c, index, r, s)) return;
    const FLD& f = record.field_table[index];
    out_format(out, "%08lu %-16s %02u %03u %-8s %06u %04u %s <%s> %s %s\n", run.line_number,
               c.record_id, static_cast<unsigned>(record.record_number),
               static_cast<unsigned>(f.number), f.name, r, static_cast<unsigned>(s),
               error_text(r), c.data, c.ownstu, c.ownpsd);
}

// "<data>", or "<first 41 characters...>" when the data is longer than 41.
std::string_view bracketed(std::string_view data) {
    static char text[48];
    size_t n = data.size() <= 41 ? data.size() : 41;
    text[0] = '<';
    std::memcpy(text + 1, data.data(), n);
    const char* end = data.size() <= 41 ? ">" : "...>";
    size_t tail = std::strlen(end);
    std::memcpy(text + 1 + n, end, tail);
    return std::string_view(text, 1 + n + tail);
}

// The English-text line of a record number other than 11 and 12 by the fast
// way:
//   -uf "%08lu %-16s %03u %-8s %06u %04u %-40s %-500s\n"
//   -uc "%08lu,\"%-s\",%03u,%-s,%06u,%04u,\"%-s\",\"%-s\"\n"
// Returns 0 (nothing written) when the line must take the plain way.
int write_english_fast(OutStream& out, const Columns& c, int index, unsigned r, int s) {
    const uint64_t line = run.line_number;
    const uint32_t severity = static_cast<uint32_t>(s);
    if (line > 99999999 || r > 999999 || severity > 9999) return 0;
    const FieldPiece* piece = field_piece(index);
    if (piece == nullptr) return 0;
    const bool fixed = settings.output_format == kOutputFixed;
    const std::string_view data = bracketed(c.data);
    const std::string_view english(run.english_text, std::strlen(run.english_text));
    const size_t data_width = fixed && data.size() < 40 ? 40 : data.size();
    const size_t english_width = fixed && english.size() < 500 ? 500 : english.size();
    const size_t body = fixed ? 8 + 1 + 16 + 1 + piece->length + 12 + data_width + 1 + english_width
                              : 8 + 2 + c.record_id.size() + 2 + 3 + 1 + piece->name_length + 1 +
                                    6 + 1 + 4 + 2 + data.size() + 3 + english.size() + 1;
    char* const start = out_reserve(out, body + 2);
    if (start == nullptr) return 0;
    char* p = start;
    std::memcpy(p, line_number_digits(static_cast<uint32_t>(line)), 8);
    p += 8;
    const char* digits = rule_severity_digits(r, severity);  // "%06u %04u "
    if (fixed) {
        p[0] = ' ';
        std::memset(p + 1, ' ', 16);
        copy_bytes(p + 1, c.record_id.data(), c.record_id.size());
        p[17] = ' ';
        p += 18;
        std::memcpy(p, piece->text, piece->length);
        p += piece->length;
        std::memcpy(p, digits, 12);
        p += 12;
        std::memset(p, ' ', data_width);
        std::memcpy(p, data.data(), data.size());
        p += data_width;
        *p++ = ' ';
        std::memset(p, ' ', english_width);
        std::memcpy(p, english.data(), english.size());
        p += english_width;
    } else {
        p[0] = ',';
        p[1] = '"';
        p += 2;
        copy_bytes(p, c.record_id.data(), c.record_id.size());
        p += c.record_id.size();
        p[0] = '"';
        p[1] = ',';
        std::memcpy(p + 2, piece->text, 3);
        p[5] = ',';
        p += 6;
        std::memcpy(p, piece->text + 4, piece->name_length);
        p += piece->name_length;
        *p++ = ',';
        std::memcpy(p, digits, 6);
        p[6] = ',';
        std::memcpy(p + 7, digits + 7, 4);
        std::memcpy(p + 11, ",\"", 2);
        p += 13;
        std::memcpy(p, data.data(), data.size());
        p += data.size();
        std::memcpy(p, "\",\"", 3);
        p += 3;
        std::memcpy(p, english.data(), english.size());
        p += english.size();
        *p++ = '"';
    }
    // A line feed inside a column would be translated by the stream.
    if (out.crlf && std::memchr(start, '\n', body) != nullptr) return 0;
    out_commit(out, body + out_line_end(out, p));
    return 1;
}

void write_english_line(OutStream& out, const Columns& c, int index, unsigned r, int s) {
    if (!extra_columns() && write_english_fast(out, c, index, r, s)) return;
    const FLD& f = record.field_table[index];
    const bool fixed = settings.output_format == kOutputFixed;
    std::string_view data = bracketed(c.data);
    const unsigned number = static_cast<unsigned>(f.number);
    const unsigned severity = static_cast<unsigned>(s);
    if (extra_columns()) {
        if (fixed)
            out_format(out, "%08lu %-16s %-20s %-20s %03u %-8s %06u %04u %-46s %-500s\n",
                       run.line_number, c.record_id, c.ownstu, c.ownpsd, number, f.name, r,
                       severity, data, run.english_text);
        else
            out_format(out,
                       "%08lu,\"%-s\",\"%-s\",\"%-s\",%03u,%-s,%06u,%04u,\"%-s\",\"%-s\"\n",
                       run.line_number, c.record_id, c.ownstu, c.ownpsd, number, f.name, r,
                       severity, data, run.english_text);
    } else {
        if (fixed)
            out_format(out, "%08lu %-16s %03u %-8s %06u %04u %-40s %-500s\n", run.line_number,
                       c.record_id, number, f.name, r, severity, data, run.english_text);
        else
            out_format(out, "%08lu,\"%-s\",%03u,%-s,%06u,%04u,\"%-s\",\"%-s\"\n",
                       run.line_number, c.record_id, number, f.name, r, severity, data,
                       run.english_text);
    }
}

}  // namespace

namespace {

// The lines of every layout but the plain standard one (see report_field).
[[gnu::noinline]] void write_other_layouts(int index, unsigned r, int s) {
    const FLD& f = record.field_table[index];
    const uint32_t level = settings.warning_level;
    const uint32_t us = static_cast<uint32_t>(s);
    OutStream& report = *streams.report;

    if (settings.database_mode && s != 0) {
        Columns c = build_columns(index);
        if (!write_database_line_fast(report, c, index, r, s))
            out_format(report, "%011lu%011lu%-16s%03u%-8s%06u%04u%-40s\n", settings.batch_number,
                       run.line_number, c.record_id, static_cast<unsigned>(f.number), f.name, r,
                       us, c.data);
        if (s >= 10 && r != 0) write_standard_line(streams.errors, c, index, r, s);
        if (s < 10 && r != 0 && run.warning_count < settings.warning_limit)
            write_standard_line(streams.warnings, c, index, r, s);
        if (run.warning_count == settings.warning_limit && !warning_limit_noticed) {
            warning_limit_noticed = true;
            out_format(streams.warnings, "\nNo of Warnings has reached %u\n ", run.warning_count);
        }
    } else if (settings.database_input_report) {
        if (settings.verbose || (r != 0 && us > level)) write_l2(report, build_columns(index), index, r, s);
    } else if (!settings.raw_output) {
        if (settings.verbose) {
            write_standard_line(report, index, r, s);
        } else if (r != 0 && us >= level) {
            if (settings.output_format == kOutputComma || settings.output_format == kOutputFixed)
                write_english_line(report, build_columns(index), index, r, s);
            else
                write_standard_line(report, index, r, s);
        }
    } else {
        if (settings.verbose || (r != 0 && us >= level)) write_l3(report, build_columns(index), index, r, s);
    }
}

}  // namespace

unsigned report_field(int index, RuleEntry* rules, unsigned r, int s) {
    // The rule function only reads the line, so the columns taken from the
    // line now are the ones it would have seen before it ran.
    const uint32_t level = settings.warning_level;
    const uint32_t us = static_cast<uint32_t>(s);
    // The plain standard layout (no database mode, -h, -r, -v, -uc or -uf):
    // write_other_layouts would come to the same L1 line by its last branch.
    if (!settings.database_mode && !settings.database_input_report && !settings.raw_output &&
        !settings.verbose && settings.output_format != kOutputComma &&
        settings.output_format != kOutputFixed) {
        if (r != 0 && us >= level) write_standard_line(*streams.report, index, r, s);
    } else {
        write_other_layouts(index, r, s);
    }

    if (r == 0) return 0;
    int row = find_rule_row(rules, r);
    if (row >= 0) {
        rules[row].hit_count++;
        rules[row].severity = s;
    }
    if (s > 9) {
        run.error_count++;
        return r;
    }
    if (settings.database_mode || us >= level) run.warning_count++;
    return 0;
}

void write_report_header() {
    if (settings.database_mode) {
        for (OutStream* out : {&streams.errors, &streams.warnings})
            out_format(*out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %s\n", "Record", "ID", "Fld",
                       "Abbrev", "Rule", "Sev.", "Error Text", "Data");
        return;
    }
    if (settings.raw_output) return;
    OutStream& out = *streams.report;
    const bool x = settings.error_texts;
    const bool h = settings.database_input_report;
    if (extra_columns()) {
        if (settings.output_format == kOutputFixed)
            out_format(out, "%-8s %-16s %-20s %-20s %-3s %-8s %-6s %-4s %-46s %-100s\n", "Record",
                       "ID", "Ownstu", "OwnPsd", "Fld", "Abbrev", "Error", "Sev.", " Data",
                       "English Text of Rule");
        else if (settings.output_format == kOutputComma)
            out_format(out, "%-s,%-s,%-s,%-s,%-s,%-s,%-s,%-s,%-s,%-s\n", "Record", "ID", "Ownstu",
                       "OwnPsd", "Fld", "Abbrev", "Error", "Sev.", "Data", "English Text of Rule");
        else if (!x && !h)
            out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s  %s %16s %16s\n", "Record", "ID",
                       "Fld", "Abbrev", "Error", "Sev.", "Data", "Ownstu", "OwnPsd");
        else if (x && !h)
            out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s  %s  %16s %16s\n", "Record",
                       "ID", "Fld", "Abbrev", "Error", "Sev.", "Error Text", "Data", "Ownstu",
                       "OwnPsd");
        else if (!x && h)
            out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %100s %16s %16s\n", "Record", "ID",
                       "Fld", "Abbrev", "Error", "Sev.", "Data", "Ownstu", "OwnPsd");
        else
            out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %100s  %16s %16s\n", "Record",
                       "ID", "Fld", "Abbrev", "Error", "Sev.", "Error Text", "Data", "Ownstu",
                       "OwnPsd");
        return;
    }
    if (settings.output_format == kOutputFixed)
        out_format(out, "%-8s %-16s %-3s %-8s %-6s %-4s %-40s %-500s\n", "Record", "ID", "Fld",
                   "Abbrev", "Error", "Sev.", "Data", "English Text of Rule");
    else if (settings.output_format == kOutputComma)
        out_format(out, "%-s,%-s,%-s,%-s,%-s,%-s,%-s,%-s\n", "Record", "ID", "Fld", "Abbrev",
                   "Error", "Sev.", "Data", "English Text of Rule");
    else if (!x && !h)
        out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s  %s\n", "Record", "ID", "Fld", "Abbrev",
                   "Error", "Sev.", "Data");
    else if (x && !h)
        out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s  %s\n", "Record", "ID", "Fld",
                   "Abbrev", "Error", "Sev.", "Error Text", "Data");
    else if (!x && h)
        out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %100s\n", "Record", "ID", "Fld",
                   "Abbrev", "Error", "Sev.", "Data");
    else
        out_format(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %100s\n", "Record", "ID", "Fld",
                   "Abbrev", "Error", "Sev.", "Error Text", "Data");
}

void write_rules_summary(RuleEntry* rules, FLD* fields) {
    if (run.error_count == 0) {
        out_write(streams.summary, "No errors in data ");
        out_write(streams.errors, "No errors in data");
    }
    if (run.warning_count == 0) out_write(streams.warnings, "No Warnings in data");
    int row = 0;
    while (row < record.rule_count) {
        if (rules[row].hit_count == 0) {
            ++row;
            continue;
        }
        const int field = rules[row].field_number;
        const char* name = "";
        for (int i = 0; i < record.field_count; ++i)
            if (fields[i].number == field) {
                name = fields[i].name;
                break;
            }
        out_format(streams.summary, "\n\n%s%03u %s", "Field : ", static_cast<unsigned>(field), name);
        out_format(streams.summary, "\n%s", "====================\n");
        for (; row < record.rule_count && rules[row].field_number == field; ++row) {
            const RuleEntry& e = rules[row];
            if (e.hit_count == 0) continue;
            const char* label = static_cast<uint32_t>(e.severity) < settings.warning_level
                                    ? " (Warning) : "
                                    : " ( Error ) : ";
            out_format(streams.summary, "\n%s%04d%s%s%u", "Rule ", e.rule_number, label,
                       "Count of Records = ", e.hit_count);
            std::string_view message = long_error_message(static_cast<uint32_t>(e.rule_number));
            out_format(streams.summary, "\n%s\n", message.substr(0, 255));
        }
    }
}

const char* fill_text(int n, char c) {
    static char buffer[4097];
    if (n < 0) n = 0;
    if (n > 4096) n = 4096;
    std::memset(buffer, c, static_cast<size_t>(n));
    buffer[n] = '\0';
    return buffer;
}

namespace {

// out_write of fill_text(n, c), put straight into the stream's buffer when
// there is room: the same n copies of c, and a fill holds no line feed.
void write_fill(OutStream& output, int n, char c) {
    const size_t count = n < 0 ? 0 : n > 4096 ? 4096 : static_cast<size_t>(n);
    char* p = out_reserve(output, count);
    if (p == nullptr) {
        out_write(output, fill_text(n, c));
        return;
    }
    std::memset(p, c, count);
    out_commit(output, count);
}

}  // namespace

int write_database_field(unsigned result, int index, OutStream& output) {
    const FLD& f = record.field_table[index];
    if (!field_applies(index) || (country_selected(5) && f.g5_visible == 0)) {
        write_fill(output, f.width, '#');
    } else if (result != 0) {
        write_fill(output, f.width, '$');
    } else if (f.kind != kDateField) {
        out_write_piece(output, field_display_text(index));
    } else {
        std::string_view date = field_date_text(index);
        if (date == "99/99/9999") out_write_piece(output, "31/12/9999");
        else if (date.empty()) out_write_piece(output, "          ");
        else out_write_piece(output, date);
    }
    return 1;
}
