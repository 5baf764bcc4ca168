// Tests of the code lists: the list loader with its messages and figures, the
// lookup line rules (Abbrev names, two-column lines, quotes, lines without
// commas), the lookup directory, the fatal paths, stralloc and TextSet.
#include "engine/lists/code_lists.h"
#include "engine/run/fatal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/reports/output.h"
#include "engine/run/driver.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"

namespace {

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// Lines "P,<code>,x" (CR LF ends) for the codes C0001, C0002 ...: 5 characters,
// so each entry needs 9 bytes.
std::string code_name(int i) {
    char code[16];
    std::snprintf(code, sizeof code, "C%04d", i);
    return code;
}

std::string numbered_codes(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "P," + code_name(i) + ",x\r\n";
    return text;
}

void reset_all_lists() {
    reset_value_list(code_lists.postcode);
    reset_value_list(code_lists.subjcode);
    for (int i = 0; i < record.field_count; ++i) reset_value_list(valid_entries_of(i));
}

const ValueList& field_list(const char* name) {
    for (int i = 0; i < record.field_count; ++i)
        if (std::string(record.field_table[i].name) == name) return valid_entries_of(i);
    ADD_FAILURE() << "no field " << name;
    return valid_entries_of(0);
}

std::vector<std::string> entries_of(const ValueList& list) {
    return std::vector<std::string>(list.entries, list.entries + list.count);
}

std::string finished(const char* what, unsigned entries, unsigned bytes, unsigned reallocations) {
    return "Finished Reading " + std::to_string(entries) + " " + what + ".\n" + what + " need " +
           std::to_string(bytes) + " bytes of memory. " + std::to_string(reallocations) +
           " Reallocations were made\n\n";
}

// Each test runs in <temp>/work, so that "../" is the temporary folder itself.
class CodeListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/code_lists_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directory(root_ / "work");
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(root_ / "work");
        saved_ = settings;
        reset_all_lists();
    }
    void TearDown() override {
        settings = saved_;
        forget_code_file_paths();
        reset_all_lists();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(root_);
    }

    // Runs the loader and returns what it wrote to standard output.
    static std::string load() {
        out_flush(out_stdout);
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        list_loader();
        out_flush(out_stdout);
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }

    std::filesystem::path root_, old_;
    Settings saved_;
};

TEST_F(CodeListsTest, LoaderMessagesInOrderWithTheirFigures) {
    write_file("postcode.csv", "");
    write_file("subjcode.csv", "S,A1,First\r\nS,B22,Second\r\n");
    write_file("71040va.csv", "TERMS,1,Permanent\r\n");
    std::string expected = std::string("Loading POSTCODEs\n") + finished("POSTCODEs", 0, 0, 0) +
                           "Loading SUBJCODEs\n" + finished("SUBJCODEs", 2, 13, 0) +
                           "Loading Valid Entries\n" + finished("Valid Entries", 1, 5, 0);
    EXPECT_EQ(load(), expected);
    EXPECT_EQ(code_lists.postcode.count, 0u);
    EXPECT_EQ(entries_of(code_lists.subjcode), (std::vector<std::string>{"A1", "B22"}));
    EXPECT_EQ(value_list_contains(code_lists.subjcode, "B22"), 1);
    EXPECT_EQ(value_list_contains(code_lists.subjcode, "b22"), 0);
    EXPECT_EQ(value_list_contains(code_lists.postcode, ""), 0);
}

TEST_F(CodeListsTest, ReallocationsAndCapacityFollowTheAllocationStep) {
    struct Case {
        const char* name;
        uint32_t step;
        int entries;
        unsigned reallocations;
        uint32_t capacity;
    };
    const Case cases[] = {
        {"default_128_entries_no_growth", 128, 128, 0, 128},
        {"default_129th_entry_grows", 128, 129, 1, 256},
        {"default_300_entries_grow_twice", 128, 300, 2, 384},
        {"a10_25_entries", 10, 25, 2, 30},
        {"a1_3_entries", 1, 3, 2, 3},
        // Only the figures use the step: a huge one allocates nothing extra.
        {"a4294967295_300_entries", 4294967295u, 300, 0, 4294967295u},
    };
    write_file("subjcode.csv", "");
    write_file("71040va.csv", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_lists();
        settings.allocation_step = c.step;
        write_file("postcode.csv", numbered_codes(c.entries));
        std::string out = load();
        std::string expected = finished("POSTCODEs", c.entries, 9 * c.entries, c.reallocations);
        EXPECT_NE(out.find(expected), std::string::npos) << out;
        EXPECT_EQ(code_lists.postcode.count, static_cast<uint32_t>(c.entries));
        EXPECT_EQ(code_lists.postcode.capacity, c.capacity);
        // (Lines of 11 bytes: the entries outgrow the array sized from the
        // file's length, which then grows the usual way.)
        std::vector<std::string> codes;
        for (int i = 1; i <= c.entries; ++i) codes.push_back(code_name(i));
        EXPECT_EQ(entries_of(code_lists.postcode), codes);
        EXPECT_EQ(value_list_contains(code_lists.postcode, "C0001"), 1);
    }
}

TEST_F(CodeListsTest, ValidEntriesGoToTheNamedFieldsList) {
    write_file("postcode.csv", "");
    write_file("subjcode.csv", "");
    write_file("71040va.csv",
               "TERMS,1,Permanent\r\n"
               "TERMS,2\r\n"                      // two columns: the Code keeps the line feed
               "TERMSX,3,Other\r\n"               // no such field: the first field's list
               "\"GRADE\",\"A1\",\"Grade A1\"\r\n"  // quoted columns
               "no comma at all\r\n"              // adds nothing, not counted
               "\r\n"
               "\"CONTID,4\"\r\n"                 // a comma inside quotes still counts; no Code column
               "CAMPID,\xE9,byte above 127\r\n"
               "CAMPID,5,last line without line end");
    std::string out = load();
    // Entries "1", "2\n", "3", "A1", "", "\xE9", "5":
    // (1+4)+(2+4)+(1+4)+(2+4)+(0+4)+(1+4)+(1+4) = 36 bytes.
    EXPECT_NE(out.find(finished("Valid Entries", 7, 36, 0)), std::string::npos) << out;

    EXPECT_EQ(entries_of(field_list("TERMS")), (std::vector<std::string>{"1", "2\n"}));
    EXPECT_EQ(value_list_contains(field_list("TERMS"), "1"), 1);
    EXPECT_EQ(value_list_contains(field_list("TERMS"), "2"), 0);
    EXPECT_EQ(entries_of(field_list("RECID")), (std::vector<std::string>{"3", ""}));
    EXPECT_EQ(entries_of(field_list("GRADE")), (std::vector<std::string>{"A1"}));
    EXPECT_EQ(entries_of(field_list("CAMPID")), (std::vector<std::string>{"\xE9", "5"}));
    EXPECT_EQ(field_list("CONTID").count, 0u);

    // The character set of a list: every byte of every entry.
    auto has = [](const char* field, unsigned char c) {
        return (field_list(field).chars[c >> 6] >> (c & 63)) & 1;
    };
    EXPECT_EQ(has("TERMS", '1'), 1u);
    EXPECT_EQ(has("TERMS", '\n'), 1u);
    EXPECT_EQ(has("TERMS", '3'), 0u);
    EXPECT_EQ(has("GRADE", 'A'), 1u);
    EXPECT_EQ(has("GRADE", 'a'), 0u);
    EXPECT_EQ(has("CAMPID", 0xE9), 1u);
    EXPECT_EQ(has("CAMPID", 0xE9 - 64), 0u);
}

TEST_F(CodeListsTest, LookupDirectoryIsAPlainPrefixForTheCodeFilesOnly) {
    struct Case {
        const char* name;
        const char* directory;  // nullptr: the default "../"
        const char* path;       // where subjcode.csv's entries come from
    };
    const Case cases[] = {
        {"default_parent_folder", nullptr, "../subjcode.csv"},
        {"pcodes_without_separator", "codes", "codessubjcode.csv"},
        {"pcodes_with_separator", "codes/", "codes/subjcode.csv"},
    };
    std::filesystem::create_directory("codes");
    write_file("71040va.csv", "");
    write_file("../postcode.csv", "P,AB1 0AA,\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_lists();
        settings.lookup_directory = c.directory ? c.directory : "../";
        write_file(c.path, "S,X100,Physics\r\n");
        if (c.directory) write_file(std::string(c.directory) + "postcode.csv", "P,AB1 0AA,\r\n");
        load();
        EXPECT_EQ(entries_of(code_lists.subjcode), (std::vector<std::string>{"X100"}));
        EXPECT_EQ(entries_of(code_lists.postcode), (std::vector<std::string>{"AB1 0AA"}));
        std::filesystem::remove(c.path);
    }
    // The working folder comes first.
    reset_all_lists();
    settings.lookup_directory = "../";
    write_file("../subjcode.csv", "S,PARENT,\r\n");
    write_file("subjcode.csv", "S,HERE,\r\n");
    load();
    EXPECT_EQ(entries_of(code_lists.subjcode), (std::vector<std::string>{"HERE"}));
}

// The names of the code files are chosen before the run makes its outputs:
// a postcode.csv that appears in the working folder afterwards (an -o file of
// that name) is not read in place of the one in the lookup folder.
TEST_F(CodeListsTest, CodeFilesChosenBeforeTheOutputsAreMade) {
    write_file("71040va.csv", "");
    write_file("subjcode.csv", "S,HERE,\r\n");
    write_file("../postcode.csv", "P,PARENT,\r\n");
    choose_code_file_paths();
    EXPECT_EQ(code_file_path("postcode.csv"), "../postcode.csv");
    EXPECT_EQ(code_file_path("subjcode.csv"), "subjcode.csv");
    write_file("postcode.csv", "");
    load();
    EXPECT_EQ(entries_of(code_lists.postcode), (std::vector<std::string>{"PARENT"}));
    EXPECT_EQ(entries_of(code_lists.subjcode), (std::vector<std::string>{"HERE"}));
}

// Lookup lines where cutting lines in the reader's block could go wrong, with
// the SUBJCODE entries worked out by hand: the file is read as text (a CR
// before a line feed dropped, Ctrl-Z ends it) in pieces of 4094 characters,
// a piece's text ends at a NUL, and the Code column runs from the first comma
// to the second or to the piece's end, line feed included.
TEST_F(CodeListsTest, AwkwardLookupLines) {
    using namespace std::string_literals;
    const std::string x4091(4091, 'x');
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"cr_cr_lf_keeps_one_cr", "S,B\r\r\nS,C,d\r\r\n", {"B\r\n", "C"}},
        {"lone_cr_is_text", "S,B\rC,d\n", {"B\rC"}},
        {"two_columns_lf_and_crlf", "S,B\nS,C\r\n", {"B\n", "C\n"}},
        {"no_final_line_feed", "S,A,x\nS,B", {"A", "B"}},
        {"ctrl_z_mid_line", "S,A,x\nS,B\x1a" "C,x\nS,D,x\n", {"A", "B"}},
        {"nul_ends_the_text", "S,A\0,x\nS\0,B,x\nS,C,x\n"s, {"A", "C"}},
        {"quotes", "S,\"A,1\",x\n\"S\",B\n", {"A,1", "B\n"}},
        {"empty_code_and_no_comma", "S,,x\nnothing\n\n,\n", {"", "\n"}},
        // "S," and 4091 characters and LF: one piece of 4094.
        {"line_of_one_piece", "S," + x4091 + "\nS,E,x\n", {x4091 + "\n", "E"}},
        {"line_of_one_piece_crlf", "S," + x4091 + "\r\nS,E,x\n", {x4091 + "\n", "E"}},
        // 4095 characters with the LF: a piece of 4094 and then "\n" alone.
        {"line_one_longer", "S," + x4091 + "y\nS,E,x\n", {x4091 + "y", "E"}},
        {"line_one_longer_crlf", "S," + x4091 + "y\r\nS,E,x\n", {x4091 + "y", "E"}},
        // The second piece of a long line is a line of its own.
        {"second_piece_has_a_comma", "S," + x4091 + "yz,Q,r\n", {x4091 + "y", "Q"}},
    };
    write_file("postcode.csv", "");
    write_file("71040va.csv", "");
    for (const Case& c : cases) {
        for (bool in_place : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (in_place ? " in place" : " one piece at a time"));
            reset_all_lists();
            lookup_lines_in_place = in_place;
            write_file("subjcode.csv", c.file);
            load();
            EXPECT_EQ(entries_of(code_lists.subjcode), c.want);
        }
    }
    lookup_lines_in_place = true;
}

// Cutting lines in the reader's block gives what cutting every piece gives:
// the same messages and figures, the same entries in every list, and the
// same answers.  Random files of short lines from a few awkward bytes, for
// each lookup file, and a file whose lines run across the 1 MiB read blocks;
// some at diagnostic level 9, where stralloc prints every entry.
TEST_F(CodeListsTest, LinesCutInPlaceAsOnePieceAtATime) {
    std::mt19937 random(99);
    const std::string bytes("TERMSP,,,AB\r\n\n\"\0\x1a", 15);
    std::vector<std::string> files;
    for (int i = 0; i < 300; ++i) {
        std::string file(random() % 200, ' ');
        for (char& c : file) c = bytes[random() % (i % 3 ? bytes.size() - 3 : bytes.size())];
        files.push_back(file);
    }
    std::string big;
    for (int i = 0; big.size() < (3u << 20); ++i)
        big += "PC," + code_name(i % 10000) + (i % 7 ? ",somewhere\r\n" : i % 2 ? "\r\n" : "\n");
    files.push_back(big);

    struct Loaded {
        std::string out;
        std::vector<std::vector<std::string>> lists;
    };
    auto load_with = [&](bool in_place) {
        reset_all_lists();
        lookup_lines_in_place = in_place;
        Loaded got{load(), {entries_of(code_lists.postcode), entries_of(code_lists.subjcode)}};
        for (int i = 0; i < record.field_count; ++i) got.lists.push_back(entries_of(valid_entries_of(i)));
        return got;
    };
    for (const char* name : {"postcode.csv", "subjcode.csv", "71040va.csv"}) {
        for (const char* other : {"postcode.csv", "subjcode.csv", "71040va.csv"}) write_file(other, "");
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(std::string(name) + " file " + std::to_string(i));
            write_file(name, files[i]);
            // At diagnostic level 9 every entry's pool copy prints a line.
            settings.diagnostic_level = i % 10 == 0 ? 9 : 0;
            const Loaded plain = load_with(false);
            const Loaded in_place = load_with(true);
            ASSERT_EQ(in_place.out, plain.out);
            ASSERT_EQ(in_place.lists, plain.lists);
            for (const char* query : {"P", "AB", "AB\n", "", "C0001", " "})
                ASSERT_EQ(value_list_contains(code_lists.subjcode, query),
                          std::count(plain.lists[1].begin(), plain.lists[1].end(), query) > 0);
        }
    }
    lookup_lines_in_place = true;
}

using CodeListsDeathTest = CodeListsTest;

TEST_F(CodeListsTest, MissingOrUnreadableFilesAreFailuresOfTheLoad) {
    enum Broken { kMissing, kFolder, kOnlyInParent };
    struct Case {
        const char* name;
        const char* file;
        Broken broken;
        Failure failure;
        const char* message;
    };
    const Case cases[] = {
        {"subjcode_missing", "subjcode.csv", kMissing, kLookupFileNotOpened, "Can't open: subjcode.csv"},
        {"postcode_is_a_folder", "postcode.csv", kFolder, kLookupFileNotRead, "Can't read: postcode.csv"},
        {"valid_entries_only_in_parent", "71040va.csv", kOnlyInParent, kLookupFileNotOpened,
         "Can't open: 71040va.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"postcode.csv", "subjcode.csv", "71040va.csv"}) {
            std::filesystem::remove_all(name);
            std::filesystem::remove_all(std::string("../") + name);
            write_file(name, "A,B,C\r\n");
        }
        std::filesystem::remove(c.file);
        if (c.broken == kFolder) std::filesystem::create_directory(c.file);
        if (c.broken == kOnlyInParent) write_file(std::string("../") + c.file, "A,B,C\r\n");
        start_failures();
        load();
        EXPECT_EQ(run_failure(), c.failure);
        EXPECT_EQ(failure_message(), c.message);
        // A lookup file ends the run with IERR_FINPUT, told only outside database mode.
        EXPECT_EQ(failure_row(c.failure).code, IERR_FINPUT);
        EXPECT_FALSE(failure_row(c.failure).said_in_database_mode);
    }
    start_failures();
}

TEST_F(CodeListsTest, StrallocKeepsEveryTextWholeAndPrintsAtLevelNine) {
    std::vector<std::pair<const char*, std::string>> kept;
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {  // several pool blocks' worth
        std::string text(random() % 2000, static_cast<char>('a' + i % 26));
        kept.emplace_back(stralloc(text, diagnostic_print), text);
    }
    std::string huge(3u << 20, 'Z');  // longer than any pool block
    kept.emplace_back(stralloc(huge, diagnostic_print), huge);
    kept.emplace_back(stralloc("", diagnostic_print), "");
    for (const auto& [copy, text] : kept) ASSERT_EQ(std::string(copy), text);

    for (uint32_t level : {8u, 9u}) {
        SCOPED_TRACE(level);
        settings.diagnostic_level = level;
        out_flush(out_stdout);
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        stralloc("AB1 0AA", diagnostic_print);
        out_flush(out_stdout);
        std::fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), level == 9 ? "stralloc: AB1 0AA\n" : "");
    }
}

// The set answers exactly as a linear search of the added texts, whether the
// texts are added one by one or all at once.  A small alphabet gives many
// texts that repeat, share prefixes or differ in one byte.
TEST(TextSetTest, AnswersAsALinearSearch) {
    std::mt19937 random(12345);
    const char alphabet[] = "AB1 ";
    auto random_text = [&] {
        std::string text(random() % 12, ' ');
        for (char& c : text) c = alphabet[random() % 4];
        return text;
    };
    std::vector<std::string> added;
    std::vector<const char*> copies;
    for (int i = 0; i < 6000; ++i) {
        added.push_back(random_text());
        copies.push_back(stralloc(added.back(), diagnostic_print));
    }
    // A text that lives outside the pool (a compiled-in code) is found too.
    static const char compiled[] = "ZZ9";
    added.push_back(compiled);
    copies.push_back(compiled);
    std::vector<std::string> queries;
    for (int i = 0; i < 5000; ++i) queries.push_back(i % 2 ? random_text() : added[random() % added.size()]);
    queries.insert(queries.end(), {"ZZ", "ZZ9 ", "ZZ9"});

    for (bool all_at_once : {false, true}) {
        SCOPED_TRACE(all_at_once ? "all_at_once" : "one_by_one");
        TextSet* set = text_set_new();
        ASSERT_NE(set, nullptr);
        if (all_at_once) {
            ASSERT_EQ(text_set_insert_all(set, copies.data(), static_cast<uint32_t>(copies.size())), 1);
        } else {
            for (const char* copy : copies) text_set_add(set, copy, static_cast<uint32_t>(std::strlen(copy)));
        }
        for (const std::string& query : queries) {
            int linear = 0;
            for (const std::string& text : added)
                if (text == query) linear = 1;
            ASSERT_EQ(text_set_contains(set, query), linear) << '"' << query << '"';
        }
        text_set_free(set);
    }
}

// Texts of one and two bytes are answered from their own bit table: a set
// without any, one with a few, and texts that differ only in length or order.
TEST(TextSetTest, OneAndTwoByteTexts) {
    struct Case {
        std::vector<std::string> added;
        std::vector<std::pair<std::string, int>> queries;
    };
    const Case cases[] = {
        {{"ABC", "LONGER TEXT"}, {{"A", 0}, {"AB", 0}, {"ABC", 1}, {"", 0}}},
        {{"A", "1B", "ZZZ"}, {{"A", 1}, {"1B", 1}, {"B1", 0}, {"1", 0}, {"B", 0}, {"AA", 0}, {"ZZ", 0}, {"ZZZ", 1}}},
        {{"\x7f", "\xff\xfe", ""}, {{"\x7f", 1}, {"\xff\xfe", 1}, {"\xfe\xff", 0}, {"\xff", 0}, {"", 1}}},
    };
    for (const Case& c : cases) {
        TextSet* set = text_set_new();
        ASSERT_NE(set, nullptr);
        for (const std::string& text : c.added)
            text_set_add(set, stralloc(text, diagnostic_print), static_cast<uint32_t>(text.size()));
        for (const auto& [query, expected] : c.queries) EXPECT_EQ(text_set_contains(set, query), expected) << query;
        text_set_free(set);
    }
}

}  // namespace
