// Reading the command line into the settings (accepted command lines; the
// refused ones end the process and are covered end to end).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/run/fatal.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"

namespace {

// Reads the words as a command line after the program name, from fresh
// settings; answers read_command_line's answer.  The words last as long as
// a run's would (the names in the settings are views of them): until the
// next read.
int read(std::vector<std::string> words) {
    static std::vector<std::string> kept;
    settings = Settings{};
    start_run_state();
    words.insert(words.begin(), "71040");
    kept = std::move(words);
    std::vector<char*> argv;
    for (std::string& w : kept) argv.push_back(w.data());
    argv.push_back(nullptr);
    return read_command_line(static_cast<int>(kept.size()), argv.data());
}

// Leaves the settings and the record as other tests expect them.
struct CommandLine : ::testing::Test {
    void TearDown() override {
        settings = Settings{};
        start_run_state();
    }
};

// White space and a sign may come first, reading stops at the first character that is no digit,
// and the value wraps modulo 2^32: 99999999999 - 23 * 4294967296 = 1215752191.
TEST(SwitchNumber, DecimalWithSignAndWrap) {
    struct Case {
        const char* text;
        uint32_t want;
    } cases[] = {
        {"", 0},           {"abc", 0},          {"12abc", 12},      {"  7", 7},
        {"+5", 5},         {"-1", 4294967295u}, {"4294967295", 4294967295u},
        {"4294967296", 0}, {"4294967297", 1},   {"99999999999", 1215752191u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_switch_number(c.text), c.want);
    }
}

TEST_F(CommandLine, SwitchesAndTheirValues) {
    read({"data.csv", "-e0", "-w0", "-j29016", "-J29017", "-i4", "-tF", "-g3", "-l1"});
    EXPECT_EQ(settings.data_file_name, "data.csv");
    EXPECT_EQ(settings.max_errors, 0u);
    EXPECT_EQ(settings.warning_limit, 0u);
    EXPECT_EQ(settings.warning_level, 0u);
    ASSERT_EQ(settings.ignored_rule_count, 2);
    EXPECT_EQ(settings.ignored_rules[1], 29017u);  // an upper-case switch letter works too
    EXPECT_EQ(settings.i_mark[3], 1);
    EXPECT_EQ(settings.input_type, kFixedLength);
    EXPECT_TRUE(settings.country[3] && settings.country[1] && !settings.country[2]);
}

// --threads=<n>, a switch of two dashes: n from 1 to 256; any other value
// (or none) and any other name is a switch not recognised.
TEST_F(CommandLine, ThreadsSwitch) {
    EXPECT_EQ(settings.threads, 0u);  // every core for a file large enough
    struct Accepted {
        const char* word;
        uint32_t threads;
    } accepted[] = {{"--threads=1", 1}, {"--threads=16", 16}, {"--threads=256", 256}, {"--threads=007", 7}};
    for (const Accepted& a : accepted) {
        SCOPED_TRACE(a.word);
        EXPECT_EQ(read({"data.csv", a.word}), 1);
        EXPECT_EQ(settings.threads, a.threads);
    }
    for (const char* word : {"--threads=0", "--threads=257", "--threads=", "--threads=4x", "--threads=-2",
                             "--threads=99999999999", "--threads", "--thread=4", "--Threads=4", "--=4"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(read({"data.csv", word}), 0);
        EXPECT_EQ(run_failure(), kUnknownSwitch);
    }
}

TEST_F(CommandLine, EnglishTextOutputSwitchesOtherLayoutsOff) {
    for (const char* u : {"-uc", "-uF"}) {
        SCOPED_TRACE(u);
        read({"-x", "-h", "-r", "-v", u, "data.csv"});
        EXPECT_FALSE(settings.error_texts || settings.database_input_report || settings.raw_output ||
                     settings.verbose);
    }
    read({"-x", "-h", "-ut", "data.csv"});  // -ut switches nothing off
    EXPECT_TRUE(settings.error_texts && settings.database_input_report);
    EXPECT_EQ(settings.output_format, kOutputTab);
}

TEST_F(CommandLine, EmptyArgumentsNameNoFileAndNamesAreKeptWhole) {
    std::string long_name(1000, 'n');
    // The empty words stand before and after the name, so neither may take its place nor overwrite
    // it.
    read({"", long_name, "", "-o" + long_name});
    EXPECT_EQ(settings.data_file_name, long_name);
    EXPECT_EQ(settings.database_output_name, long_name);
}

TEST_F(CommandLine, CountrySixRenamesTheErrorFile) {
    read({"data.csv", "-g6"});
    EXPECT_STREQ(run.error_file_name, "71140.err");
    read({"data.csv", "-g62"});  // characters after the digit are ignored
    EXPECT_TRUE(settings.country[6]);
}

TEST_F(CommandLine, AllocationStepAndLookupDirectory) {
    read({"data.csv"});
    EXPECT_EQ(settings.allocation_step, 128u);
    EXPECT_EQ(settings.lookup_directory, "../");
    // The directory is kept as given, with no slash added.
    read({"data.csv", "-a300", "-pcodes"});
    EXPECT_EQ(settings.allocation_step, 300u);
    EXPECT_EQ(settings.lookup_directory, "codes");
}

}  // namespace
