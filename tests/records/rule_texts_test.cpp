// The texts delivered beside the program against its compiled rule table:
// the short error texts (data/errors_NNNNN.txt, the source of NNNNN.bin) and
// the long rule messages (data/NNNNNrl.csv) list every rule of the table, in
// the table's order (the order of the rules summary), and nothing else; the
// rule text file gives each rule the field, the severity and, as its message,
// the English text of its row, and names it by its short text.  Built into the
// tests of each record, it checks the record the binary is linked with.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/run/record_definition.h"

namespace {

std::string data_file(const std::string& name) { return std::string(VARN_DATA_DIR) + "/" + name; }

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A line of the rule text file: four columns without commas or quotes (the
// program takes the message from after the fourth comma), then the message
// in double quotes.
struct RuleTextLine {
    std::string columns[4];
    std::string message;  // with its quotes
};
RuleTextLine rule_text_line(const std::string& line) {
    RuleTextLine out;
    size_t from = 0;
    for (std::string& column : out.columns) {
        const size_t comma = line.find(',', from);
        if (comma == std::string::npos) return out;
        column = line.substr(from, comma - from);
        from = comma + 1;
    }
    out.message = line.substr(from);
    return out;
}

// The short text as the rule text file's Name column writes it: a comma of
// the short text becomes "/" there, as the column holds no comma.
std::string as_name(std::string text) {
    for (char& c : text)
        if (c == ',') c = '/';
    return text;
}

const FLD& field_of(const RuleEntry& row) { return record.field_table[row.field_number - 1]; }

struct ShortText {
    int rule;
    std::string text;
};

// The rules of the error text source, in file order (comment lines left out).
std::vector<ShortText> short_texts() {
    std::vector<ShortText> texts;
    for (const std::string& line : lines_of(data_file(std::string("errors_") + record.record_type_code + ".txt"))) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        EXPECT_NE(tab, std::string::npos) << line;
        if (tab == std::string::npos) continue;
        texts.push_back({std::stoi(line.substr(0, tab)), line.substr(tab + 1)});
    }
    return texts;
}

TEST(RuleTexts, ErrorTextSourceListsTheRuleTable) {
    const std::vector<ShortText> texts = short_texts();
    ASSERT_EQ(texts.size(), static_cast<size_t>(record.rule_count));
    for (int i = 0; i < record.rule_count; ++i) {
        SCOPED_TRACE(record.rule_table[i].rule_number);
        EXPECT_EQ(texts[i].rule, record.rule_table[i].rule_number);
        EXPECT_FALSE(texts[i].text.empty());
        EXPECT_LE(texts[i].text.size(), 32u);
    }
}

TEST(RuleTexts, RuleTextFileListsTheRuleTable) {
    const std::vector<ShortText> texts = short_texts();
    std::vector<std::string> lines = lines_of(data_file(record.rule_text_file_name));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Rule,Field,Severity,Name,Message");
    lines.erase(lines.begin());
    ASSERT_EQ(lines.size(), static_cast<size_t>(record.rule_count));
    for (int i = 0; i < record.rule_count; ++i) {
        const RuleEntry& row = record.rule_table[i];
        SCOPED_TRACE(row.rule_number);
        const RuleTextLine line = rule_text_line(lines[i]);
        EXPECT_EQ(line.columns[0], std::to_string(row.rule_number));
        EXPECT_EQ(line.columns[1], field_of(row).name);
        EXPECT_EQ(line.columns[2], std::to_string(row.severity));
        if (static_cast<size_t>(i) < texts.size()) {
            EXPECT_EQ(line.columns[3], as_name(texts[i].text));
        }
        ASSERT_NE(row.english_text, nullptr);
        EXPECT_EQ(line.message, "\"" + std::string(row.english_text) + "\"");
    }
}

}  // namespace
