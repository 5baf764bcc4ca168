// Fuzz target: a whole data file validated on one thread and on several,
// through the library, with the build's lookup files, error text stores and
// rule text files.
//
// Input: byte 0 picks the record (bit 0: 71030, else 71040) and the layout
// (bit 1: fixed length, -tf; bit 2: the JSON report and the SARIF log,
// --json and --sarif, besides), byte 1 the switches (a row of kSwitches),
// byte 2 the threads (2 to 16), bytes 3 and 4 the chunk size (1 to 1024
// bytes), byte 5 the part size (0: the default; else 16 times the byte);
// the rest is the data file.
//
// What must hold: the run on the threads gives the one thread's exit
// status, console, findings (each line's number and byte offset with
// them), totals and files, byte for byte.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/run/parallel.h"
#include "fuzz_support.h"
#include "tests/api/run_result.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::vector<std::string>> kSwitches = {
    {},
    {"-e0"},
    {"-e2"},
    {"-y", "-e0"},
    {"-y", "-v", "-q"},
    {"-x", "-w0", "-e5"},
    {"-h", "-r"},
    {"-uc", "-e0"},
    {"-uf", "-y"},
    {"-c"},
    {"-f42", "-odb.out", "-e0"},
    {"-f42", "-odb.out", "-e3"},
    {"-f42", "-odb.out"},
};

// Runs the words on the data file in a fresh folder.
run_result::Result run_in_folder(const char* code, const std::vector<std::string>& words, const uint8_t* data,
                       size_t size, const ParallelTuning& tuning) {
    const fs::path folder = fs::path(fuzz::scratch_folder()) / "run";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    for (const auto& e : fs::directory_iterator(fs::path(VARN_BUILD_DIR) / "data"))
        if (e.is_regular_file()) fs::copy_file(e.path(), folder / e.path().filename());
    fuzz::write_file((folder / words[1]).string(), data, size);
    set_parallel_tuning(tuning);
    run_result::Result r = run_result::validate(code, words, folder);
    set_parallel_tuning(ParallelTuning());
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const bool person = data[0] & 1;
    const bool fixed = data[0] & 2;
    const char* code = person ? "71030" : "71040";
    std::vector<std::string> words = {code, fixed ? "data.txt" : "data.csv"};
    const std::vector<std::string>& switches = kSwitches[data[1] % kSwitches.size()];
    words.insert(words.end(), switches.begin(), switches.end());
    if (fixed) words.push_back("-tf");
    if (data[0] & 4) words.insert(words.end(), {"--json=r.json", "--sarif=r.sarif"});

    ParallelTuning one;
    one.least_file_bytes = 0;
    one.default_threads = 1;
    ParallelTuning many;
    many.least_file_bytes = 0;
    many.default_threads = 2 + data[2] % 15;
    many.chunk_bytes = 1 + (static_cast<uint64_t>(data[3]) << 8 | data[4]) % 1024;
    many.part_bytes = uint64_t{16} * data[5];

    const run_result::Result alone = run_in_folder(code, words, data + 6, size - 6, one);
    const run_result::Result threads = run_in_folder(code, words, data + 6, size - 6, many);
    if (!(threads == alone)) std::fprintf(stderr, "differs: %s\n", threads.difference(alone).c_str());
    FUZZ_CHECK(threads == alone);
    return 0;
}
