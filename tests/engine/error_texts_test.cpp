// Tests of the error texts: loading the error text store (its big-endian
// layout, the loading messages, damaged and missing stores), error_text, and
// long_error_message from the rule text file.
#include "engine/lists/error_texts.h"
#include "engine/run/fatal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/reports/output.h"
#include "engine/run/settings.h"

namespace {

// Gives each test an empty folder as its current one, because the store and the rule text file are
// opened by bare file names. Loaded texts and the open file are global and are released after each
// test.
class ErrorTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be an array that can
        // be changed and not a pointer to a literal.
        char pattern[] = "/tmp/error_texts_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        settings = Settings();
        settings.error_texts = true;
    }
    void TearDown() override {
        release_error_texts();
        close_rule_text_file();
        settings = Settings();
        // The process leaves the folder before the folder is deleted.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_, old_;
};

void write_file(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before a loader opens it. An existing file of that name is replaced.
    std::ofstream(name, std::ios::binary) << bytes;
}

void put_be32(std::string& out, uint32_t v) {
    // The highest byte goes first: 29016, which is 0x7158, is written as 00 00 71 58.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// A store in the file layout: count, rule numbers, 32-byte text slots.
std::string store_bytes(const std::vector<std::pair<uint32_t, std::string>>& entries) {
    std::string out;
    // The layout takes 4 + 36 bytes for each entry: a store with two entries has 4 + 8 + 64 = 76
    // bytes. Entries keep the given order and may repeat a rule number.
    put_be32(out, static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) put_be32(out, e.first);
    for (const auto& e : entries) {
        // A text of 32 characters or more fills its slot and leaves no zero byte at the end; a
        // shorter one is filled up with zeros.
        std::string slot = e.second.substr(0, 32);
        slot.resize(32, '\0');
        out += slot;
    }
    return out;
}

// Loads the store bytes through the list loader's entry point; returns stdout.
std::string load_store(const std::string& bytes) {
    write_file("71040.bin", bytes);
    testing::internal::CaptureStdout();
    open_error_text_store();
    // The engine's own stdout stream is flushed before the capture ends, so that no loading
    // message is still held in it.
    out_flush(out_stdout);
    return testing::internal::GetCapturedStdout();
}

const std::string kNotFound29016 = "No error for 00007158           ";  // 29016 = 0x7158

// A store with a count of 0 is valid and prints no loading message. A rule that is not found gets
// a text of 32 characters, as wide as a slot: 13 of wording, 8 hexadecimal digits in lower case
// and 11 blanks.
TEST_F(ErrorTextsTest, EmptyStoreLoadsSilentlyAndEveryRuleIsNotFound) {
    EXPECT_EQ(load_store(store_bytes({})), "");
    EXPECT_EQ(error_text(29016), kNotFound29016);
    EXPECT_EQ(std::string(error_text(29016)).size(), 32u);
    EXPECT_EQ(std::string(error_text(0xABCDEF12u)), "No error for abcdef12           ");
    EXPECT_EQ(error_text_view(29016), kNotFound29016);
    EXPECT_EQ(error_text_view(0xABCDEF12u), "No error for abcdef12           ");
}

TEST_F(ErrorTextsTest, StoredTextsByRuleNumber) {
    const std::string full(32, 'F');  // fills its slot: no terminator in the file
    std::string short_slot("Short text");
    // The length 20 is passed because the literal starts with a zero byte, at which a plain C
    // string would end. The text after that zero must not appear in the result.
    short_slot += std::string("\0junk after the zero", 20);
    const std::string shown =
        load_store(store_bytes({{29017, full},
                                {29016, short_slot},
                                {29017, "second text of 29017"},
                                {65535, "stored text of 65535"},
                                {29019, ""}}));
    // The count is the number of entries in the file, so both entries of rule 29017 are included.
    EXPECT_EQ(shown, "Loading 5 Error Strings...Done reading 5 strings.\n\n");
    struct Case {
        const char* name;
        uint32_t rule;
        std::string expected;
    };
    // Rule 29019 has an entry with an empty text and gives "", which differs from rule 29018,
    // which has no entry and gets the not-found text. Rule 65535 has a fixed text that wins over
    // the one stored for it.
    const Case cases[] = {
        {"r29017_full_32_characters_first_entry_wins", 29017, full},
        {"r29016_stops_at_zero_byte", 29016, "Short text"},
        {"r65535_fixed_text_over_store", 65535, "Data too long for field."},
        {"r29018_not_in_store", 29018, "No error for 0000715a           "},
        {"r29019_slot_of_zero_bytes", 29019, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_text(c.rule), c.expected);
        EXPECT_EQ(error_text_view(c.rule), c.expected);  // the view the error lines use
    }
}

// Database mode changes two things: the loading messages are left out, and a rule without an entry
// gives an empty text in place of "No error for ...". The fixed text of rule 65535 stays.
TEST_F(ErrorTextsTest, DatabaseModeLoadsQuietlyAndLeavesMissesEmpty) {
    // Set before the store is loaded, because the loading messages depend on it.
    settings.database_mode = true;
    EXPECT_EQ(load_store(store_bytes({{29016, "RECID text"}})), "");
    EXPECT_EQ(error_text(29016), std::string("RECID text"));
    EXPECT_EQ(error_text(29017), std::string(""));
    EXPECT_EQ(error_text(65535), std::string("Data too long for field."));
    EXPECT_EQ(error_text_view(29016), "RECID text");
    EXPECT_EQ(error_text_view(29017), "");
    EXPECT_EQ(error_text_view(65535), "Data too long for field.");
}

TEST_F(ErrorTextsTest, TextsOffGiveEmptyTextForEveryRule) {
    load_store(store_bytes({{29016, "RECID text"}}));
    // Switched off after a successful load, so the empty answers come from the setting and not
    // from a store without texts. Even the fixed text of rule 65535 is held back.
    settings.error_texts = false;
    for (uint32_t rule : {29016u, 29017u, 65535u}) {
        SCOPED_TRACE(rule);
        EXPECT_EQ(error_text(rule), std::string(""));
        EXPECT_EQ(error_text_view(rule), "");
    }
}

TEST_F(ErrorTextsTest, DamagedOrMissingStoreIsAFailure) {
    settings.program_name = "71040";
    // A valid store of 76 bytes; the first case takes its last byte away, so the final text slot
    // is incomplete.
    const std::string two = store_bytes({{29016, "a"}, {29017, "b"}});
    std::string huge_count;
    // Claims 4294967295 entries in a file of 8 bytes. At 36 bytes an entry the size does not fit
    // in 32 bits, so this case also covers the reckoning of the size.
    put_be32(huge_count, 0xFFFFFFFFu);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"one_byte_short_of_its_texts", two.substr(0, two.size() - 1)},
        {"huge_count_tiny_file", huge_count + "abcd"},
        {"shorter_than_its_count", std::string("\0\0", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called before each load, so that the failure looked at below is the one from this case.
        start_failures();
        load_store(c.bytes);
        EXPECT_EQ(run_failure(), kErrorTextsNotRead);
        EXPECT_EQ(failure_message(), "Can't read: 71040.bin");
    }
    // Told in database mode too, as IERR_FINPUT.
    EXPECT_TRUE(failure_row(kErrorTextsNotRead).said_in_database_mode);
    EXPECT_EQ(failure_row(kErrorTextsNotRead).code, IERR_FINPUT);

    start_failures();
    // The file of the last damaged case is still there and has to go, so that opening fails and
    // not reading. That is a different failure with its own message.
    std::filesystem::remove("71040.bin");
    EXPECT_EQ(open_error_text_store(), 0);
    EXPECT_EQ(run_failure(), kErrorTextsNotOpened);
    EXPECT_EQ(failure_message(), "Can't open: 71040.bin");
    start_failures();
}

// Rule text file: heading, then "rule,col,col,col,\"message\"" lines.
TEST_F(ErrorTextsTest, LongErrorMessageLookups) {
    const std::string long_message(700, 'm');
    // The start of the line has 9 characters and the filler 1014, together 1023. The text behind
    // it then begins a piece of its own and is found as if it stood on a new line.
    const std::string filler(1023 - 9, 'p');  // "1,a,b,c,\"" and filler make one 1023-character piece
    write_file("71040rl.csv",
               "29099,Field,Severity,Check,\"the heading is never examined\"\r\n"
               "29016,RECID,99,Check,\"Must be 71040, or else, fail\"\r\n"
               "29016,RECID,99,Check,\"second line of 29016\"\r\n"
               "29017,RECID,99\r\n"
               "29017,RECID,99,Check,\"after the short line\"\r\n"
               "  29018,RECID,99,Check,\"leading blanks\"\r\n"
               "+29024,x,y,z,\"plus sign\"\r\n"
               "29019,x,y,z,\r\n"
               "RECID,29020,a,b,\"no number at the start\"\r\n"
               "29021,x,y,z,\"" + long_message + "\"\r\n"
               "00042,x,y,z,\"small rule\"\r\n"
               "1,a,b,c,\"" + filler + "29022,x,y,z,\"rest of a long line\"\r\n"
               "29023,x,y,z,\"last line without a break\"");
    // The lookups below have no meaning without the open file, so a failure here ends the test.
    ASSERT_EQ(open_rule_text_file("71040rl.csv"), 1);
    struct Case {
        const char* name;
        uint32_t rule;
        std::string expected;
    };
    // A lookup after one that found nothing still succeeds: rule 29021 is found right after 29020
    // was searched for in vain, so the search does not go on from where the last one ended. In the
    // not-found message, numbers below 999 get one zero in front: 998 becomes 0998 and 5 becomes
    // 05.
    const Case cases[] = {
        {"r29016_commas_inside_first_match_wins", 29016, "Must be 71040, or else, fail"},
        {"r29017_line_with_three_commas_skipped", 29017, "after the short line"},
        {"r29018_leading_blanks", 29018, "leading blanks"},
        {"r29024_plus_sign_before_number", 29024, "plus sign"},
        {"r29019_nothing_after_fourth_comma", 29019, ""},
        {"r29020_not_at_start", 29020, "Long Error Message not found for Rule 29020"},
        {"r29021_cut_to_599", 29021, std::string(599, 'm')},
        {"r42_leading_zeros", 42, "small rule"},
        {"r29022_second_piece_of_long_line", 29022, "rest of a long line"},
        {"r29023_last_line_without_break", 29023, "last line without a break"},
        {"r29099_heading_skipped", 29099, "Long Error Message not found for Rule 29099"},
        {"r998_below_999_gets_zero", 998, "Long Error Message not found for Rule 0998"},
        {"r999_no_zero", 999, "Long Error Message not found for Rule 999"},
        {"r5", 5, "Long Error Message not found for Rule 05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(long_error_message(c.rule), c.expected);
    }
}

TEST_F(ErrorTextsTest, UnreadableRuleTextFileIsAFailure) {
    settings.program_name = "71040";
    // A folder in the place of the file can be opened for reading on Linux, but reading from it
    // fails. That brings about a read error without a damaged disk.
    std::filesystem::create_directory("71040rl.csv");
    // Where the system refuses to open a folder, the read error cannot be produced and the test is
    // skipped.
    if (open_rule_text_file("71040rl.csv") == 0) GTEST_SKIP() << "a folder cannot be opened here";
    start_failures();
    // The returned text does not matter here; the call is made for the failure it records.
    long_error_message(29016);
    EXPECT_EQ(run_failure(), kRuleTextsNotRead);
    EXPECT_EQ(failure_message(), "Can't read: 71040rl.csv");
    close_rule_text_file();
    start_failures();
}

}  // namespace
