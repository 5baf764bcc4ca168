// Every core on one data file (parallel.h).
//
// The chunks.  Chunk j holds the lines that start in bytes [x_j, x_j+1) of
// the file: it starts after the first line feed at or after byte x_j - 1
// (chunk 0 at byte 0), and ends where the next one starts.  A chunk's bytes
// are set as a worker takes it: about a part's worth of outputs at the
// outputs' rate so far (a chunk of clean lines writes nearly nothing, one of
// -v lines twenty times its size), so that the workers' parts hold whole
// chunks ahead of the run's thread.  Every line feed ends a piece of the line reader, so a chunk
// starts where a piece of the whole file's reading starts, and a reader
// started there delivers the same pieces (4094-character pieces of a long
// line, CR LF, a last line without a line feed) as the whole file's reader
// does.  A chunk whose bytes hold no line start has no lines.  A Ctrl-Z
// ends the input in the chunk that holds it; the chunks after it are never
// taken on.
//
// A worker takes the next chunk, counts its pieces (so that its first line's
// number is known once the chunks before it are counted) and validates it,
// with its own copy of the run's state, into parts: each part holds the
// outputs of its lines (the bytes of every stream the line loop writes, and
// the findings, in the order they were written), what its lines added to
// the run's counts and the state it began from.  A part's outputs are
// bounded: once they reach the part's size the part ends after the piece at
// hand and the chunk goes on in the worker's other part.  A worker holds two
// parts; it waits while both are full and not yet taken on, so that a slow
// writer holds the workers back.
//
// The run's own thread takes the parts on in file order.  A part began from
// a state the worker could only guess (the error and warning counts, the
// warning notice, where the last line's split put the first field, whether
// the machine reports have a finding before, and, for a line whose text is
// empty, where the last cut left every field); the part
// is taken as it is when its lines behave the same from the run's real state
// there (part_fits): its bytes go on to the real streams and its counts are
// added.  Otherwise the run's thread validates the part's lines itself,
// straight to the real streams.  Either way the run's state after each part
// is the one thread's.
//
// The bytes of a report file, or of standard error, that no other output
// writes go to a writer thread of its own, which writes them in file order
// while the run's thread goes on: so the outputs reach the system side by
// side, and a part is its worker's again once its bytes are written.  The
// console's other bytes and the findings the run's thread hands on itself.
//
// The data file's digest for the machine reports is read by a thread of its
// own, once through the file from its start, while the workers run.
#include "run/parallel.h"

#include "base/thread_local.h"

#if VARN_THREADS

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "api/varn.h"
#include "input/current_line.h"
#include "lists/code_lists.h"
#include "lists/error_texts.h"
#include "lists/text_set.h"
#include "reports/output.h"
#include "reports/machine_reports.h"
#include "reports/report.h"
#include "run/fatal.h"
#include "run/record_definition.h"
#include "run/settings.h"

namespace {

std::atomic<uint64_t> tuned_chunk_bytes{ParallelTuning().chunk_bytes};
std::atomic<uint64_t> tuned_least_file_bytes{ParallelTuning().least_file_bytes};
std::atomic<uint32_t> tuned_default_threads{ParallelTuning().default_threads};
std::atomic<uint64_t> tuned_part_bytes{ParallelTuning().part_bytes};

// The outputs that all the parts of a run hold at once: at most this much,
// a part's share at least kLeastPartBytes and at most kMostPartBytes (a part
// may go past its size by what one piece of a line writes).
constexpr uint64_t kOutputBudget = uint64_t{32} << 20;
constexpr uint64_t kLeastPartBytes = uint64_t{256} << 10;
constexpr uint64_t kMostPartBytes = uint64_t{4} << 20;
constexpr int kPartsPerWorker = 2;

// No offset of a file: the input's end.
constexpr uint64_t kNoOffset = UINT64_MAX;
constexpr char kCtrlZ = 26;

unsigned machine_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1;
}

// The run's state where a part begins, as the worker took it to be.
struct PartStart {
    uint32_t line_number = 0;
    uint32_t errors = 0;
    uint32_t warnings = 0;
    bool warning_notice = false;  // database mode: the .WARNINGS notice written
    int32_t first_start = 0;      // current_line.starts[0]: where the last split put the first field
    uint64_t report_findings = 0;  // the findings the JSON report and the SARIF log hold
};

// How a part ended.
enum PartEnd : uint8_t {
    kAtChunkEnd,   // the chunk's lines are done
    kPartFull,     // its outputs reached the part's size: the chunk goes on in the next part
    kInputEnded,   // the end of the file, or a Ctrl-Z
    kLoopStopped,  // the line loop stopped: the error limit, a data structure error, a failure
};

// A piece of a part's outputs: `length` bytes from `begin` of the part's
// bytes, of a stream (a RunOutput) or a finding (kFindingPiece).
struct Piece {
    int output;
    size_t begin;
    size_t length;
};
constexpr int kFindingPiece = kRunOutputCount;

// A finding as a part keeps it; its texts follow it in the part's bytes
// (the staff identifier, the value, the short text).
struct KeptFinding {
    varn_finding finding;
    bool has_short_text;
};

struct Part {
    // Being filled, or posted and not yet taken on; or taken on with pieces
    // that the writers have still to write.  Its worker is woken when it is
    // free again.
    bool busy = false;
    int unwritten = 0;
    std::condition_variable* owner_wakes = nullptr;
    uint64_t begin = 0;  // where its first line starts in the file
    uint64_t end = 0;    // where the line after its last one starts
    uint64_t chunk_end = 0;  // where its chunk ends (kNoOffset: at the input's end)
    PartStart start;
    PartEnd how = kAtChunkEnd;
    LoopEnd loop_end = kLinesDone;
    bool last = false;  // the chunk's last part
    // What its lines added to the run's state.
    uint32_t errors = 0;
    uint32_t warnings = 0;
    uint32_t structure_errors = 0;
    uint64_t report_findings = 0;
    int8_t checksum = 0;
    uint32_t rule_hits[kMaxRules] = {};
    int32_t rule_severity[kMaxRules] = {};
    StructureTally structure;
    // The run's state after its last line.
    uint32_t line_number = 0;
    uint32_t lines_read = 0;  // 0: no line was taken
    uint64_t line_offset = 0;
    bool stopped_at_limit = false;
    uint8_t failure = kNoFailure;
    bool warning_notice = false;
    int32_t first_start = 0;
    char institution_identifier[8] = {};
    // Every field's start as the part began and as it ended, and whether a
    // line of it read its fields at the starts it began from (a line whose
    // text is empty, before any cut): then those must be the run's there.
    int32_t starts_at_start[kMaxFields] = {};
    int32_t starts_at_end[kMaxFields] = {};
    bool read_start_starts = false;
    // Its outputs, in the order they were written.
    std::string bytes;
    std::vector<Piece> pieces;
};

// A chunk as the workers and the run's thread know it.
struct Chunk {
    uint64_t from = 0;    // its bytes: [from, until)
    uint64_t until = 0;
    bool last = false;    // the file's last chunk: it goes on to the input's end
    bool counted = false;
    bool done = false;        // every part of it is posted (or it has no lines)
    uint32_t lines = 0;       // the pieces the line loop takes in it
    // Its parts posted and not yet taken on, oldest first.
    Part* posted[kPartsPerWorker] = {};
    int posted_count = 0;
};

// What the run's thread lends its workers: set before they start and not
// changed while they run.
struct Loan {
    RecordDefinition record{};
    Settings settings;
    CodeLists lists;
    PoolLoan pool{};
    const ErrorTextStore* error_texts = nullptr;
    bool open[kRunOutputCount] = {};
    bool crlf[kRunOutputCount] = {};
    bool report_to_stderr = false;
    bool stderr_unbuffered = false;
    bool findings = false;  // the caller takes the findings
    MachineReportsLoan machine_reports;
    // Outputs with a writer of their own: a file that no other output writes
    // (nor standard output or error), to which a thread of its own writes the
    // parts' bytes in file order, so that the outputs' bytes reach the system
    // side by side.  The process's console only when it is the run's.
    bool written_apart[kRunOutputCount] = {};
    int fd = -1;
    std::string name;
    uint64_t size = 0;         // of the file as the run began
    uint64_t chunk_bytes = 0;  // the most bytes of a chunk
    uint64_t part_bytes = 0;
};

// The workers of a run and what they share, under `lock`.
struct Team {
    Loan loan;
    std::mutex lock;
    std::condition_variable run_wakes;     // a part was posted, or a worker broke down
    std::condition_variable counts_wake;   // a count was published, or stop
    std::deque<Chunk> chunks;  // those taken so far
    // first_line[j]: the number of chunk j's first line, for j up to `counted`.
    std::deque<uint32_t> first_line;
    uint64_t counted = 0;  // chunks 0 to counted - 1 are counted
    uint64_t next_from = 0;  // where the next chunk's bytes begin
    bool every_chunk_taken = false;
    // The outputs' bytes per byte of the file, as far as the run's thread
    // has taken the parts on: what sets the next chunk's size.
    uint64_t output_bytes = 0;
    uint64_t input_bytes = 0;
    uint64_t input_end = kNoOffset;  // the first chunk known to end the input
    bool stop = false;
    bool broken = false;  // a worker could not go on: the run's thread goes on alone
    // The run's state as its thread has it after the parts taken on so far:
    // where a worker starts its guess.
    uint32_t errors = 0;
    uint32_t warnings = 0;
    bool warning_notice = false;
    uint64_t report_findings = 0;
    // The writers' pieces to write, oldest first, and whether a write of
    // each output failed.
    struct Unwritten {
        Part* part;
        const char* bytes;
        size_t length;
    };
    std::deque<Unwritten> to_write[kRunOutputCount];
    bool writing[kRunOutputCount] = {};  // a writer has a piece in hand
    bool write_failed[kRunOutputCount] = {};
    std::condition_variable writer_wakes[kRunOutputCount];  // a piece to write, or stop
    std::condition_variable written;  // a writer has nothing left to write
    bool writers_stop = false;
    // Each worker's: one of its parts was freed, or stop.
    std::vector<std::condition_variable*> worker_wakes;
};

// Wakes every worker (stop, or the run's thread going on alone).
void wake_workers(Team& t) {
    t.counts_wake.notify_all();
    for (std::condition_variable* wakes : t.worker_wakes) wakes->notify_all();
}

struct Worker {
    Team* team = nullptr;
    pthread_t thread{};
    LineReader reader;
    Part parts[kPartsPerWorker];
    Part* filling = nullptr;
    std::condition_variable wakes;  // a part freed, or stop
};

// The file a stream of the table writes through.
FILE* file_of(int output) {
    if (output == kOutStdout) return stdout;
    if (output == kOutStderr) return stderr;
    return run_outputs().stream[output]->file;
}

// ---------------------------------------------------------------- the file

// Reads up to n bytes at `offset`; the bytes read (0 at the end of the
// file), -1 when the read failed.
ssize_t read_at(int fd, char* to, size_t n, uint64_t offset) {
    for (;;) {
        const ssize_t got = pread(fd, to, n, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR) return got;
    }
}

// Where the first line that starts in [from, until) starts: after the first
// line feed in [from - 1, until - 1).  kNoOffset when there is none (or the
// file cannot be read: the worker that reads that part finds out).
uint64_t first_line_start(int fd, uint64_t from, uint64_t until) {
    char buffer[1 << 16];
    size_t step = 1 << 12;  // (most lines end within the first read)
    for (uint64_t at = from - 1; at + 1 < until; step = sizeof buffer) {
        const uint64_t want = until - 1 - at < step ? until - 1 - at : step;
        const ssize_t got = read_at(fd, buffer, static_cast<size_t>(want), at);
        if (got <= 0) return kNoOffset;
        if (const void* lf = std::memchr(buffer, '\n', static_cast<size_t>(got)))
            return at + static_cast<uint64_t>(static_cast<const char*>(lf) - buffer) + 1;
        at += static_cast<uint64_t>(got);
    }
    return kNoOffset;
}

// What counting a chunk found.
struct Count {
    uint32_t lines = 0;
    uint64_t end = 0;
    bool ends_input = false;
    bool failed = false;
};

// Counts the pieces of the chunk that starts at `start`, as the line loop
// takes them: up to the first line feed at or after `boundary` - 1
// (kNoOffset: the last chunk, which goes on to the input's end).  The
// chunk's bytes are read into the reader's block, where the line loop then
// takes them; only a chunk longer than the block is read past it twice.
Count count_chunk(LineReader& reader, const Loan& loan, uint64_t start, uint64_t boundary) {
    const bool last = boundary == kNoOffset;
    reader_open_range(reader, loan.fd, start, last ? kNoOffset : boundary + kLinePiece + 2, loan.name);
    Count c;
    PieceCount count;
    auto from_index = [&](uint64_t offset) -> size_t {
        if (last) return kNoLineEnd;
        return boundary - 1 > offset ? static_cast<size_t>(boundary - 1 - offset) : 0;
    };
    const std::string_view block = reader_fill(reader);
    if (reader.failed) {
        c.failed = c.ends_input = true;
        return c;
    }
    uint64_t offset = start;  // where the bytes counted last start
    size_t end = count_pieces(count, block.data(), block.size(), from_index(offset), kLinePiece);
    bool input_ended = reader.at_end;  // a Ctrl-Z cut the block
    char more[1 << 16];
    size_t counted = block.size();
    while (end == kNoLineEnd && !input_ended) {
        offset += counted;
        const ssize_t got = read_at(loan.fd, more, sizeof more, offset);
        if (got < 0) {
            c.failed = c.ends_input = true;
            return c;
        }
        size_t n = static_cast<size_t>(got);
        if (const void* z = std::memchr(more, kCtrlZ, n)) {
            n = static_cast<size_t>(static_cast<const char*>(z) - more);
            input_ended = true;
        }
        input_ended = input_ended || got == 0;
        end = count_pieces(count, more, n, from_index(offset), kLinePiece);
        counted = n;
    }
    if (end == kNoLineEnd) {
        count_last_pieces(count, kLinePiece);
        c.end = kNoOffset;
        c.ends_input = true;
    } else {
        c.end = offset + end;
    }
    c.lines = static_cast<uint32_t>(count.pieces);
    return c;
}

// Where the split of the line before `start` leaves the first field's start
// (comma-separated input): 1 after a line that begins with a double quote, 0
// after any other; an empty line (or one that is only CRs or begins with a
// NUL) leaves it as the line before left it.  A guess only (a long line is
// taken for 0): the run's thread checks it.
int32_t guess_first_start(int fd, uint64_t start) {
    char buffer[8192];
    const size_t n = start < sizeof buffer ? static_cast<size_t>(start) : sizeof buffer;
    if (n == 0 || read_at(fd, buffer, n, start - n) != static_cast<ssize_t>(n)) return 0;
    size_t end = n;  // buffer[end - 1] is the line feed that ends the line looked at
    for (int lines = 0; lines < 64 && end > 0 && buffer[end - 1] == '\n'; ++lines) {
        size_t begin = end - 1;
        while (begin > 0 && buffer[begin - 1] != '\n') --begin;
        if (begin == 0 && n < start) return 0;  // the line starts before the bytes read
        size_t length = end - 1 - begin;
        while (length > 0 && buffer[begin + length - 1] == '\r') --length;
        if (end - 1 - begin >= static_cast<size_t>(kLinePiece)) return 0;
        if (length > 0 && buffer[begin] != '\0') return buffer[begin] == '"' ? 1 : 0;
        end = begin;
    }
    return 0;
}

// ---------------------------------------------------------------- a worker

// The bytes a caught stream of the worker flushed, into the part being
// filled; a part that reaches its size ends after the piece at hand.
void catch_bytes(void* context, int output, const char* bytes, size_t length) {
    Worker& w = *static_cast<Worker*>(context);
    if (w.filling == nullptr) return;  // (nothing is written outside a part)
    Part& p = *w.filling;
    Piece* last = p.pieces.empty() ? nullptr : &p.pieces.back();
    if (last != nullptr && last->output == output && last->begin + last->length == p.bytes.size())
        last->length += length;
    else
        p.pieces.push_back({output, p.bytes.size(), length});
    p.bytes.append(bytes, length);
    if (p.bytes.size() >= w.team->loan.part_bytes) w.reader.stop_offset = 0;
}

void keep_finding(void* context, const varn_finding* finding) {
    Worker& w = *static_cast<Worker*>(context);
    if (w.filling == nullptr) return;
    Part& p = *w.filling;
    KeptFinding kept{*finding, finding->short_text != nullptr};
    const size_t begin = p.bytes.size();
    p.bytes.append(reinterpret_cast<const char*>(&kept), sizeof kept);
    p.bytes.append(finding->staff_id, finding->staff_id_length);
    p.bytes.append(finding->value, finding->value_length);
    if (kept.has_short_text) p.bytes.append(finding->short_text, finding->short_text_length);
    p.pieces.push_back({kFindingPiece, begin, p.bytes.size() - begin});
    if (p.bytes.size() >= w.team->loan.part_bytes) w.reader.stop_offset = 0;
}

// The worker's thread takes on the run's settings, record, lists and
// outputs (caught).
void become_worker(Worker& w) {
    const Loan& loan = w.team->loan;
    use_record(loan.record);
    settings = loan.settings;
    start_run_state();
    current_line = LineState();
    start_console();
    start_reports();
    out_stderr.unbuffered = loan.stderr_unbuffered;
    const RunOutputs outputs = run_outputs();
    for (int i = 0; i < kRunOutputCount; ++i)
        if (loan.open[i]) out_catch(*outputs.stream[i], loan.crlf[i], catch_bytes, &w, i);
    streams.report = loan.report_to_stderr ? &out_stderr : &streams.error_file;
    borrow_machine_reports(loan.machine_reports);
    if (loan.findings) use_finding_sink(keep_finding, &w);
    borrow_pool(loan.pool);
    borrow_code_lists(loan.lists);
    if (loan.error_texts != nullptr) borrow_error_texts(loan.error_texts);
}

void leave_worker(Worker& w) {
    const RunOutputs outputs = run_outputs();
    for (OutStream* s : outputs.stream) out_end_catch(*s);
    use_finding_sink(nullptr, nullptr);
    give_back_code_lists(w.team->loan.lists);
    give_back_pool();
    give_back_error_texts();
    release_machine_reports();
    reader_close(w.reader);
    take_structure_tally();
}

// Validates the next lines of the chunk (up to `chunk_end`) into part p.
void fill_part(Worker& w, Part& p, uint64_t chunk_end) {
    p.bytes.clear();
    p.pieces.clear();
    // Room for its size and the flush of every stream after its last line,
    // once, so that a part's bytes are never moved.
    const size_t room = w.team->loan.part_bytes + (kRunOutputCount + 1) * (size_t{1} << 16);
    if (p.bytes.capacity() < room) p.bytes.reserve(room);
    p.begin = reader_position(w.reader);
    p.start = {run.line_number,         run.error_count,        run.warning_count,
               warning_limit_noticed(), current_line.starts[0], machine_report_findings()};
    run.checksum = 0;
    run.structure_errors = 0;
    run.lines_read = 0;
    run.line_offset = 0;
    run.stopped_at_limit = false;
    run.failure = kNoFailure;
    std::memset(run.rule_hits, 0, sizeof run.rule_hits);
    std::memset(run.institution_identifier, 0, sizeof run.institution_identifier);
    std::memcpy(p.starts_at_start, current_line.starts, sizeof p.starts_at_start);
    current_line.part_starts = p.starts_at_start;
    current_line.part_read_starts = false;

    w.filling = &p;
    w.reader.stopped = false;
    w.reader.stop_offset = chunk_end;
    p.loop_end = validate_lines(w.reader);
    for (OutStream* s : run_outputs().stream) out_flush(*s);
    w.filling = nullptr;

    p.end = reader_position(w.reader);
    p.how = p.loop_end != kLinesDone || run.stopped_at_limit ? kLoopStopped
            : !w.reader.stopped                             ? kInputEnded
            : p.end >= chunk_end                            ? kAtChunkEnd
                                                            : kPartFull;
    p.last = p.how != kPartFull;
    p.errors = run.error_count - p.start.errors;
    p.warnings = run.warning_count - p.start.warnings;
    p.structure_errors = run.structure_errors;
    p.report_findings = machine_report_findings() - p.start.report_findings;
    p.structure = take_structure_tally();
    p.checksum = run.checksum;
    std::memcpy(p.rule_hits, run.rule_hits, sizeof p.rule_hits);
    std::memcpy(p.rule_severity, run.rule_severity, sizeof p.rule_severity);
    p.line_number = run.line_number;
    p.lines_read = run.lines_read;
    p.line_offset = run.line_offset;
    p.stopped_at_limit = run.stopped_at_limit;
    p.failure = run.failure;
    p.warning_notice = warning_limit_noticed();
    p.first_start = current_line.starts[0];
    std::memcpy(p.starts_at_end, current_line.starts, sizeof p.starts_at_end);
    p.read_start_starts = current_line.part_read_starts;
    current_line.part_starts = nullptr;
    std::memcpy(p.institution_identifier, run.institution_identifier, sizeof p.institution_identifier);
}

// Marks the chunk as having every part posted.
void chunk_done(Team& t, uint64_t j) {
    std::lock_guard<std::mutex> hold(t.lock);
    t.chunks[j].done = true;
    t.run_wakes.notify_one();
}

// Publishes the count of chunk j.
void publish_count(Team& t, uint64_t j, const Count& c) {
    std::lock_guard<std::mutex> hold(t.lock);
    Chunk& chunk = t.chunks[j];
    chunk.counted = true;
    chunk.lines = c.lines;
    if (c.ends_input && j < t.input_end) t.input_end = j;
    while (t.counted < t.chunks.size() && t.chunks[t.counted].counted) {
        t.first_line.push_back(t.first_line[t.counted] + t.chunks[t.counted].lines);
        ++t.counted;
    }
    if (c.failed) {  // the run's thread meets the failure where it reads there
        t.broken = true;
        t.stop = true;
        t.run_wakes.notify_one();
        wake_workers(t);
    }
    t.counts_wake.notify_all();
}

// Validates chunk j.
void work_on_chunk(Worker& w, uint64_t j, const Chunk& bytes) {
    Team& t = *w.team;
    const Loan& loan = t.loan;
    const uint64_t start = j == 0 ? 0 : first_line_start(loan.fd, bytes.from, bytes.until);
    Count c;
    if (start != kNoOffset) c = count_chunk(w.reader, loan, start, bytes.last ? kNoOffset : bytes.until);
    publish_count(t, j, c);
    if (start == kNoOffset || c.lines == 0 || c.failed) return chunk_done(t, j);

    // The number of its first line, once the chunks before it are counted,
    // and the run's state as far as the run's thread has come.
    uint32_t first_line;
    {
        std::unique_lock<std::mutex> hold(t.lock);
        t.counts_wake.wait(hold, [&] { return t.stop || t.counted >= j; });
        if (t.stop || t.input_end < j) {
            t.chunks[j].done = true;
            t.run_wakes.notify_one();
            return;
        }
        first_line = t.first_line[j];
        run.error_count = t.errors;
        // A warning limit of 0 is reached by the run's first report, which
        // the first chunk nearly always holds.
        const bool noticed = t.warning_notice || (loan.settings.warning_limit == 0 && j > 0);
        const uint32_t limit = loan.settings.warning_limit;
        run.warning_count = noticed && t.warnings < limit ? limit : t.warnings;
        set_warning_limit_noticed(noticed);
        // Only whether a finding came before counts (the comma before the
        // next): after the first chunk, one nearly always has.
        set_machine_report_findings(j > 0 && t.report_findings == 0 ? 1 : t.report_findings);
    }
    run.line_number = first_line;
    const bool separated = loan.settings.input_type == kCommaSeparated;
    current_line.starts[0] = j > 0 && separated ? guess_first_start(loan.fd, start) : 0;
    // (The reader holds the chunk's first bytes, as counted.)

    for (;;) {
        Part* p = nullptr;
        {
            std::unique_lock<std::mutex> hold(t.lock);
            w.wakes.wait(hold, [&] {
                if (t.stop) return true;
                for (Part& candidate : w.parts)
                    if (!candidate.busy) p = &candidate;
                return p != nullptr;
            });
            if (t.stop) return;
            p->busy = true;
        }
        fill_part(w, *p, c.end);
        p->chunk_end = c.end;
        std::lock_guard<std::mutex> hold(t.lock);
        Chunk& chunk = t.chunks[j];
        chunk.posted[chunk.posted_count++] = p;
        if (p->last) chunk.done = true;
        t.run_wakes.notify_one();
        if (p->last) return;
    }
}

// The bytes of the next chunk: a part's worth of outputs at their rate so
// far, from a sixteenth of the chunk size to all of it (a quarter while no
// rate is known).
uint64_t next_chunk_bytes(const Team& t) {
    const uint64_t most = t.loan.chunk_bytes;
    const uint64_t least = most / 16 > 0 ? most / 16 : 1;
    if (t.input_bytes == 0) return most / 4 > least ? most / 4 : least;
    const double rate = static_cast<double>(t.output_bytes) / static_cast<double>(t.input_bytes);
    const double bytes = rate > 0 ? static_cast<double>(t.loan.part_bytes) / rate : static_cast<double>(most);
    if (bytes >= static_cast<double>(most)) return most;
    return bytes <= static_cast<double>(least) ? least : static_cast<uint64_t>(bytes);
}

void work(Worker& w) {
    Team& t = *w.team;
    for (;;) {
        uint64_t j;
        Chunk bytes;
        {
            std::lock_guard<std::mutex> hold(t.lock);
            if (t.stop || t.every_chunk_taken || t.chunks.size() > t.input_end) return;
            j = t.chunks.size();
            bytes.from = t.next_from;
            bytes.until = t.next_from + next_chunk_bytes(t);
            bytes.last = bytes.until >= t.loan.size;
            t.next_from = bytes.until;
            t.every_chunk_taken = bytes.last;
            t.chunks.push_back(bytes);
            t.run_wakes.notify_one();
        }
        work_on_chunk(w, j, bytes);
    }
}

void* worker_thread(void* argument) {
    Worker& w = *static_cast<Worker*>(argument);
    try {
        become_worker(w);
        work(w);
    } catch (...) {
        // No memory for a part's bytes (the only way out that the standard
        // library takes here): the run's thread goes on alone.
        w.filling = nullptr;
        std::lock_guard<std::mutex> hold(w.team->lock);
        w.team->broken = true;
        w.team->stop = true;
        w.team->run_wakes.notify_one();
        wake_workers(*w.team);
    }
    leave_worker(w);
    return nullptr;
}

// The workers of a run, stopped and joined however the run's thread leaves
// the loop (memory running out there ends the run at its top).
struct Crew {
    Team& team;
    std::vector<std::unique_ptr<Worker>> workers;
    explicit Crew(Team& t) : team(t) {}
    ~Crew() {
        {
            std::lock_guard<std::mutex> hold(team.lock);
            team.stop = true;
            wake_workers(team);
        }
        for (auto& w : workers) pthread_join(w->thread, nullptr);
    }
};

// A writer: the bytes of one output, piece after piece in file order.
struct Writer {
    Team* team = nullptr;
    int output = 0;
    int fd = -1;
    bool stop_at_failure = false;
    pthread_t thread{};
    bool started = false;
};

// Writes n bytes whole; 0 when a write failed.
int write_whole(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        const ssize_t got = ::write(fd, bytes, n);
        if (got > 0) {
            bytes += got;
            n -= static_cast<size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            return 0;
        }
    }
    return 1;
}

void* writer_thread(void* argument) {
    Writer& w = *static_cast<Writer*>(argument);
    Team& t = *w.team;
    auto& queue = t.to_write[w.output];
    for (;;) {
        Team::Unwritten piece{};
        {
            std::unique_lock<std::mutex> hold(t.lock);
            t.writer_wakes[w.output].wait(hold, [&] { return !queue.empty() || t.writers_stop; });
            if (queue.empty()) return nullptr;
            piece = queue.front();
            queue.pop_front();
            t.writing[w.output] = true;
        }
        // A stream that stops at a failed write writes nothing after it.
        const bool skip = w.stop_at_failure && t.write_failed[w.output];
        const bool written = skip || write_whole(w.fd, piece.bytes, piece.length);
        std::lock_guard<std::mutex> hold(t.lock);
        if (!written) t.write_failed[w.output] = true;
        t.writing[w.output] = false;
        if (--piece.part->unwritten == 0) {
            piece.part->busy = false;
            piece.part->owner_wakes->notify_one();
        }
        if (queue.empty()) t.written.notify_one();
    }
}

// The writers of the outputs written apart, stopped once they have written
// every piece and joined however the run's thread leaves the loop; a write
// that failed is the stream's failure, as its own write's would be.
struct Writers {
    Team& team;
    Writer writers[kRunOutputCount];
    explicit Writers(Team& t) : team(t) {
        const RunOutputs outputs = run_outputs();
        for (int i = 0; i < kRunOutputCount; ++i) {
            if (!t.loan.written_apart[i]) continue;
            Writer& w = writers[i];
            w.team = &t;
            w.output = i;
            w.fd = fileno(file_of(i));
            w.stop_at_failure = outputs.stream[i]->stop_at_failure;
            t.write_failed[i] = outputs.stream[i]->failed;
            w.started = pthread_create(&w.thread, nullptr, writer_thread, &w) == 0;
            // Without a thread of its own the output is the run's thread's.
            if (!w.started) t.loan.written_apart[i] = false;
        }
    }
    ~Writers() {
        {
            std::lock_guard<std::mutex> hold(team.lock);
            team.writers_stop = true;
            for (std::condition_variable& wakes : team.writer_wakes) wakes.notify_one();
        }
        const RunOutputs outputs = run_outputs();
        for (int i = 0; i < kRunOutputCount; ++i) {
            if (!writers[i].started) continue;
            pthread_join(writers[i].thread, nullptr);
            if (team.write_failed[i]) outputs.stream[i]->failed = true;
        }
    }
};

// The reader of the lines the run's thread validates itself.
struct OwnReader {
    LineReader reader;
    ~OwnReader() { reader_close(reader); }
};

// ---------------------------------------------------------------- the run's thread

// Whether the part's lines behave from the run's state here as they did
// from the state the worker began them from.
bool part_fits(const Part& p) {
    if (p.failure != kNoFailure) return false;
    if (p.start.line_number != run.line_number || p.start.first_start != current_line.starts[0]) return false;
    if (p.read_start_starts && std::memcmp(p.starts_at_start, current_line.starts, sizeof p.starts_at_start) != 0)
        return false;
    // The error limit: the same count, or a count that the part's errors
    // take to the limit from neither start.
    const uint64_t max_errors = settings.max_errors;
    if (max_errors != 0 && p.start.errors != run.error_count &&
        (p.stopped_at_limit || uint64_t{run.error_count} + p.errors >= max_errors ||
         uint64_t{p.start.errors} + p.errors >= max_errors))
        return false;
    // Database mode's warning limit: the same state, or the notice written
    // at both starts, or the limit reached from neither start.
    if (settings.database_mode) {
        const uint64_t limit = settings.warning_limit;
        const bool noticed = warning_limit_noticed();
        const bool same = p.start.warnings == run.warning_count && p.start.warning_notice == noticed;
        const bool both_past = p.start.warning_notice && noticed;
        const bool both_below = !p.start.warning_notice && !noticed &&
                                uint64_t{run.warning_count} + p.warnings < limit &&
                                uint64_t{p.start.warnings} + p.warnings < limit;
        if (!same && !both_past && !both_below) return false;
    }
    // The machine reports: the first finding of the run goes without a comma.
    if (p.report_findings != 0 && (p.start.report_findings == 0) != (machine_report_findings() == 0)) return false;
    return true;
}

// Writes the part's outputs to the real streams and adds what its lines
// added to the run's state.
// The bytes of an output written apart go to its writer; the part is its
// worker's again once they are written (give_back).
void take_on(Team& t, Part& p) {
    const RunOutputs outputs = run_outputs();
    {
        std::lock_guard<std::mutex> hold(t.lock);
        p.unwritten = 1;  // (the run's thread's own hold, until give_back)
        t.output_bytes += p.bytes.size();
        t.input_bytes += p.end > p.begin ? p.end - p.begin : 0;
    }
    bool apart = false;
    for (const Piece& piece : p.pieces) {
        const char* bytes = p.bytes.data() + piece.begin;
        if (piece.output != kFindingPiece && t.loan.written_apart[piece.output]) {
            apart = true;  // (handed to the writers below)
            continue;
        }
        if (piece.output != kFindingPiece) {
            out_put_bytes(*outputs.stream[piece.output], bytes, piece.length);
            continue;
        }
        KeptFinding kept;
        std::memcpy(&kept, bytes, sizeof kept);
        varn_finding f = kept.finding;
        const char* text = bytes + sizeof kept;
        f.staff_id = text;
        f.value = text + f.staff_id_length;
        f.short_text = kept.has_short_text ? text + f.staff_id_length + f.value_length : nullptr;
        f.message = nullptr;
        replay_finding(f);
    }
    // Each output's pieces in their order; the outputs written apart are
    // files of their own, so that their order among each other is nobody's.
    if (apart) {
        std::lock_guard<std::mutex> hold(t.lock);
        bool woken[kRunOutputCount] = {};
        for (const Piece& piece : p.pieces) {
            if (piece.output == kFindingPiece || !t.loan.written_apart[piece.output]) continue;
            t.to_write[piece.output].push_back({&p, p.bytes.data() + piece.begin, piece.length});
            ++p.unwritten;
            woken[piece.output] = true;
        }
        for (int i = 0; i < kRunOutputCount; ++i)
            if (woken[i]) t.writer_wakes[i].notify_one();
    }
    run.error_count += p.errors;
    run.warning_count += p.warnings;
    run.checksum = static_cast<int8_t>(run.checksum ^ p.checksum);
    run.structure_errors += p.structure_errors;
    for (int row = 0; row < kMaxRules; ++row) {
        if (p.rule_hits[row] == 0) continue;
        run.rule_hits[row] += p.rule_hits[row];
        run.rule_severity[row] = p.rule_severity[row];
    }
    add_structure_tally(p.structure, p.structure_errors != 0);
    run.line_number = p.line_number;
    if (p.lines_read != 0) {
        run.lines_read = p.lines_read;
        run.line_offset = p.line_offset;
    }
    if (p.stopped_at_limit) run.stopped_at_limit = true;
    if (p.start.line_number == 1)
        std::memcpy(run.institution_identifier, p.institution_identifier, sizeof run.institution_identifier);
    set_warning_limit_noticed(p.warning_notice);
    set_machine_report_findings(machine_report_findings() + p.report_findings);
    current_line.starts[0] = p.first_start;
    // (The rest of the starts are the run's own after a part whose lines
    // read them, and after any cut; a part without lines leaves them.)
    if (p.lines_read != 0) std::memcpy(current_line.starts, p.starts_at_end, sizeof current_line.starts);
}

// The run's thread validates the lines from `begin` up to `end` (kNoOffset:
// the input's end) itself.  Answers whether the line loop ended there (how,
// in *loop_end); *position: where the next line starts.
// Waits until the writers have written every piece given them.
void wait_for_writers(Team& t) {
    std::unique_lock<std::mutex> hold(t.lock);
    t.written.wait(hold, [&] {
        for (int i = 0; i < kRunOutputCount; ++i)
            if (!t.to_write[i].empty() || t.writing[i]) return false;
        return true;
    });
}

// The run's thread flushes the outputs written apart, so that the pieces
// given to their writers go after its own bytes.
void flush_written_apart(Team& t) {
    const RunOutputs outputs = run_outputs();
    for (int i = 0; i < kRunOutputCount; ++i)
        if (t.loan.written_apart[i]) out_flush(*outputs.stream[i]);
}

bool validate_here(Team& t, LineReader& reader, uint64_t begin, uint64_t end, LoopEnd* loop_end,
                   uint64_t* position) {
    wait_for_writers(t);  // its bytes go after theirs
    reader_open_range(reader, t.loan.fd, begin, end, t.loan.name);
    reader.stop_offset = end;
    *loop_end = validate_lines(reader);
    *position = reader_position(reader);
    flush_written_apart(t);
    return *loop_end != kLinesDone || run.stopped_at_limit || !reader.stopped;
}

// The next part of chunk j, once posted; null when the chunk has no more.
// *alone: no worker will bring it (one broke down): the run's thread goes on
// alone.
// *done: there is no chunk j (every chunk before it was the file's).
Part* next_part(Team& t, uint64_t j, bool* alone, bool* done) {
    std::unique_lock<std::mutex> hold(t.lock);
    t.run_wakes.wait(hold, [&] {
        if (t.broken || j > t.input_end || (j >= t.chunks.size() && t.every_chunk_taken)) return true;
        return j < t.chunks.size() && (t.chunks[j].posted_count > 0 || t.chunks[j].done);
    });
    *done = false;
    // (Past a chunk that ended the input, which the run's thread should have
    // ended in, the file has changed under the run: it goes on alone.)
    *alone = t.broken || j > t.input_end;
    if (*alone) return nullptr;
    if (j >= t.chunks.size()) {
        *done = true;
        return nullptr;
    }
    Chunk& chunk = t.chunks[j];
    if (chunk.posted_count == 0) return nullptr;
    Part* p = chunk.posted[0];
    for (int i = 1; i < chunk.posted_count; ++i) chunk.posted[i - 1] = chunk.posted[i];
    --chunk.posted_count;
    return p;
}

// Gives the part back to its worker once its pieces are written, with the
// run's state for the workers' guesses.
void give_back(Team& t, Part& p) {
    std::lock_guard<std::mutex> hold(t.lock);
    if (p.unwritten > 0) --p.unwritten;
    if (p.unwritten == 0) {
        p.busy = false;
        p.owner_wakes->notify_one();
    }
    t.errors = run.error_count;
    t.warnings = run.warning_count;
    t.warning_notice = warning_limit_noticed();
    t.report_findings = machine_report_findings();
}

// The outputs written apart: each open and of a file that no other output
// writes (standard output and error into one file, or two outputs of one
// name, are written by the run's thread, in their order); the console only
// when it is the process's own.  Standard output itself, which carries a
// mark per line at most, is the run's thread's.
void choose_written_apart(Loan& loan) {
    struct stat files[kRunOutputCount];
    bool known[kRunOutputCount] = {};
    for (int i = 0; i < kRunOutputCount; ++i) {
        FILE* f = file_of(i);
        const bool console = i == kOutStdout || i == kOutStderr;
        if (f == nullptr || (console && !out_console_is_the_process_own())) continue;
        known[i] = fileno(f) >= 0 && fstat(fileno(f), &files[i]) == 0;
    }
    for (int i = 0; i < kRunOutputCount; ++i) {
        if (!known[i] || !loan.open[i] || i == kOutStdout) continue;
        bool alone = true;
        for (int k = 0; k < kRunOutputCount; ++k)
            if (k != i && known[k] && files[k].st_dev == files[i].st_dev && files[k].st_ino == files[i].st_ino)
                alone = false;
        loan.written_apart[i] = alone;
    }
}

void lend(Loan& loan, const LineReader& data, unsigned threads, uint64_t size) {
    loan.record = record;
    loan.settings = settings;
    loan.lists = code_lists;
    loan.pool = lend_pool();
    loan.error_texts = lend_error_texts();
    const RunOutputs outputs = run_outputs();
    for (int i = 0; i < kRunOutputCount; ++i) {
        loan.open[i] = out_is_open(*outputs.stream[i]);
        loan.crlf[i] = outputs.stream[i]->crlf;
    }
    choose_written_apart(loan);
    loan.report_to_stderr = streams.report == &out_stderr;
    loan.stderr_unbuffered = out_stderr.unbuffered;
    loan.findings = finding_sink != nullptr;
    loan.machine_reports = lend_machine_reports();
    loan.fd = fileno(data.file);
    loan.name = std::string(data.name.view());
    loan.size = size;
    loan.chunk_bytes = tuned_chunk_bytes.load();
    uint64_t part = kOutputBudget / (uint64_t{threads} * kPartsPerWorker);
    if (part < kLeastPartBytes) part = kLeastPartBytes;
    if (part > kMostPartBytes) part = kMostPartBytes;
    loan.part_bytes = tuned_part_bytes.load() != 0 ? tuned_part_bytes.load() : part;
}

// The data file's digest for the machine reports, when the run writes
// them: the one thread's reader adds the bytes as it reads them, but here
// nobody reads them in order, so a thread of its own reads the file once
// from its start beside the workers (as far as the one thread's reading
// goes on past where the run stops: to the file's end).
struct DigestReader {
    LineReader& data;
    std::vector<char> block;
    pthread_t thread{};
    bool started = false;
    explicit DigestReader(LineReader& d);
    ~DigestReader() {
        if (started) pthread_join(thread, nullptr);
    }
};

void* digest_thread(void* argument) {
    DigestReader& d = *static_cast<DigestReader*>(argument);
    reader_digest_rest(d.data, d.block.data(), d.block.size());
    return nullptr;
}

// (Without a thread of its own the run's thread reads the rest at the end.)
DigestReader::DigestReader(LineReader& d) : data(d) {
    if (data.digest == nullptr) return;
    block.resize(size_t{1} << 20);
    started = pthread_create(&thread, nullptr, digest_thread, this) == 0;
}

uint64_t plain_file_size(const LineReader& data) {
    struct stat info;
    if (data.file == nullptr || fstat(fileno(data.file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

}  // namespace

ParallelTuning parallel_tuning() {
    ParallelTuning t;
    t.chunk_bytes = tuned_chunk_bytes.load();
    t.least_file_bytes = tuned_least_file_bytes.load();
    t.default_threads = tuned_default_threads.load();
    t.part_bytes = tuned_part_bytes.load();
    return t;
}

void set_parallel_tuning(const ParallelTuning& tuning) {
    tuned_chunk_bytes.store(tuning.chunk_bytes > 0 ? tuning.chunk_bytes : 1);
    tuned_least_file_bytes.store(tuning.least_file_bytes);
    tuned_default_threads.store(tuning.default_threads);
    tuned_part_bytes.store(tuning.part_bytes);
}

unsigned line_loop_threads(const LineReader& data) {
    if (settings.wait_for_key) return 1;
    const uint64_t size = plain_file_size(data);
    if (size == 0) return 1;
    const ParallelTuning tuning = parallel_tuning();
    uint64_t wanted = settings.threads;
    if (wanted == 0)
        wanted = size < tuning.least_file_bytes  ? 1
                 : tuning.default_threads != 0 ? tuning.default_threads
                                               : machine_cores();
    const uint64_t chunks = (size + tuning.chunk_bytes - 1) / tuning.chunk_bytes;
    if (wanted > chunks) wanted = chunks;
    if (wanted > kMaxThreads) wanted = kMaxThreads;
    return wanted > 1 ? static_cast<unsigned>(wanted) : 1;
}

LoopEnd parallel_line_loop(LineReader& data, unsigned threads) {
    const uint64_t size = plain_file_size(data);
    if (size == 0) return validate_lines(data);
    Team t;
    lend(t.loan, data, threads, size);
    flush_written_apart(t);
    t.first_line.push_back(run.line_number);
    t.errors = run.error_count;
    t.warnings = run.warning_count;
    t.warning_notice = warning_limit_noticed();
    t.report_findings = machine_report_findings();

    OwnReader own;
    LineReader& reader = own.reader;
    DigestReader digest(data);
    Crew crew(t);
    Writers writers(t);  // (stopped before the workers, whose parts they write)
    for (unsigned i = 0; i < threads; ++i) {
        auto w = std::make_unique<Worker>();
        w->team = &t;
        for (Part& part : w->parts) part.owner_wakes = &w->wakes;
        {
            std::lock_guard<std::mutex> hold(t.lock);
            t.worker_wakes.push_back(&w->wakes);
        }
        if (pthread_create(&w->thread, nullptr, worker_thread, w.get()) != 0) {
            std::lock_guard<std::mutex> hold(t.lock);
            t.worker_wakes.pop_back();
            break;
        }
        crew.workers.push_back(std::move(w));
    }

    LoopEnd loop_end = kLinesDone;
    uint64_t position = 0;  // where the next line to take on starts
    bool ended = crew.workers.empty();
    if (ended) ended = validate_here(t, reader, 0, kNoOffset, &loop_end, &position) || true;
    for (uint64_t j = 0; !ended; ++j) {
        for (;;) {
            bool alone = false, done = false;
            Part* p = next_part(t, j, &alone, &done);
            if (done) {
                ended = true;
                break;
            }
            if (alone) {
                validate_here(t, reader, position, kNoOffset, &loop_end, &position);
                ended = true;
                break;
            }
            if (p == nullptr) break;
            if (part_fits(*p)) {
                take_on(t, *p);
                position = p->end;
                ended = p->how == kLoopStopped || p->how == kInputEnded;
                loop_end = p->loop_end;
            } else {
                // The rest of the chunk when the worker stopped in it; else
                // the part's own lines.
                const uint64_t until = p->how == kAtChunkEnd || p->how == kPartFull ? p->end : p->chunk_end;
                ended = validate_here(t, reader, p->begin, until, &loop_end, &position);
            }
            give_back(t, *p);
            if (ended) break;
        }
    }
    return loop_end;
}

#else  // one thread: the page's build

ParallelTuning parallel_tuning() { return ParallelTuning(); }
void set_parallel_tuning(const ParallelTuning&) {}
unsigned line_loop_threads(const LineReader&) { return 1; }
LoopEnd parallel_line_loop(LineReader& data, unsigned) { return validate_lines(data); }

#endif
