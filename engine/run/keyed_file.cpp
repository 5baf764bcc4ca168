// Keyed text files: get_key and set_key over a copy of the whole file.
//
// The copy is the file's text (read in text mode) with a table of sections and
// a table of keys, both in file order; the keys of a section follow one another.
// The lists of the file form are newest first, so everything here walks the
// tables backwards: a search finds the entry that came last in the file, and a
// rewrite writes sections and keys in the reverse of their order as read, with
// a new section first and a new key first within its section.
//
// A rewrite is made as a text first (the file form with plain line feeds, and
// "?" for every other control byte of a name or value and for a "[" that
// would start a read piece of a long line), then saved: written to
// a temporary file beside the file, put on the disk, closed, and renamed over
// the file, or over the name where a missing file is to be, so that the file
// is at every moment its old content or its new one, whenever the run is
// killed.  Any failure on the way removes the temporary file, and the file
// stays as it was.
//
// A temporary file is named "<file>.keyed-<process id>-XXXXXX" (six random
// characters) and is locked (flock) from its creation until it is renamed or
// removed.  A run killed while it saves leaves its temporary behind; the next
// run removes it (remove_dead_keyed_temporaries).  The lock alone tells a dead
// run's temporary from one that a live run in the same folder is writing: the
// system drops a lock when its holder ends, however it ends, while a process
// id may be taken again by a new process, or belong to a run in another
// container that shares the folder.  The process id in the name keeps two
// runs from ever trying the same name and tells a reader whose file it is.
#include "run/keyed_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/folder.h"
#include "base/thread_local.h"
#include "input/line_reader.h"
#include "reports/output.h"
#include "run/fatal.h"
#include "run/faults.h"

namespace {

// Lines are read in pieces of at most this many characters.
constexpr size_t kPiece = 1023;

struct Section {
    std::string_view name;
    size_t first_key;  // index into the key table
    size_t key_count;
};

struct Key {
    std::string_view name;
    std::string_view value;
};

// A copy of one file.
struct KeyedCopy {
    std::string text;  // the translated file content; names and values point into it
    std::vector<Section> sections;
    std::vector<Key> keys;
};

// What load_keyed_file found.
enum Found {
    kPlainFile,  // a plain file, read into the copy
    kNoFile,     // no file of that name: the copy is empty, and a save creates it
    kDevice,     // a device or a pipe: opened, not read (the copy is empty)
    kUnusable,   // it cannot be opened for reading and writing, or not be read
};

// The copy of a single get_key or set_key (reused from call to call).
VARN_THREAD_LOCAL KeyedCopy copy;
// The new content a single set_key writes.
VARN_THREAD_LOCAL std::string form;

// The changes grouped by begin_keyed_changes.
struct Changes {
    bool open = false;
    std::string file_name;
    KeyedCopy copy;        // the file as the changes so far would have left it
    Found found = kNoFile;
    bool changed = false;  // a key was set: `form` is to be saved
    std::string form;      // the content the last set_key made
};
VARN_THREAD_LOCAL Changes changes;

VARN_THREAD_LOCAL LineReader reader;
VARN_THREAD_LOCAL OutStream writer;

// The working folder was swept of dead runs' temporaries in this run.
VARN_THREAD_LOCAL bool swept = false;

using ascii::to_lower;

// Names match without regard to the case of A to Z; every other byte exactly.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (to_lower(a[i]) != to_lower(b[i])) return false;
    }
    return true;
}

// Takes one line (a piece of at most kPiece characters, with its line feed if
// it has one) into the tables.
void take_line(KeyedCopy& c, std::string_view line) {
    if (!line.empty() && line[0] == '[') {
        size_t close = line.find(']');
        if (close != std::string_view::npos) {
            c.sections.push_back({line.substr(1, close - 1), c.keys.size(), 0});
            return;
        }
    }
    if (c.sections.empty()) return;  // before the first section head
    // The line break goes; the reader has already dropped the carriage return
    // that stood right before it, and any other one belongs to the value.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    c.keys.push_back({line.substr(0, equals), line.substr(equals + 1)});
    c.sections.back().key_count++;
}

// Builds the tables from c.text, line by line in pieces of kPiece.
void take_text(KeyedCopy& c) {
    c.sections.clear();
    c.keys.clear();
    std::string_view rest = c.text;
    while (!rest.empty()) {
        size_t limit = rest.size() < kPiece ? rest.size() : kPiece;
        const void* lf = std::memchr(rest.data(), '\n', limit);
        size_t n = lf ? static_cast<size_t>(static_cast<const char*>(lf) - rest.data()) + 1 : limit;
        take_line(c, rest.substr(0, n));
        rest.remove_prefix(n);
    }
}

// Reads the file into the copy.  A file that does not exist is not created
// here: the save that follows makes it whole, or nothing is made.
Found load_keyed_file(KeyedCopy& c, const std::string& file_name) {
    c.text.clear();
    c.sections.clear();
    c.keys.clear();
    if (file_name.empty()) return kUnusable;
    FILE* file = folder_fopen(file_name, "r+b");
    if (file == nullptr) return errno == ENOENT ? kNoFile : kUnusable;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return kDevice;
    }
    reader_attach(reader, file, file_name);
    ReadResult result = reader_read_all(reader, c.text);
    reader_close(reader);
    if (result == kReadFailed) {
        c.text.clear();
        return kUnusable;
    }
    take_text(c);
    return kPlainFile;
}

// The last section of the file with the name, or -1.
long find_section(const KeyedCopy& c, std::string_view name) {
    for (size_t i = c.sections.size(); i-- > 0;) {
        if (same_name(c.sections[i].name, name)) return static_cast<long>(i);
    }
    return -1;
}

// The last key of the section with the name, or -1.
long find_key(const KeyedCopy& c, const Section& section, std::string_view name) {
    for (size_t i = section.key_count; i-- > 0;) {
        if (same_name(c.keys[section.first_key + i].name, name)) {
            return static_cast<long>(section.first_key + i);
        }
    }
    return -1;
}

// A name or a value as the file holds it: every byte below 32 and 127 is
// written as "?", so that no text (a data file name with line feeds, a Ctrl-Z,
// a NUL of the data) can end a line, start a section or end the file early.
void put_text(std::string& out, std::string_view text) {
    const size_t start = out.size();
    out.append(text);
    for (size_t i = start; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 32 || c == 127) out[i] = '?';
    }
}

// A line longer than a read piece is read as several lines: a piece that
// started with "[" would start a section, so that "[" is written as "?".
void end_line(std::string& out, size_t start) {
    for (size_t i = start + kPiece; i < out.size(); i += kPiece)
        if (out[i] == '[') out[i] = '?';
    out.push_back('\n');
}

void put_key(std::string& out, std::string_view name, std::string_view value) {
    const size_t start = out.size();
    put_text(out, name);
    out.push_back('=');
    put_text(out, value);
    end_line(out, start);
}

void put_section_head(std::string& out, std::string_view name) {
    const size_t start = out.size();
    out.push_back('[');
    put_text(out, name);
    out.push_back(']');
    end_line(out, start);
}

// The new content of the file (line ends as plain line feeds) after one
// set_key: the copy newest first with the change applied on the way.
void make_form(const KeyedCopy& c, std::string_view section_name, std::string_view key_name,
               std::string_view value, std::string& out) {
    const long changed_section = find_section(c, section_name);
    const long changed_key =
        changed_section >= 0 ? find_key(c, c.sections[static_cast<size_t>(changed_section)], key_name) : -1;
    out.clear();
    // A new section holding the key is written first; a new key first in its
    // section; an existing key gets the value.
    if (changed_section < 0) {
        put_section_head(out, section_name);
        put_key(out, key_name, value);
        out.push_back('\n');
    }
    for (size_t s = c.sections.size(); s-- > 0;) {
        const Section& section = c.sections[s];
        put_section_head(out, section.name);
        if (static_cast<long>(s) == changed_section && changed_key < 0) put_key(out, key_name, value);
        for (size_t k = section.first_key + section.key_count; k-- > section.first_key;) {
            const Key& key = c.keys[k];
            put_key(out, key.name, static_cast<long>(k) == changed_key ? value : key.value);
        }
        out.push_back('\n');
    }
}

// Writes the text straight to a file that is not a plain file (/dev/null,
// say).  A pipe that nobody reads is not waited for: it cannot be opened.
bool save_in_place(const std::string& file_name, std::string_view text) {
    const int fd = folder_open(file_name, O_WRONLY | O_TRUNC | O_NONBLOCK);
    if (fd < 0) return false;
    const int flags = fcntl(fd, F_GETFL);
    FILE* file = flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 ? nullptr : fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        return false;
    }
    out_attach(writer, file, file_name);
    out_write(writer, text);
    return out_close(writer);
}

// The name of the file a name stands for: the name itself, or, for a link,
// where its links lead, though the file there may not exist yet.  0 when the
// links cannot be followed (a loop, a name too long).
bool link_target(const std::string& file_name, std::string& target) {
    target = file_name;
    for (int links = 0; links < 40; ++links) {
        struct stat info;
        if (folder_lstat(target, &info) != 0) return errno == ENOENT;
        if (!S_ISLNK(info.st_mode)) return true;
        char to[PATH_MAX];
        const ssize_t n = folder_readlink(target, to, sizeof to);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof to) return false;
        // A relative link leads from the folder the link is in.
        const size_t slash = target.rfind('/');
        if (to[0] == '/' || slash == std::string::npos) target.assign(to, static_cast<size_t>(n));
        else target = target.substr(0, slash + 1) + std::string(to, static_cast<size_t>(n));
    }
    return false;
}

// Six letters and digits for a temporary file's name: the clock's
// nanoseconds, the process id and a count of the names made, mixed.
void random_letters(char* out) {
    static VARN_THREAD_LOCAL uint64_t count = 0;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t x = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    x ^= static_cast<uint64_t>(getpid()) << 40;
    x += ++count * 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    x ^= x >> 31;
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < 6; ++i, x /= 62) out[i] = kLetters[x % 62];
}

// Makes the temporary file for a save of `target` and locks it; -1 when it
// cannot be made (a folder that forbids it, out of room or of inodes).  It
// is created as a plain create makes a file (mode 0666 less the umask), and
// only a name that no file has is taken, a link of that name included.
int make_temporary(const std::string& target, std::string& temporary) {
    const size_t slash = target.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    // The file's own name is cut so that the whole name stays within the
    // system's limit of 255 characters.
    temporary = target.substr(0, base) + target.substr(base, 200) + ".keyed-" +
                std::to_string(static_cast<long>(getpid())) + "-XXXXXX";
    char* const letters = temporary.data() + temporary.size() - 6;
    for (int tries = 0; tries < 100; ++tries) {
        random_letters(letters);
        const int fd = folder_open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        if (flock(fd, LOCK_EX) != 0) {
            // A filesystem that keeps no locks (a network mount without its
            // lock service): the save goes on, and a sweep, which cannot lock
            // a file there either, leaves every temporary alone.
        }
        struct stat info;
        if (fstat(fd, &info) != 0) {
            folder_unlink(temporary);
            close(fd);
            return -1;
        }
        // Another run's sweep may have taken it between its creation and the
        // lock (it found no lock on it): it is gone, and a new one is made.
        if (info.st_nlink > 0) return fd;
        close(fd);
    }
    return -1;
}

// Saves the text as the file's new content; 0 when it cannot be saved.
bool save_keyed_file(const std::string& file_name, std::string_view text) {
    if (!swept) remove_dead_keyed_temporaries();
    struct stat info;
    const bool exists = folder_stat(file_name, &info) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !S_ISREG(info.st_mode)) return save_in_place(file_name, text);
    // A link is replaced where it points.
    std::string target;
    if (!link_target(file_name, target)) return false;
    // The creation of the temporary file is a point of the fault seam as its
    // writes are.
    writer.name.set(file_name);
    std::string temporary;
    const int lock = fault_injected(writer) ? -1 : make_temporary(target, temporary);
    if (lock < 0) return false;
    // The lock stays on the temporary through its own descriptor until the
    // rename, after the file's stream is closed.
    const int fd = dup(lock);
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
    bool saved = false;
    if (file == nullptr) {
        if (fd >= 0) close(fd);
    } else {
        out_attach(writer, file, file_name);
        if (exists) {
            // The owner first: a change of owner may clear the mode's set-id bits.
            if (fchown(lock, info.st_uid, info.st_gid) != 0) {
                // Only the system's manager may give a file away: it stays ours.
            }
            if (fchmod(lock, info.st_mode & 07777) != 0) writer.failed = true;
        }
        out_write(writer, text);
        out_sync(writer);
        const int written = out_close(writer);
        saved = written && !fault_injected(writer) && folder_rename(temporary, target) == 0;
    }
    if (!saved) folder_unlink(temporary);
    close(lock);
    return saved;
}

// Saves a set_key's text; a file that cannot be saved is reported.
void save_or_report(const std::string& file_name, std::string_view text, Found found) {
    if (found == kUnusable || !save_keyed_file(file_name, text)) cannot_write(file_name);
}

bool in_changes(const std::string& file_name) { return changes.open && changes.file_name == file_name; }

// A name of the pattern of the temporary files: "<name>.keyed-<digits>-"
// and six letters or digits.
bool temporary_name(std::string_view name) {
    constexpr std::string_view kMark = ".keyed-";
    // At least one character of a name, the mark, a digit, "-" and six.
    if (name.size() < 1 + kMark.size() + 1 + 1 + 6) return false;
    for (size_t i = name.size() - 6; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!ascii::is_digit(c) && !ascii::is_letter(c)) return false;
    }
    name.remove_suffix(6);
    if (name.back() != '-') return false;
    name.remove_suffix(1);
    size_t digits = 0;
    while (digits < name.size() && ascii::is_digit(static_cast<unsigned char>(name[name.size() - 1 - digits])))
        ++digits;
    if (digits == 0) return false;
    name.remove_suffix(digits);
    return name.size() > kMark.size() && name.substr(name.size() - kMark.size()) == kMark;
}

}  // namespace

void remove_dead_keyed_temporaries() {
    swept = true;
    DIR* folder = folder_opendir();
    if (folder == nullptr) return;
    while (const dirent* entry = readdir(folder)) {
        const char* name = entry->d_name;
        if (!temporary_name(name)) continue;
        const int fd = folder_open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // Only a plain file that nobody holds a lock on, and only while the
        // name still stands for the file that was locked: a live run may
        // have renamed it into place meanwhile.
        struct stat held, named;
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            folder_lstat(name, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            folder_unlink(name);
        close(fd);
    }
    closedir(folder);
}

int get_key(const char* section, const char* key, const char* default_text, char* output,
            size_t size, const std::string& file_name) {
    std::string_view result = default_text ? default_text : "";
    const bool held = in_changes(file_name);
    if (!held) load_keyed_file(copy, file_name);
    // A file that was not read has an empty copy.
    const KeyedCopy& c = held ? changes.copy : copy;
    long s = find_section(c, section);
    if (s >= 0) {
        long k = find_key(c, c.sections[static_cast<size_t>(s)], key);
        if (k >= 0) result = c.keys[static_cast<size_t>(k)].value;
    }
    if (size == 0) return 0;
    size_t n = result.size() < size - 1 ? result.size() : size - 1;
    std::memcpy(output, result.data(), n);
    output[n] = '\0';
    return static_cast<int>(n);
}

int set_key(const char* section, const char* key, const std::string& value,
            const std::string& file_name) {
    if (in_changes(file_name)) {
        changes.changed = true;
        if (changes.found == kUnusable) return 1;
        make_form(changes.copy, section, key, value, changes.form);
        // The copy becomes the file as the next read would find it (the form
        // holds no control byte but its line feeds).
        changes.copy.text = changes.form;
        take_text(changes.copy);
        return 1;
    }
    const Found found = load_keyed_file(copy, file_name);
    if (found != kUnusable) make_form(copy, section, key, value, form);
    save_or_report(file_name, form, found);
    return 1;
}

void begin_keyed_changes(const std::string& file_name) {
    end_keyed_changes();
    changes.open = true;
    changes.file_name = file_name;
    changes.changed = false;
    changes.found = load_keyed_file(changes.copy, file_name);
}

void forget_keyed_changes() {
    swept = false;
    changes.open = false;
    changes.changed = false;
}

void end_keyed_changes() {
    if (!changes.open) return;
    changes.open = false;
    if (changes.changed) save_or_report(changes.file_name, changes.form, changes.found);
}
