// How many threads the line loop takes for a data file: every core (here the
// tuning's default) for a file large enough, --threads for any file of more
// than one chunk, never more threads than chunks, one thread under -b and
// for a file that is not a plain file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/input/line_reader.h"
#include "engine/run/parallel.h"
#include "engine/run/settings.h"

namespace {

unsigned threads_for(size_t size, uint32_t threads, bool wait_for_key) {
    FILE* f = std::tmpfile();
    const std::string bytes(size, 'x');
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    LineReader r;
    reader_attach(r, f, "data.csv");
    settings = Settings{};
    settings.threads = threads;
    settings.wait_for_key = wait_for_key;
    const unsigned got = line_loop_threads(r);
    reader_close(r);
    settings = Settings{};
    return got;
}

TEST(LineLoopThreads, ByFileSizeSwitchAndChunks) {
    ParallelTuning tuning;
    tuning.chunk_bytes = 100;
    tuning.least_file_bytes = 1000;
    tuning.default_threads = 8;
    set_parallel_tuning(tuning);
    struct Case {
        size_t size;
        uint32_t threads;  // --threads, 0 without it
        bool wait_for_key;
        unsigned want;
    } cases[] = {
        {999, 0, false, 1},   // smaller than the least file
        {1000, 0, false, 8},  // every core
        {350, 8, false, 4},   // four chunks
        {100, 8, false, 1},   // one chunk
        {1000, 3, false, 3},
        {1000, 1, false, 1},
        {1000, 0, true, 1},   // -b
        {0, 4, false, 1},     // an empty file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.threads));
        EXPECT_EQ(threads_for(c.size, c.threads, c.wait_for_key), c.want);
    }
    // A pipe is read on one thread.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    LineReader r;
    reader_attach(r, fdopen(ends[0], "rb"), "pipe");
    settings.threads = 4;
    EXPECT_EQ(line_loop_threads(r), 1u);
    reader_close(r);
    close(ends[1]);
    settings = Settings{};
    set_parallel_tuning(ParallelTuning());
}

}  // namespace
