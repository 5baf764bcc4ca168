// Small helpers the fuzz targets share: a check that aborts with a message
// (so that libFuzzer keeps the input), quieting standard output, and a
// private temporary folder for targets that need real files.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Aborts the process when the condition fails: libFuzzer and the replay
// tests both take an abort as a found fault.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

#include "engine/run/record_definition.h"
#include "records/records.h"

namespace fuzz {

// The record the target runs on (VARN_FUZZ_RECORD, its definition), in place
// before the first input.
inline const bool record_in_use = [] {
    use_record(VARN_FUZZ_RECORD);
    return true;
}();

// Sends standard output to /dev/null: the loaders write progress lines there.
inline void quiet_stdout() {
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, 1);
        ::close(null);
    }
}

// A folder of this process's own under the temporary folder, made once.
inline const std::string& scratch_folder() {
    static std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varn-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        static std::string made;
        made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return folder;
}

// Writes the bytes to the file (whole, replacing it).
inline void write_file(const std::string& name, const void* data, size_t size) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

}  // namespace fuzz
