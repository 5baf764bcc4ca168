// The floor of a run's writing: writes SIZE bytes into each FILE, one thread
// a file, a megabyte a write from memory, as the validators' writers hand
// their outputs to the system.  bench/run_bench.sh times it on the sizes of
// the files a run left, beside the run.
//
//   bench_write_floor FILE SIZE [FILE SIZE ...]
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr size_t kBlock = size_t{1} << 20;

// Writes `size` bytes of `block` over and over into `name`; 0, or the
// errno of the call that failed (a thread's own).
int write_file(const char* name, unsigned long long size, const char* block) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    while (size > 0) {
        const size_t n = size < kBlock ? static_cast<size_t>(size) : kBlock;
        const ssize_t got = write(fd, block, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            const int error = got < 0 ? errno : ENOSPC;
            close(fd);
            return error;
        }
        size -= static_cast<unsigned long long>(got);
    }
    return close(fd) == 0 ? 0 : errno;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: bench_write_floor FILE SIZE [FILE SIZE ...]\n");
        return 2;
    }
    std::vector<char> block(kBlock);
    for (size_t i = 0; i < kBlock; ++i) block[i] = static_cast<char>(' ' + i % 64);
    std::vector<std::thread> writers;
    std::vector<int> failed(static_cast<size_t>(argc / 2), 0);  // each file's errno
    for (int i = 1; i + 1 < argc; i += 2) {
        char* end = nullptr;
        const unsigned long long size = std::strtoull(argv[i + 1], &end, 10);
        if (end == argv[i + 1] || *end != '\0') {
            std::fprintf(stderr, "not a size: %s\n", argv[i + 1]);
            return 2;
        }
        int* result = &failed[static_cast<size_t>(i / 2)];
        const char* name = argv[i];
        writers.emplace_back([=, &block] { *result = write_file(name, size, block.data()); });
    }
    for (std::thread& t : writers) t.join();
    for (size_t i = 0; i < failed.size(); ++i) {
        if (failed[i] != 0) {
            std::fprintf(stderr, "could not write %s: %s\n", argv[1 + 2 * i], std::strerror(failed[i]));
            return 1;
        }
    }
    return 0;
}
