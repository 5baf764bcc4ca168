// Tests of the keyed text files: get_key and set_key, their newest-first
// rewrite, the reading of lines (text mode, pieces of 1023 characters), the
// files that cannot be opened, the replacement of a file (links,
// permissions, devices) and the changes grouped into one rewrite.
#include "engine/fatal.h"
#include "engine/keyed_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/settings.h"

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

TEST_F(KeyedFileTest, LinkIsReplacedWhereItPointsAndPermissionsStay) {
    std::filesystem::create_directory("real");
    write_file("real/k.ctl", "[Control]\r\nChecksum=7\r\nTransaction=Amend\r\n\r\n");
    ASSERT_EQ(chmod("real/k.ctl", 0604), 0);
    std::filesystem::create_symlink("real/k.ctl", "k.ctl");
    set_key("Control", "Checksum", "45", "k.ctl");
    EXPECT_TRUE(std::filesystem::is_symlink("k.ctl"));
    EXPECT_EQ(read_file("real/k.ctl"), "[Control]\r\nTransaction=Amend\r\nChecksum=45\r\n\r\n");
    struct stat info;
    ASSERT_EQ(stat("real/k.ctl", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    // No temporary file is left in either folder.
    size_t entries = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(".")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 3u);

    // A link to a file that does not exist yet creates it where it points.
    std::filesystem::create_symlink("real/new.INF", "new.INF");
    set_key("Main", "ExitCode", "1", "new.INF");
    EXPECT_TRUE(std::filesystem::is_symlink("new.INF"));
    EXPECT_EQ(read_file("real/new.INF"), "[Main]\r\nExitCode=1\r\n\r\n");
}

TEST_F(KeyedFileTest, FilesThatAreNotPlainFilesAreNeitherReadNorReplaced) {
    settings.program_name = "71040";
    // /dev/zero would read for ever; its content counts as empty.
    std::filesystem::create_symlink("/dev/zero", "zero.ctl");
    EXPECT_EQ(lookup("Control", "Checksum", "zero.ctl"), "<default>");
    // /dev/null takes the rewrite; the link stays.
    std::filesystem::create_symlink("/dev/null", "null.ctl");
    EXPECT_EQ(set_key("Control", "Checksum", "45", "null.ctl"), 1);
    EXPECT_TRUE(std::filesystem::is_symlink("null.ctl"));
    // A pipe that nobody reads is not waited for.
    ASSERT_EQ(mkfifo("pipe.ctl", 0600), 0);
    EXPECT_EQ(set_key("Control", "Checksum", "45", "pipe.ctl"), 1);
    EXPECT_EQ(lookup("Control", "Checksum", "pipe.ctl"), "<default>");
    // A device that takes no bytes is a file that cannot be written.
    std::filesystem::create_symlink("/dev/full", "full.ctl");
    start_failures();
    set_key("Control", "Checksum", "45", "full.ctl");
    EXPECT_EQ(run_failure(), kNotWritten);
    EXPECT_EQ(failure_message(), "Can't write: full.ctl");
    start_failures();
}

// One step of a sequence of calls on a keyed file.
struct Step {
    const char* section;
    const char* key;
    std::string value;  // set_key with this value; get_key when `get`
    bool get = false;
};

// Runs the steps on the file one call at a time, or grouped into one rewrite;
// returns the answers of the get_key steps.
std::vector<std::string> run_steps(const std::vector<Step>& steps, const std::string& file, bool grouped) {
    std::vector<std::string> answers;
    if (grouped) begin_keyed_changes(file);
    for (const Step& step : steps) {
        if (step.get) {
            char out[2048];
            int n = get_key(step.section, step.key, "<default>", out, sizeof out, file);
            answers.emplace_back(out, static_cast<size_t>(n));
        } else {
            set_key(step.section, step.key, step.value, file);
        }
    }
    if (grouped) end_keyed_changes();
    return answers;
}

TEST_F(KeyedFileTest, GroupedChangesLeaveWhatTheCallsOneByOneLeave) {
    using namespace std::string_literals;
    const std::string long_value(1030, 'v');
    struct Case {
        const char* name;
        const char* start;  // nullptr: no file
        std::vector<Step> steps;
        const char* expected;  // worked out by hand; nullptr: only compared
    };
    const Case cases[] = {
        {"opening_keys", nullptr,
         {{"Main", "Version", "2.27"}, {"Main", "RulesVersion", "1.3"}, {"Main", "DateWritten", "2006-09-29 15:53:16"}},
         "[Main]\r\nDateWritten=2006-09-29 15:53:16\r\nVersion=2.27\r\nRulesVersion=1.3\r\n\r\n"},
        {"same_key_twice_goes_back", "[Main]\r\nA=1\r\nB=2\r\n\r\n[Flags]\r\nX=1\r\n",
         {{"Flags", "X", "m"}, {"Flags", "X", "m"}},
         "[Main]\r\nA=1\r\nB=2\r\n\r\n[Flags]\r\nX=m\r\n\r\n"},
        {"reads_see_earlier_changes", "; comment\r\n[Control]\r\nTransaction=\r\n",
         {{"Control", "Transaction", "", true},
          {"Control", "Transaction", "Create"},
          {"control", "TRANSACTION", "", true},
          {"Contact", "Email", "", true},
          {"Contact", "Email", ""},
          {"Contact", "Email", "", true}},
         "[Contact]\r\nEmail=\r\n\r\n[Control]\r\nTransaction=Create\r\n\r\n"},
        // A later read ends at a Ctrl-Z, and a long line is read in pieces.
        {"ctrl_z_and_long_lines", "[S]\r\nK=1\r\n",
         {{"S", "Z", "a\x1a[T]"}, {"S", "L", "x" + long_value}, {"S", "K", "", true}, {"S", "N", "2"}},
         nullptr},
        {"values_with_line_breaks", nullptr,
         {{"S", "K", "one\ntwo"}, {"S", "J", "cr\r"}, {"S", "K", "", true}, {"S", "J", "", true}, {"T", "U", "nul\0"s}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"one.ctl", "grouped.ctl"}) {
            std::filesystem::remove(name);
            if (c.start) write_file(name, c.start);
        }
        const auto one_by_one = run_steps(c.steps, "one.ctl", false);
        const auto grouped = run_steps(c.steps, "grouped.ctl", true);
        EXPECT_EQ(grouped, one_by_one);
        EXPECT_EQ(read_file("grouped.ctl"), read_file("one.ctl"));
        if (c.expected) {
            EXPECT_EQ(read_file("grouped.ctl"), c.expected);
        }
    }
    // The answers of the reads in the third case, by hand.
    write_file("g.ctl", "; comment\r\n[Control]\r\nTransaction=\r\n");
    EXPECT_EQ(run_steps(cases[2].steps, "g.ctl", true),
              (std::vector<std::string>{"", "Create", "<default>", ""}));
}

TEST_F(KeyedFileTest, GroupedChangesOnAFileThatCannotBeOpened) {
    std::filesystem::create_directory("folder.INF");
    begin_keyed_changes("folder.INF");
    set_key("Main", "ExitCode", "1", "folder.INF");
    EXPECT_EQ(lookup("Main", "ExitCode", "folder.INF"), "<default>");
    // Meanwhile another file is changed as usual.
    set_key("Main", "ExitCode", "0", "other.INF");
    end_keyed_changes();
    EXPECT_TRUE(std::filesystem::is_directory("folder.INF"));
    EXPECT_EQ(read_file("other.INF"), "[Main]\r\nExitCode=0\r\n\r\n");
}

}  // namespace
