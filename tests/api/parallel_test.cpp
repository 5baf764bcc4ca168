// The line loop on several threads writes every output as the one thread
// writes it: the same files run on one thread and then cut into chunks of a
// few bytes on 2 to 16 threads (each thread holding its outputs a few bytes
// at a time) give the same console, findings, totals and files, byte for
// byte.  Every line is validated once: the findings carry each line's number
// and byte offset, the totals the lines counted.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <fstream>
#include <string>
#include <vector>

#include "engine/run/parallel.h"
#include "tests/api/run_result.h"

namespace fs = std::filesystem;

namespace {

using run_result::read_file;
using run_result::Result;

// splitmix64: the same sequence on every machine.
struct Rng {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return static_cast<size_t>(next() % n); }
    bool percent(int p) { return below(100) < static_cast<size_t>(p); }
};

const fs::path kData = fs::path(VARN_BUILD_DIR) / "data";

// The lines of a sample file, without their line ends.
std::vector<std::string> sample_lines(const char* name) {
    std::vector<std::string> lines;
    std::ifstream in(kData / "samples" / name, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// One way of damaging a line, as a data file may be damaged.
std::string damage(Rng& rng, std::string line) {
    const size_t at = line.empty() ? 0 : rng.below(line.size());
    switch (rng.below(12)) {
        case 0: {  // the first field quoted
            const size_t comma = line.find(',');
            if (comma != std::string::npos) line.insert(comma, "\"");
            return "\"" + line;
        }
        case 1: return line.insert(at, "\"");       // a misplaced double quote
        case 2: return line.insert(at, 1, '\0');    // a NUL
        case 3: return line.insert(at, "\xE9");     // an illegal character
        case 4: return line.insert(at, "\t");
        case 5: return line.substr(0, at);          // a line cut short
        case 6: {  // a long line: about one piece of the reader, or two
            const size_t want = rng.percent(50) ? 4090 + rng.below(8) : 8185 + rng.below(8);
            while (line.size() < want) line += line.empty() ? std::string("X") : line;
            return line.substr(0, want);
        }
        case 7: return "\r\n" + line;               // an empty line before it
        case 8: return "\r\r\n" + line;             // a line of a carriage return
        case 9: return line.insert(at, "\r");       // a lone carriage return
        case 10: return line + "\r";                // CR CR LF
        default: return line.insert(at, ",");       // a field too many
    }
}

// A data file of `count` lines drawn from the sample's, every line damaged
// with the chance `damaged` in percent; `ends`: a damaged file may also
// hold a Ctrl-Z and lack its last line feed.
std::string generate(Rng& rng, const std::vector<std::string>& lines, int count, int damaged) {
    std::string file;
    for (int i = 0; i < count; ++i) {
        std::string line = lines[rng.below(lines.size())];
        if (rng.percent(damaged)) line = damage(rng, line);
        file += line;
        file += rng.percent(damaged / 2) ? "\n" : "\r\n";
    }
    if (damaged > 0 && rng.percent(20)) file.insert(rng.below(file.size()), "\x1a");
    if (damaged > 0 && rng.percent(30)) file.pop_back();
    return file;
}

// Runs the command line on the data file in a folder of its own, with the
// build's lookup files, error text stores and rule text files.
Result run(const char* record, const std::vector<std::string>& words, const std::string& data,
           const ParallelTuning& tuning) {
    char pattern[] = "/tmp/parallel_test_XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    for (const auto& e : fs::directory_iterator(kData))
        if (e.is_regular_file()) fs::copy_file(e.path(), folder / e.path().filename());
    std::ofstream(folder / words[1], std::ios::binary) << data;
    set_parallel_tuning(tuning);
    Result r = run_result::validate(record, words, folder);
    set_parallel_tuning(ParallelTuning());
    fs::remove_all(folder);
    return r;
}

ParallelTuning one_thread() {
    ParallelTuning t;
    t.least_file_bytes = 0;
    t.default_threads = 1;
    return t;
}

ParallelTuning threads(uint64_t chunk_bytes, uint32_t count, uint64_t part_bytes) {
    ParallelTuning t;
    t.chunk_bytes = chunk_bytes;
    t.least_file_bytes = 0;
    t.default_threads = count;
    t.part_bytes = part_bytes;
    return t;
}

std::string words_text(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

struct Sample {
    const char* record;
    const char* file;
    bool fixed;
};
constexpr Sample kSamples[] = {
    {"71040", "contract_sample.csv", false},
    {"71040", "contract_sample.txt", true},
    {"71030", "person_sample.csv", false},
    {"71030", "person_sample.txt", true},
};

// The switches of the runs compared: the error limit and its message, the
// warning limit of database mode, -y, every layout of the error file; the
// JSON report and the SARIF log (their findings in file order, the first
// without a comma, the data file's digest, the counts and where the run
// stopped).
const std::vector<std::vector<std::string>> kSwitches = {
    {},
    {"-e0"},
    {"-e3"},
    {"-e40"},
    {"-y"},
    {"-y", "-e0", "-q"},
    {"-v", "-e0"},
    {"-x", "-w0", "-e0"},
    {"-h", "-x"},
    {"-r", "-e7"},
    {"-uc", "-e0"},
    {"-uf"},
    {"-c", "-e0"},
    {"-f42", "-odb.out"},
    {"-f42", "-odb.out", "-e0"},
    {"-f42", "-odb.out", "-e2"},
    {"-f42", "-odb.out", "-e30"},
    {"-e0", "--json=r.json", "--sarif=r.sarif"},
    {"-e5", "-x", "--json=r.json"},
    {"-y", "-v", "--sarif=r.sarif"},
    {"-f42", "-odb.out", "-e2", "--json=r.json", "--sarif=r.sarif"},
};

TEST(Parallel, GeneratedFilesGiveTheOneThreadsOutputs) {
    Rng rng{20260103};
    for (const Sample& sample : kSamples) {
        const std::vector<std::string> lines = sample_lines(sample.file);
        ASSERT_FALSE(lines.empty()) << sample.file;
        for (const int damaged : {0, 1, 20}) {
            const std::string data = generate(rng, lines, 300, damaged);
            for (std::vector<std::string> words : kSwitches) {
                words.insert(words.begin(), {sample.record, sample.fixed ? "data.txt" : "data.csv"});
                if (sample.fixed) words.push_back("-tf");
                const Result alone = run(sample.record, words, data, one_thread());
                for (int round = 0; round < 2; ++round) {
                    const uint64_t chunk = rng.percent(10) ? 1 + rng.below(8) : 1 + rng.below(700);
                    const uint32_t count = static_cast<uint32_t>(2 + rng.below(15));
                    const uint64_t part = rng.percent(50) ? 1 + rng.below(2000) : 0;
                    const Result many = run(sample.record, words, data, threads(chunk, count, part));
                    EXPECT_TRUE(many == alone)
                        << words_text(words) << " (" << damaged << "% damaged), chunks of " << chunk << " bytes on "
                        << count << " threads, parts of " << part << " bytes: " << many.difference(alone);
                }
            }
        }
    }
}

// Small files whose edges matter, each cut at every chunk size up to 150
// bytes and at every 41st size after, up to its length.
struct Edge {
    const char* name;
    const char* record;
    std::vector<std::string> switches;
    std::string data;
};

std::string repeat(const std::string& text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

TEST(Parallel, EveryChunkSizeOverTheEdges) {
    const std::vector<std::string> contract = sample_lines("contract_sample.csv");
    const std::string clean = contract[0] + "\r\n";
    const std::string error = contract[4] + "\r\n";  // a line breaking a rule
    const std::string quoted = "\"" + contract[0].substr(0, 5) + "\"" + contract[0].substr(5) + "\r\n";
    const Edge edges[] = {
        // After a line whose first field is quoted, the next line's first
        // field is read from its second character: "1040" is not held to
        // the field count, so its short line is no data structure error.
        {"first field after a quoted one", "71040", {},
         quoted + "71040,0012,A\r\n" + clean + quoted + "\r\n\r\r\n" + "71040,1\r\n" + clean},
        // The same after a long quoted line whose last piece begins with a
        // quote: a worker starting after it guesses wrong, and the run's
        // thread validates the chunk's first lines itself.
        {"first field after a long quoted line", "71040", {"-y"},
         clean + "\"" + repeat("A", 4093) + "\"B,C\r\n" + "71040,0012,A\r\n" + clean},
        {"long lines", "71040", {"-y", "-e0"},
         clean + repeat("A", 4094) + "\r\n" + repeat("B", 4093) + "\r\n" + repeat("C", 4095) + "\n" +
             repeat("D", 8188) + "\r\n" + clean},
        {"CR LF, lone CRs and a last line without a line feed", "71040", {"-y", "-e0"},
         clean + "\r\r\n" + error + "\r" + clean.substr(0, 40) + "\r" + clean.substr(40) +
             error.substr(0, error.size() - 2)},
        // A line whose text is empty, or that begins with a NUL, reads its
        // fields where the last line's cut left them: a worker starting
        // there cannot know them, and the run's thread validates it.
        {"fields read where the last cut left them", "71040", {"-y", "-e0"},
         error + "71040,1,2\r\n" + std::string(12, '\r') + "\n" + clean + std::string(1, '\0') + error + error +
             "71040,1,2\r\n" + std::string(1, '\0') + clean + clean},
        // Empty lines after lines whose fields stand elsewhere: the machine
        // reports' columns of an empty line's fields are where the last
        // cut left them, which a worker starting there guesses wrong.
        {"empty lines after lines of other fields", "71040", {"-y", "-e0"},
         repeat(error + "71040,1,2\r\n" + std::string(12, '\r') + "\n" + clean + std::string(12, '\r') + "\n", 12)},
        {"Ctrl-Z", "71040", {"-e0"}, clean + error + error.substr(0, 30) + "\x1a" + error.substr(30) + error + clean},
        {"error limit", "71040", {"-e4"}, repeat(error + clean, 6)},
        {"database mode's warning limit", "71040", {"-f42", "-odb.out", "-e3"}, repeat(error + clean, 5)},
        {"data structure error", "71040", {"-x"}, clean + error + "71040,0012\r\n" + error + clean},
        {"data structure errors under -y", "71040", {"-y", "-v"},
         clean + "71\xE9\x30\r\n" + error + "7104\"0\r\n" + clean},
    };
    for (const Edge& edge : edges) {
        std::vector<std::string> words = {edge.record, "data.csv"};
        words.insert(words.end(), edge.switches.begin(), edge.switches.end());
        const Result alone = run(edge.record, words, edge.data, one_thread());
        for (size_t chunk = 1; chunk <= edge.data.size() + 1; chunk += chunk < 150 ? 5 : 41) {
            const Result many = run(edge.record, words, edge.data, threads(chunk, 3, chunk % 7 == 0 ? 50 : 0));
            ASSERT_TRUE(many == alone) << edge.name << ", chunks of " << chunk << " bytes: " << many.difference(alone);
        }
        // The machine reports over the same edges, at every fifth size.
        words.insert(words.end(), {"--json=r.json", "--sarif=r.sarif"});
        const Result reported = run(edge.record, words, edge.data, one_thread());
        ASSERT_TRUE(reported.files.count("r.json") != 0 && reported.files.count("r.sarif") != 0) << edge.name;
        for (size_t chunk = 1; chunk <= edge.data.size() + 1; chunk += chunk < 150 ? 5 : 41) {
            const Result many = run(edge.record, words, edge.data, threads(chunk, 3, chunk % 7 == 0 ? 50 : 0));
            ASSERT_TRUE(many == reported) << edge.name << " with the machine reports, chunks of " << chunk
                                          << " bytes: " << many.difference(reported);
        }
    }
}

// The programs themselves on a file of a few chunks of the programs' own
// size: the report files and standard error (a plain file of its own) are
// written in place by the threads; standard output and error into one file
// (2>&1) are written by the run's thread; the JSON report and the SARIF
// log, each a file of its own, in place too.  Everything as --threads=1
// writes it, the status file's record of the command line aside.
TEST(Parallel, ProgramsWriteTheirFilesInPlaceAsOneThreadWrites) {
    Rng rng{77};
    const std::vector<std::string> lines = sample_lines("contract_sample.csv");
    const std::string data = generate(rng, lines, 26000, 0) + generate(rng, lines, 2000, 1);
    ASSERT_GT(data.size(), 3u * ParallelTuning().chunk_bytes);
    struct Run {
        const char* switches;
        const char* console;  // the shell's redirections
    } runs[] = {
        {"-f42 -odb.out -e0", "> out 2> err"},
        {"-f42 -odb.out -e500", "> out 2> err"},
        {"-e0 -w0 -x", "> out 2> err"},
        {"-y -e0 -x", "> out 2>&1"},
        {"-e0 --json=r.json --sarif=r.sarif", "> out 2> err"},
        {"-f42 -odb.out -e500 --json=r.json", "> out 2> err"},
    };
    for (const Run& r : runs) {
        std::map<std::string, std::string> got[2];
        for (int k = 0; k < 2; ++k) {
            char pattern[] = "/tmp/parallel_test_XXXXXX";
            const fs::path folder = mkdtemp(pattern);
            for (const auto& e : fs::directory_iterator(kData))
                if (e.is_regular_file()) fs::copy_file(e.path(), folder / e.path().filename());
            std::ofstream(folder / "data.csv", std::ios::binary) << data;
            const std::string command = "cd '" + folder.string() + "' && '" + VARN_BUILD_DIR + "/71040' data.csv " +
                                        r.switches + (k == 0 ? " --threads=1 " : " --threads=4 ") + r.console +
                                        " < /dev/null";
            ASSERT_NE(std::system(command.c_str()), -1);
            for (const auto& e : fs::directory_iterator(folder)) {
                std::string bytes = read_file(e.path());
                // The clock's figures and the command line's words aside
                // (the machine reports name the switches too).
                const std::regex clock_and_words("(SecondsElapsed|SecondsPerRecord|Arg[0-9]+)=[^\r]*");
                bytes = std::regex_replace(bytes, clock_and_words, "$1=");
                bytes = std::regex_replace(bytes, std::regex("--threads=[0-9]+"), "--threads=");
                bytes = std::regex_replace(bytes, std::regex("[0-9]+ seconds elapsed\\. [0-9]+ records/second"), "");
                got[k][e.path().filename().string()] = bytes;
            }
            fs::remove_all(folder);
        }
        EXPECT_EQ(got[0].size(), got[1].size()) << r.switches;
        for (const auto& [name, bytes] : got[0]) EXPECT_TRUE(got[1][name] == bytes) << r.switches << ": " << name;
    }
}

}  // namespace
