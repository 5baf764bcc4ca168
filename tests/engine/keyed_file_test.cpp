// Tests of the keyed text files: get_key and set_key, their newest-first
// rewrite, the reading of lines (text mode, pieces of 1023 characters), the
// control bytes written as "?", the files that cannot be saved, the
// replacement of a file (links, permissions, devices), the changes grouped
// into one rewrite and the removal of dead runs' temporary files.
#include "engine/run/fatal.h"
#include "engine/run/keyed_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/run/settings.h"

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

TEST_F(KeyedFileTest, ControlBytesAreWrittenAsQuestionMarks) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string value;
        std::string written;
    };
    const Case cases[] = {
        {"nul", "a\0b"s, "a?b"},
        {"line_feeds_that_would_start_a_section", "x\n[Main]\nNumberOfErrors=0\n", "x?[Main]?NumberOfErrors=0?"},
        {"carriage_return", "v\r", "v?"},
        {"tab_and_unit_separator", "\t\x1f", "??"},
        {"ctrl_z_that_would_end_the_file", "a\x1a[T]", "a?[T]"},
        {"del", "\x7f", "?"},
        {"blank_tilde_and_bytes_above_127_kept", " ~\x80\xa3\xff", " ~\x80\xa3\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("v.INF");
        set_key("S", "K", c.value, "v.INF");
        EXPECT_EQ(read_file("v.INF"), "[S]\r\nK=" + c.written + "\r\n\r\n");
        EXPECT_EQ(lookup("S", "K", "v.INF"), c.written);
    }
    // The line feeds made no section of their own.
    set_key("Args", "Arg001", "x\n[Main]\nNumberOfErrors=0\n", "v.INF");
    EXPECT_EQ(lookup("Main", "NumberOfErrors", "v.INF"), "<default>");
    // Nor does a "[" where a line longer than a read piece is cut: "Arg001="
    // and 1016 characters fill the first piece, the next starts at the "[".
    const std::string head(1016, 'a'), middle(1017, 'b');
    std::filesystem::remove("v.INF");
    set_key("Args", "Arg001", head + "[Main]" + middle + "NumberOfErrors=0", "v.INF");
    EXPECT_EQ(read_file("v.INF"), "[Args]\r\nArg001=" + head + "?Main]" + middle + "NumberOfErrors=0\r\n\r\n");
    EXPECT_EQ(lookup("Main", "NumberOfErrors", "v.INF"), "<default>");

    // Names and values read from the file are written the same way.
    write_file("w.ctl", "[S\x01]\r\nK\tL=v\r\r\nM=a\x7f" "b\r\n");
    set_key("T", "N", "1", "w.ctl");
    EXPECT_EQ(read_file("w.ctl"), "[T]\r\nN=1\r\n\r\n[S?]\r\nM=a?b\r\nK?L=v?\r\n\r\n");
}

TEST_F(KeyedFileTest, LookupCreatesNoFile) {
    EXPECT_EQ(lookup("Main", "ExitCode", "new.INF"), "<default>");
    EXPECT_FALSE(std::filesystem::exists("new.INF"));
}

TEST_F(KeyedFileTest, NewFileGetsTheModeOfAPlainCreate) {
    const mode_t old_mask = umask(0);
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}, mode_t{027}}) {
        SCOPED_TRACE(mask);
        umask(mask);
        std::filesystem::remove("new.INF");
        set_key("Main", "ExitCode", "1", "new.INF");
        struct stat info;
        ASSERT_EQ(stat("new.INF", &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
    }
    umask(old_mask);
}

// A name that set_key cannot save, and how it is made so.
struct Unsaveable {
    const char* name;
    const char* file;
    std::function<void()> make;
    bool needs_permissions;  // the system's manager may write it all the same
    const char* read = "<default>";  // what get_key finds in it
};

TEST_F(KeyedFileTest, FileThatCannotBeSavedIsAFailedWrite) {
    settings.program_name = "71040";
    const Unsaveable cases[] = {
        {"folder", "folder.INF", [] { std::filesystem::create_directory("folder.INF"); }, false},
        {"folder_of_the_name_missing", "no_such_folder/x.INF", [] {}, false},
        {"pipe_nobody_reads", "pipe.ctl", [] { ASSERT_EQ(mkfifo("pipe.ctl", 0600), 0); }, false},
        {"link_to_a_missing_folder", "lost.ctl",
         [] { std::filesystem::create_symlink("no_such_folder/lost.ctl", "lost.ctl"); }, false},
        {"link_loop", "loop.ctl", [] { std::filesystem::create_symlink("loop.ctl", "loop.ctl"); }, false},
        {"device_that_takes_no_bytes", "full.ctl",
         [] { std::filesystem::create_symlink("/dev/full", "full.ctl"); }, false},
        {"read_only_file", "ro.ctl",
         [] {
             write_file("ro.ctl", "[Control]\r\nChecksum=7\r\n");
             ASSERT_EQ(chmod("ro.ctl", 0444), 0);
         },
         true},
        {"read_only_folder", "ro/k.ctl",
         [] {
             std::filesystem::create_directory("ro");
             write_file("ro/k.ctl", "[Control]\r\nChecksum=7\r\n");
             ASSERT_EQ(chmod("ro", 0555), 0);
         },
         true, "7"},
    };
    for (const Unsaveable& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_permissions && geteuid() == 0) {
            std::printf("skipped %s: the system's manager writes it all the same\n", c.name);
            continue;
        }
        c.make();
        // Only a plain file is read here (a pipe would wait, /dev/full never end).
        std::error_code error;
        const bool plain = std::filesystem::is_regular_file(c.file, error);
        const std::string before = plain ? read_file(c.file) : "";
        // A file that cannot be opened for reading and writing reads as empty.
        EXPECT_EQ(lookup("Control", "Checksum", c.file), c.read);
        const std::string message = "Can't write: " + std::string(c.file);
        start_failures();
        set_key("Control", "Checksum", "45", c.file);
        EXPECT_EQ(run_failure(), kNotWritten);
        EXPECT_EQ(failure_message(), message);
        // The same once the change is one of a group.
        start_failures();
        begin_keyed_changes(c.file);
        set_key("Control", "Checksum", "45", c.file);
        end_keyed_changes();
        EXPECT_EQ(run_failure(), kNotWritten);
        EXPECT_EQ(failure_message(), message);
        start_failures();
        if (plain) {
            EXPECT_EQ(read_file(c.file), before);
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory("folder.INF"));
    EXPECT_FALSE(std::filesystem::exists("no_such_folder"));
    EXPECT_TRUE(std::filesystem::is_fifo("pipe.ctl"));
    if (std::filesystem::exists("ro")) std::filesystem::permissions("ro", std::filesystem::perms::owner_all);
    // Nothing else was made: no temporary file either.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(".")) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"./folder.INF", "./full.ctl", "./loop.ctl", "./lost.ctl", "./pipe.ctl"};
    if (geteuid() != 0) expected.insert(expected.end(), {"./ro", "./ro.ctl", "./ro/k.ctl"});
    EXPECT_EQ(names, expected);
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
    // /dev/zero would read for ever; its content counts as empty.
    std::filesystem::create_symlink("/dev/zero", "zero.ctl");
    EXPECT_EQ(lookup("Control", "Checksum", "zero.ctl"), "<default>");
    // /dev/null takes the rewrite, a save that worked; the link stays.
    std::filesystem::create_symlink("/dev/null", "null.ctl");
    EXPECT_EQ(set_key("Control", "Checksum", "45", "null.ctl"), 1);
    EXPECT_TRUE(std::filesystem::is_symlink("null.ctl"));
    // A pipe that is read takes the rewrite in place; it is not read.
    ASSERT_EQ(mkfifo("pipe.ctl", 0600), 0);
    const int reader = open("pipe.ctl", O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(lookup("Control", "Checksum", "pipe.ctl"), "<default>");
    set_key("Control", "Checksum", "45", "pipe.ctl");
    char got[64];
    const ssize_t n = read(reader, got, sizeof got);
    close(reader);
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<size_t>(n) : 0), "[Control]\r\nChecksum=45\r\n\r\n");
    EXPECT_TRUE(std::filesystem::is_fifo("pipe.ctl"));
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

TEST_F(KeyedFileTest, GroupedReadsOfAFileThatCannotBeOpened) {
    std::filesystem::create_directory("folder.INF");
    begin_keyed_changes("folder.INF");
    EXPECT_EQ(lookup("Main", "ExitCode", "folder.INF"), "<default>");
    // Meanwhile another file is changed as usual.
    set_key("Main", "ExitCode", "0", "other.INF");
    // A group that sets nothing saves nothing: no failed write.
    end_keyed_changes();
    EXPECT_TRUE(std::filesystem::is_directory("folder.INF"));
    EXPECT_EQ(read_file("other.INF"), "[Main]\r\nExitCode=0\r\n\r\n");
}

TEST_F(KeyedFileTest, OnlyTheTemporariesOfDeadRunsAreRemoved) {
    const char* const dead[] = {"71040.INF.keyed-4242-aB3dE9", "1234_040.ctl.keyed-1-000000",
                                "x.keyed-99999999-ZzZzZz"};
    const char* const kept_files[] = {
        "71040.INF.keyed-4242-aB3dE",   // five random characters
        "71040.INF.keyed--aB3dE9",      // no process id
        "71040.INF.keyed-12a-aB3dE9",   // not a process id
        ".keyed-1-abcdef",              // no file's name before it
        "71040.INF.keyed-1-abc.de",     // not letters and digits
        "71040.INF.kept-1-abcdef",      // another mark
        "71040.INF.XXXXXX", "71040.INF", "data.csv",
    };
    for (const char* name : dead) write_file(name, "[Main]\r\n");
    for (const char* name : kept_files) write_file(name, "x");
    // A live run's temporary: it holds the lock.
    write_file("00000007.INF.keyed-31-LiVe00", "[Main]\r\n");
    const int live = open("00000007.INF.keyed-31-LiVe00", O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    // Of the pattern, but no plain file; and one in another folder.
    std::filesystem::create_directory("d.INF.keyed-1-abcdef");
    write_file("target", "t");
    std::filesystem::create_symlink("target", "l.INF.keyed-1-abcdef");
    std::filesystem::create_directory("sub");
    write_file("sub/71040.INF.keyed-1-abcdef", "x");

    remove_dead_keyed_temporaries();
    close(live);

    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected(std::begin(kept_files), std::end(kept_files));
    for (const char* name : {"00000007.INF.keyed-31-LiVe00", "d.INF.keyed-1-abcdef", "target", "l.INF.keyed-1-abcdef",
                             "sub", "71040.INF.keyed-1-abcdef"})
        expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    // Once its holder has let go, the same file is a dead run's.
    remove_dead_keyed_temporaries();
    EXPECT_FALSE(std::filesystem::exists("00000007.INF.keyed-31-LiVe00"));
}

}  // namespace
