// Lines of the compiler: reading them (pending generated lines first), counting their operands and
// turning them into instructions; the reports and bounded texts every handler uses.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

// ---- Reports ----

void kq_zad_compileerror(const char* message, int linenumber, const char* text)
{
    kq_zad_error(message, text, linenumber);
}

int kq_zad_compilekeyworderror(const char* keyword, const char* rest, int linenumber, const char* line)
{
    char message[KQ_GELCOMPILE_MESSAGESIZE];
    std::snprintf(message, sizeof message, "Error: '%s'%s", keyword, rest);
    kq_zad_compileerror(message, linenumber, line);
    return 0;
}

// ---- Bounded texts ----

static bool kq_zad_compiletoolong()
{
    if (kq_tgelcompilestate* state = kq_zad_compilestate()) state->toolong = 1;
    return false;
}

bool kq_zad_compileappendat(char* text, size_t* length, const char* more)
{
    return kq_zad_compileappendat(text, length, more, std::strlen(more));
}

bool kq_zad_compileappendat(char* text, size_t* length, const char* more, size_t added)
{
    if (*length + added > static_cast<size_t>(KQ_STR_MAXLENGTH)) return kq_zad_compiletoolong();
    std::memcpy(text + *length, more, added);
    *length += added;
    text[*length] = 0;
    return true;
}

bool kq_zad_compileappend(char* text, const char* more)
{
    size_t length = std::strlen(text);
    return kq_zad_compileappendat(text, &length, more);
}

bool kq_zad_compilejoin(char* text, std::initializer_list<const char*> parts)
{
    text[0] = 0;
    size_t length = 0;
    for (const char* part : parts)
        if (!kq_zad_compileappendat(text, &length, part)) {
            text[0] = 0;
            return false;
        }
    return true;
}

// ---- Reading lines ----

namespace {

bool kq_line_isquote(char c)
{
    return c == '"' || c == '\'';
}

// A leading ':' (not the start of "::") and a trailing one (not the end of "::") are dropped; the
// length the line is left with.
size_t kq_line_trimcolons(char* line, size_t length)
{
    if (line[0] == ':' && line[1] != ':') std::memmove(line, line + 1, length--);
    if (length >= 2 && line[length - 1] == ':' && line[length - 2] != ':') line[--length] = 0;
    return length;
}

// Units the statement splitter acts on: a line without them stays as it is.
constexpr std::array<bool, 256> kq_line_makeplain()
{
    std::array<bool, 256> plain{};
    plain.fill(true);
    for (unsigned char c : {'\0', '\t', '"', '\'', ';', '/', ':'}) plain[c] = false;
    return plain;
}

constexpr std::array<bool, 256> kq_line_plain = kq_line_makeplain();

// Whether the line (of length characters, which fit its 512 bytes) holds nothing the statement
// splitter acts on: ':' only in "::", which joins a name to its scope.
bool kq_line_isplain(const char* line, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        const char c = line[i];
        if (kq_line_plain[static_cast<uint8_t>(c)]) continue;
        if (c == ':' && (line[i + 1] == ':' || (i > 0 && line[i - 1] == ':'))) continue;
        return false;
    }
    return true;
}

// Removes the comments of the line of rawlength characters; the first ':' that separates
// statements cuts it, the rest waiting on the pending lines. A plain line stays as it is.
void kq_line_splitstatement(char* line, size_t rawlength)
{
    if (kq_line_isplain(line, rawlength)) return;
    char raw[KQ_GEL_TEXTSIZE];
    std::memcpy(raw, line, rawlength + 1);
    int length = 0;
    char quote = 0;
    bool comment = false;
    for (int i = 0; raw[i] && length < KQ_STR_MAXLENGTH; i++) {
        char c = raw[i];
        if (comment) {
            if (c == '/' && i > 0 && raw[i - 1] == '*') comment = false;
            continue;
        }
        if (quote) {
            if (c == quote) quote = 0;
        } else if (kq_line_isquote(c)) {
            quote = c;
        } else if (c == ';' || (c == '/' && (raw[i + 1] == '/' || raw[i + 1] == '*'))) {
            comment = true;
            if (c == '/') i++; // the second character of the opener is part of it
            continue;
        } else if (c == ':' && (i == 0 || raw[i - 1] != ':') && raw[i + 1] != ':') {
            kq_zad_compilepushmacroinstruction(raw + i + 1);
            break;
        }
        line[length++] = c == '\t' ? ' ' : c;
    }
    line[length] = 0;
}

// A stored document line as it stands (the lines of a string block are text).
int kq_line_readraw(kq_twbtexteditor* document, char* line, int* index)
{
    line[0] = 0;
    if (*index < 0 || *index >= kq_winbox_texteditorgetnbline(document)) return -1;
    char* text = nullptr;
    kq_winbox_texteditorgetline(document, &text, nullptr, nullptr, (*index)++);
    kq_zad_copytext(line, text);
    return 0;
}

} // namespace

int kq_zad_compilereadvirtualline(kq_twbtexteditor* document, char* line, int* index)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    int result = 0;
    size_t length = 0;
    if (state->pendinglines.count > 0) {
        const char* pending = state->pendinglines.data[state->pendinglines.count - 1].text;
        length = std::strlen(pending);
        std::memcpy(line, pending, length + 1);
        kq_zad_stackpop(&state->pendinglines);
        result = 1;
    } else if (state->stringblockdepth > 0) {
        return kq_line_readraw(document, line, index);
    } else {
        const int measured = kq_zad_measurewbtexteditorline(document, line, index);
        if (measured < 0) return -1;
        length = static_cast<size_t>(measured);
    }
    kq_line_splitstatement(line, kq_line_trimcolons(line, length));
    return result;
}

bool kq_zad_compilepushmacroinstruction(const char* text)
{
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(KQ_STR_MAXLENGTH)) return kq_zad_compiletoolong();
    kq_tgelcompilestate* state = kq_zad_compilestate();
    std::memcpy(kq_zad_stackpushuncleared(&state->pendinglines)->text, text, length + 1);
    return true;
}

bool kq_zad_compileaddline(kq_tgelarray<kq_tgeltext>* lines, std::initializer_list<const char*> parts)
{
    char text[KQ_GEL_TEXTSIZE];
    if (!kq_zad_compilejoin(text, parts)) return false;
    kq_zad_copytext(kq_zad_arrayappend(lines)->text, text);
    return true;
}

// ---- Operands ----

void kq_zad_compilefield(kq_tgel* gel, const char* line, int n, char* text, int (*substitute)(kq_tgel*, char*))
{
    if (kq_zad_getfield(text, line, n) < 0) text[0] = 0;
    substitute(gel, text);
}

void kq_zad_compileregister(char* text, int file, int number)
{
    static const char files[] = {'d', 'f', 'a'};
    text[0] = '$';
    text[1] = files[file == KQ_GEL_FLOAT || file == KQ_GEL_VOID ? file : 0];
    kq_str_inttodec(text + 2, number);
}

void kq_zad_compilenextregister(char* text, int file)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    int32_t* counter = file == KQ_GEL_FLOAT  ? &state->nextfregister
                       : file == KQ_GEL_VOID ? &state->nextaregister
                                             : &state->nextdregister;
    kq_zad_compileregister(text, file, (*counter)++);
}

namespace {

// Operand 1 follows a blank, every later one a comma (a quoted operand counts alike).
bool kq_line_separatorok(int separator, int n)
{
    return separator >= 0 && (separator & 127) == (n == 1 ? 32 : 44);
}

bool kq_line_isdigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int kq_zad_compilegetnbparaminstruction(const char* line)
{
    char field[KQ_GEL_TEXTSIZE];
    kq_tzadfieldcursor fields = kq_zad_fieldcursor(line);
    kq_zad_nextfield(&fields, field);
    int count = 0;
    for (int n = 1; n < KQ_GEL_TEXTSIZE; n++) {
        int separator = kq_zad_nextfield(&fields, field);
        if (separator < 0) break;
        if (!kq_line_separatorok(separator, n)) return -1;
        count++;
    }
    return count;
}

int kq_zad_compilecheckinstruction(const char* line, int n)
{
    char field[KQ_GEL_TEXTSIZE];
    kq_tzadfieldcursor fields = kq_zad_fieldcursor(line);
    if (kq_zad_nextfield(&fields, field) < 0) return -1;
    for (int k = 1; k <= n; k++)
        if (!kq_line_separatorok(kq_zad_nextfield(&fields, field), k)) return -1;
    return kq_zad_nextfield(&fields, field) < 0 ? 0 : -1;
}

int kq_zad_compilenewinstruction(kq_tgel* gel, int opcode, int count)
{
    const kq_tgelcompilestate* state = kq_zad_compilestate();
    // The cells first: taking them may move every instruction's operands, this one's included.
    kq_tgelparam* params = count > 0 ? kq_zad_compiletakeparam(gel, count) : nullptr;
    kq_tgelinstruction* instruction = kq_zad_appendcells(&gel->nbinstruction, &gel->instruction);
    instruction->sourceline = state->line;
    instruction->textline = state->absoluteline;
    instruction->opcode = opcode;
    instruction->nbparam = count;
    if (count > 0) instruction->param = params;
    return gel->nbinstruction - 1;
}

kq_tgelparam* kq_zad_compileaddoperand(kq_tgel* gel, int instruction)
{
    // Its cells are the last taken (a move keeps them last), so the next one follows them.
    kq_tgelparam* cell = kq_zad_compiletakeparam(gel, 1);
    kq_tgelinstruction& grown = gel->instruction[instruction];
    if (grown.nbparam++ == 0) grown.param = cell;
    return cell;
}

static const char* kq_zad_withoutconst(const char* text)
{
    return kq_zad_sameprefix(text, "const::") ? text + 7 : text;
}

void kq_zad_compilesetoperand(kq_tgel* gel, int instruction, int position, const char* text, kq_tnamecrc crc)
{
    const char* stored = kq_zad_withoutconst(text);
    kq_tgelparam* param = gel->instruction[instruction].param + position;
    *param = kq_tgelparam{};
    const char* point = kq_zad_findchar(stored, '.');
    if (point && !kq_line_isdigit(stored[0]) && !kq_zad_sameprefix(stored, "string::"))
        if (const kq_tgelmember* member = kq_zad_compilemember(point + 1)) {
            param->fieldtype = member->typecode < KQ_GELMEMBER_TYPE ? member->typecode : KQ_GELFIELD_LONGVOID;
            param->fieldoffset = member->offset;
        }
    param->textindex = crc.known && stored == text ? kq_stringarray_insertstringcrc(gel->paramnames, stored, crc.crc)
                                                   : kq_stringarray_insertstring(gel->paramnames, stored);
    kq_stringarray_setuservalue(gel->paramnames, param->textindex, instruction);
    kq_stringarray_setuserid(gel->paramnames, param->textindex, position);
}

// An operand that would be stored without a text has no name a program file could keep: it counts
// as undefined.
bool kq_zad_compiledefined(kq_tgel* gel, char* text, kq_tnamecrc* crc)
{
    kq_tnamecrc textcrc;
    bool substituted = kq_zad_compilecheckalldefinecrc(gel, text, &textcrc) != 0;
    if (crc) *crc = textcrc;
    if (!substituted && kq_zad_compilecheckreference(gel, text, 1, textcrc) == -1) return false;
    return kq_zad_withoutconst(text)[0] != 0;
}

int kq_zad_compileaddinstruction(kq_tgel* gel, const char* line, int opcode, int count, int linenumber)
{
    int instruction = kq_zad_compilenewinstruction(gel, opcode, count);
    int result = 1;
    char text[KQ_GEL_TEXTSIZE];
    kq_tzadfieldcursor fields = kq_zad_fieldcursor(line);
    kq_zad_nextfield(&fields, text);
    for (int i = 0; i < count; i++) {
        kq_zad_nextfield(&fields, text);
        kq_tnamecrc crc;
        if (!kq_zad_compiledefined(gel, text, &crc)) {
            char message[KQ_GELCOMPILE_MESSAGESIZE];
            std::snprintf(message, sizeof message, "Error: Argument undefined: %s", text);
            kq_zad_compileerror(message, linenumber, line);
            result = 0;
        }
        kq_zad_compilesetoperand(gel, instruction, i, text, crc);
    }
    return result;
}

void kq_zad_compilequote(char* out, const char* text)
{
    kq_zad_copytext(out, "\"");
    for (const char* c = text; *c; c++) {
        const char character[2] = {*c, 0};
        kq_zad_compileappend(out, character);
        if (*c == '"') kq_zad_compileappend(out, character);
    }
    kq_zad_compileappend(out, "\"");
}

void kq_zad_compileoperand(kq_tgel* gel, const char* line, int n, char* out)
{
    char text[KQ_GEL_TEXTSIZE];
    int separator = kq_zad_getfield(text, line, n);
    if (separator < 0) text[0] = 0;
    kq_zad_compilecheckalldefine(gel, text);
    if (separator >= 0 && (separator & 128))
        kq_zad_compilequote(out, text);
    else
        kq_zad_copytext(out, text);
}

// ---- Generated lines ----

constexpr size_t kq_zad_generatedlines = 8;

kq_tgelnumber kq_zad_compiledecimal(int value)
{
    kq_tgelnumber number;
    kq_str_inttodec(number.text, value);
    return number;
}

void kq_zad_generate(kq_tgelgenerated* generated, std::initializer_list<const char*> parts)
{
    if (!generated->ok) return;
    // Room for a statement's usual lines at once, each joined in place: lines of 512 bytes are
    // not copied again as the vector grows.
    if (generated->lines.empty()) generated->lines.reserve(kq_zad_generatedlines);
    kq_tgeltext& line = generated->lines.emplace_back();
    generated->ok = kq_zad_compilejoin(line.text, parts);
    if (!generated->ok) generated->lines.pop_back();
}

int kq_zad_generatepush(kq_tgelgenerated* generated)
{
    bool ok = generated->ok;
    for (auto line = generated->lines.rbegin(); ok && line != generated->lines.rend(); ++line)
        ok = kq_zad_compilepushmacroinstruction(line->text);
    generated->lines.clear();
    return ok ? 1 : 0;
}
