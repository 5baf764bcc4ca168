// Keyed text files: section heads ("[Name]") each followed by key lines
// ("Key=Value").  Each operation reads the whole file, works on the copy and,
// for set_key, writes the whole file back; nothing is kept between calls
// unless the calls are grouped with begin_keyed_changes.
// The status file and the institution's control file are keyed text files.
//
// A file is never rewritten in place: the new content goes to a temporary
// file in the same folder, which replaces the old one only once every byte
// of it is on the disk.  A file that is a symbolic link is replaced where the
// link points, and the new file keeps the old one's permissions.  A file that
// cannot be written whole ends the run with "Can't write: %s" (cannot_write
// in fatal.h) and stays as it was; a file that cannot be opened or created is
// left alone and nothing is reported.
#pragma once

#include <cstddef>
#include <string>

// Copies the key's value (or `default_text` when the file has no such section
// or key) into `output`, cut to size - 1 characters and terminated; returns its
// length.  A missing file is created empty.
int get_key(const char* section, const char* key, const char* default_text, char* output,
            size_t size, const std::string& file_name);

// Sets the key to the value, creating the file, the section and the key as
// needed, and rewrites the file.  Returns 1.
int set_key(const char* section, const char* key, const std::string& value,
            const std::string& file_name);

// Groups the get_key and set_key calls on one file that follow, up to
// end_keyed_changes, into one rewrite: they read and change a copy held
// between them, and end_keyed_changes writes it back once.  The file then
// holds exactly what the calls one by one would have left in it, or, when it
// cannot be written, stays as it was before the first of them: never a part
// of the changes.  Calls on other files go on as usual meanwhile.
void begin_keyed_changes(const std::string& file_name);
void end_keyed_changes();
