// bench_gen: writes the large inputs of the benchmark into one folder, the
// same files for the same seed on every machine.
//
//   bench_gen [--seed N] [--lines N] [--postcodes N] [--subjcodes N] DATA_DIR OUT_DIR
//
// DATA_DIR is the build's data folder; its valid-entries files 71040va.csv and
// 71030va.csv are copied to OUT_DIR and their codes are the ones the clean
// lines draw on.  OUT_DIR receives:
//   contract_clean.csv   contract lines that break no rule, comma separated
//   contract_clean.txt   the same lines fixed length, 126 characters (-tf)
//   person_clean.csv     person lines that break no rule, comma separated
//   contract_errors.csv  contract lines where about one field in ten breaks a
//                        rule of its own (run with -e0)
//   postcode.csv, subjcode.csv, 71040va.csv, 71030va.csv
// Clean means clean for a run without a country switch, with these lookup
// files.  Every line ends in carriage return and line feed.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------- random

// splitmix64: small, fast, and the same sequence everywhere (the standard
// library's distributions are not).
struct Rng {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from lo to hi inclusive.
    int range(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // 1 with the given chance in percent.
    bool percent(int p) { return range(0, 99) < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[next() % v.size()]; }
    std::string_view pick(std::initializer_list<std::string_view> v) {
        return v.begin()[next() % v.size()];
    }
};

// ---------------------------------------------------------------- dates

// Days since 1970-01-01 of a civil date, and back.
int days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int days_of(int yyyymmdd) {
    return days_from_civil(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

int yyyymmdd_of(int days) {
    days += 719468;
    const int era = (days >= 0 ? days : days - 146096) / 146097;
    const int doe = days - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp + (mp < 10 ? 3 : -9);
    const int y = yoe + era * 400 + (m <= 2);
    return y * 10000 + m * 100 + d;
}

// A valid date from lo to hi inclusive (both YYYYMMDD).
int random_date(Rng& rng, int lo, int hi) {
    return yyyymmdd_of(rng.range(days_of(lo), days_of(hi)));
}

constexpr int kOpenDate = 99991231;   // "no end" / "not known"
constexpr int kLastDate = 20060731;   // the end of the reporting period

// ---------------------------------------------------------------- lines

// The field values of one line, in field order, each a zero-ended text.
struct Row {
    std::array<std::array<char, 24>, 32> value{};
    void set(int i, std::string_view s) {
        std::memcpy(value[i].data(), s.data(), s.size());
        value[i][s.size()] = '\0';
    }
    void set_number(int i, int width, unsigned n) {
        std::snprintf(value[i].data(), value[i].size(), "%0*u", width, n);
    }
    // nnn.n from a number of tenths.
    void set_tenths(int i, int tenths) {
        std::snprintf(value[i].data(), value[i].size(), "%03d.%d", tenths / 10, tenths % 10);
    }
    std::string_view get(int i) const { return value[i].data(); }
};

// A buffered output file.
struct Output {
    std::FILE* file = nullptr;
    std::string buffer;
    bool open(const std::string& path) {
        file = std::fopen(path.c_str(), "wb");
        if (!file) std::fprintf(stderr, "bench_gen: cannot write %s\n", path.c_str());
        buffer.reserve(1 << 20);
        return file != nullptr;
    }
    void flush() {
        std::fwrite(buffer.data(), 1, buffer.size(), file);
        buffer.clear();
    }
    void end_line() {
        buffer += "\r\n";
        if (buffer.size() >= (1 << 20) - 512) flush();
    }
    void close() {
        flush();
        std::fclose(file);
    }
};

void write_csv(Output& out, const Row& row, int fields) {
    for (int i = 0; i < fields; ++i) {
        if (i) out.buffer += ',';
        out.buffer += row.get(i);
    }
    out.end_line();
}

void write_fixed(Output& out, const Row& row, const int* widths, int fields) {
    for (int i = 0; i < fields; ++i) {
        std::string_view v = row.get(i);
        out.buffer += v;
        out.buffer.append(static_cast<size_t>(widths[i]) - v.size(), ' ');
    }
    out.end_line();
}

// ---------------------------------------------------------------- code lists

// The codes of one field of a valid-entries file, in file order.
std::vector<std::string> codes_of(const std::vector<std::string>& va_lines, std::string_view field) {
    std::vector<std::string> codes;
    for (const std::string& line : va_lines) {
        size_t c1 = line.find(',');
        if (c1 == std::string::npos || std::string_view(line).substr(0, c1) != field) continue;
        size_t c2 = line.find(',', c1 + 1);
        if (c2 == std::string::npos) continue;
        codes.push_back(line.substr(c1 + 1, c2 - c1 - 1));
    }
    if (codes.empty()) {
        std::fprintf(stderr, "bench_gen: no entries for %.*s\n", static_cast<int>(field.size()), field.data());
        std::exit(2);
    }
    return codes;
}

// Reads a text file as lines (line ends dropped) and copies it to OUT_DIR.
bool read_and_copy(const std::string& from, const std::string& to, std::vector<std::string>& lines) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "bench_gen: cannot read %s\n", from.c_str());
        return false;
    }
    std::string all;
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) all.append(block, n);
    std::fclose(in);
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "bench_gen: cannot write %s\n", to.c_str());
        return false;
    }
    std::fwrite(all.data(), 1, all.size(), out);
    std::fclose(out);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        size_t stop = end;
        if (stop > start && all[stop - 1] == '\r') --stop;
        lines.push_back(all.substr(start, stop - start));
        start = end + 1;
    }
    return true;
}

// ---------------------------------------------------------------- STAFFID

// Characters 3 to 6 of a STAFFID: an institution identifier plus 1000, as
// in the institution code table.
std::vector<std::string> institution_codes() {
    std::vector<std::string> codes;
    char text[8];
    for (int n = 1001; n <= 1208; ++n) {
        if (n == 1005 || n == 1093 || n == 1130 || n == 1166) continue;
        std::snprintf(text, sizeof text, "%d", n);
        codes.emplace_back(text);
    }
    codes.emplace_back("3001");
    return codes;
}

// Rule 29024: weights 1,3,7,9 over characters 1 to 12, "X" counting 0.
char check_digit(const char* first12) {
    static constexpr int kWeights[4] = {1, 3, 7, 9};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += kWeights[i % 4] * (first12[i] == 'X' ? 0 : first12[i] - '0');
    int r = sum % 10;
    return static_cast<char>('0' + (r == 0 ? 0 : 10 - r));
}

void random_staff_id(Rng& rng, const std::vector<std::string>& institutions, char out[14]) {
    if (rng.percent(3)) {
        out[0] = out[1] = 'X';
    } else {
        out[0] = static_cast<char>('0' + rng.range(0, 9));
        out[1] = static_cast<char>('0' + rng.range(0, 9));
    }
    if (rng.percent(10)) {
        std::snprintf(out + 2, 5, "00%02d", rng.range(1, 99));
    } else {
        std::memcpy(out + 2, rng.pick(institutions).data(), 4);
    }
    for (int i = 6; i < 12; ++i) out[i] = static_cast<char>('0' + rng.range(0, 9));
    out[12] = check_digit(out);
    out[13] = '\0';
}

// ---------------------------------------------------------------- contract

enum ContractField {
    RECID, INSTID, CAMPID, STAFFID, CONTID, TERMS, MOEMP, ACEMPFUN, CONFTE, TCHWLH,
    GRADE, SMPH, SOBS, PSCAG, SSOBS, SPOINT, SALREF, NHSCON, NHSCONGR, HSPEC, HEIJOINT,
    STARTCON, ENDCON, ACT1, CCENTRE1, CCPROP1, ACT2, CCENTRE2, CCPROP2, ACT3, CCENTRE3,
    CCPROP3, kContractFields
};

constexpr int kContractWidths[kContractFields] = {
    5, 4, 1, 13, 20, 1, 1, 1, 5, 1, 2, 1, 2, 5, 2, 3, 7, 1, 2, 2, 4,
    8, 8, 2, 2, 5, 2, 2, 5, 2, 2, 5};

struct ContractCodes {
    std::vector<std::string> instid, heijoint, hspec, nhscongr;
    std::vector<std::string> institutions;
};

// The ACT codes that keep ACEMPFUN, TCHWLH and GRADE at X / XX (rules
// 29090, 29091, 29084); "2A" is handled on its own.
constexpr std::string_view kListedActs[] = {"1", "2B", "3A", "3B", "3C", "4A", "4B", "5", "6", "7", "8", "9"};

std::string_view listed_act(Rng& rng) {
    return kListedActs[rng.next() % std::size(kListedActs)];
}

void cost_centre(Rng& rng, Row& row, int field) { row.set_number(field, 2, static_cast<unsigned>(rng.range(1, 45))); }

// Splits 100.0 (in tenths) over n activities, each at least 000.1; the sum
// may stray by up to 0.3 either way (rule 29095 allows 99.7 to 100.3).
void proportions(Rng& rng, int n, int out[3]) {
    int total = 1000 + (rng.percent(10) ? rng.range(-3, 3) : 0);
    if (n == 1) {
        out[0] = total > 1000 ? 1000 : total;
        return;
    }
    int left = total;
    for (int i = 0; i < n - 1; ++i) {
        out[i] = rng.range(1, left - (n - 1 - i));
        left -= out[i];
    }
    out[n - 1] = left;
    for (int i = 0; i < n; ++i)
        if (out[i] > 1000) out[i] = 1000;
}

// One contract line that breaks no rule without a country switch.
void clean_contract(Rng& rng, const ContractCodes& codes, Row& row) {
    // Three kinds of contract: ordinary, clinical (ACT1 2A in a cost centre
    // that asks for the NHS fields) and atypical (TERMS 3, record 71140).
    int kind = rng.range(0, 99);
    bool atypical = kind >= 90;
    bool clinical = kind >= 75 && !atypical;

    row.set(RECID, atypical ? "71140" : "71040");
    row.set(INSTID, rng.pick(codes.instid));
    char campus[2] = {static_cast<char>(rng.percent(80) ? 'A' + rng.range(0, 25) : '1' + rng.range(0, 8)), '\0'};
    row.set(CAMPID, campus);
    char staff[14];
    random_staff_id(rng, codes.institutions, staff);
    row.set(STAFFID, staff);

    static constexpr char kContChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    char contract[21];
    int length = rng.range(1, 20);
    for (int i = 0; i < length; ++i) contract[i] = kContChars[rng.next() % (sizeof kContChars - 1)];
    if (length > 2 && rng.percent(20)) contract[length / 2] = '-';
    contract[length] = '\0';
    row.set(CONTID, contract);

    char terms[2] = {static_cast<char>(atypical ? '3' : '1' + rng.range(0, 1)), '\0'};
    row.set(TERMS, terms);
    char moemp[2] = {static_cast<char>('0' + (atypical ? rng.range(3, 5) : rng.range(1, 5))), '\0'};
    row.set(MOEMP, moemp);
    row.set(TCHWLH, "X");

    // Activities 1 to 3: code, cost centre and proportion.
    int activities = rng.range(1, 3);
    int share[3];
    proportions(rng, activities, share);
    for (int a = 0; a < 3; ++a) {
        int act = ACT1 + 3 * a;
        if (a < activities) {
            row.set(act, listed_act(rng));
            cost_centre(rng, row, act + 1);
            row.set_tenths(act + 2, share[a]);
        } else {
            row.set(act, "XX");
            row.set(act + 1, "XX");
            row.set(act + 2, "XXXXX");
        }
    }

    if (clinical) {
        // A qualifying 2A (cost centre 01 to 09 or 29): ACEMPFUN, GRADE,
        // NHSCON and HSPEC must be given (rules 29032, 29041, 29054, 29058),
        // and NHSCONGR when HSPEC is 01 to 13 or 21 (rule 29056).
        row.set(ACT1, "2A");
        if (rng.percent(80))
            row.set_number(CCENTRE1, 2, static_cast<unsigned>(rng.percent(85) ? rng.range(1, 9) : 29));
        char fn[2] = {static_cast<char>('1' + rng.range(0, 3)), '\0'};
        row.set(ACEMPFUN, fn);
        row.set_number(GRADE, 2, static_cast<unsigned>(rng.range(1, 12)));
        char nhs[2] = {static_cast<char>('1' + rng.range(0, 2)), '\0'};
        row.set(NHSCON, nhs);
        std::string_view hspec = rng.pick(codes.hspec);
        while (hspec == "XX") hspec = rng.pick(codes.hspec);
        row.set(HSPEC, hspec);
        std::string_view group = rng.pick(codes.nhscongr);
        while (group == "XX") group = rng.pick(codes.nhscongr);
        row.set(NHSCONGR, group);
    } else {
        row.set(ACEMPFUN, "X");
        row.set(GRADE, "XX");
        if (rng.percent(90)) {
            row.set(NHSCON, "X");
            row.set(NHSCONGR, "XX");
            row.set(HSPEC, "XX");
        } else {
            // NHSCON 4 asks for nothing of HSPEC or NHSCONGR.
            row.set(NHSCON, "4");
            row.set(NHSCONGR, rng.pick(codes.nhscongr));
            row.set(HSPEC, rng.pick(codes.hspec));
        }
    }

    // Salary: on a scale (SALREF) or at a spine point (SPOINT), never both
    // (rules 29093, 29099); SALREF from 0001000 to 0300000 (29051, 29100).
    if (atypical || rng.percent(40)) {
        row.set(SALREF, "XXXXXXX");
        char point[4];
        switch (atypical ? 3 : rng.range(0, 2)) {
            case 0: std::snprintf(point, sizeof point, "I%02d", rng.percent(5) ? 4 : rng.range(6, 92)); break;
            case 1: std::snprintf(point, sizeof point, "F%02d", rng.range(1, 51)); break;
            case 2: std::snprintf(point, sizeof point, "C%02d", rng.range(1, 22)); break;
            default: std::snprintf(point, sizeof point, "XXX"); break;
        }
        row.set(SPOINT, point);
    } else {
        row.set(SPOINT, "XXX");
        row.set_number(SALREF, 7, static_cast<unsigned>(rng.range(1000, 300000)));
    }

    // Sources of basic salary: SOBS 01 means all from one source (29045,
    // 29048); otherwise PSCAG is below 100.0 (29046).  TERMS 3 leaves them X.
    if (atypical) {
        row.set(SMPH, "X");
        row.set(SOBS, "XX");
        row.set(PSCAG, "XXXXX");
        row.set(SSOBS, "XX");
    } else {
        char smph[2] = {static_cast<char>('1' + rng.range(0, 2)), '\0'};
        row.set(SMPH, smph);
        if (rng.percent(50)) {
            row.set(SOBS, "01");
            row.set(PSCAG, "100.0");
            row.set(SSOBS, "01");
        } else {
            row.set_number(SOBS, 2, static_cast<unsigned>(rng.range(2, 12)));
            row.set_tenths(PSCAG, rng.range(0, 999));
            row.set_number(SSOBS, 2, static_cast<unsigned>(rng.range(1, 12)));
        }
    }
    row.set(HEIJOINT, rng.percent(70) ? std::string_view("XXXX") : std::string_view(rng.pick(codes.heijoint)));

    // Dates: STARTCON up to the end of the period, ENDCON open or from
    // STARTCON to the end of the period (29061, 29063, 29089).  CONFTE is
    // 000.0 exactly when the contract ended by 31/07/2005 (29034 to 29036).
    int start = random_date(rng, 19750101, kLastDate);
    int end = rng.percent(55) ? kOpenDate : random_date(rng, start, kLastDate);
    row.set_number(STARTCON, 8, static_cast<unsigned>(start));
    row.set_number(ENDCON, 8, static_cast<unsigned>(end));
    if (end != kOpenDate && end <= 20050731)
        row.set(CONFTE, "000.0");
    else
        row.set_tenths(CONFTE, rng.percent(60) ? 1000 : rng.range(1, 999));
}

// Values that break a rule of their own field whatever the other fields
// hold (STAFFID is broken by its check digit instead).
constexpr std::string_view kBreakers[kContractFields] = {
    "71041", "0005", "0", "", "ABCDEFGHIJKLMNOPQRSTU", "4", "6", "5", "100.1", "4",
    "13", "4", "13", "12.50", "13", "I05", "1000000", "5", "11", "22", "0005",
    "20060801", "20060230", "2C", "46", "000.0", "2C", "46", "000.0", "2C", "46", "000.0"};

void break_fields(Rng& rng, Row& row) {
    for (int i = 0; i < kContractFields; ++i) {
        // 85 in a thousand per field: with the rules that the broken value
        // trips in other fields, about one field in ten reports an error.
        if (rng.range(0, 999) >= 85) continue;
        if (i == STAFFID) {
            char staff[14];
            std::memcpy(staff, row.get(STAFFID).data(), 14);
            staff[12] = static_cast<char>('0' + (staff[12] - '0' + 1) % 10);
            row.set(STAFFID, staff);
        } else {
            row.set(i, kBreakers[i]);
        }
    }
}

// ---------------------------------------------------------------- person

enum PersonField {
    P_RECID, P_INSTID, P_STAFFID, BIRTHDTE, GENDER, NATION, ETHNIC, NATID1, NATID2, DISABLED,
    DATEFHEI, PREVEMP, PREVHEI, HQHELD, ACCDIS1, ACCDIS2, REGBODY, ABLWELSH, DATELEFT, LEDEST,
    RESACT, UOA, TOTSAL, kPersonFields
};

struct PersonCodes {
    std::vector<std::string> instid, gender, nation, ethnic, natid1, disabled, prevemp, prevhei,
        hqheld, regbody, ablwelsh, ledest, resact;
    std::vector<std::string> institutions;
    const std::vector<std::string>* subjcodes = nullptr;
};

bool is_one_of(std::string_view v, std::initializer_list<std::string_view> set) {
    for (std::string_view s : set)
        if (v == s) return true;
    return false;
}

// One person line that breaks no rule without a country switch.
void clean_person(Rng& rng, const PersonCodes& codes, Row& row) {
    row.set(P_RECID, "71030");
    row.set(P_INSTID, rng.pick(codes.instid));
    char staff[14];
    random_staff_id(rng, codes.institutions, staff);
    row.set(P_STAFFID, staff);

    // BIRTHDTE from 01/08/1915 to 31/07/1990, or one of the two "not known"
    // dates (29010, 29011); DATEFHEI after it and by 31/07/2006 (28977, 28978).
    int birth = rng.percent(97) ? random_date(rng, 19150801, 19900731) : rng.percent(50) ? 19010101 : kOpenDate;
    row.set_number(BIRTHDTE, 8, static_cast<unsigned>(birth));
    int first_lo = birth == kOpenDate ? 19600101 : yyyymmdd_of(days_of(birth) + 1);
    if (birth != kOpenDate && birth != 19010101) {
        first_lo = yyyymmdd_of(days_of(birth) + 18 * 365);
        if (first_lo > kLastDate) first_lo = kLastDate;
    }
    int first = rng.percent(95) ? random_date(rng, first_lo, kLastDate) : kOpenDate;
    row.set_number(DATEFHEI, 8, static_cast<unsigned>(first));

    // Still in post (99991231, LEDEST XX: 28992) or left between 31/07/2004
    // and 31/07/2006, not before DATEFHEI (28991, 28993).
    if (rng.percent(70)) {
        row.set_number(DATELEFT, 8, kOpenDate);
        row.set(LEDEST, "XX");
    } else {
        int left_lo = first != kOpenDate && first > 20040731 ? first : 20040731;
        row.set_number(DATELEFT, 8, static_cast<unsigned>(random_date(rng, left_lo, kLastDate)));
        row.set(LEDEST, rng.pick(codes.ledest));
    }

    row.set(GENDER, rng.pick(codes.gender));
    std::string_view nation = rng.pick(codes.nation);
    while (is_one_of(nation, {"5826", "6826", "7826", "8826"})) nation = rng.pick(codes.nation);
    row.set(NATION, nation);
    row.set(ETHNIC, rng.pick(codes.ethnic));
    row.set(NATID1, rng.pick(codes.natid1));
    row.set(NATID2, "X");   // 28973: X unless Wales is selected
    row.set(DISABLED, rng.pick(codes.disabled));

    // PREVHEI other than XXXX only after PREVEMP 01 or 21 (29000, 29001).
    std::string_view prevemp = rng.pick(codes.prevemp);
    row.set(PREVEMP, prevemp);
    if (prevemp == "01" || prevemp == "21")
        row.set(PREVHEI, rng.percent(80) ? std::string_view(rng.pick(codes.prevhei)) : rng.pick({"4001", "XXXX"}));
    else
        row.set(PREVHEI, "XXXX");

    // Subjects of the highest qualification: none for HQHELD 31, 32, 97,
    // 98, 99 and XX (28983, 28986); ACCDIS2 only after ACCDIS1 (28985).
    std::string_view held = rng.pick(codes.hqheld);
    row.set(HQHELD, held);
    if (is_one_of(held, {"31", "32", "97", "98", "99", "XX"}) || rng.percent(15)) {
        row.set(ACCDIS1, "XXXX");
        row.set(ACCDIS2, "XXXX");
    } else {
        row.set(ACCDIS1, rng.pick(*codes.subjcodes));
        row.set(ACCDIS2, rng.percent(50) ? std::string_view(rng.pick(*codes.subjcodes)) : std::string_view("XXXX"));
    }
    row.set(REGBODY, rng.pick(codes.regbody));
    row.set(ABLWELSH, rng.pick(codes.ablwelsh));

    // UOA: 01-11, 13-69 or 99 and a letter; XXX only when RESACT is 3 or 4
    // (28996, 28997).
    std::string_view resact = rng.pick(codes.resact);
    row.set(RESACT, resact);
    if ((resact == "3" || resact == "4") && rng.percent(60)) {
        row.set(UOA, "XXX");
    } else {
        int unit = rng.range(1, 68);
        unit = unit == 12 ? 99 : unit;
        char uoa[4];
        std::snprintf(uoa, sizeof uoa, "%02d%c", unit, 'A' + rng.range(0, 25));
        row.set(UOA, uoa);
    }
    row.set(TOTSAL, "9999999");
}

// ---------------------------------------------------------------- lookup lists

// 1.8 million distinct postcodes "AB12 3CD": an affine map of 0..n-1 onto
// the space of all codes of that shape visits each code at most once.
bool write_postcodes(const std::string& path, uint64_t count, Rng& rng) {
    Output out;
    if (!out.open(path)) return false;
    static constexpr char kUnit[] = "ABDEFGHJLNPQRSTUWXYZ";   // 20 letters
    constexpr uint64_t kSpace = 26ull * 26 * 99 * 10 * 20 * 20;
    uint64_t step = (rng.next() % kSpace) | 1;
    while (step % 3 == 0 || step % 5 == 0 || step % 11 == 0 || step % 13 == 0) step += 2;
    uint64_t offset = rng.next() % kSpace;
    char line[64];
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t k = (i * step + offset) % kSpace;   // step is prime to 2, 3, 5, 11, 13
        int u2 = static_cast<int>(k % 20); k /= 20;
        int u1 = static_cast<int>(k % 20); k /= 20;
        int sector = static_cast<int>(k % 10); k /= 10;
        int district = static_cast<int>(k % 99) + 1; k /= 99;
        int a2 = static_cast<int>(k % 26); k /= 26;
        int a1 = static_cast<int>(k);
        int n = std::snprintf(line, sizeof line, "POSTCODE,%c%c%d %d%c%c,%c%c%d district", 'A' + a1, 'A' + a2,
                              district, sector, kUnit[u1], kUnit[u2], 'A' + a1, 'A' + a2, district);
        out.buffer.append(line, static_cast<size_t>(n));
        out.end_line();
    }
    out.close();
    return true;
}

// Subject codes: a letter and three digits, count of them, in shuffled order.
std::vector<std::string> make_subjcodes(uint64_t count, Rng& rng) {
    std::vector<std::string> codes;
    char text[8];
    for (uint64_t i = 0; i < count && i < 26000; ++i) {
        std::snprintf(text, sizeof text, "%c%03u", static_cast<char>('A' + i / 1000), static_cast<unsigned>(i % 1000));
        codes.emplace_back(text);
    }
    for (size_t i = codes.size(); i > 1; --i) std::swap(codes[i - 1], codes[rng.next() % i]);
    return codes;
}

bool write_subjcodes(const std::string& path, const std::vector<std::string>& codes) {
    Output out;
    if (!out.open(path)) return false;
    for (const std::string& code : codes) {
        out.buffer += "SUBJCODE,";
        out.buffer += code;
        out.buffer += ",Subject ";
        out.buffer += code;
        out.end_line();
    }
    out.close();
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_gen [--seed N] [--lines N] [--postcodes N] [--subjcodes N] DATA_DIR OUT_DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 20060731;
    uint64_t lines = 1000000;
    uint64_t postcodes = 1800000;
    uint64_t subjcodes = 20000;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        uint64_t* target = arg == "--seed" ? &seed : arg == "--lines" ? &lines
                         : arg == "--postcodes" ? &postcodes : arg == "--subjcodes" ? &subjcodes : nullptr;
        if (target) {
            if (i + 1 >= argc) return usage();
            *target = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg.starts_with("--")) {
            return usage();
        } else {
            paths.emplace_back(arg);
        }
    }
    if (paths.size() != 2) return usage();
    const std::string data = paths[0] + "/";
    const std::string out = paths[1] + "/";

    std::vector<std::string> va40, va30;
    if (!read_and_copy(data + "71040va.csv", out + "71040va.csv", va40)) return 1;
    if (!read_and_copy(data + "71030va.csv", out + "71030va.csv", va30)) return 1;

    // Each output draws on its own stream, so that changing one file's
    // generator leaves the others as they were.
    Rng lists_rng{seed ^ 0x1111};
    Rng contract_rng{seed ^ 0x2222};
    Rng person_rng{seed ^ 0x3333};
    Rng error_rng{seed ^ 0x4444};

    if (!write_postcodes(out + "postcode.csv", postcodes, lists_rng)) return 1;
    const std::vector<std::string> subjects = make_subjcodes(subjcodes, lists_rng);
    if (!write_subjcodes(out + "subjcode.csv", subjects)) return 1;

    ContractCodes cc;
    cc.instid = codes_of(va40, "INSTID");
    cc.heijoint = codes_of(va40, "HEIJOINT");
    cc.hspec = codes_of(va40, "HSPEC");
    cc.nhscongr = codes_of(va40, "NHSCONGR");
    cc.institutions = institution_codes();

    PersonCodes pc;
    pc.instid = codes_of(va30, "INSTID");
    pc.gender = codes_of(va30, "GENDER");
    pc.nation = codes_of(va30, "NATION");
    pc.ethnic = codes_of(va30, "ETHNIC");
    pc.natid1 = codes_of(va30, "NATID1");
    pc.disabled = codes_of(va30, "DISABLED");
    pc.prevemp = codes_of(va30, "PREVEMP");
    pc.prevhei = codes_of(va30, "PREVHEI");
    pc.hqheld = codes_of(va30, "HQHELD");
    pc.regbody = codes_of(va30, "REGBODY");
    pc.ablwelsh = codes_of(va30, "ABLWELSH");
    pc.ledest = codes_of(va30, "LEDEST");
    pc.resact = codes_of(va30, "RESACT");
    pc.institutions = cc.institutions;
    pc.subjcodes = &subjects;

    Output csv, fixed, errors, person;
    if (!csv.open(out + "contract_clean.csv") || !fixed.open(out + "contract_clean.txt") ||
        !errors.open(out + "contract_errors.csv") || !person.open(out + "person_clean.csv"))
        return 1;
    Row row;
    for (uint64_t i = 0; i < lines; ++i) {
        clean_contract(contract_rng, cc, row);
        write_csv(csv, row, kContractFields);
        write_fixed(fixed, row, kContractWidths, kContractFields);

        clean_contract(error_rng, cc, row);
        break_fields(error_rng, row);
        write_csv(errors, row, kContractFields);

        clean_person(person_rng, pc, row);
        write_csv(person, row, kPersonFields);
    }
    csv.close();
    fixed.close();
    errors.close();
    person.close();
    return 0;
}
