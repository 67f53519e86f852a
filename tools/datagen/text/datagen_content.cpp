/*
 * Turns hand-written table text into numbered records by splitting each line into words, then, for
 * block sources, moves the records under the heading above them. Blank and comment-only lines give
 * no record, so words[0] exists in every record returned. Parsing stops at the first bad line and
 * reports its number. The converters work on single words and keep no state.
 */
#include "tools/datagen/text/datagen_content.h"

#include <charconv>
#include <sstream>

namespace {

// The words of one line; false on an unclosed quote.
bool splitline(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    size_t at = 0;
    while (at < line.size()) {
        char c = line[at];
        // A carriage return counts as a blank, so CRLF files leave none on the last word.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            size_t end = line.find('"', at + 1);
            if (end == std::string::npos) return false;
            words.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            // A bare word also ends at # or a quote: ab#c gives ab, and x"y z" gives x and y z.
            size_t end = line.find_first_of(" \t\r#\"", at);
            if (end == std::string::npos) end = line.size();
            words.push_back(line.substr(at, end - at));
            at = end;
        }
    }
    return true;
}

} // namespace

bool datagen_content_parse(const std::string& text, std::vector<datagen_tcontentline>& lines, std::string& error)
{
    lines.clear();
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        datagen_tcontentline record{number, {}};
        if (!splitline(line, record.words)) {
            error = "line " + std::to_string(number) + ": unclosed quote";
            return false;
        }
        if (!record.words.empty()) lines.push_back(std::move(record));
    }
    return true;
}

bool datagen_content_parseblocks(const std::string& text, std::vector<datagen_tcontentblock>& blocks, std::string& error)
{
    std::vector<datagen_tcontentline> lines;
    if (!datagen_content_parse(text, lines, error)) return false;
    blocks.clear();
    for (datagen_tcontentline& line : lines) {
        const std::string& first = line.words[0];
        // Quotes are gone by now, so a quoted "[a b]" opens block a b, while a bare [a b] is two
        // words and an ordinary record. [] is too short for a heading.
        if (line.words.size() == 1 && first.size() > 2 && first.front() == '[' && first.back() == ']') {
            blocks.push_back({first.substr(1, first.size() - 2), line.number, {}});
        } else if (blocks.empty()) {
            error = "line " + std::to_string(line.number) + ": a record before the first [block]";
            return false;
        } else {
            blocks.back().lines.push_back(std::move(line));
        }
    }
    return true;
}

bool datagen_content_toint(const std::string& word, int& value)
{
    const char* end = word.data() + word.size();
    auto [at, failure] = std::from_chars(word.data(), end, value);
    // Parsing stops at the first character that does not fit, so 12x leaves 12 in value but
    // returns false, as at is short of end.
    return failure == std::errc() && at == end && !word.empty();
}

bool datagen_content_tofloat(const std::string& word, float& value)
{
    const char* end = word.data() + word.size();
    auto [at, failure] = std::from_chars(word.data(), end, value);
    return failure == std::errc() && at == end && !word.empty();
}
