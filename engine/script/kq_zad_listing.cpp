// The program listing: one instruction at a time, in the four columns of the debugger's code view,
// and whole classes as text that reads like script source.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/core/kq_str.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_internal.h"

namespace {

// Turns the compiled instructions of a class into readable text in two forms. kq_zad_disassemble
// fills four caller buffers for one instruction and shows operand values, while kq_zad_listclass
// walks the whole class and hands finished lines to a callback, which kq_zad_disassembletofile
// points at a file. Both build their text through the append helpers, which extend a
// NUL-terminated buffer, so a buffer has to be emptied before its first append. Variable values
// and types are looked up in the shared ptr_tgelcontainer at the time of the call.
const char* const kq_listing_fieldwords[] = {"",      "int",    "float",   "longvoid", "int8",
                                             "uint8", "int16",  "uint16",  "int32",    "uint32",
                                             "int64", "uint64", "float32", "float64"};

// Appends to an engine text buffer, cut at 511 characters.
void kq_listing_append(char* text, const char* more)
{
    size_t length = std::strlen(text);
    // The room is unsigned, so the text must already end within KQ_GEL_TEXTSIZE - 1 characters.
    // With 509 of 511 used, a 5-character addition is cut to 2.
    size_t room = KQ_GEL_TEXTSIZE - 1 - length;
    size_t add = std::strlen(more);
    if (add > room) add = room;
    std::memcpy(text + length, more, add);
    text[length + add] = 0;
}

void kq_listing_appendint(char* text, int value)
{
    char number[32];
    kq_str_inttodec(number, value);
    kq_listing_append(text, number);
}

// Host pointers are written whole: "0x" and at least eight digits.
void kq_listing_appendhex(char* text, kq_ptrint value)
{
    char number[32];
    // Eight is a minimum width: 255 gives "0x000000ff", and a longer 64-bit value keeps all its
    // digits.
    std::snprintf(number, sizeof number, "0x%08" PRIxPTR, static_cast<uintptr_t>(value));
    kq_listing_append(text, number);
}

void kq_listing_appendfloat(char* text, float value)
{
    char number[64];
    kq_str_floattodec(number, value);
    kq_listing_append(text, number);
}

// The operand's text and its field suffix (".offset.type").
void kq_listing_appendname(char* text, const kq_tgel* gel, const kq_tgelparam& param)
{
    kq_listing_append(text, kq_zad_name(gel->paramnames, param.textindex));
    if (!kq_zad_hasfield(&param)) return;
    kq_listing_append(text, ".");
    kq_listing_appendint(text, param.fieldoffset);
    kq_listing_append(text, ".");
    // The type indexes the word table directly, so it must be 0 to 13. Offset 8 with type 3 on
    // operand "p" reads "p.8.longvoid".
    kq_listing_append(text, kq_listing_fieldwords[param.fieldtype]);
}

void kq_listing_appendvalue(char* text, const kq_tgelparam& param)
{
    // A kind of zero or more is itself the index of a variable, whose present value is shown; the
    // constants handled further down all have negative kinds.
    if (param.kind >= 0) {
        const kq_tgelcell& cell = ptr_tgelcontainer->variables[param.kind];
        if (cell.type == KQ_GEL_FLOAT)
            kq_listing_appendfloat(text, cell.value.f);
        else if (cell.type == KQ_GEL_VOID)
            kq_listing_appendhex(text, cell.value.p);
        else
            kq_listing_appendint(text, cell.value.i);
        return;
    }
    switch (param.kind) {
    case KQ_GELKIND_DECIMAL: kq_listing_appendfloat(text, param.floatvalue); return;
    case KQ_GELKIND_NUMBER:
    case KQ_GELKIND_LABEL:
    case KQ_GELKIND_CLASSLABEL:
    case KQ_GELKIND_GELLABEL: kq_listing_appendint(text, param.intvalue); return;
    default:
        // Of the kinds not named above, those greater than KQ_GELKIND_GELLABEL print their
        // pointer-sized value, and those below it their integer.
        if (param.kind > KQ_GELKIND_GELLABEL)
            kq_listing_appendhex(text, param.longvalue);
        else
            kq_listing_appendint(text, param.intvalue);
        return;
    }
}

// Line n of the class's source document, "" when it keeps none or has no such line.
const char* kq_listing_sourceline(const kq_tgel* gel, int n)
{
    char* text = nullptr;
    kq_winbox_texteditorgetline(gel->source, &text, nullptr, nullptr, n);
    return text ? text : "";
}

// The source is shown at the first instruction of each source line.
bool kq_listing_newsourceline(const kq_tgel* gel, int index)
{
    return gel->source && (index == 0 || gel->instruction[index].textline != gel->instruction[index - 1].textline);
}

// " //" and a source line without its leading blanks and tabs.
void kq_listing_appendcomment(char* line, const kq_tgel* gel, int n)
{
    const char* text = kq_listing_sourceline(gel, n);
    while (*text == ' ' || *text == '\t') text++;
    // The field tokenizer takes "//" outside quotes as the end of the line, so the appended source
    // is not read as operands.
    kq_listing_append(line, " //");
    kq_listing_append(line, text);
}

// Calls show the called name in the instruction column; their arguments follow it.
int kq_listing_firstargument(int opcode)
{
    // The result is the index of the first operand to list, 0 meaning no call. For opcode 5 it is
    // 2, so operand 1 appears in neither column.
    switch (opcode) {
    case 4:
    case 77: return 1;
    case 5: return 2;
    default: return 0;
    }
}

} // namespace

int kq_zad_disassemble(kq_tgel* gel, int index, char* address, char* instruction, char* operands, char* source)
{
    // Emptying all four lets the helpers append, and leaves the source column blank when the
    // instruction continues a source line. Each buffer needs KQ_GEL_TEXTSIZE characters.
    address[0] = instruction[0] = operands[0] = source[0] = 0;
    if (!gel || index < 0 || index >= gel->nbinstruction) {
        kq_listing_appendint(address, index);
        kq_listing_append(address, ":0");
        kq_listing_append(instruction, "(out of code)");
        return -1;
    }
    const kq_tgelinstruction& code = gel->instruction[index];
    kq_listing_appendint(address, index);
    kq_listing_append(address, ":");
    kq_listing_appendint(address, code.sourceline);
    // Only the first matching label in table order fits this column, giving for example "7:12
    // loop"; kq_zad_listclass prints every one.
    for (int l = 0; l < gel->nblabel; l++)
        if (gel->label[l].index == index) {
            kq_listing_append(address, " ");
            kq_listing_append(address, kq_zad_name(gel->labelnames, l));
            break;
        }
    int first = kq_listing_firstargument(code.opcode);
    // A call without operands has no name to show, so it falls back to its keyword.
    if (first > 0 && code.nbparam > 0) {
        kq_listing_appendname(instruction, gel, code.param[0]);
        kq_listing_append(instruction, "(");
        kq_listing_appendint(instruction, code.param[0].intvalue);
        kq_listing_append(instruction, ")");
    } else {
        kq_listing_append(instruction, kq_zad_getkeyword(code.opcode));
    }
    for (int j = first; j < code.nbparam; j++) {
        // Comparing with first rather than 0 avoids a leading comma when a call's arguments start
        // at 1 or 2.
        if (j > first) kq_listing_append(operands, ",");
        kq_listing_appendname(operands, gel, code.param[j]);
        kq_listing_append(operands, "(");
        kq_listing_appendvalue(operands, code.param[j]);
        kq_listing_append(operands, ")");
    }
    // Text lines count from 1 and document lines from 0, hence the subtraction.
    if (kq_listing_newsourceline(gel, index)) kq_listing_append(source, kq_listing_sourceline(gel, code.textline - 1));
    return 0;
}

// ---- Whole listing ----

namespace {

// Pads a line with blanks up to a column count.
void kq_listing_pad(char* line, size_t columns)
{
    // A line already at or past the column is left uncut, and padding stops in time to keep a
    // place for the NUL.
    size_t length = std::strlen(line);
    while (length < columns && length < KQ_GEL_TEXTSIZE - 1) line[length++] = ' ';
    line[length] = 0;
}

const char* kq_listing_typeword(int type)
{
    switch (type) {
    case KQ_GEL_INT: return "int";
    case KQ_GEL_FLOAT: return "float";
    case KQ_GEL_VOID: return "void";
    default: return "";
    }
}

// Jumps name their label with "const::" so that the listing compiles back to the same jump.
bool kq_listing_isjumptarget(int opcode, int j)
{
    // For opcodes 2 and 3 any operand counts as a target; for 36 to 47 only the third does.
    return opcode == 2 || opcode == 3 || (opcode >= 36 && opcode <= 47 && j == 2);
}

void kq_listing_appendoperand(char* line, const kq_tgel* gel, int opcode, int j, const kq_tgelparam& param)
{
    const char* text = kq_zad_name(gel->paramnames, param.textindex);
    // The length test guarantees that text + 8 stays within the name. The name string::abc is
    // written as string::"abc", without a field suffix.
    if (std::strlen(text) >= 8 && kq_zad_sameprefix(text, "string::")) {
        kq_listing_append(line, "string::\"");
        kq_listing_append(line, text + 8);
        kq_listing_append(line, "\"");
        return;
    }
    if (kq_listing_isjumptarget(opcode, j)) kq_listing_append(line, "const::");
    kq_listing_appendname(line, gel, param);
}

} // namespace

// The same buffer is refilled for each line, so the callback must use or copy the text before it
// returns; user is passed through untouched.
void kq_zad_listclass(const kq_tgel* gel, void (*emit)(const char* line, void* user), void* user)
{
    if (!gel) return;
    char line[KQ_GEL_TEXTSIZE];
    line[0] = 0;
    kq_listing_append(line, "class ");
    kq_listing_append(line, gel->name);
    emit(line, user);
    emit("", user);
    for (int k = 0; k < gel->nbvariable; k++) {
        int index = gel->variable[k];
        line[0] = 0;
        kq_listing_append(line, "dim ");
        kq_listing_append(line, kq_zad_name(ptr_tgelcontainer->variablenames, index));
        kq_listing_append(line, ",");
        // An index outside the container leaves the type empty, and the line then ends at its
        // comma.
        if (index >= 0 && index < ptr_tgelcontainer->nbvariable)
            kq_listing_append(line, kq_listing_typeword(ptr_tgelcontainer->variables[index].type));
        emit(line, user);
    }
    for (int i = 0; i < gel->nbinstruction; i++) {
        // Labels come before the instruction they point at, one line each, even when several share
        // an index.
        for (int l = 0; l < gel->nblabel; l++) {
            if (gel->label[l].index != i) continue;
            line[0] = 0;
            kq_listing_append(line, "label ");
            kq_listing_append(line, kq_zad_name(gel->labelnames, l));
            if (gel->source) {
                kq_listing_pad(line, 57);
                kq_listing_appendcomment(line, gel, gel->label[l].sourceline - 1);
            }
            emit(line, user);
        }
        const kq_tgelinstruction& code = gel->instruction[i];
        line[0] = 0;
        kq_listing_append(line, "  ");
        kq_listing_append(line, kq_zad_getkeyword(code.opcode));
        kq_listing_pad(line, 21);
        // Added apart from the padding, this blank still separates the operands from a keyword of
        // 19 characters or more, which already reaches column 21.
        kq_listing_append(line, " ");
        for (int j = 0; j < code.nbparam; j++) {
            if (j > 0) kq_listing_append(line, ",");
            kq_listing_appendoperand(line, gel, code.opcode, j, code.param[j]);
        }
        if (kq_listing_newsourceline(gel, i)) kq_listing_appendcomment(line, gel, code.textline - 1);
        emit(line, user);
    }
}

namespace {

// Each listing line ends with a line feed.
void kq_listing_writeline(const char* line, void* user)
{
    // The pointer refers to the caller's local handle, which outlives the listing because lines
    // are emitted before kq_zad_listclass returns.
    int handle = *static_cast<int*>(user);
    kq_file_write(handle, line, static_cast<int>(std::strlen(line)));
    kq_file_write(handle, "\n", 1);
}

} // namespace

void kq_zad_disassembletofile(kq_tgel* gel, const char* name)
{
    if (!gel) return;
    // Starting at -1 makes an open that sets no handle count as failed.
    int handle = -1;
    kq_file_saveopen(name, &handle);
    if (handle >= 0) kq_zad_listclass(gel, kq_listing_writeline, &handle);
    // The handle is tested first, so only an opened file is closed; a failed open and a failed
    // close are reported alike.
    if (handle < 0 || kq_file_saveclose(handle, name, true) != 0) kq_chunckform_reportunsaved("kq_zad_disassembletofile", name);
}
