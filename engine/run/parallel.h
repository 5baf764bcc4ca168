// Every core on one data file: the line loop on several threads, each
// output byte as the loop on one thread writes it.
//
// The file is cut into chunks of about the same size at line ends; each
// chunk is validated by a worker thread into memory of its own, in parts of
// a bounded size, and the run's own thread takes the parts on in file order:
// it writes a part's outputs to the real streams and adds its counts to the
// run's, when the part began from the state the run has there; else it
// validates that part itself, from the run's state, as the one thread
// would.  So every output is the one thread's, whatever the chunks: the
// error limit, the warning limit of database mode, a data structure error
// and the first line's institution identifier take effect where the one
// thread meets them, and what the workers did past that point is thrown
// away.
#pragma once

#include <cstdint>

#include "input/line_reader.h"
#include "run/line_loop.h"

// The threads the line loop takes for the data file: 1 (the run's own
// thread alone) unless the file is a plain file and --threads asks for
// more, or, without --threads, the file is large enough that every core
// pays; never more than the file has chunks.  Under -b, which waits for a
// key at a data structure error, one thread.
unsigned line_loop_threads(const LineReader& data);

// The line loop over the whole data file (from its first line, as
// validate_lines over `data`) on `threads` worker threads; answers as
// validate_lines does, and leaves the run's state as it leaves it.
LoopEnd parallel_line_loop(LineReader& data, unsigned threads);

// How runs cut their data files, for the whole process.  The programs use
// the defaults; tests make the chunks small, so that every edge of a chunk
// falls somewhere.
struct ParallelTuning {
    uint64_t chunk_bytes = uint64_t{1} << 20;   // a chunk is about this many bytes of the file
    uint64_t least_file_bytes = uint64_t{8} << 20;  // without --threads, a smaller file takes one thread
    uint32_t default_threads = 0;  // without --threads: 0 for every core of the machine
    uint64_t part_bytes = 0;       // the outputs a worker holds in a part; 0: its share of the budget
};
ParallelTuning parallel_tuning();
void set_parallel_tuning(const ParallelTuning& tuning);
