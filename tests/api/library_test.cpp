// The library's calls (varn.h): findings and totals as records, failures
// told as the programs tell them, and runs in two threads at once that give
// what runs one after another give (built under ThreadSanitizer by
// make tsan).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/varn.h"
#include "tests/api/run_result.h"

namespace fs = std::filesystem;

namespace {

using run_result::Finding;
using run_result::read_file;
using run_result::Result;
using run_result::validate;

// A working folder laid out as a user has it: the shipped data files of the
// build, and the samples.
struct Folder {
    fs::path path;
    Folder() {
        char pattern[] = "/tmp/library_test_XXXXXX";
        path = mkdtemp(pattern);
        for (const auto& e : fs::directory_iterator(fs::path(VARN_BUILD_DIR) / "data"))
            if (e.is_regular_file()) fs::copy_file(e.path(), path / e.path().filename());
        for (const auto& e : fs::directory_iterator(fs::path(VARN_BUILD_DIR) / "data" / "samples"))
            fs::copy_file(e.path(), path / e.path().filename());
    }
    ~Folder() { fs::remove_all(path); }
};

// The error lines of a standard error file: line number, STAFFID, field and
// rule, read by the columns of "%08lu %-16s %03u %-8s %06u %04u".
struct ErrorLine {
    uint64_t line;
    std::string staff_id;
    int field;
    std::string name;
    unsigned rule;
    int severity;
};
std::vector<ErrorLine> error_lines(const std::string& file) {
    std::vector<ErrorLine> out;
    size_t at = 0;
    while (at < file.size()) {
        size_t end = file.find("\r\n", at);
        if (end == std::string::npos) end = file.size();
        const std::string line = file.substr(at, end - at);
        at = end + 2;
        if (line.size() < 50 || line[8] != ' ' || line.find_first_not_of("0123456789") != 8) continue;
        std::string id = line.substr(9, 16);
        id.erase(id.find_last_not_of(' ') + 1);
        std::string name = line.substr(30, 8);
        name.erase(name.find_last_not_of(' ') + 1);
        out.push_back({std::stoull(line.substr(0, 8)), id, std::stoi(line.substr(26, 3)), name,
                       static_cast<unsigned>(std::stoul(line.substr(39, 6))), std::stoi(line.substr(46, 4))});
    }
    return out;
}

TEST(Library, FindingsAreTheErrorLinesOfTheErrorFile) {
    for (const char* sample : {"contract_sample.csv", "contract_sample.txt"}) {
        SCOPED_TRACE(sample);
        Folder folder;
        std::vector<std::string> words = {"71040", sample, "-x"};
        if (std::string(sample).ends_with(".txt")) words.push_back("-tf");
        const Result r = validate("71040", words, folder.path);
        EXPECT_EQ(r.status, 0);
        const std::vector<ErrorLine> lines = error_lines(r.files.at("71040.err"));
        ASSERT_EQ(lines.size(), 10u);  // the sample's ten errors
        ASSERT_EQ(r.findings.size(), lines.size());
        const std::string data = read_file(folder.path / sample);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Finding& f = r.findings[i];
            SCOPED_TRACE(f.rule);
            EXPECT_EQ(f.line, lines[i].line);
            EXPECT_EQ(f.staff_id, lines[i].staff_id);
            EXPECT_EQ(f.field_number, lines[i].field);
            EXPECT_EQ(f.field_name, lines[i].name);
            EXPECT_EQ(f.rule, lines[i].rule);
            EXPECT_EQ(f.severity, lines[i].severity);
            EXPECT_EQ(f.is_error, 1);
            // -x loads the short texts; only database mode reads the long messages.
            EXPECT_TRUE(f.has_short_text);
            EXPECT_FALSE(f.has_message);
            // The byte offset is where the line starts: the line before ends there.
            size_t start = 0;
            for (uint64_t n = 1; n < f.line; ++n) start = data.find('\n', start) + 1;
            EXPECT_EQ(f.byte_offset, start);
            EXPECT_LT(data.find(f.staff_id, start), data.find('\n', start));
        }
        // The totals are the status file's and the summary's.
        EXPECT_EQ(r.totals.lines, 30u);
        EXPECT_EQ(r.totals.errors, 10u);
        EXPECT_EQ(r.totals.warnings, 0u);
        EXPECT_EQ(r.totals.stopped_at_limit, 0);
        EXPECT_EQ(r.totals.internal_error, 0u);
        // Every break is counted, the warning below the warning level (29100)
        // too, as the rules summary counts them.
        uint64_t counted = 0;
        for (const auto& [rule, count] : r.rule_counts) counted += count;
        EXPECT_EQ(counted, 11u);
        EXPECT_EQ(r.rule_counts.at(29100), 1u);
        EXPECT_EQ(r.rule_counts.size(), 84u);  // every rule of the record
        EXPECT_NE(r.files.at("71040.INF").find("NumberOfErrors=10\r\n"), std::string::npos);
        // The console went to the caller, as the program writes it.
        EXPECT_EQ(r.out.rfind("Processing data file ", 0), 0u);
        EXPECT_EQ(r.err.rfind("VARN Record Validation Program\n", 0), 0u);
    }
}

TEST(Library, DatabaseModeFindingsCarryTheLongMessages) {
    Folder folder;
    const Result r = validate("71040", {"71040", "contract_sample.csv", "-f42", "-ocontract.db"}, folder.path);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.findings.size(), 11u);  // ten errors and one warning
    int warnings = 0;
    for (const Finding& f : r.findings) {
        EXPECT_TRUE(f.has_message);
        EXPECT_FALSE(f.message.empty());
        EXPECT_EQ(f.message.rfind("Long Error Message not found", 0), std::string::npos);
        if (!f.is_error) ++warnings;
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(r.totals.warnings, 1u);
    // The report stream is standard error: one line per finding.
    size_t report_lines = 0;
    for (char c : r.err) report_lines += c == '\n';
    EXPECT_EQ(report_lines, r.findings.size());
}

TEST(Library, ErrorLimitStopsTheRunAndSaysSo) {
    Folder folder;
    const Result r = validate("71040", {"71040", "contract_sample.csv", "-e2", "-q"}, folder.path);
    EXPECT_EQ(r.totals.stopped_at_limit, 1);
    EXPECT_EQ(r.totals.errors, 2u);
    EXPECT_EQ(r.findings.size(), 2u);
    const Result all = validate("71040", {"71040", "contract_sample.csv", "-e0", "-q"}, folder.path);
    EXPECT_EQ(all.totals.stopped_at_limit, 0);
}

TEST(Library, FailuresAreToldAsTheProgramTellsThem) {
    Folder folder;
    struct Case {
        const char* name;
        const char* record;
        std::vector<std::string> words;
        const char* folder;
        int status;
        unsigned internal_error;
        const char* message;
    } cases[] = {
        {"unknown_record", "71050", {"71050", "contract_sample.csv"}, nullptr, -1, 1, "Unknown record: 71050"},
        {"missing_folder", "71040", {"71040", "contract_sample.csv"}, "/no/such/folder", -1, 4,
         "Can't open: /no/such/folder"},
        {"missing_data_file", "71040", {"71040", "none.csv"}, "", -1, 4, "Can't open: none.csv"},
        {"unknown_switch", "71040", {"71040", "contract_sample.csv", "-k"}, "", -1, 3,
         "Unknown command line switch: -k"},
        // Database mode writes no message, but the failure has one.
        {"database_mode_missing_data_file", "71040", {"71040", "none.csv", "-f1", "-oout.db"}, "", 4, 4,
         "Can't open: none.csv"},
        {"database_mode_without_output_name", "71040", {"71040", "contract_sample.csv", "-f1"}, "", 4, 4,
         "Internal Error: #4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path where = c.folder == nullptr || c.folder[0] == '\0' ? folder.path : fs::path(c.folder);
        const Result r = validate(c.record, c.words, where);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.totals.internal_error, c.internal_error);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(Library, RecordsAndVersions) {
    EXPECT_STREQ(varn_version(), "2.27");
    EXPECT_STREQ(varn_rules_version("71040"), "1.3");
    EXPECT_STREQ(varn_rules_version("71030"), "1.2");
    EXPECT_EQ(varn_rules_version("71050"), nullptr);
}

// A run through the library writes the JSON report and the SARIF log as the
// program does, and hands the caller the same findings.
TEST(Library, MachineReportsBesideTheCallersFindings) {
    Folder folder;
    const Result r = validate("71040", {"71040", "contract_sample.csv", "-w0", "--json=r.json", "--sarif=r.sarif"},
                              folder.path);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.findings.size(), 11u);  // ten errors and the warning of line 17
    const std::string json = r.files.at("r.json");
    size_t at = json.find("\"findings\": [");
    for (const Finding& f : r.findings) {
        SCOPED_TRACE(f.rule);
        at = json.find("\r\n    {\"line\": " + std::to_string(f.line) + ", \"byteOffset\": " +
                           std::to_string(f.byte_offset) + ", \"staffId\": \"" + f.staff_id + "\"",
                       at);
        ASSERT_NE(at, std::string::npos);
        const size_t end = json.find("}", at);
        EXPECT_NE(json.substr(at, end - at).find("\"rule\": " + std::to_string(f.rule) + ","), std::string::npos);
        EXPECT_NE(json.substr(at, end - at).find("\"value\": \"" + f.value + "\""), std::string::npos);
        at = end;  // (a line's findings one after the other)
    }
    EXPECT_NE(json.find("\"exitStatus\": 0,"), std::string::npos);
    EXPECT_EQ(json.substr(json.size() - 3), "}\r\n");
    EXPECT_NE(r.files.at("r.sarif").find("\"exitCode\": 0,"), std::string::npos);
}

// The runs each thread makes: both records, both layouts, database mode,
// the machine reports.
const std::vector<std::pair<const char*, std::vector<std::string>>> kRuns = {
    {"71040", {"71040", "contract_sample.csv", "-x", "--json=r.json"}},
    {"71040", {"71040", "contract_sample.txt", "-tf", "-w0", "-c", "--sarif=r.sarif"}},
    {"71030", {"71030", "person_sample.csv", "-x", "-e3"}},
    {"71040", {"71040", "contract_sample.csv", "-f7", "-ocontract.db", "--json=r.json", "--sarif=r.sarif"}},
    {"71030", {"71030", "person_sample.txt", "-tf", "-v"}},
};

TEST(Library, RunsInTwoThreadsAtOnceGiveWhatRunsOneAfterAnotherGive) {
    // What each run gives alone, in a folder of its own.
    std::vector<Result> alone;
    for (const auto& [record, words] : kRuns) {
        Folder folder;
        alone.push_back(validate(record, words, folder.path));
    }
    constexpr int kThreads = 2;
    constexpr int kRounds = 8;
    std::vector<std::vector<Result>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &got] {
            for (int round = 0; round < kRounds; ++round) {
                for (size_t i = 0; i < kRuns.size(); ++i) {
                    // The threads take the runs in opposite orders.
                    const size_t k = t == 0 ? i : kRuns.size() - 1 - i;
                    Folder folder;
                    got[t].push_back(validate(kRuns[k].first, kRuns[k].second, folder.path));
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(got[t].size(), kRounds * kRuns.size());
        for (size_t n = 0; n < got[t].size(); ++n) {
            const size_t i = n % kRuns.size();
            const size_t k = t == 0 ? i : kRuns.size() - 1 - i;
            EXPECT_TRUE(got[t][n] == alone[k]) << "thread " << t << ", run " << n << ": " << kRuns[k].second[1];
        }
    }
}

}  // namespace
