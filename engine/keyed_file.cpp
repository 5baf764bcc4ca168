// Keyed text files: get_key and set_key over a copy of the whole file.
//
// The copy is the file's text (read in text mode) with a table of sections and
// a table of keys, both in file order; the keys of a section follow one another.
// The lists of the file form are newest first, so everything here walks the
// tables backwards: a search finds the entry that came last in the file, and a
// rewrite writes sections and keys in the reverse of their order as read, with
// a new section first and a new key first within its section.
//
// A rewrite is made as a text first (the file form with plain line feeds),
// then saved: written to a temporary file beside the file (made exclusively,
// under a name nobody can know beforehand), put on the disk, closed, and
// renamed over the file.  Any failure on the way removes the temporary file,
// and the file stays as it was.
#include "keyed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "ascii.h"
#include "fatal.h"
#include "faults.h"
#include "line_reader.h"
#include "output.h"

namespace {

// Lines are read in pieces of at most this many characters.
constexpr size_t kPiece = 1023;
constexpr char kCtrlZ = 26;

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

// The copy of a single get_key or set_key (reused from call to call).
KeyedCopy copy;
// The new content a single set_key writes.
std::string form;

// The changes grouped by begin_keyed_changes.
struct Changes {
    bool open = false;
    std::string file_name;
    KeyedCopy copy;      // the file as the changes so far would have left it
    bool loaded = false;   // the file could be opened or created
    bool created = false;  // it did not exist and was created empty for the changes
    bool changed = false;  // a key was set: `form` is to be saved
    std::string form;    // the content the last set_key made
};
Changes changes;

LineReader reader;
OutStream writer;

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

// Reads the file into the copy, creating it empty when it does not exist
// (`created` tells).  Returns 0 when it can neither be opened nor created (or
// cannot be read).  A file that is not a plain file (a device, a pipe) is
// opened but not read: its copy is empty.
int load_keyed_file(KeyedCopy& c, const std::string& file_name, bool* created) {
    c.text.clear();
    c.sections.clear();
    c.keys.clear();
    *created = false;
    if (file_name.empty()) return 0;
    FILE* file = std::fopen(file_name.c_str(), "r+b");
    if (file == nullptr && errno == ENOENT) {
        file = std::fopen(file_name.c_str(), "w+b");
        *created = file != nullptr;
    }
    if (file == nullptr) return 0;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return 1;
    }
    reader_attach(reader, file, file_name);
    ReadResult result = reader_read_all(reader, c.text);
    reader_close(reader);
    if (result == kReadFailed) {
        c.text.clear();
        return 0;
    }
    take_text(c);
    return 1;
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

void put_key(std::string& out, std::string_view name, std::string_view value) {
    out.append(name);
    out.push_back('=');
    out.append(value);
    out.push_back('\n');
}

void put_section_head(std::string& out, std::string_view name) {
    out.push_back('[');
    out.append(name);
    out.append("]\n");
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

enum SaveResult { kSaved, kNotOpened, kNotWritten };

// Writes the text straight to a file that is not a plain file (/dev/null,
// say).  A pipe that nobody reads is not waited for: it cannot be opened.
SaveResult save_in_place(const std::string& file_name, std::string_view text) {
    const int fd = open(file_name.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK);
    if (fd < 0) return kNotOpened;
    const int flags = fcntl(fd, F_GETFL);
    FILE* file = flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 ? nullptr : fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        return kNotOpened;
    }
    out_attach(writer, file, file_name);
    out_write(writer, text);
    return out_close(writer) ? kSaved : kNotWritten;
}

// Saves the text as the file's new content.  `created`: the file was created
// empty for this change, and goes again when the save fails.
SaveResult save_keyed_file(const std::string& file_name, std::string_view text, bool created) {
    struct stat info;
    if (stat(file_name.c_str(), &info) != 0) return kNotOpened;
    if (!S_ISREG(info.st_mode)) return save_in_place(file_name, text);
    // A link is replaced where it points.
    std::string target = file_name;
    struct stat link_info;
    if (lstat(file_name.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
        char* resolved = realpath(file_name.c_str(), nullptr);
        if (resolved == nullptr) return kNotOpened;
        target = resolved;
        std::free(resolved);
    }
    const size_t slash = target.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    // The temporary name: the file's own name (cut so that the whole name
    // stays within the system's limit) and six random characters.
    std::string temporary = target.substr(0, base) + target.substr(base, 200) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    SaveResult result = kNotWritten;
    if (fd >= 0) {
        FILE* file = fdopen(fd, "wb");
        if (file == nullptr) {
            close(fd);
        } else {
            out_attach(writer, file, file_name);
            // The owner first: a change of owner may clear the mode's set-id bits.
            if (fchown(fd, info.st_uid, info.st_gid) != 0) {
                // Only the system's manager may give a file away: it stays ours.
            }
            if (fchmod(fd, info.st_mode & 07777) != 0) writer.failed = true;
            out_write(writer, text);
            out_sync(writer);
            const int written = out_close(writer);
            if (written && !fault_injected(writer) && std::rename(temporary.c_str(), target.c_str()) == 0)
                result = kSaved;
        }
        if (result != kSaved) unlink(temporary.c_str());
    }
    if (result != kSaved && created) unlink(target.c_str());
    return result;
}

// Saves a set_key's text; a file that could not be written whole is reported.
void save_or_report(const std::string& file_name, std::string_view text, bool created) {
    if (save_keyed_file(file_name, text, created) == kNotWritten) cannot_write(file_name);
}

bool in_changes(const std::string& file_name) { return changes.open && changes.file_name == file_name; }

}  // namespace

int get_key(const char* section, const char* key, const char* default_text, char* output,
            size_t size, const std::string& file_name) {
    std::string_view result = default_text ? default_text : "";
    bool created = false;
    const bool held = in_changes(file_name);
    const KeyedCopy& c = held ? changes.copy : copy;
    if (held ? changes.loaded : load_keyed_file(copy, file_name, &created)) {
        long s = find_section(c, section);
        if (s >= 0) {
            long k = find_key(c, c.sections[static_cast<size_t>(s)], key);
            if (k >= 0) result = c.keys[static_cast<size_t>(k)].value;
        }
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
        if (!changes.loaded) return 1;
        make_form(changes.copy, section, key, value, changes.form);
        changes.changed = true;
        // The copy becomes the file as the next read would find it: the text
        // ends at a Ctrl-Z.
        changes.copy.text.assign(changes.form, 0, changes.form.find(kCtrlZ));
        take_text(changes.copy);
        return 1;
    }
    bool created = false;
    if (!load_keyed_file(copy, file_name, &created)) return 1;
    make_form(copy, section, key, value, form);
    save_or_report(file_name, form, created);
    return 1;
}

void begin_keyed_changes(const std::string& file_name) {
    end_keyed_changes();
    changes.open = true;
    changes.file_name = file_name;
    changes.changed = false;
    changes.loaded = load_keyed_file(changes.copy, file_name, &changes.created);
}

void end_keyed_changes() {
    if (!changes.open) return;
    changes.open = false;
    if (changes.changed) save_or_report(changes.file_name, changes.form, changes.created);
}
