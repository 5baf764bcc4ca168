// Tests of the lines written for a broken rule (report_rule_result): the
// one-line layouts L1, L2 and L3, the English-text lines and, in database
// mode, the report line and the .ERRORS and .WARNINGS lines.  Each case is
// written twice, once through buffered streams and once through unbuffered
// ones (flushed after every line); both must give the bytes worked out from
// the layouts' printf formats.
#include "engine/reports/report.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/input/field_access.h"
#include "engine/lists/error_texts.h"
#include "engine/reports/output.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"
#include "engine/run/validate.h"
#include "test_record.h"

namespace {

constexpr int kTerms = test_record::TERMS, kStartcon = test_record::STARTCON;

// The test record's RECID, INSTID, CAMPID, STAFFID (13 characters, the
// line's ID), CONTID, TERMS; the other fields are empty.
const std::string kLine = "71040,0001,A,ABC1234567890,C1,x";
const std::string kId = "ABC1234567890   ";  // "%-16s" of the STAFFID text

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Written {
    std::string report, errors, warnings;
};

class ReportFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/report_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        settings = Settings();
        settings.input_type = kCommaSeparated;
        run = RunState();
        std::memcpy(saved_code_, record.record_type_code, sizeof saved_code_);
        saved_table_ = record.field_table;
    }
    void TearDown() override {
        std::memcpy(record.record_type_code, saved_code_, sizeof saved_code_);
        record.field_table = saved_table_;
        release_error_texts();
        settings = Settings();
        run = RunState();
        streams.report = nullptr;
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(folder_);
    }

    // Reports rule r with severity s for field `index` of `line` (line
    // number `number`); returns what each stream received.  `plain` makes
    // every stream unbuffered.  The report stream writes plain line feeds
    // in database mode, as standard error does.
    Written report(const std::string& line, uint32_t number, int index, unsigned r, int s,
                   bool plain) {
        load_current_line(line);
        run.line_number = number;
        OutStream out;
        EXPECT_EQ(out_open(out, "report.txt"), 1);
        EXPECT_EQ(out_open(streams.errors, "errors.txt"), 1);
        EXPECT_EQ(out_open(streams.warnings, "warnings.txt"), 1);
        out.crlf = !settings.database_mode;
        out.unbuffered = streams.errors.unbuffered = streams.warnings.unbuffered = plain;
        streams.report = &out;
        report_rule_result(index, record.rule_table, r, s);
        EXPECT_EQ(out_close(out), 1);
        EXPECT_EQ(out_close(streams.errors), 1);
        EXPECT_EQ(out_close(streams.warnings), 1);
        streams.errors.unbuffered = streams.warnings.unbuffered = false;
        return {read_file("report.txt"), read_file("errors.txt"), read_file("warnings.txt")};
    }

    // The one-line layout's line of both ways of writing.
    void expect_standard_line(const std::string& line, uint32_t number, int index, unsigned r,
                              int s, const std::string& want) {
        for (bool plain : {false, true}) {
            SCOPED_TRACE(plain ? "plain" : "buffered");
            EXPECT_EQ(report(line, number, index, r, s, plain).report, want);
        }
    }

    std::filesystem::path folder_, old_;
    char saved_code_[8];
    const FLD* saved_table_ = nullptr;
};

// ">", eight blanks, Ownstu, eight blanks, OwnPsd (both four blanks here),
// and the line end.
const std::string kBlankTail = ">        " "    " "        " "    " "\r\n";

TEST_F(ReportFieldTest, StandardLineColumns) {
    const std::string long_value(200, 'y');
    struct Case {
        const char* name;
        std::string line;
        uint32_t number;
        int index;
        unsigned r;
        int s;
        std::string want;
    } cases[] = {
        {"every_column_at_its_width", kLine, 7, kTerms, 29001, 99,
         "00000007 " + kId + " 006 TERMS    029001 0099  <x" + kBlankTail},
        {"eight_letter_name_and_empty_data", kLine, 12345678, kStartcon, 29033, 10,
         "12345678 " + kId + " 007 STARTCON 029033 0010  <" + kBlankTail},
        {"line_number_of_nine_digits", kLine, 100000000, kTerms, 29001, 99,
         "100000000 " + kId + " 006 TERMS    029001 0099  <x" + kBlankTail},
        {"rule_and_severity_wider_than_their_columns", kLine, 3, kTerms, 1234567, 12345,
         "00000003 " + kId + " 006 TERMS    1234567 12345  <x" + kBlankTail},
        {"negative_severity_prints_its_32_bit_pattern", kLine, 3, kTerms, 29001, -1,
         "00000003 " + kId + " 006 TERMS    029001 4294967295  <x" + kBlankTail},
        {"data_cut_to_127_characters", "71040,0001,A,ABC1234567890,C1," + long_value, 9, kTerms,
         29001, 98,
         "00000009 " + kId + " 006 TERMS    029001 0098  <" + std::string(127, 'y') +
             kBlankTail},
        {"short_id_padded", "71040,0001,A,Z9,C1,x", 1, kTerms, 29001, 99,
         "00000001 Z9               006 TERMS    029001 0099  <x" + kBlankTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_standard_line(c.line, c.number, c.index, c.r, c.s, c.want);
    }
}

TEST_F(ReportFieldTest, VerboseLineForAFieldThatBrokeNothing) {
    settings.verbose = true;
    expect_standard_line(kLine, 2, kTerms, 0, 0,
                         "00000002 " + kId + " 006 TERMS    000000 0000  <x" + kBlankTail);
    // With -x the not-found text of rule 0 fills the error text column.
    settings.error_texts = true;
    expect_standard_line(kLine, 2, kTerms, 0, 0,
                         "00000002 " + kId + " 006 TERMS    000000 0000 No error for 00000000" +
                             std::string(11, ' ') + " <x" + kBlankTail);
}

TEST_F(ReportFieldTest, OwnColumnsOfARecordThatHasThem) {
    record.own_columns = 1;  // Ownstu and OwnPsd: INSTID here
    expect_standard_line(kLine, 4, kTerms, 29001, 99,
                         "00000004 " + kId + " 006 TERMS    029001 0099  <x>        0001        0001\r\n");
    record.own_columns = 0;
}

TEST_F(ReportFieldTest, LongFieldNameWidensItsColumn) {
    std::vector<FLD> fields(saved_table_, saved_table_ + record.field_count);
    std::strcpy(fields[kTerms].name, "TERMSLONGNAME");
    record.field_table = fields.data();
    expect_standard_line(kLine, 5, kTerms, 29001, 99,
                         "00000005 " + kId + " 006 TERMSLONGNAME 029001 0099  <x" + kBlankTail);
    record.field_table = saved_table_;
    // Back on the record's own table its own name is shown again.
    expect_standard_line(kLine, 5, kTerms, 29001, 99,
                         "00000005 " + kId + " 006 TERMS    029001 0099  <x" + kBlankTail);
}

TEST_F(ReportFieldTest, OneRuleFromAnotherFieldOrWithAnotherSeverity) {
    // A rule table of one row, rule 29001 of TERMS, reported in turn by
    // TERMS and by STAFFID and with other severities: each line shows the
    // field and severity of its own report, in the standard line and on the
    // database report line.
    RuleEntry table[] = {rule_row(kTerms, 29001, 99, "English text")};
    const RuleEntry* const saved_rules = record.rule_table;
    const int32_t saved_count = record.rule_count;
    record.rule_table = table;
    record.rule_count = 1;
    constexpr int kStaffid = 3;
    const std::string staffid = "ABC1234567890";
    struct Case {
        int index;
        int s;
        std::string columns;     // "%03u %-8s %06u %04u "
        std::string db_columns;  // "%03u%-8s%06u%04u"
    } cases[] = {
        {kTerms, 99, "006 TERMS    029001 0099 ", "006TERMS   0290010099"},
        {kStaffid, 99, "004 STAFFID  029001 0099 ", "004STAFFID 0290010099"},
        {kStaffid, 98, "004 STAFFID  029001 0098 ", "004STAFFID 0290010098"},
        {kTerms, 98, "006 TERMS    029001 0098 ", "006TERMS   0290010098"},
        {kTerms, 99, "006 TERMS    029001 0099 ", "006TERMS   0290010099"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        const std::string data = c.index == kTerms ? "x" : staffid;
        expect_standard_line(kLine, 3, c.index, 29001, c.s,
                             "00000003 " + kId + " " + c.columns + " <" + data + kBlankTail);
    }
    settings.database_mode = true;
    settings.error_texts = true;  // no store: empty texts
    settings.batch_number = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db_columns);
        const std::string data = c.index == kTerms ? "x" : staffid;
        const Written got = report(kLine, 3, c.index, 29001, c.s, false);
        EXPECT_EQ(got.report, "00000000007" "00000000003" + kId + c.db_columns + data +
                                  std::string(40 - data.size(), ' ') + "\n");
        EXPECT_EQ(got.errors, "00000003 " + kId + " " + c.columns + " <" + data + kBlankTail);
    }
    record.rule_table = saved_rules;
    record.rule_count = saved_count;
}

TEST_F(ReportFieldTest, DatabaseInputAndRawLayouts) {
    // L2 (-h) right-aligns the data in 100 characters; L3 (-r) has the record
    // number after the ID and one blank on either side of the Ownstu value.
    const std::string long_value(127, 'y');
    const std::string l3_blank_tail = "> " "    " " " "    " "\r\n";
    struct Case {
        const char* name;
        bool h;
        int own_columns;
        std::string line;
        std::string want;
    } cases[] = {
        {"l2_data_right_aligned", true, 0, kLine,
         "00000007 " + kId + " 006 TERMS    029001 0099  <" + std::string(99, ' ') + "x" +
             kBlankTail},
        {"l2_data_longer_than_100", true, 0, "71040,0001,A,ABC1234567890,C1," + long_value,
         "00000007 " + kId + " 006 TERMS    029001 0099  <" + long_value + kBlankTail},
        {"l3_record_number_and_single_blanks", false, 0, kLine,
         "00000007 " + kId + " 40 006 TERMS    029001 0099  <x" + l3_blank_tail},
        {"l3_own_columns", false, 1, kLine,
         "00000007 " + kId + " 40 006 TERMS    029001 0099  <x> 0001 0001\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.database_input_report = c.h;
        settings.raw_output = !c.h;
        record.own_columns = c.own_columns;
        expect_standard_line(c.line, 7, kTerms, 29001, 99, c.want);
    }
    record.own_columns = 0;
}

TEST_F(ReportFieldTest, EnglishTextLayouts) {
    // -uf pads the bracketed data to 40 and the English text to 500; -uc
    // puts them in double quotes.  Data of 42 characters or more shows its
    // first 41 and "...".  A record with own columns adds the Ownstu and
    // OwnPsd columns (INSTID here), "%-20s" in the fixed form, and widens the
    // data column to 46.
    const std::string terms_text = "Terms must be 1 or 2";
    const std::string long_text(505, 'e');
    const std::string long_line = "71040,0001,A,ABC1234567890,C1," + std::string(42, 'y');
    const std::string cut_data = "<" + std::string(41, 'y') + "...>";
    const std::string own_20 = "0001" + std::string(16, ' ');
    struct Case {
        const char* name;
        OutputFormat format;
        int own_columns;
        std::string line;
        std::string english;
        std::string want;
    } cases[] = {
        {"fixed_columns", kOutputFixed, 0, kLine, terms_text,
         "00000007 " + kId + " 006 TERMS    029001 0099 <x>" + std::string(37, ' ') + " " +
             terms_text + std::string(480, ' ') + "\r\n"},
        {"fixed_columns_wider_than_their_width", kOutputFixed, 0, long_line, long_text,
         "00000007 " + kId + " 006 TERMS    029001 0099 " + cut_data + " " + long_text + "\r\n"},
        {"comma_separated", kOutputComma, 0, kLine, terms_text,
         "00000007,\"ABC1234567890\",006,TERMS,029001,0099,\"<x>\",\"" + terms_text + "\"\r\n"},
        {"comma_separated_cut_data", kOutputComma, 0, long_line, "",
         "00000007,\"ABC1234567890\",006,TERMS,029001,0099,\"" + cut_data + "\",\"\"\r\n"},
        {"fixed_columns_with_own_columns", kOutputFixed, 1, kLine, terms_text,
         "00000007 " + kId + " " + own_20 + " " + own_20 + " 006 TERMS    029001 0099 <x>" +
             std::string(43, ' ') + " " + terms_text + std::string(480, ' ') + "\r\n"},
        {"comma_separated_with_own_columns", kOutputComma, 1, kLine, terms_text,
         "00000007,\"ABC1234567890\",\"0001\",\"0001\",006,TERMS,029001,0099,\"<x>\",\"" + terms_text +
             "\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.output_format = c.format;
        record.own_columns = c.own_columns;
        std::strcpy(run.english_text, c.english.c_str());
        expect_standard_line(c.line, 7, kTerms, 29001, 99, c.want);
    }
    record.own_columns = 0;
}

TEST_F(ReportFieldTest, LineLongerThanAWritersRoom) {
    // Fixed-length input with TERMS widened to 2,000 characters: its data
    // column alone is longer than the room a line writer takes at a time.
    std::vector<FLD> fields(saved_table_, saved_table_ + record.field_count);
    fields[kTerms].width = 2000;
    record.field_table = fields.data();
    settings.input_type = kFixedLength;
    const std::string data(2000, 'z');
    const std::string line = "710400001AABC1234567890C1" + std::string(18, ' ') + data;
    expect_standard_line(line, 7, kTerms, 29001, 99,
                         "00000007 " + kId + " 006 TERMS    029001 0099  <" + data + kBlankTail);
    settings.database_input_report = true;  // L2: the data wider than its 100 columns
    expect_standard_line(line, 7, kTerms, 29001, 99,
                         "00000007 " + kId + " 006 TERMS    029001 0099  <" + data + kBlankTail);
    record.field_table = saved_table_;
}

TEST_F(ReportFieldTest, LineFeedsInTheColumnsAreWrittenAsCrLf) {
    // A store of one text, 29001, that holds a line feed.
    std::string store("\0\0\0\1\0\0\x71\x49", 8);  // count 1, rule 29001 = 0x7149
    std::string text = "two\nlines";
    text.resize(32, '\0');
    std::ofstream("71040.bin", std::ios::binary) << store + text;
    settings.error_texts = true;
    testing::internal::CaptureStdout();
    open_error_text_store();
    out_flush(out_stdout);
    testing::internal::GetCapturedStdout();
    expect_standard_line(kLine, 6, kTerms, 29001, 99,
                         "00000006 " + kId + " 006 TERMS    029001 0099 two\r\nlines <x" +
                             kBlankTail);
    // Line feeds in the columns taken from the line, short and long.
    settings.error_texts = false;
    const std::string long_data = std::string(20, 'd') + "\n" + std::string(5, 'd');
    expect_standard_line("71040,0001,A,AB\nC,C1,x\ny", 6, kTerms, 29001, 99,
                         "00000006 AB\r\nC" + std::string(12, ' ') +
                             " 006 TERMS    029001 0099  <x\r\ny" + kBlankTail);
    expect_standard_line("71040,0001,A,ABC1234567890,C1," + long_data, 6, kTerms, 29001, 99,
                         "00000006 " + kId + " 006 TERMS    029001 0099  <" +
                             std::string(20, 'd') + "\r\n" + std::string(5, 'd') + kBlankTail);
}

TEST_F(ReportFieldTest, DatabaseModeLines) {
    settings.database_mode = true;
    settings.error_texts = true;  // forced on in database mode; no store: empty texts
    settings.batch_number = 7;
    const std::string l1_terms = "00000012 " + kId + " 006 TERMS    029001 0099  <x" + kBlankTail;
    const std::string long_value(45, 'q');
    struct Case {
        const char* name;
        std::string line;
        int s;
        Written want;
    } cases[] = {
        {"error_to_the_errors_file", kLine, 99,
         {"00000000007" "00000000012" + kId + "006TERMS   0290010099x" + std::string(39, ' ') + "\n",
          l1_terms, ""}},
        {"warning_to_the_warnings_file", kLine, 9,
         {"00000000007" "00000000012" + kId + "006TERMS   0290010009x" + std::string(39, ' ') + "\n",
          "", "00000012 " + kId + " 006 TERMS    029001 0009  <x" + kBlankTail}},
        {"data_longer_than_its_40_columns", "71040,0001,A,ABC1234567890,C1," + long_value, 99,
         {"00000000007" "00000000012" + kId + "006TERMS   0290010099" + long_value + "\n",
          "00000012 " + kId + " 006 TERMS    029001 0099  <" + long_value + kBlankTail,
          ""}},
        // Standard error keeps a plain line feed; the .ERRORS file writes CR LF.
        {"line_feed_in_the_data", "71040,0001,A,ABC1234567890,C1,x\ny", 99,
         {"00000000007" "00000000012" + kId + "006TERMS   0290010099x\ny" + std::string(37, ' ') +
              "\n",
          "00000012 " + kId + " 006 TERMS    029001 0099  <x\r\ny" + kBlankTail, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool plain : {false, true}) {
            SCOPED_TRACE(plain ? "plain" : "buffered");
            Written got = report(c.line, 12, kTerms, 29001, c.s, plain);
            EXPECT_EQ(got.report, c.want.report);
            EXPECT_EQ(got.errors, c.want.errors);
            EXPECT_EQ(got.warnings, c.want.warnings);
        }
    }
}

}  // namespace
