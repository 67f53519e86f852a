// Labels, named string constants, tables of 8-byte values and of bytes, and the markers that
// shape a compilation without producing code: groups, the line-counter reset and include lines.
#include <cstring>

#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

int kq_data_invalid(const char* keyword, int linenumber, const char* line)
{
    return kq_zad_compilekeyworderror(keyword, ", invalid argument", linenumber, line);
}

// Operand 1 of a line of exactly `count` operands, substituted; false when the count is wrong.
bool kq_data_operand(kq_tgel* gel, const char* line, int count, char* text)
{
    if (kq_zad_compilecheckinstruction(line, count) < 0) return false;
    kq_zad_getfield(text, line, 1);
    kq_zad_compilecheckalldefine(gel, text);
    return true;
}

// The name (operand 1) of a new entry of one of the class's named collections, entered in its
// table; false after the report of a wrong line or a name in use.
bool kq_data_newname(kq_tgel* gel, const char* line, int linenumber, const char* keyword, const char* nameerror,
                     int count, kq_tstringarray* names)
{
    char name[KQ_GEL_TEXTSIZE];
    kq_tnamecrc crc;
    if (kq_zad_compilecheckinstruction(line, count) < 0) return kq_data_invalid(keyword, linenumber, line);
    if (!kq_zad_compilenewname(gel, line, 1, name, &crc))
        return kq_zad_compilekeyworderror(keyword, nameerror, linenumber, line);
    if (crc.known) kq_stringarray_insertstringcrc(names, name, crc.crc);
    else kq_stringarray_insertstring(names, name);
    return true;
}

// A named position in one of the class's data blocks.
int kq_data_entry(kq_tgel* gel, const char* line, int linenumber, const char* keyword, kq_tstringarray* names,
                  int32_t* nbentry, int32_t** entries, int32_t position)
{
    if (!kq_data_newname(gel, line, linenumber, keyword, ", data_name error", 1, names)) return 0;
    *kq_zad_appendcells(nbentry, entries) = position;
    return 1;
}

// The bytes of a text and its terminating zero at the end of a block of chars or bytes.
template <typename T>
void kq_data_appendtext(int32_t* size, T** data, const char* text, int slot)
{
    int length = static_cast<int>(std::strlen(text));
    T* at = kq_zad_appendcells(size, data, slot > length ? slot : length + 1);
    std::memcpy(at, text, static_cast<size_t>(length));
}

// One 8-byte value cell: the value's 32 bits first, the other four bytes zero, in the target's byte
// order.
void kq_data_appendcell(kq_tgel* gel, const void* value)
{
    kq_tgelvalue* cell = kq_zad_appendcells(&gel->nbvaluecell, &gel->valuecell);
    cell->p = 0;
    std::memcpy(cell, value, 4);
    kq_sys_invertdata(cell, sizeof *cell);
}

enum kq_tdatakind { KQ_DATA_INT, KQ_DATA_FLOAT, KQ_DATA_LONG, KQ_DATA_BYTE };

void kq_data_store(kq_tgel* gel, kq_tdatakind kind, const char* text)
{
    switch (kind) {
    case KQ_DATA_INT: {
        int32_t value = kq_str_dectoint(text);
        kq_data_appendcell(gel, &value);
        break;
    }
    case KQ_DATA_FLOAT: {
        float value = kq_str_dectofloat(text);
        kq_data_appendcell(gel, &value);
        break;
    }
    case KQ_DATA_LONG: {
        kq_long value = kq_str_dectolong(text);
        kq_data_appendcell(gel, &value);
        break;
    }
    case KQ_DATA_BYTE:
        *kq_zad_appendcells(&gel->nbbytedata, &gel->bytedata) = static_cast<uint8_t>(kq_str_dectoint(text));
        break;
    }
}

// Every value of the line is stored before the separators are checked: a line with a misplaced
// separator has stored its values when it is reported.
int kq_data_values(kq_tgel* gel, const char* line, int linenumber, const char* keyword, kq_tdatakind kind)
{
    char text[KQ_GEL_TEXTSIZE];
    for (int n = 1; n < KQ_GEL_TEXTSIZE && kq_zad_getfield(text, line, n) >= 0; n++) {
        kq_zad_compilecheckalldefine(gel, text);
        kq_data_store(gel, kind, text);
    }
    if (kq_zad_compilegetnbparaminstruction(line) < 0) return kq_data_invalid(keyword, linenumber, line);
    return 1;
}

int kq_data_internal(const char* keyword, int linenumber, const char* line)
{
    return kq_zad_compilekeyworderror(keyword, ", internal error", linenumber, line);
}

} // namespace

bool kq_zad_compileisnewname(kq_tgel* gel, char* name, kq_tnamecrc* crc)
{
    char full[KQ_GEL_TEXTSIZE];
    kq_zad_copytext(full, name);
    kq_tnamecrc namecrc;
    // The define substitutions are some of all of them: when none of all applies, the name stays
    // as it is (and has the full text's CRC).
    if (kq_zad_compilecheckalldefinecrc(gel, full, &namecrc)) kq_zad_compilecheckdefinecrc(gel, name, &namecrc);
    if (crc) *crc = namecrc;
    return kq_zad_compilecheckreference(gel, name, 0, namecrc) == -1 && std::strcmp(name, full) == 0;
}

bool kq_zad_compilenewname(kq_tgel* gel, const char* line, int n, char* name, kq_tnamecrc* crc)
{
    return kq_zad_getfield(name, line, n) >= 0 && kq_zad_compileisnewname(gel, name, crc);
}

// The label marks the instruction that comes next.
int kq_zad_compilelabel(kq_tgel* gel, const char* line, int linenumber)
{
    if (!kq_data_newname(gel, line, linenumber, "label", ", label_name error", 1, gel->labelnames)) return 0;
    *kq_zad_appendcells(&gel->nblabel, &gel->label) = kq_tgellabel{gel->nbinstruction, linenumber};
    return 1;
}

int kq_zad_compileconststring(kq_tgel* gel, const char* line, int linenumber)
{
    if (!kq_data_newname(gel, line, linenumber, "conststring", ", string_name error", 2, gel->stringentrynames))
        return 0;
    char text[KQ_GEL_TEXTSIZE];
    kq_zad_getfield(text, line, 2);
    kq_zad_compilecheckalldefine(gel, text);
    *kq_zad_appendcells(&gel->nbstringentry, &gel->stringentry) = gel->nbstringdata;
    kq_data_appendtext(&gel->nbstringdata, &gel->stringdata, text, 0);
    return 1;
}

int kq_zad_compilelabeldata(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_data_entry(gel, line, linenumber, "labeldata", gel->valueentrynames, &gel->nbvalueentry,
                         &gel->valueentry, gel->nbvaluecell);
}

int kq_zad_compiledataint(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_data_values(gel, line, linenumber, "dataint", KQ_DATA_INT);
}

int kq_zad_compiledatafloat(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_data_values(gel, line, linenumber, "datafloat", KQ_DATA_FLOAT);
}

int kq_zad_compiledatalong(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_data_values(gel, line, linenumber, "datalong", KQ_DATA_LONG);
}

int kq_zad_compiledatavoid(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_data_values(gel, line, linenumber, "datavoid", KQ_DATA_LONG);
}

int kq_zad_compilelabeldatabyte(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_data_entry(gel, line, linenumber, "labeldatabyte", gel->byteentrynames, &gel->nbbyteentry,
                         &gel->byteentry, gel->nbbytedata);
}

int kq_zad_compiledatabyte(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_data_values(gel, line, linenumber, "databyte", KQ_DATA_BYTE);
}

// The text fills a new 512-byte slot of the byte data, zeros after it.
int kq_zad_compiledatastring(kq_tgel* gel, const char* line, int linenumber)
{
    char text[KQ_GEL_TEXTSIZE];
    if (!kq_data_operand(gel, line, 1, text)) return kq_data_invalid("datastring", linenumber, line);
    const char* stored = kq_zad_sameprefix(text, "string::") ? text + 8 : text;
    kq_data_appendtext(&gel->nbbytedata, &gel->bytedata, stored, KQ_GEL_TEXTSIZE);
    return 1;
}

// The line loop rewrites string blocks before any handler sees them.
int kq_zad_compilestringblock(kq_tgel*, const char* line, int linenumber)
{
    return kq_data_internal("stringblock", linenumber, line);
}

int kq_zad_compileendstringblock(kq_tgel*, const char* line, int linenumber)
{
    return kq_data_internal("endstringblock", linenumber, line);
}

int kq_zad_compilegroup(kq_tgel* gel, const char* line, int linenumber)
{
    char name[KQ_GEL_TEXTSIZE];
    if (!kq_data_operand(gel, line, 1, name)) return kq_data_invalid("group", linenumber, line);
    kq_zad_copytext(kq_zad_arrayappend(&kq_zad_compilestate()->groupstack)->text, name);
    return 1;
}

int kq_zad_compileendgroup(kq_tgel*, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (kq_zad_compilecheckinstruction(line, 0) < 0) return kq_data_invalid("endgroup", linenumber, line);
    if (state->groupstack.count == 0)
        return kq_zad_compilekeyworderror("endgroup", ", without 'group'", linenumber, line);
    kq_zad_arraydelete(&state->groupstack, state->groupstack.count - 1);
    return 1;
}

// The next document line is numbered one after the operand.
int kq_zad_compileresetlinecounter(kq_tgel* gel, const char* line, int linenumber)
{
    char number[KQ_GEL_TEXTSIZE];
    if (!kq_data_operand(gel, line, 1, number)) return kq_data_invalid("resetlinecounter", linenumber, line);
    kq_zad_compilestate()->line = kq_str_dectoint(number);
    return 1;
}

// The script tools have placed the included source (or loaded its header) already.
int kq_zad_compileinclude(kq_tgel*, const char* line, int linenumber)
{
    if (kq_zad_compilecheckinstruction(line, 1) < 0) return kq_data_invalid("include", linenumber, line);
    return 1;
}
