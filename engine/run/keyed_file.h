// Keyed text files: section heads ("[Name]") each followed by key lines
// ("Key=Value").  Each operation reads the whole file, works on the copy and,
// for set_key, writes the whole file back; nothing is kept between calls
// unless the calls are grouped with begin_keyed_changes.
// The status file and the institution's control file are keyed text files.
//
// A file is never rewritten in place: the new content goes to a temporary
// file in the same folder, which replaces the old one only once every byte
// of it is on the disk, so that a run killed at any moment leaves the file
// with its old content or its new one.  A file that does not exist is made
// the same way (never empty first), with the mode a plain create gives it.
// A file that is a symbolic link is replaced where the link points, and the
// new file keeps the old one's permissions.  Every name and value is written
// with "?" for each byte below 32 and for 127, and for a "[" where a line is
// cut into read pieces, so that no text can make a line or a section of its
// own.  A file that cannot be saved (it cannot be opened for reading and
// writing, created, written whole or replaced) ends the run with "Can't
// write: %s" (cannot_write in fatal.h) and stays as it was (while the run
// already ends with an internal error, nothing more is reported).  A device
// that takes the bytes (/dev/null) is written in place.
#pragma once

#include <cstddef>
#include <string>

// Copies the key's value (or `default_text` when the file has no such section
// or key) into `output`, cut to size - 1 characters and terminated; returns its
// length.  A file that does not exist or cannot be read gives the default
// (and is not created).
int get_key(const char* section, const char* key, const char* default_text, char* output,
            size_t size, const std::string& file_name);

// Sets the key to the value, creating the file, the section and the key as
// needed, and rewrites the file.  Returns 1 (a file that cannot be saved ends
// the run).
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
// Drops changes that a run ended in the middle of (a run's start).
void forget_keyed_changes();

// Removes the temporary files that keyed saves of runs which have ended left
// in the working folder (a run killed while it saved), never one that a live
// run is writing.  Called when a run deletes the old status file, and at the
// latest by the first save of a run.
void remove_dead_keyed_temporaries();
