// Hand-written table sources (data/content/*.txt): one record a line, words separated by blanks,
// a word in double quotes may hold blanks, "#" starts a comment outside quotes. A line "[name]"
// opens a block whose following lines belong to it.
#pragma once

#include <string>
#include <vector>

struct datagen_tcontentline {
    int number;  // line number in the file, from 1
    std::vector<std::string> words;
};

struct datagen_tcontentblock {
    std::string name;
    int number;
    std::vector<datagen_tcontentline> lines;
};

// Splits a source text into its records; false with "line <n>: <reason>" on an unclosed quote.
bool datagen_content_parse(const std::string& text, std::vector<datagen_tcontentline>& lines, std::string& error);
// The same, grouped into "[name]" blocks; lines before the first block are refused.
bool datagen_content_parseblocks(const std::string& text, std::vector<datagen_tcontentblock>& blocks, std::string& error);

// A word as a whole decimal integer or number; false when it is not one (or is out of range).
bool datagen_content_toint(const std::string& word, int& value);
bool datagen_content_tofloat(const std::string& word, float& value);
