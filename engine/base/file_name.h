// A file's name as a stream or a reader of a run keeps it: a fixed buffer, so
// that the objects of a run need no memory of their own and are given back
// whole when the run ends.  A name the system refuses as too long is kept
// cut; such a file is never opened (the name given is the one opened).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

struct FileName {
    static constexpr size_t kMax = 4096;  // the system's longest name, its NUL included
    char text[kMax] = {};
    uint32_t length = 0;

    void set(std::string_view name) {
        length = static_cast<uint32_t>(name.size() < kMax ? name.size() : kMax - 1);
        if (length != 0) std::memcpy(text, name.data(), length);
        text[length] = '\0';
    }
    operator std::string_view() const { return {text, length}; }
    std::string_view view() const { return {text, length}; }
    const char* c_str() const { return text; }
    bool empty() const { return length == 0; }
};
