// Line readers and the field tokenizer, written once over the character type (8-bit or UTF-16)
// and over where the characters come from.
#include "engine/script/kq_zad_line.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "engine/core/kq_types.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"

namespace {

constexpr int kq_line_maxchars = 511;

// The character at a byte position: a byte, or a little-endian 16-bit unit.
template <typename C>
int kq_line_unit(const uint8_t* at)
{
    return sizeof(C) == 1 ? at[0] : kq_le_get16(at);
}

// Characters of a memory buffer from a byte position: bytes, or little-endian 16-bit units.
template <typename C>
struct kq_tlinememory {
    const uint8_t* buffer;
    int size;
    int* position;

    bool atend() const { return *position < 0 || *position + static_cast<int>(sizeof(C)) > size; }

    // 1 with a character, 0 at the end.
    int next(int& c)
    {
        if (atend()) return 0;
        const uint8_t* at = buffer + *position;
        c = kq_line_unit<C>(at);
        *position += static_cast<int>(sizeof(C));
        return 1;
    }
};

// Characters of an open file from the handle's position up to an end position; a read that
// fails gives -1 (the position advanced all the same).
template <typename C>
struct kq_tlinefile {
    int handle;
    int end;
    int* position;

    bool atend() const { return *position < 0 || *position + static_cast<int>(sizeof(C)) > end; }

    int next(int& c)
    {
        if (atend()) return 0;
        if (kq_file_getpos(handle) != *position) kq_file_seek(handle, *position, 0);
        uint8_t at[2] = {};
        int got = kq_file_read(handle, at, sizeof(C));
        *position += static_cast<int>(sizeof(C));
        if (got != static_cast<int>(sizeof(C))) return -1;
        c = kq_line_unit<C>(at);
        return 1;
    }
};

// The characters of a text document's line, up to its NUL.
struct kq_tlinestring {
    const char* text;
    int at = 0;

    bool atend() const { return false; }

    int next(int& c)
    {
        if (!text[at]) return 0;
        c = static_cast<uint8_t>(text[at++]);
        return 1;
    }
};

// Which comments a commented reader removes.
struct kq_tlinecomments {
    bool hash;   // "#"
    bool slash;  // "//" and "/*" to "*/"
};

const kq_tlinecomments kq_line_allcomments{true, true};
const kq_tlinecomments kq_line_unicodecomments{false, true};
const kq_tlinecomments kq_line_memorycomments{false, false};

template <typename C>
struct kq_tlinetext {
    C* text;
    int length = 0;

    void append(int c) { text[length++] = static_cast<C>(c); }
    void finish() { text[length] = 0; }
};

template <typename C>
int kq_line_failed(C* text)
{
    text[0] = 0;
    return -1;
}

// Reads one raw line: up to the line feed, the end, or 511 characters consumed.
template <typename C, typename Source>
int kq_line_readraw(Source source, C* text)
{
    kq_tlinetext<C> line{text};
    text[0] = 0;
    if (source.atend()) return -1;
    int c = 0;
    for (int consumed = 0; consumed < kq_line_maxchars; consumed++) {
        int got = source.next(c);
        if (got == 0) break;
        if (got < 0) return kq_line_failed(text);
        if (c == 10) break;
        if (c == 13 || c == 0) continue;
        line.append(c == 9 ? 32 : c);
    }
    line.finish();
    return 0;
}

// The same from a memory buffer of bytes: the line's end is found first, then its characters
// are copied without a test of the buffer's end for each.
int kq_line_readraw(kq_tlinememory<char> source, char* text)
{
    text[0] = 0;
    if (source.atend()) return -1;
    const uint8_t* at = source.buffer + *source.position;
    const int available = std::min(source.size - *source.position, kq_line_maxchars);
    const auto* feed = static_cast<const uint8_t*>(std::memchr(at, 10, static_cast<size_t>(available)));
    const int count = feed ? static_cast<int>(feed - at) : available;
    // Most lines hold no carriage return, NUL or tab (nor any other code below 14): one test of
    // every character without a branch, which the compiler does in vector registers, lets them be
    // copied whole.
    uint8_t control = 0;
    for (int i = 0; i < count; i++) control |= at[i] < 14;
    kq_tlinetext<char> line{text};
    if (!control) {
        std::memcpy(text, at, static_cast<size_t>(count));
        line.length = count;
    } else {
        for (int i = 0; i < count; i++) {
            const uint8_t c = at[i];
            if (c != 13 && c != 0) line.append(c == 9 ? 32 : c);
        }
    }
    line.finish();
    *source.position += feed ? count + 1 : count;
    return 0;
}

// Reads one line and removes its comments. Quotes protect comment characters; a comment of a
// reader that knows "/*" ends at "*/", otherwise at the end of the line. The line's length, or -1.
template <typename C, typename Source>
int kq_line_readcommented(Source source, C* text, kq_tlinecomments comments)
{
    kq_tlinetext<C> line{text};
    text[0] = 0;
    if (source.atend()) return -1;
    int quote = 0;
    bool comment = false;
    bool slashstored = false; // the last character read was a "/" appended to the line
    int previous = 0;
    int c = 0;
    for (int consumed = 0; consumed < kq_line_maxchars; consumed++, previous = c) {
        int got = source.next(c);
        if (got == 0) break;
        if (got < 0) return kq_line_failed(text);
        if (c == 10) break;
        if (c == 0) continue;
        bool afterslash = slashstored;
        slashstored = false;
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == 34 || c == 39) {
            quote = c;
        }
        if (comment) {
            if (comments.slash && !quote && previous == '*' && c == '/') comment = false;
            continue;
        }
        // A carriage return starts a comment even inside a quote.
        bool outside = !quote && c != 34 && c != 39;
        if (c == 13 || (outside && (c == ';' || (comments.hash && c == '#')))) {
            comment = true;
            continue;
        }
        if (outside && comments.slash && afterslash && (c == '/' || c == '*')) {
            line.length--;
            comment = true;
            continue;
        }
        slashstored = c == '/';
        line.append(c == 9 ? 32 : c);
    }
    line.finish();
    return line.length;
}

// A table of the byte units, true for all but the special ones.
constexpr std::array<bool, 256> kq_line_plainbut(std::initializer_list<unsigned char> special)
{
    std::array<bool, 256> plain{};
    plain.fill(true);
    for (unsigned char c : special) plain[c] = false;
    return plain;
}

// Units a commented reader of every comment leaves as they stand: none ends the line, is dropped or
// turned into a blank, opens a quote or may start a comment.
constexpr std::array<bool, 256> kq_line_plain = kq_line_plainbut({'\0', '\t', '\n', '\r', '"', '\'', ';', '#', '/'});

// A document line read with every comment removed, its length returned. Most lines hold only
// plain units: they are copied whole once one look-up a unit has shown it.
int kq_line_readstring(const char* line, char* text)
{
    int length = 0;
    while (length < kq_line_maxchars && kq_line_plain[static_cast<uint8_t>(line[length])]) length++;
    if (line[length] && length < kq_line_maxchars)
        return kq_line_readcommented(kq_tlinestring{line}, text, kq_line_allcomments);
    std::memcpy(text, line, static_cast<size_t>(length));
    text[length] = 0;
    return length;
}

// What the public readers return: 0 with a line, -1 at the end.
int kq_line_status(int length)
{
    return length < 0 ? -1 : 0;
}

// ---- Field tokenizer ----

template <typename C>
struct kq_tfieldscan {
    const C* line;
    bool hashcomment;

    bool iscomment(size_t at) const
    {
        C c = line[at];
        return c == ';' || (hashcomment && c == '#') || (c == '/' && (line[at + 1] == '/' || line[at + 1] == '*'));
    }
};

bool kq_field_isquote(int c)
{
    return c == 34 || c == 39;
}

// Units taken as they stand outside quotes: none of them ends the line or a field, opens a quote
// or may start a comment. Most of a line's units are such, and go by one look-up each.
constexpr std::array<bool, 256> kq_field_plain = kq_line_plainbut({'\0', '"', '\'', ';', '#', '/', ',', '(', ' '});

template <typename C>
bool kq_field_isplain(C c)
{
    const auto unit = static_cast<std::make_unsigned_t<C>>(c);
    return unit > 255 || kq_field_plain[unit];
}

// Skips the separators before a field; the separator value, or -1 when the line has no field here.
template <typename C>
int kq_field_skipseparators(const kq_tfieldscan<C>& scan, size_t& at, int field)
{
    int value = 0;
    for (;; at++) {
        C c = scan.line[at];
        if (c == 0 || scan.iscomment(at)) return -1;
        if (c == ',') {
            if (field == 0) return -1;
            value = 44;
        } else if (c == ' ' || (c == '(' && field == 1)) {
            if (value == 0) value = 32;
        } else {
            return value;
        }
    }
}

// Goes to the end of a field that is not wanted; false when the line ends first.
template <typename C>
bool kq_field_passover(const kq_tfieldscan<C>& scan, size_t& at, int field, bool& callform)
{
    int quote = 0;
    for (;; at++) {
        C c = scan.line[at];
        if (!quote && kq_field_isplain(c)) continue;
        if (c == 0) return false;
        if (quote) {
            if (field == 0 && c == '(') callform = true;
            if (c != quote) continue;
            if (scan.line[at + 1] == quote) {
                at++;
                continue;
            }
            at++;
            return true;
        }
        if (kq_field_isquote(c)) {
            quote = c;
            continue;
        }
        if (scan.iscomment(at)) return false;
        if (c == ',') return true;
        if (field == 0 && (c == ' ' || c == '(')) {
            callform |= c == '(';
            return true;
        }
    }
}

// What passing over an unquoted field finds at the unit where it stops: false when the line ends
// there, and a "(" after field 0 marks the call form.
template <typename C>
bool kq_field_endsat(const kq_tfieldscan<C>& scan, size_t at, int field, bool& callform)
{
    const C c = scan.line[at];
    if (c == 0 || scan.iscomment(at)) return false;
    callform |= field == 0 && c == '(';
    return true;
}

// Copies field n, starting after its separators at stop; stop is left where the copy stopped, and
// quoted tells whether the field opened a quote.
template <typename C>
int kq_field_copy(const kq_tfieldscan<C>& scan, size_t& stop, int n, int value, bool callform, C* out, bool& quoted)
{
    // The line and the position are locals: the units written through out could otherwise alias
    // them, and they would be stored and read again for every unit.
    const C* const line = scan.line;
    size_t at = stop;
    int quote = 0;
    int count = 0;
    bool lineend = false;
    auto append = [&](C c) {
        if (count < kq_line_maxchars) out[count++] = c;
    };
    for (;; at++) {
        if (!quote) {
            // A run of plain units is found by one look-up each and copied at once.
            size_t end = at;
            while (kq_field_isplain(line[end])) end++;
            const int room = std::min(static_cast<int>(end - at), kq_line_maxchars - count);
            std::copy_n(line + at, room, out + count);
            count += room;
            at = end;
        }
        C c = line[at];
        if (c == 0) {
            lineend = true;
            break;
        }
        if (quote) {
            if (c != quote) {
                append(c);
            } else if (line[at + 1] == quote) {
                append(c);
                at++;
            } else {
                quote = 0;
            }
            continue;
        }
        if (kq_field_isquote(c)) {
            quote = c;
            quoted = true;
            value |= 128;
            continue;
        }
        // A comment ends the line as well as the field.
        if (scan.iscomment(at)) {
            lineend = true;
            break;
        }
        if (c == ',') break;
        if (n == 0 && c == '(') break;
        if (c == ' ') {
            if (n > 0) continue;
            if (count == 0) {
                stop = at;
                out[0] = 0;
                return -1;
            }
            break;
        }
        append(c);
    }
    stop = at;
    out[count] = 0;
    if (!lineend) return value;
    if (callform) {
        if (count == 0) return -1;
        if (out[count - 1] != ')') {
            out[0] = 0;
            return -1;
        }
        out[--count] = 0;
        if (count == 0) {
            int low = value & 127;
            return (value & 128) && (low == 32 || low == 44) ? value : -1;
        }
    }
    return quote ? -1 : value;
}

template <typename C>
int kq_field_get(C* out, const C* line, int n, bool hashcomment)
{
    out[0] = 0;
    if (!line[0] || n < 0) return -1;
    kq_tfieldscan<C> scan{line, hashcomment};
    size_t at = 0;
    bool callform = false;
    for (int field = 0;; field++) {
        int value = kq_field_skipseparators(scan, at, field);
        if (value < 0) return -1;
        bool quoted = false;
        if (field == n) return kq_field_copy(scan, at, n, value, callform, out, quoted);
        if (!kq_field_passover(scan, at, field, callform)) return -1;
    }
}

template <typename C>
kq_tlinememory<C> kq_line_memory(const void* buffer, int size, int* position)
{
    return {static_cast<const uint8_t*>(buffer), size, position};
}

} // namespace

int kq_zad_readrawline(int handle, int end, char* text, int* position)
{
    return kq_line_readraw(kq_tlinefile<char>{handle, end, position}, text);
}

int kq_zad_unicodereadrawline(int handle, int end, uint16_t* text, int* position)
{
    return kq_line_readraw(kq_tlinefile<uint16_t>{handle, end, position}, text);
}

int kq_zad_readline(int handle, int end, char* text, int* position)
{
    return kq_line_status(kq_line_readcommented(kq_tlinefile<char>{handle, end, position}, text, kq_line_allcomments));
}

int kq_zad_unicodereadline(int handle, int end, uint16_t* text, int* position)
{
    return kq_line_status(kq_line_readcommented(kq_tlinefile<uint16_t>{handle, end, position}, text, kq_line_unicodecomments));
}

int kq_zad_readwbtexteditorline(kq_twbtexteditor* document, char* text, int* index)
{
    return kq_line_status(kq_zad_measurewbtexteditorline(document, text, index));
}

int kq_zad_measurewbtexteditorline(kq_twbtexteditor* document, char* text, int* index)
{
    text[0] = 0;
    if (*index < 0 || *index >= kq_winbox_texteditorgetnbline(document)) return -1;
    char* line = nullptr;
    kq_winbox_texteditorgetline(document, &line, nullptr, nullptr, (*index)++);
    return kq_line_readstring(line ? line : "", text);
}

int kq_zad_readvirtualrawline(const void* buffer, int size, char* text, int* position)
{
    return kq_line_readraw(kq_line_memory<char>(buffer, size, position), text);
}

int kq_zad_unicodereadvirtualrawline(const void* buffer, int size, uint16_t* text, int* position)
{
    return kq_line_readraw(kq_line_memory<uint16_t>(buffer, size, position), text);
}

int kq_zad_readvirtualline(const void* buffer, int size, char* text, int* position)
{
    return kq_line_status(kq_line_readcommented(kq_line_memory<char>(buffer, size, position), text, kq_line_memorycomments));
}

int kq_zad_unicodereadvirtualline(const void* buffer, int size, uint16_t* text, int* position)
{
    return kq_line_status(kq_line_readcommented(kq_line_memory<uint16_t>(buffer, size, position), text, kq_line_memorycomments));
}

int kq_zad_getfield(char* field, const char* line, int n)
{
    return kq_field_get(field, line, n, true);
}

int kq_zad_unicodegetfield(uint16_t* field, const uint16_t* line, int n)
{
    return kq_field_get(field, line, n, false);
}

kq_tzadfieldcursor kq_zad_fieldcursor(const char* line)
{
    return {line, 0, 0, false, !line[0]};
}

int kq_zad_nextfield(kq_tzadfieldcursor* cursor, char* field)
{
    field[0] = 0;
    if (cursor->ended) return -1;
    const kq_tfieldscan<char> scan{cursor->line, true};
    size_t at = static_cast<size_t>(cursor->at);
    const int n = cursor->field++;
    int value = kq_field_skipseparators(scan, at, n);
    if (value < 0) {
        cursor->ended = true;
        return -1;
    }
    size_t end = at;
    bool quoted = false;
    int result = kq_field_copy(scan, end, n, value, cursor->callform, field, quoted);
    // Without a quote the copy stops where passing over the field stops; after one the two part
    // (the copy takes what follows a closing quote, passing over ends there), so the field is
    // passed over from its start.
    cursor->ended = quoted ? !kq_field_passover(scan, at, n, cursor->callform)
                           : !kq_field_endsat(scan, at = end, n, cursor->callform);
    cursor->at = static_cast<int64_t>(at);
    return result;
}
