// What a library call hands its caller, kept whole so that two runs can be
// compared: the exit status, the console, the findings in order, the totals
// and every file the run left in its folder (the clock's figures aside).
// The library's tests and the threads' fuzz target share it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/api/varn.h"

namespace run_result {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Finding {
    uint64_t line, byte_offset;
    std::string staff_id, field_name, value, short_text, message;
    int field_number, severity, is_error;
    unsigned rule;
    bool has_short_text, has_message;
    bool operator==(const Finding&) const = default;
};

// Everything a run hands its caller.
struct Result {
    int status = 0;
    std::string out, err;
    std::vector<Finding> findings;
    varn_totals totals{};
    std::string message;
    std::map<unsigned, uint64_t> rule_counts;
    std::map<std::string, std::string> files;  // what the run left in its folder
    bool operator==(const Result& o) const { return difference(o).empty(); }
    // What differs from the other run, named ("" when nothing does).
    std::string difference(const Result& o) const {
        std::string d;
        auto note = [&d](bool same, const std::string& what) {
            if (!same) d += (d.empty() ? "" : ", ") + what;
        };
        note(status == o.status, "status");
        note(out == o.out, "stdout");
        note(err == o.err, "stderr");
        note(findings == o.findings, "findings");
        note(rule_counts == o.rule_counts, "rule counts");
        note(message == o.message, "message");
        note(totals.lines == o.totals.lines && totals.errors == o.totals.errors &&
                 totals.warnings == o.totals.warnings && totals.stopped_at_limit == o.totals.stopped_at_limit &&
                 totals.data_structure_error == o.totals.data_structure_error &&
                 totals.internal_error == o.totals.internal_error,
             "totals");
        for (const auto& [name, bytes] : files) {
            const auto other = o.files.find(name);
            note(other != o.files.end() && other->second == bytes, name);
        }
        for (const auto& [name, bytes] : o.files) note(files.count(name) != 0, name);
        return d;
    }
};

inline void on_console(void* context, int stream, const char* bytes, size_t length) {
    Result& r = *static_cast<Result*>(context);
    (stream == 1 ? r.out : r.err).append(bytes, length);
}

inline void on_finding(void* context, const varn_finding* f) {
    Result& r = *static_cast<Result*>(context);
    r.findings.push_back({f->line, f->byte_offset, std::string(f->staff_id, f->staff_id_length), f->field_name,
                          std::string(f->value, f->value_length),
                          f->short_text ? std::string(f->short_text, f->short_text_length) : "",
                          f->message ? f->message : "", f->field_number, f->severity, f->is_error, f->rule,
                          f->short_text != nullptr, f->message != nullptr});
}

inline void on_totals(void* context, const varn_totals* t) {
    Result& r = *static_cast<Result*>(context);
    r.totals = *t;
    r.message = t->message;
    r.totals.message = nullptr;
    r.totals.rules = nullptr;
    for (size_t i = 0; i < t->rule_count; ++i) r.rule_counts[t->rules[i].rule] += t->rules[i].count;
}

inline Result validate(const char* record, std::vector<std::string> words, const fs::path& folder) {
    Result r;
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    varn_callbacks calls{&r, on_console, on_finding, on_totals};
    r.status = varn_validate(record, static_cast<int>(argv.size()), argv.data(), folder.c_str(), &calls);
    // The time the run took aside.
    r.out = std::regex_replace(r.out, std::regex("\n[0-9]+ seconds elapsed\\. [0-9]+ records/second\\."),
                               "\nN seconds elapsed. N records/second.");
    if (!fs::is_directory(folder)) return r;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // The clock's keys of the status file aside.
        std::string bytes = read_file(e.path());
        if (name.ends_with(".INF")) {
            for (const char* key : {"SecondsElapsed=", "SecondsPerRecord="}) {
                const size_t at = bytes.find(key);
                if (at != std::string::npos) bytes.erase(at, bytes.find('\r', at) - at);
            }
        }
        r.files[name] = bytes;
    }
    return r;
}


}  // namespace run_result
