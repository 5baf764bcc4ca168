// The end-to-end cases run through the library, every case one after the
// other in this one process, and all of them twice: each run must give what
// the case expects of a separate process (its console, exit status and
// files), so that nothing of one run reaches the next.
//
//     e2e_in_process [--chunk-bytes=N --threads=T --part-bytes=P] BUILD_DIR CASE_DIR...
//
// With --chunk-bytes every run without --threads of its own cuts its data
// file into chunks of N bytes and validates them on T threads, each thread
// holding the outputs of about P bytes at a time, so that the whole suite
// runs with every edge of a chunk and of a part falling somewhere in it;
// then each case's command line is run again with --json and --sarif, on
// one thread and so cut, and every output of the two compared, the two
// reports too.
//
// A case is laid out as tests/e2e/run_case.sh lays it out (in/ in the
// working folder, parent/ above it, the setup script run there), and its
// command line is read as the shell reads it.  The run itself is
// varn_validate in that folder, its console caught by the callback; a
// case's check script is not run, as it starts the programs as processes of
// their own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/varn.h"
#include "engine/run/parallel.h"

namespace fs = std::filesystem;

namespace {

// The bytes of a plain file; "" for anything else.
std::string read_file(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return "";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a shell command; its exit status.
int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// The words of the case's command line, as the shell splits them.
std::vector<std::string> command_words(const fs::path& case_dir, const fs::path& scratch) {
    const fs::path words = scratch / "words";
    shell("bash -c 'eval \"set -- $(cat " + quoted((case_dir / "cmd").string()) + ")\"; printf \"%s\\0\" \"$@\"' > " +
          quoted(words.string()));
    const std::string all = read_file(words);
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] != '\0') continue;
        out.push_back(all.substr(start, i - start));
        start = i + 1;
    }
    return out;
}

// The console of a run, caught.
struct Console {
    std::string out, err;
};

void catch_console(void* context, int stream, const char* bytes, size_t length) {
    Console& c = *static_cast<Console*>(context);
    (stream == 1 ? c.out : c.err).append(bytes, length);
}

// The figures of the time taken, left out of a comparison when a run crossed
// a second's boundary.
std::string without_clock(const std::string& text) {
    static const std::regex seconds("(^|\n)[0-9]+ seconds elapsed\\. [0-9]+ records/second\\.");
    static const std::regex keys("(^|\n)(SecondsElapsed|SecondsPerRecord)=[0-9]+");
    return std::regex_replace(std::regex_replace(text, seconds, "$1N seconds elapsed. N records/second."), keys,
                              "$1$2=N");
}

bool same(const std::string& want, const std::string& got, bool clock_ran) {
    return want == got || (clock_ran && without_clock(want) == without_clock(got));
}

// The case laid out in a scratch folder of its own: the working folder is
// scratch/up/work.  Problems of the layout are added to `problems`.
fs::path lay_out(const fs::path& build_dir, const fs::path& case_dir, std::string& problems) {
    char pattern[] = "/tmp/e2e_in_process_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        problems += "no scratch folder\n";
        return {};
    }
    const fs::path scratch = pattern;
    const fs::path work = scratch / "up" / "work";
    fs::create_directories(work);
    if (fs::is_directory(case_dir / "in")) shell("cp -a " + quoted((case_dir / "in").string()) + "/. " + quoted(work.string()));
    if (fs::is_directory(case_dir / "parent"))
        shell("cp -a " + quoted((case_dir / "parent").string()) + "/. " + quoted((scratch / "up").string()));
    if (fs::exists(case_dir / "setup") &&
        shell("cd " + quoted(work.string()) + " && BUILD_DIR=" + quoted(build_dir.string()) + " CASE_DIR=" +
              quoted(case_dir.string()) + " bash " + quoted((case_dir / "setup").string())) != 0)
        problems += "setup failed\n";
    return scratch;
}

void remove_scratch(const fs::path& scratch) {
    shell("chmod -R u+rwx " + quoted(scratch.string()) + " 2>/dev/null; rm -rf " + quoted(scratch.string()));
}

// A run of the words in the working folder; its exit status.
int run_words(const std::vector<std::string>& words, const fs::path& work, Console& console) {
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    varn_callbacks calls{};
    calls.context = &console;
    calls.console = catch_console;
    return varn_validate(words[0].c_str(), static_cast<int>(argv.size()), argv.data(), work.c_str(), &calls);
}

// One run of the case; the differences found, one per line.
std::string run_case(const fs::path& build_dir, const fs::path& case_dir) {
    std::string problems;
    const fs::path scratch = lay_out(build_dir, case_dir, problems);
    if (scratch.empty()) return problems;
    const fs::path work = scratch / "up" / "work";
    std::vector<std::string> words = command_words(case_dir, scratch);
    if (words.empty()) return problems + "no command line\n";
    Console console;
    const int status = run_words(words, work, console);

    const fs::path expected = case_dir / "expected";
    bool clock_ran = std::regex_search(console.out, std::regex("(^|\n)[1-9][0-9]* seconds elapsed"));
    for (const auto& e : fs::directory_iterator(work))
        if (e.path().extension() == ".INF" && std::regex_search(read_file(e.path()), std::regex("SecondsElapsed=[1-9]")))
            clock_ran = true;
    const struct {
        const char* name;
        const std::string& got;
    } streams[] = {{"stdout", console.out}, {"stderr", console.err}};
    for (const auto& s : streams) {
        if (fs::exists(expected / (std::string(s.name) + ".any"))) continue;
        const fs::path want = expected / s.name;
        if (!same(fs::exists(want) ? read_file(want) : "", s.got, clock_ran)) problems += std::string(s.name) + " differs\n";
    }
    int want_status = 1;
    if (fs::exists(expected / "status")) want_status = std::stoi(read_file(expected / "status"));
    if ((status & 255) != (want_status & 255))
        problems += "exit status " + std::to_string(status) + ", expected " + std::to_string(want_status) + "\n";
    if (fs::is_directory(expected / "files")) {
        for (const auto& f : fs::directory_iterator(expected / "files")) {
            const fs::path got = work / f.path().filename();
            if (!fs::is_regular_file(got)) problems += f.path().filename().string() + " was not written\n";
            else if (!same(read_file(f.path()), read_file(got), clock_ran))
                problems += f.path().filename().string() + " differs\n";
        }
    }
    if (fs::exists(expected / "absent")) {
        std::istringstream names(read_file(expected / "absent"));
        for (std::string name; std::getline(names, name);)
            if (!name.empty() && fs::exists(work / name)) problems += name + " should not exist\n";
    }
    remove_scratch(scratch);
    return problems;
}

// The case's command line with the JSON report and the SARIF log (written
// beside the working folder), run on one thread and as `tuning` cuts the
// data file: every output, the reports too, the same; the differences
// found, one per line.
std::string reports_case(const fs::path& build_dir, const fs::path& case_dir, const ParallelTuning& tuning) {
    struct Outcome {
        int status = 0;
        Console console;
        std::map<std::string, std::string> files;  // of the working folder and the two reports
    } got[2];
    std::string problems;
    for (int k = 0; k < 2; ++k) {
        ParallelTuning one = tuning;
        one.default_threads = 1;
        set_parallel_tuning(k == 0 ? one : tuning);
        const fs::path scratch = lay_out(build_dir, case_dir, problems);
        if (scratch.empty()) return problems;
        const fs::path work = scratch / "up" / "work";
        std::vector<std::string> words = command_words(case_dir, scratch);
        if (words.empty()) return problems + "no command line\n";
        words.insert(words.end(), {"--json=../varn_report.json", "--sarif=../varn_report.sarif"});
        got[k].status = run_words(words, work, got[k].console);
        for (const auto& e : fs::directory_iterator(work)) got[k].files[e.path().filename().string()] = read_file(e.path());
        for (const char* name : {"varn_report.json", "varn_report.sarif"})
            if (fs::exists(scratch / "up" / name)) got[k].files[name] = read_file(scratch / "up" / name);
        remove_scratch(scratch);
    }
    set_parallel_tuning(tuning);
    const bool clock_ran = true;  // (two runs: either may cross a second)
    if (got[0].status != got[1].status) problems += "with the reports: exit status differs\n";
    if (!same(got[0].console.out, got[1].console.out, clock_ran)) problems += "with the reports: stdout differs\n";
    if (!same(got[0].console.err, got[1].console.err, clock_ran)) problems += "with the reports: stderr differs\n";
    for (const auto& [name, bytes] : got[0].files) {
        const auto other = got[1].files.find(name);
        if (other == got[1].files.end()) problems += "with the reports: " + name + " was not written\n";
        else if (!same(bytes, other->second, clock_ran)) problems += "with the reports: " + name + " differs\n";
    }
    for (const auto& [name, bytes] : got[1].files)
        if (got[0].files.count(name) == 0) problems += "with the reports: " + name + " should not exist\n";
    return problems;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    ParallelTuning tuning;
    bool tuned = false;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        const std::string option = argv[first];
        const size_t equals = option.find('=');
        const unsigned long value = equals == std::string::npos ? 0 : std::stoul(option.substr(equals + 1));
        if (option.rfind("--chunk-bytes=", 0) == 0) tuning.chunk_bytes = value;
        else if (option.rfind("--threads=", 0) == 0) tuning.default_threads = static_cast<uint32_t>(value);
        else if (option.rfind("--part-bytes=", 0) == 0) tuning.part_bytes = value;
        else first = argc;  // (not an option: the usage below)
        tuned = true;
    }
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: %s [--chunk-bytes=N --threads=T --part-bytes=P] BUILD_DIR CASE_DIR...\n", argv[0]);
        return 2;
    }
    if (tuned) {
        tuning.least_file_bytes = 0;
        set_parallel_tuning(tuning);
    }
    const fs::path build_dir = fs::absolute(argv[first]);
    int failed = 0;
    for (int round = 1; round <= 2; ++round) {
        for (int i = first + 1; i < argc; ++i) {
            const fs::path case_dir = fs::absolute(argv[i]);
            std::string problems = run_case(build_dir, case_dir);
            if (tuned && round == 1) problems += reports_case(build_dir, case_dir, tuning);
            if (problems.empty()) continue;
            ++failed;
            std::cout << "round " << round << ", " << case_dir.filename().string() << ":\n" << problems;
        }
    }
    std::cout << (argc - first - 1) << " cases, twice: " << failed << " runs differ\n";
    return failed == 0 ? 0 : 1;
}
