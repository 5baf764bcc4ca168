// Keyed text files: section heads ("[Name]") each followed by key lines
// ("Key=Value").  Each operation reads the whole file, works on the copy and,
// for set_key, writes the whole file back; nothing is kept between calls.
// The status file and the institution's control file are keyed text files.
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
