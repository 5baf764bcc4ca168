// Tests of the keyed text files: get_key and set_key, their newest-first
// rewrite, the reading of lines (text mode, pieces of 1023 characters) and
// the files that cannot be opened.
#include "engine/keyed_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Each test runs in a fresh temporary folder.
class KeyedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/keyed_file_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_, old_;
};

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string lookup(const char* section, const char* key, const std::string& file, size_t size = 256) {
    char out[2048];
    int n = get_key(section, key, "<default>", out, size, file);
    EXPECT_EQ(static_cast<size_t>(n), std::string(out).size());
    return out;
}

TEST_F(KeyedFileTest, EachRewriteReversesTheOrderAndPutsTheNewKeyFirst) {
    struct Case {
        const char* name;
        bool file_exists;
    };
    const Case cases[] = {{"missing_file", false}, {"empty_file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("71040.INF");
        if (c.file_exists) write_file("71040.INF", "");
        EXPECT_EQ(set_key("Main", "Version", "2.27", "71040.INF"), 1);
        EXPECT_EQ(read_file("71040.INF"), "[Main]\r\nVersion=2.27\r\n\r\n");
        set_key("Main", "RulesVersion", "1.3", "71040.INF");
        set_key("Main", "DateWritten", "2006-09-29 15:53:16", "71040.INF");
        EXPECT_EQ(read_file("71040.INF"),
                  "[Main]\r\nDateWritten=2006-09-29 15:53:16\r\nVersion=2.27\r\nRulesVersion=1.3\r\n\r\n");
    }
}

TEST_F(KeyedFileTest, RewriteDropsStrayLinesKeepsLetterCaseAndTwiceGoesBack) {
    write_file("c.ctl",
               "; written by hand\r\n"
               "Orphan=before any section\r\n"
               "[Alpha]\r\nA1=1\r\nA2=2\r\nnote without an equals sign\r\n\r\n"
               "[Beta]\r\nB1=x\r\n");
    set_key("BETA", "b1", "y", "c.ctl");
    EXPECT_EQ(read_file("c.ctl"), "[Beta]\r\nB1=y\r\n\r\n[Alpha]\r\nA2=2\r\nA1=1\r\n\r\n");
    set_key("Beta", "B1", "y", "c.ctl");
    EXPECT_EQ(read_file("c.ctl"), "[Alpha]\r\nA1=1\r\nA2=2\r\n\r\n[Beta]\r\nB1=y\r\n\r\n");
    // A new section goes first, ahead of the reversed old ones.
    set_key("Gamma", "G1", "", "c.ctl");
    EXPECT_EQ(read_file("c.ctl"),
              "[Gamma]\r\nG1=\r\n\r\n[Beta]\r\nB1=y\r\n\r\n[Alpha]\r\nA2=2\r\nA1=1\r\n\r\n");
}

TEST_F(KeyedFileTest, DuplicatesAllStayAndTheLastOneInTheFileIsChanged) {
    write_file("d.INF", "[S]\nK=1\nK=2\n[S]\nK=3\n");
    set_key("S", "K", "new", "d.INF");
    EXPECT_EQ(read_file("d.INF"), "[S]\r\nK=new\r\n\r\n[S]\r\nK=2\r\nK=1\r\n\r\n");
}

TEST_F(KeyedFileTest, LookupReadsLinesAsWritten) {
    const std::string long_value(1021, 'x');  // "Z=" and 1021 characters fill one piece
    struct Case {
        const char* name;
        std::string file;
        const char* section;
        const char* key;
        size_t size;
        std::string expected;
    };
    const Case cases[] = {
        {"lower_case_names", "[Main]\r\nExitCode=1\r\n", "main", "exitcode", 256, "1"},
        {"upper_case_names", "[Main]\r\nExitCode=1\r\n", "MAIN", "EXITCODE", 256, "1"},
        {"only_a_to_z_fold", "[Main]\r\nArg[1]=1\r\n", "Main", "Arg{1]", 256, "<default>"},
        {"empty_value", "[Contact]\r\nEmail=\r\n", "Contact", "Email", 256, ""},
        {"two_equals_signs", "[S]\r\nK=a=b\r\n", "S", "K", 256, "a=b"},
        {"blanks_kept", "[S]\r\n K = v \r\n", "S", " K ", 256, " v "},
        {"cut_to_size_less_one", "[S]\r\nK=abcdefgh\r\n", "S", "K", 4, "abc"},
        {"last_line_without_break", "[S]\r\nK=value", "S", "K", 256, "value"},
        // Only the CR right before the LF is dropped; another one is the value's.
        {"second_carriage_return_kept", "[S]\r\nK=v\r\r\n", "S", "K", 256, "v\r"},
        {"missing_key", "[S]\r\nK=v\r\n", "S", "J", 256, "<default>"},
        {"missing_section", "[S]\r\nK=v\r\n", "T", "K", 256, "<default>"},
        {"text_after_bracket_ignored", "[S] old\r\nK=v\r\n", "S", "K", 256, "v"},
        {"key_before_any_section", "K=v\r\n[S]\r\n", "S", "K", 256, "<default>"},
        {"last_of_duplicate_keys", "[S]\nK=1\nK=2\n", "S", "K", 256, "2"},
        // The search finds the last section first and looks only inside it.
        {"last_of_duplicate_sections", "[S]\nK=1\n[s]\nJ=2\n", "S", "K", 256, "<default>"},
        {"ctrl_z_ends_input", "[S]\r\nK=v\r\n\x1a[T]\r\nK=w\r\n", "T", "K", 256, "<default>"},
        {"long_line_first_piece", "[S]\nZ=" + long_value + "K=tail\n", "S", "Z", 2048, long_value},
        {"long_line_second_piece", "[S]\nZ=" + long_value + "K=tail\n", "S", "K", 2048, "tail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("k.INF", c.file);
        EXPECT_EQ(lookup(c.section, c.key, "k.INF", c.size), c.expected);
    }
}

TEST_F(KeyedFileTest, ValuesKeepEveryByteAndLineFeedsAreWrittenAsCrLf) {
    using namespace std::string_literals;
    set_key("S", "K", "a\0b"s, "v.INF");
    EXPECT_EQ(read_file("v.INF"), "[S]\r\nK=a\0b\r\n\r\n"s);
    char out[8];
    EXPECT_EQ(get_key("S", "K", "", out, sizeof out, "v.INF"), 3);
    EXPECT_EQ(std::string(out, 3), "a\0b"s);

    set_key("S", "K", "one\ntwo", "v.INF");
    EXPECT_EQ(read_file("v.INF"), "[S]\r\nK=one\r\ntwo\r\n\r\n");
}

TEST_F(KeyedFileTest, MissingFileIsCreatedEmptyByLookup) {
    EXPECT_EQ(lookup("Main", "ExitCode", "new.INF"), "<default>");
    ASSERT_TRUE(std::filesystem::exists("new.INF"));
    EXPECT_EQ(std::filesystem::file_size("new.INF"), 0u);
}

TEST_F(KeyedFileTest, FileThatCanNeitherBeOpenedNorCreated) {
    std::filesystem::create_directory("folder.INF");
    EXPECT_EQ(lookup("Main", "ExitCode", "folder.INF"), "<default>");
    EXPECT_EQ(set_key("Main", "ExitCode", "1", "folder.INF"), 1);
    EXPECT_TRUE(std::filesystem::is_directory("folder.INF"));

    EXPECT_EQ(set_key("Main", "ExitCode", "1", "no_such_folder/x.INF"), 1);
    EXPECT_EQ(lookup("Main", "ExitCode", "no_such_folder/x.INF"), "<default>");
    EXPECT_FALSE(std::filesystem::exists("no_such_folder"));
}

}  // namespace
