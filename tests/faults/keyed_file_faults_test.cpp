// Keyed files whose save fails: at the creation of the temporary file and at
// every write, flush, sync, close and rename of a save (one at a time, and
// from there on as on a full disk), the file stays exactly as it was (a file
// that did not exist is still missing), a link stays a link, no temporary
// file is left, and the run ends with "Can't write" and internal error 5
// (exit status -1).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/run/fatal.h"
#include "engine/run/keyed_file.h"
#include "engine/run/settings.h"
#include "faults/fault_hook.h"

namespace {

namespace fs = std::filesystem;

class KeyedFileFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/keyed_file_faults_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        old_ = fs::current_path();
        fs::current_path(folder_);
        settings = Settings();
        settings.program_name = "71040";
        fault_at(0, false);
    }
    void TearDown() override {
        fault_at(0, false);
        fs::current_path(old_);
        fs::remove_all(folder_);
    }
    fs::path folder_, old_;
};

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empties the working folder.
void clear_folder() {
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
}

// Every entry under the working folder: its kind and, for a file, its bytes.
std::map<std::string, std::string> folder_state() {
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        const std::string name = entry.path().string();
        if (entry.is_symlink()) state[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory()) state[name] = "folder";
        else state[name] = read_file(name);
    }
    return state;
}

const char kOld[] = "[Control]\r\nChecksum=7\r\nTransaction=Amend\r\n\r\n";

struct Start {
    const char* name;
    void (*make)();
};

const Start kStarts[] = {
    {"plain_file", [] { write_file("k.ctl", kOld); }},
    {"link_to_another_folder",
     [] {
         fs::create_directory("real");
         write_file("real/k.ctl", kOld);
         fs::create_symlink("real/k.ctl", "k.ctl");
     }},
    {"missing_file", [] {}},
};

// The change under test: one key alone, or three in one rewrite.
void one_key() { set_key("Control", "Checksum", "45", "k.ctl"); }
void three_keys() {
    begin_keyed_changes("k.ctl");
    set_key("Control", "Checksum", "45", "k.ctl");
    set_key("Control", "NumberOfRecords", "1", "k.ctl");
    set_key("Contact", "Name", "", "k.ctl");
    end_keyed_changes();
}

TEST_F(KeyedFileFaultTest, FailedSaveLeavesTheFileAsItWasAndIsAFailure) {
    const struct {
        const char* name;
        void (*change)();
    } changes[] = {{"one_key", one_key}, {"three_keys", three_keys}};
    for (const Start& start : kStarts) {
        for (const auto& change : changes) {
            // The operations one save passes, counted on a save that succeeds.
            clear_folder();
            start.make();
            fault_at(0, false);
            change.change();
            const unsigned long points = fault_points_passed();
            ASSERT_GE(points, 6u) << "the temporary's creation, a write, a flush, a sync, a close and a rename";
            for (bool from_then_on : {false, true}) {
                for (unsigned long n = 1; n <= points; ++n) {
                    SCOPED_TRACE(std::string(start.name) + " " + change.name + " fault at " +
                                 std::to_string(n) + (from_then_on ? " and after" : ""));
                    clear_folder();
                    start.make();
                    const auto before = folder_state();
                    start_failures();
                    fault_at(n, from_then_on);
                    change.change();
                    fault_at(0, false);
                    EXPECT_EQ(run_failure(), kNotWritten);
                    EXPECT_EQ(failure_message(), "Can't write: k.ctl");
                    EXPECT_EQ(folder_state(), before);
                    start_failures();
                }
            }
        }
    }
}

}  // namespace
