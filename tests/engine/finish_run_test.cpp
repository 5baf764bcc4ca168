// Tests of the end of run: the console totals, the layout of the status file
// after the keys are set in their order, the control file in its states, the
// action notes, database mode and the unusable institution identifier.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/reports/finish_run.h"
#include "engine/reports/output.h"
#include "engine/run/keyed_file.h"
#include "engine/run/record_definition.h"
#include "engine/run/settings.h"

namespace {

// A run of 10 lines in 4 seconds with 3 errors and 1 warning; the checksum
// byte 0xC8 prints as 2^32 - 256 + 200.
const char* const kTotals =
    "\n\nComplete. 10 lines from data.csv were processed \n"
    "4 seconds elapsed. 2 records/second.\n"
    "3 Errors in 71040.err\n"
    "1 Warnings in 71040.err\n";

// Each test gets a fresh folder as its working directory and a known run state, because finish_run
// takes its input from the globals settings and run and writes files under relative names. A test
// changes only the fields it is about, then calls finish().
class FinishRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/finish_run_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        settings = Settings();
        settings.data_file_name = "data.csv";
        // The run fields are set after this call, so nothing it puts into run can replace them.
        start_run_state();
        run.line_number = 10;
        run.start_time = 100;
        run.end_time = 104;
        run.error_count = 3;
        run.warning_count = 1;
        run.checksum = static_cast<int8_t>(-56);
        std::strcpy(run.status_file_name, "71040.INF");
        std::strcpy(run.institution_identifier, "ABC1");
    }
    void TearDown() override {
        // The process leaves the folder before the folder is deleted; otherwise the next test
        // would start in a directory that no longer exists.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(folder_);
    }

    // Runs finish_run with the words "71040 data.csv -w0"; returns stdout.
    std::string finish() {
        char w0[] = "71040", w1[] = "data.csv", w2[] = "-w0";
        char* argv[] = {w0, w1, w2};
        testing::internal::CaptureStdout();
        finish_run(3, argv);
        // out_stdout is the engine's own stream, so it is flushed while the capture is still on;
        // text left in it would be missing from the returned string.
        out_flush(out_stdout);
        return testing::internal::GetCapturedStdout();
    }

    std::filesystem::path folder_, old_;
};

void write_file(const std::string& name, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // the caller goes on. Binary mode keeps each \r\n as given, and an existing file is replaced.
    std::ofstream(name, std::ios::binary) << bytes;
}

// Returns the bytes unchanged, so line ends can be compared; a file that cannot be opened gives an
// empty string.
std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The default "<missing>" tells an absent key from one with an empty value, which reads as "".
std::string key_of(const char* section, const char* key, const std::string& file) {
    char out[256];
    get_key(section, key, "<missing>", out, sizeof out, file);
    return out;
}

// The expected order follows from the order of the calls. Setting Arg000, Arg001, Arg002 and then
// nArgs gives 000; 001,000; 002,000,001; and at last nArgs,001,000,002. An added, dropped or moved
// set_key in finish_run therefore changes this layout, even in sections it does not touch.
TEST_F(FinishRunTest, TotalsAndStatusFileLayout) {
    // The opening keys as the driver leaves them (Version, RulesVersion, DateWritten).
    write_file("71040.INF",
               "[Main]\r\nDateWritten=2006-09-29 15:53:16\r\nVersion=2.27\r\nRulesVersion=1.3\r\n\r\n");
    EXPECT_EQ(finish(), kTotals);
    // Every set_key reverses what it reads and puts a new key or section first.
    EXPECT_EQ(read_file("71040.INF"),
              "[Main]\r\n"
              "Checksum=4294967240\r\n"
              "NumberOfErrors=3\r\n"
              "DateWritten=2006-09-29 15:53:16\r\n"
              "Version=2.27\r\n"
              "RulesVersion=1.3\r\n"
              "NumberOfRecords=10\r\n"
              "NumberOfWarnings=1\r\n"
              "\r\n"
              "[Time]\r\n"
              "SecondsPerRecord=2\r\n"
              "SecondsElapsed=4\r\n"
              "\r\n"
              "[Args]\r\n"
              "nArgs=3\r\n"
              "Arg001=data.csv\r\n"
              "Arg000=71040\r\n"
              "Arg002=-w0\r\n"
              "\r\n");
    EXPECT_FALSE(std::filesystem::exists("ABC1_040.ctl"));  // no -c
}

// With equal start and end times there is no elapsed second to divide by, so the rate is the line
// count itself, 10. The checksum 0x41 is positive and prints as plain 65, unlike the fixture's
// negative byte.
TEST_F(FinishRunTest, RunUnderOneSecondReportsTheLineCountPerSecond) {
    run.end_time = run.start_time;
    run.checksum = 0x41;
    const std::string shown = finish();
    // The leading line break ties the match to the start of a line, so "10 seconds elapsed" could
    // not pass for "0 seconds elapsed".
    EXPECT_NE(shown.find("\n0 seconds elapsed. 10 records/second.\n"), std::string::npos) << shown;
    EXPECT_EQ(key_of("Time", "SecondsElapsed", "71040.INF"), "0");
    EXPECT_EQ(key_of("Time", "SecondsPerRecord", "71040.INF"), "10");
    EXPECT_EQ(key_of("Main", "Checksum", "71040.INF"), "65");
}

TEST_F(FinishRunTest, DatabaseModeIsSilentAndWritesTheExitCode) {
    struct Case {
        const char* name;
        uint32_t errors;
        const char* exit_code;
    };
    // The key runs opposite to a process exit status: "1" stands for no errors and "0" for a file
    // with errors.
    const Case cases[] = {{"clean_file", 0, "1"}, {"file_with_errors", 3, "0"}};
    settings.database_mode = true;
    std::strcpy(run.status_file_name, "00000007.INF");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.error_count = c.errors;
        // Both cases write the same status file, so the second also shows that ExitCode and
        // NumberOfErrors replace the values left by the first.
        EXPECT_EQ(finish(), "");
        EXPECT_EQ(key_of("Main", "ExitCode", "00000007.INF"), c.exit_code);
        EXPECT_EQ(key_of("Main", "NumberOfErrors", "00000007.INF"), std::to_string(c.errors));
    }
}

// With no file to start from, all four contact keys are added empty. Name and Telephone each get a
// note, while Email and Fax share one because either would do.
TEST_F(FinishRunTest, MissingControlFileIsCreatedWithEveryKey) {
    settings.update_control_file = true;
    EXPECT_EQ(finish(), std::string(kTotals) +
                            "\nUpdating Control File ABC1_040.ctl...\n"
                            "    Format=csv\n"
                            "    NumberOfRecords=10\n"
                            "    Checksum=4294967240\n"
                            "    Transaction=Create\n"
                            "    Name=\n"
                            "    Email=\n"
                            "    Telephone=\n"
                            "    Fax=\n"
                            "\nNote - the following action(s) need to be taken.\n"
                            "    Edit the control file to include a Contact Name.\n"
                            "    Edit the control file to include a Contact Telephone #.\n"
                            "    Edit the control file to include either a Contact Email or Fax #.\n");
    // The contact keys stand in the order left by setting Name, Email, Telephone and Fax: Name;
    // Email,Name; Telephone,Name,Email; Fax,Email,Name,Telephone.
    EXPECT_EQ(read_file("ABC1_040.ctl"),
              "[Institution]\r\nVARNID=ABC1\r\n\r\n"
              "[Data]\r\nFormat=csv\r\nRecordType=71040\r\n\r\n"
              "[Control]\r\nTransaction=Create\r\nChecksum=4294967240\r\nNumberOfRecords=10\r\n"
              "AutoControl=True\r\n\r\n"
              "[Contact]\r\nFax=\r\nEmail=\r\nName=\r\nTelephone=\r\n\r\n");
}

TEST_F(FinishRunTest, ControlFileStates) {
    // The text ends inside [Contact], so the Email and Fax lines that a case appends fall into
    // that section. VARNID=OLD must be replaced, while Transaction=Amend and the unrelated [Other]
    // section must survive.
    const std::string head =
        "[Institution]\r\nVARNID=OLD\r\n\r\n[Other]\r\nKept=yes\r\n\r\n"
        "[Control]\r\nTransaction=Amend\r\n\r\n[Contact]\r\nName=A Person\r\nTelephone=0123\r\n";
    const std::string updating_csv =
        "\nUpdating Control File ABC1_040.ctl...\n"
        "    Format=csv\n    NumberOfRecords=10\n    Checksum=4294967240\n";
    const std::string updating_asc =
        "\nUpdating Control File ABC1_040.ctl...\n"
        "    Format=asc\n    NumberOfRecords=10\n    Checksum=4294967240\n";
    const std::string note = "\nNote - the following action(s) need to be taken.\n";
    struct Case {
        const char* name;
        std::string file;
        InputType input;
        std::string shown_after_totals;
        const char* format;
    };
    const Case cases[] = {
        {"complete", head + "Email=a@b.c\r\nFax=0456\r\n", kCommaSeparated, updating_csv, "csv"},
        {"complete_tab_input_is_asc", head + "Email=a@b.c\r\nFax=0456\r\n", kTabSeparated,
         updating_asc, "asc"},
        {"complete_fixed_input_is_asc", head + "Email=a@b.c\r\nFax=0456\r\n", kFixedLength,
         updating_asc, "asc"},
        // An empty Email counts as missing; Email alone asks for nothing but the heading.
        {"lacking_email", head + "Email=\r\nFax=0456\r\n", kCommaSeparated,
         updating_csv + "    Email=\n" + note, "csv"},
        {"lacking_fax", head + "Email=a@b.c\r\n", kCommaSeparated, updating_csv + "    Fax=\n" + note,
         "csv"},
        {"lacking_email_and_fax", head, kCommaSeparated,
         updating_csv + "    Email=\n    Fax=\n" + note +
             "    Edit the control file to include either a Contact Email or Fax #.\n",
         "csv"},
    };
    settings.update_control_file = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // finish() rewrites the control file, so each case puts its own starting text back first.
        write_file("ABC1_040.ctl", c.file);
        settings.input_type = c.input;
        EXPECT_EQ(finish(), kTotals + c.shown_after_totals);
        EXPECT_EQ(key_of("Institution", "VARNID", "ABC1_040.ctl"), "ABC1");
        EXPECT_EQ(key_of("Data", "RecordType", "ABC1_040.ctl"), "71040");
        EXPECT_EQ(key_of("Data", "Format", "ABC1_040.ctl"), c.format);
        EXPECT_EQ(key_of("Control", "AutoControl", "ABC1_040.ctl"), "True");
        EXPECT_EQ(key_of("Control", "Transaction", "ABC1_040.ctl"), "Amend");
        EXPECT_EQ(key_of("Other", "Kept", "ABC1_040.ctl"), "yes");
        // A case without an Email line expects "" too, not "<missing>", because finish_run adds
        // the lacking key with an empty value.
        EXPECT_EQ(key_of("Contact", "Email", "ABC1_040.ctl"),
                  c.file.find("Email=a@b.c") != std::string::npos ? "a@b.c" : "");
    }
}

// The identifier becomes the first part of the control file's name, so an empty one, or one with a
// slash, blank, dots or underscore, is refused. The totals and the status file are still written.
TEST_F(FinishRunTest, UnusableInstitutionIdentifierLeavesNoControlFile) {
    const char* const ids[] = {"", "AB/1", "A B", "..", "AB_1"};
    settings.update_control_file = true;
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        std::strcpy(run.institution_identifier, id);
        EXPECT_EQ(finish(), kTotals + std::string("\nControl file not updated: institution identifier \"") +
                                id + "\" is not usable in a file name.\n");
        // Looking at the whole folder, not at one expected name, also catches a control file
        // created under an unforeseen name.
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            EXPECT_EQ(entry.path().filename(), "71040.INF");
        }
    }
}

}  // namespace
