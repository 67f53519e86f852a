// Field tokenizer and memory line readers.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_str.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

// Checks how a script line is split into fields and how lines are read out of a memory buffer.
// fields() asks the tokenizer for field 0, 1, 2 and on, and describe() turns the answers into one
// string, so a table row compares texts and codes together. readall() does the like for the line
// readers, which carry their place in a position the caller keeps. The last tests hold the field
// cursor against the tokenizer and the name comparison against the engine's own. Output buffers
// have 512 units, room for 511 characters and the terminator.
struct Field {
    std::string text;
    int value;
};

// Lines of random length below `longest` drawn from `alphabet`, the same for a seed on every run.
class RandomLines {
public:
    RandomLines(uint32_t seed, std::string alphabet) : seed_(seed), alphabet_(std::move(alphabet)) {}
    std::string next(size_t longest)
    {
        std::string line;
        // The length is drawn once, in the loop's initializer, so later draws can't move the
        // bound. next(40) gives 0 to 39 characters; `longest` must not be 0, since it is a
        // divisor.
        for (size_t i = 0, length = draw() % longest; i < length; i++) line += alphabet_[draw() % alphabet_.size()];
        return line;
    }

private:
    uint32_t draw()
    {
        // Unsigned arithmetic wraps by definition, so a seed yields the same sequence on every
        // platform. The upper 16 bits are returned because the low bits of such a generator repeat
        // after short periods.
        seed_ = seed_ * 1103515245u + 12345u;
        return seed_ >> 16;
    }
    uint32_t seed_;
    std::string alphabet_;
};

// All fields of a line, in order, until the tokenizer answers -1.
std::vector<Field> fields(const char* line)
{
    std::vector<Field> result;
    char out[512];
    // The cap of 20 ends the loop even if the tokenizer never answers -1; the longest table row
    // has four fields.
    for (int n = 0; n < 20; n++) {
        int value = kq_zad_getfield(out, line, n);
        if (value < 0) break;
        // The text is copied into a string here, as the next call writes over `out`.
        result.push_back({out, value});
    }
    return result;
}

// Writes each field as its text in brackets followed by its code: "mov $d0, 5" becomes
// "[mov]0[$d0]32[5]44".
std::string describe(const std::vector<Field>& list)
{
    std::string text;
    for (const Field& f : list) text += "[" + f.text + "]" + std::to_string(f.value);
    return text;
}

} // namespace

TEST(KqZadGetfield, Cases)
{
    // The code tells what stood before the field: 32 for a blank or an opening parenthesis, 44 for
    // a comma, and 128 more if the field was quoted, hence 160 and 172. The first field has 0, or
    // 32 when blanks lead the line. A row with fewer fields than its text suggests pins where
    // reading stops: "f(a" lacks its closing parenthesis and yields "f" alone.
    struct Case {
        const char* line;
        const char* fields;
    } cases[] = {
        {"mov $d0, 5", "[mov]0[$d0]32[5]44"},
        {"f(a,b)", "[f]0[a]32[b]44"},
        {"f()", "[f]0"},
        {"f(a", "[f]0"},
        {"f ( a )", "[f]0[a)]32"},
        {"mov a b, c", "[mov]0[ab]32[c]44"},
        {"x \"a, b;\",next", "[x]0[a, b;]160[next]44"},
        {"x,\"\",b", "[x]0[]172[b]44"},
        {"a,,b", "[a]0[b]44"},
        {"x \"say \"\"hi\"\"\"", "[x]0[say \"hi\"]160"},
        {"x 'it\"s'", "[x]0[it\"s]160"},
        {"; comment", ""},
        {"# comment", ""},
        {"// comment", ""},
        {"(a)", "[]0[a]32"},
        {"x \"ab\"cd,e", "[x]0[abcd]160[cd]0[e]44"},
        {"x ab#cd", "[x]0[ab]32"},
        {"x ab // note", "[x]0[ab]32"},
        {",a", ""},
        {"", ""},
        {"  mov x", "[mov]32[x]32"},
        {"f(\"\")", "[f]0[]160"},
        {"x \"open", "[x]0"},
        {"call(a, \"b)\")", "[call]0[a]32[b)]172"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(fields(c.line)), c.fields) << c.line;
}

// The byte tokenizer ends "x ab#cd" at the hash and answers "ab"; this one must keep "ab#cd"
// whole.
TEST(KqZadGetfield, Utf16KeepsTheHash)
{
    std::u16string line = u"x ab#cd, e";
    std::vector<uint16_t> units(line.begin(), line.end());
    // The range copy leaves out the string's terminator, and the tokenizer gets no length, so the
    // zero is added by hand.
    units.push_back(0);
    uint16_t out[512];
    EXPECT_EQ(kq_zad_unicodegetfield(out, units.data(), 1), 32);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"ab#cd");
    EXPECT_EQ(kq_zad_unicodegetfield(out, units.data(), 2), 44);
    EXPECT_EQ(kq_zad_unicodegetfield(out, units.data(), 3), -1);
}

TEST(KqZadGetfield, LongFieldIsCutToTheBuffer)
{
    std::string line = "x " + std::string(700, 'a');
    char out[512];
    EXPECT_EQ(kq_zad_getfield(out, line.c_str(), 1), 32);
    EXPECT_EQ(std::strlen(out), 511u);
}

namespace {

// Reads a whole buffer through one of the two readers. The reader moves `position` on, and a
// negative result ends the loop; by then `text` has to be an empty string and not the line before.
std::vector<std::string> readall(const std::string& buffer, bool commented)
{
    std::vector<std::string> lines;
    char text[512];
    int position = 0;
    for (;;) {
        int result = commented ? kq_zad_readvirtualline(buffer.data(), static_cast<int>(buffer.size()), text, &position)
                               : kq_zad_readvirtualrawline(buffer.data(), static_cast<int>(buffer.size()), text, &position);
        if (result < 0) {
            EXPECT_STREQ(text, "");
            break;
        }
        lines.push_back(text);
    }
    return lines;
}

} // namespace

TEST(KqZadReadline, RawLinesDropCarriageReturnsAndTurnTabsIntoBlanks)
{
    // The explicit length of 19 is needed because the text holds a zero byte, at which a plain
    // literal would end. That byte is dropped, so "second" and "x" join, while the empty line
    // stays a line of its own.
    std::string buffer("a\tb\r\nsecond\0x\n\nlast", 19);
    std::vector<std::string> expected = {"a b", "secondx", "", "last"};
    EXPECT_EQ(readall(buffer, false), expected);
}

// Lines without those codes are copied whole: each one at any place of a long line is still
// handled, and other control codes are kept.
TEST(KqZadReadline, RawLinesHandleTheirCodesAtEveryPlace)
{
    for (size_t at = 0; at < 70; at++)
        for (char code : {'\r', '\t', '\0', '\x01'}) {
            // With a place from 0 to 69 and one code per line, a shortcut that copies several
            // characters at a time is tested at each offset. The "k" line behind it shows that
            // reading goes on right after the line feed.
            std::string line(70, 'k');
            line[at] = code;
            std::string expected = line;
            if (code == '\t') expected[at] = ' ';
            if (code == '\r' || code == '\0') expected.erase(at, 1);
            EXPECT_EQ(readall(line + "\nk", false), (std::vector<std::string>{expected, "k"})) << at << int(code);
        }
}

TEST(KqZadReadline, A511CharacterLineThenItsLineFeed)
{
    // 511 characters fill the buffer before the line feed is reached. It is left for the next
    // read, which therefore gives an empty line before "next".
    std::string buffer = std::string(511, 'z') + "\nnext";
    std::vector<std::string> lines = readall(buffer, false);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(511, 'z'));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "next");
}

TEST(KqZadReadline, MemoryCommentsRunToTheEndOfTheLine)
{
    // A semicolon starts a comment outside quotes only, and the blank before it stays. A bare
    // carriage return hides the rest of its line even inside quotes, so the fourth line ends at
    // "in".
    std::string buffer = "a ; b\nkey \"x;y\" ; z\ncr\rhidden\nq \"in\rside\"\n# kept /* kept */";
    std::vector<std::string> expected = {"a ", "key \"x;y\" ", "cr", "q \"in", "# kept /* kept */"};
    EXPECT_EQ(readall(buffer, true), expected);
}

TEST(KqZadReadline, BadPositionsEndTheReading)
{
    // The old content shows that a refused position still empties the text. Position 3 equals the
    // size, which is the plain end of the buffer.
    char text[512] = "stale";
    int position = -4;
    EXPECT_EQ(kq_zad_readvirtualrawline("abc", 3, text, &position), -1);
    EXPECT_STREQ(text, "");
    position = 3;
    EXPECT_EQ(kq_zad_readvirtualline("abc", 3, text, &position), -1);
}

TEST(KqZadReadline, Utf16UnitsAreLittleEndian)
{
    // Thirteen bytes make six units and one byte over; 0xAC, 0x20 is the unit 0x20AC. `position`
    // counts bytes, so the first line, three units with its line feed, ends at 6.
    const uint8_t buffer[] = {'h', 0, 0xAC, 0x20, '\n', 0, 'x', 0, ';', 0, 'y', 0, 'z'};
    uint16_t text[512];
    int position = 0;
    EXPECT_EQ(kq_zad_unicodereadvirtualrawline(buffer, sizeof buffer, text, &position), 0);
    EXPECT_EQ(text[0], 'h');
    EXPECT_EQ(text[1], 0x20AC);
    EXPECT_EQ(text[2], 0);
    EXPECT_EQ(position, 6);
    EXPECT_EQ(kq_zad_unicodereadvirtualline(buffer, sizeof buffer, text, &position), 0);
    EXPECT_EQ(text[0], 'x');
    EXPECT_EQ(text[1], 0);
    EXPECT_EQ(position, 12); // the odd last byte is no unit
    EXPECT_EQ(kq_zad_unicodereadvirtualline(buffer, sizeof buffer, text, &position), -1);
}

TEST(KqZadGetfield, RandomLinesStayInsideTheirBuffers)
{
    RandomLines random(12345, "ab ,;#/*()\"'\t\r\n");
    for (int round = 0; round < 2000; round++) {
        const std::string line = random.next(40);
        char out[512];
        for (int n = 0; n < 8; n++) {
            int value = kq_zad_getfield(out, line.c_str(), n);
            // Masking with 127 takes off the quote mark's 128: 160 becomes 32 and 172 becomes 44.
            // The answer -1 would mask to 127, so it is tested by itself.
            EXPECT_TRUE(value == -1 || (value & 127) == 0 || (value & 127) == 32 || (value & 127) == 44) << line;
            // This runs after -1 too, so the tokenizer must leave a terminated string even when
            // there is no field.
            EXPECT_LE(std::strlen(out), line.size());
        }
        char text[512];
        int position = 0;
        while (kq_zad_readvirtualline(line.data(), static_cast<int>(line.size()), text, &position) == 0)
            EXPECT_LE(position, static_cast<int>(line.size()));
    }
}

// The cursor reads each field as the tokenizer reads it alone, on the cases' tricky lines
// (quotes, calls, comments, blanks) and on random ones, past the last field too.
TEST(KqZadGetfield, TheCursorReadsEachFieldAsTheTokenizer)
{
    RandomLines random(777, "ab ,;#/*()\"'");
    std::vector<std::string> lines = {"f(a,b)", "f ( a )", "x \"ab\"cd,e", "x,\"\",b", "call(a, \"b)\")",
                                      "x \"open", "  mov x", "(a)", "a(\"x\"y(z)", ""};
    for (int round = 0; round < 3000; round++) lines.push_back(random.next(24));
    for (const std::string& line : lines) {
        // One cursor serves the whole line and moves on with each call, whereas kq_zad_getfield()
        // gets the line and a number each time. A wrong step would spoil the later fields, so the
        // checks stop at the first difference.
        kq_tzadfieldcursor cursor = kq_zad_fieldcursor(line.c_str());
        for (int n = 0; n < 12; n++) {
            char alone[512];
            char read[512];
            const int value = kq_zad_getfield(alone, line.c_str(), n);
            ASSERT_EQ(kq_zad_nextfield(&cursor, read), value) << line << " field " << n;
            ASSERT_STREQ(read, alone) << line << " field " << n;
        }
    }
}

// Names are equal exactly when the engine's case-blind comparison finds them equal: A-Z against
// a-z only, no other byte folded, texts past 511 characters never equal.
TEST(KqZadNames, EqualAsTheCaseBlindComparisonSays)
{
    const std::string longest(511, 'k'), longer(512, 'k');
    // The pairs "[" and "{", "@" and "`", and 0xC9 and 0xE9 differ by 32 just as "A" and "a" do.
    // They catch a comparison that folds that bit without checking for a letter.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"mov", "MOV"}, {"mov", "mo"}, {"mo", "mov"}, {"", ""}, {"", "a"}, {"a", ""}, {"If", "iF"},
        {"a_b", "A_B"}, {"\xC9t\xE9", "\xE9t\xC9"}, {"[", "{"}, {"@", "`"}, {"label@1", "LABEL@1"},
        {longest, longest}, {longer, longer}, {longest, longer}, {longer, longest},
    };
    for (const auto& [a, b] : pairs)
        EXPECT_EQ(kq_zad_sametext(a.c_str(), b.c_str()), kq_str_cmpcase(a.c_str(), b.c_str()) == 0) << a << " / " << b;
    EXPECT_TRUE(kq_zad_sametext(nullptr, nullptr));
    EXPECT_FALSE(kq_zad_sametext("a", nullptr));
    EXPECT_FALSE(kq_zad_sametext(nullptr, "a"));
}
