// Compiled program files: one "GELX" chunk per class, read into class records (every count, size,
// offset and index checked against the chunk: a damaged class is dropped whole, never half-loaded)
// and written back; packed program files are single packed files holding a compiled one.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_stringarray.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_internal.h"

namespace {

constexpr int32_t kq_gelfile_version = KQ_FILECHUNCK_ENGINEVERSION; // the version this writer stamps
constexpr int32_t kq_gelfile_oldestversion = 6226; // the class name as a 512-byte field
constexpr int kq_gelfile_operandsize = 7 * 4;
constexpr const char* kq_gelfile_language = "Kestrune Zad script";
// A stored stack capacity is only where the stack starts (it grows as a run needs, and a saved
// class stores what it grew to): a larger one is taken as 256 times the compiler's 256 entries,
// so that a few bytes never reserve hundreds of megabytes.
constexpr int32_t kq_gelfile_maxstack = 1 << 16;

// ---- Reading ----

struct kq_tgelreader {
    int handle;
    const char* failed = nullptr; // the tag of the chunk that failed the class
    bool missing = false;         // ... because it is absent (else damaged)
};

int kq_gelfile_end(int handle)
{
    return kq_filechunck_getinnermost(handle, KQ_FILECHUNCK_READ)->end;
}

// The bytes really there: the chunk's stated end may claim more than the file holds.
int kq_gelfile_left(int handle)
{
    return kq_filechunck_getremaining(handle);
}

// Opens a child of the innermost open chunk; `start` counts from its content.
bool kq_gelfile_open(kq_tgelreader& reader, const char* tag, int start = 0)
{
    if (kq_filechunck_openread(reader.handle, kq_gelfile_end(reader.handle), tag, start) >= 0) return true;
    reader.failed = tag;
    reader.missing = true;
    return false;
}

bool kq_gelfile_damaged(kq_tgelreader& reader, const char* tag)
{
    reader.failed = tag;
    reader.missing = false;
    kq_file_setdamaged(reader.handle, "[%s] damaged", tag);
    kq_filechunck_close(reader.handle);
    return false;
}

bool kq_gelfile_readint(int handle, int32_t* value)
{
    return kq_filechunck_readint(handle, value) == 4;
}

// A count of records of at least `recordsize` bytes each that the chunk can hold.
bool kq_gelfile_readcount(int handle, int recordsize, int32_t* count)
{
    return kq_gelfile_readint(handle, count) && *count >= 0 &&
           static_cast<int64_t>(*count) * recordsize <= kq_gelfile_left(handle);
}

// One int32 in a chunk of its own ("NLAB" and kin).
bool kq_gelfile_readvalue(kq_tgelreader& reader, const char* tag, int32_t* value, int start = 0)
{
    if (!kq_gelfile_open(reader, tag, start)) return false;
    if (!kq_gelfile_readint(reader.handle, value)) return kq_gelfile_damaged(reader, tag);
    kq_filechunck_close(reader.handle);
    return true;
}

// "Name": an int32 size (text and NUL, 1 to 512), then the text.
bool kq_gelfile_readname(int handle, char* name)
{
    int32_t size = 0;
    if (!kq_gelfile_readint(handle, &size) || size < 1 || size > KQ_GEL_TEXTSIZE) return false;
    if (kq_filechunck_read(handle, name, size) != size) return false;
    name[size - 1] = 0;
    return true;
}

template <typename T>
T* kq_gelfile_cells(int count)
{
    return count > 0 ? static_cast<T*>(kq_zad_memalloc(sizeof(T) * count)) : nullptr;
}

bool kq_gelfile_readlabels(kq_tgelreader& reader, kq_tgel* gel)
{
    int32_t count = 0;
    if (!kq_gelfile_readvalue(reader, "NLAB", &count)) return false;
    if (!kq_gelfile_open(reader, "LABE")) return false;
    if (count < 0 || count * 9LL > kq_gelfile_left(reader.handle)) return kq_gelfile_damaged(reader, "LABE");
    gel->label = kq_gelfile_cells<kq_tgellabel>(count);
    char name[KQ_GEL_TEXTSIZE];
    for (int i = 0; i < count; i++) {
        kq_tgellabel& label = gel->label[i];
        if (!kq_gelfile_readint(reader.handle, &label.index) || !kq_gelfile_readname(reader.handle, name) ||
            !kq_gelfile_readint(reader.handle, &label.sourceline))
            return kq_gelfile_damaged(reader, "LABE");
        kq_stringarray_insertstring(gel->labelnames, name);
        gel->nblabel++;
    }
    kq_filechunck_close(reader.handle);
    return true;
}

bool kq_gelfile_readoperand(int handle, kq_tgelparam* param)
{
    int32_t values[7];
    for (int32_t& value : values)
        if (!kq_gelfile_readint(handle, &value)) return false;
    param->textindex = values[0];
    param->kind = values[1];
    param->intvalue = values[2];
    std::memcpy(&param->floatvalue, &values[3], sizeof param->floatvalue);
    param->longvalue = values[4];
    param->fieldtype = values[5];
    param->fieldoffset = values[6];
    return true;
}

bool kq_gelfile_readinstructions(kq_tgelreader& reader, kq_tgel* gel)
{
    int32_t count = 0;
    if (!kq_gelfile_readvalue(reader, "NKWD", &count)) return false;
    if (!kq_gelfile_open(reader, "KYWD")) return false;
    if (count < 0 || count * 16LL > kq_gelfile_left(reader.handle)) return kq_gelfile_damaged(reader, "KYWD");
    gel->instruction = kq_gelfile_cells<kq_tgelinstruction>(count);
    for (int i = 0; i < count; i++) {
        kq_tgelinstruction& instruction = gel->instruction[i];
        if (!kq_gelfile_readint(reader.handle, &instruction.sourceline) ||
            !kq_gelfile_readint(reader.handle, &instruction.textline) ||
            !kq_gelfile_readint(reader.handle, &instruction.opcode) ||
            !kq_gelfile_readcount(reader.handle, kq_gelfile_operandsize, &instruction.nbparam))
            return kq_gelfile_damaged(reader, "KYWD");
        gel->nbinstruction++;
        instruction.param = kq_gelfile_cells<kq_tgelparam>(instruction.nbparam);
        for (int j = 0; j < instruction.nbparam; j++)
            if (!kq_gelfile_readoperand(reader.handle, instruction.param + j)) {
                return kq_gelfile_damaged(reader, "KYWD");
            }
    }
    kq_filechunck_close(reader.handle);
    return true;
}

// A class without "KYWT" has no operand names: every operand's text index becomes "none" (its
// text reads empty), which the class saves and its reader takes back.
void kq_gelfile_nooperandnames(kq_tgel* gel)
{
    for (int i = 0; i < gel->nbinstruction; i++)
        for (int j = 0; j < gel->instruction[i].nbparam; j++) gel->instruction[i].param[j].textindex = KQ_GEL_NOTEXT;
}

// What a stored operand may be: a kind of the machine (a variable index, or -1 to -17), and a
// typed field only where its address does not come from a number written in the file.
bool kq_gelfile_validoperand(const kq_tgel* gel, const kq_tgelparam& param)
{
    bool number = kq_zad_isnumbertext(kq_zad_name(gel->paramnames, param.textindex));
    return param.kind >= KQ_GELKIND_GELLABEL && !(number && kq_zad_hasfield(&param));
}

// "KYWT" (optional): the operand names, a string table of the file layer's format.
bool kq_gelfile_readoperandnames(kq_tgelreader& reader, kq_tgel* gel)
{
    if (kq_filechunck_openread(reader.handle, kq_gelfile_end(reader.handle), "KYWT", 0) < 0) {
        kq_gelfile_nooperandnames(gel);
    } else {
        kq_tstringarray* table = kq_stringarray_loadchunck(reader.handle, kq_gelfile_end(reader.handle), 0);
        if (!table) return kq_gelfile_damaged(reader, "KYWT");
        kq_stringarray_free(gel->paramnames);
        gel->paramnames = table;
        kq_filechunck_close(reader.handle);
    }
    int names = kq_stringarray_getnbstring(gel->paramnames);
    for (int i = 0; i < gel->nbinstruction; i++)
        for (int j = 0; j < gel->instruction[i].nbparam; j++) {
            const kq_tgelparam& param = gel->instruction[i].param[j];
            if (param.textindex != KQ_GEL_NOTEXT && (param.textindex < 0 || param.textindex >= names)) {
                reader.failed = "KYWT";
                return false;
            }
            if (!kq_gelfile_validoperand(gel, param)) {
                reader.failed = "KYWD";
                return false;
            }
        }
    return true;
}

// One data kind: its entries (a name and a position each, checked against the data size) and its
// data block.
struct kq_tgeldatakind {
    const char* counttag;
    const char* entrytag;
    const char* sizetag;
    const char* datatag;
    int cellsize;      // bytes per stored data element
    bool entryatend;   // an entry may stand at the end of the data (no data of its own)
};

bool kq_gelfile_readentries(kq_tgelreader& reader, const kq_tgeldatakind& kind, kq_tstringarray* names,
                            int32_t* count, int32_t** entries)
{
    if (!kq_gelfile_readvalue(reader, kind.counttag, count)) return false;
    if (!kq_gelfile_open(reader, kind.entrytag)) return false;
    if (*count < 0 || *count * 9LL > kq_gelfile_left(reader.handle)) return kq_gelfile_damaged(reader, kind.entrytag);
    *entries = kq_gelfile_cells<int32_t>(*count);
    char name[KQ_GEL_TEXTSIZE];
    for (int i = 0; i < *count; i++) {
        if (!kq_gelfile_readname(reader.handle, name) || !kq_gelfile_readint(reader.handle, *entries + i))
            return kq_gelfile_damaged(reader, kind.entrytag);
        kq_stringarray_insertstring(names, name);
    }
    kq_filechunck_close(reader.handle);
    return true;
}

bool kq_gelfile_readblock(kq_tgelreader& reader, const kq_tgeldatakind& kind, int32_t* size, void** data)
{
    if (!kq_gelfile_readvalue(reader, kind.sizetag, size)) return false;
    if (!kq_gelfile_open(reader, kind.datatag)) return false;
    if (*size < 0 || static_cast<int64_t>(*size) * kind.cellsize > kq_gelfile_left(reader.handle))
        return kq_gelfile_damaged(reader, kind.datatag);
    if (*size == 0) {
        kq_filechunck_close(reader.handle);
        return true;
    }
    if (kind.cellsize == 4) {
        auto* cells = kq_gelfile_cells<kq_tgelvalue>(*size);
        *data = cells;
        for (int i = 0; i < *size; i++) {
            int32_t word = 0;
            if (!kq_gelfile_readint(reader.handle, &word)) return kq_gelfile_damaged(reader, kind.datatag);
            cells[i].p = static_cast<uint32_t>(word);
        }
    } else {
        *data = kq_gelfile_cells<uint8_t>(*size);
        if (kq_filechunck_read(reader.handle, *data, *size) != *size) return kq_gelfile_damaged(reader, kind.datatag);
    }
    kq_filechunck_close(reader.handle);
    return true;
}

bool kq_gelfile_checkentries(kq_tgelreader& reader, const kq_tgeldatakind& kind, int32_t count,
                             const int32_t* entries, int32_t size)
{
    for (int i = 0; i < count; i++)
        if (entries[i] < 0 || entries[i] > size || (entries[i] == size && !kind.entryatend)) {
            reader.failed = kind.entrytag;
            return false;
        }
    return true;
}

const kq_tgeldatakind kq_gelfile_strings{"NTBS", "TABS", "NDTS", "DATS", 1, false};
const kq_tgeldatakind kq_gelfile_values{"NTAB", "TABL", "NDAT", "DATA", 4, true};
const kq_tgeldatakind kq_gelfile_bytes{"NTBB", "TABB", "NDTB", "DATB", 1, true};

bool kq_gelfile_readdata(kq_tgelreader& reader, kq_tgel* gel)
{
    void* strings = nullptr;
    void* values = nullptr;
    void* bytes = nullptr;
    bool ok = kq_gelfile_readentries(reader, kq_gelfile_strings, gel->stringentrynames, &gel->nbstringentry, &gel->stringentry) &&
              kq_gelfile_readblock(reader, kq_gelfile_strings, &gel->nbstringdata, &strings);
    gel->stringdata = static_cast<char*>(strings);
    ok = ok && kq_gelfile_readentries(reader, kq_gelfile_values, gel->valueentrynames, &gel->nbvalueentry, &gel->valueentry) &&
         kq_gelfile_readblock(reader, kq_gelfile_values, &gel->nbvaluecell, &values);
    gel->valuecell = static_cast<kq_tgelvalue*>(values);
    ok = ok && kq_gelfile_readentries(reader, kq_gelfile_bytes, gel->byteentrynames, &gel->nbbyteentry, &gel->byteentry) &&
         kq_gelfile_readblock(reader, kq_gelfile_bytes, &gel->nbbytedata, &bytes);
    gel->bytedata = static_cast<uint8_t*>(bytes);
    if (!ok) return false;
    // Every string constant must end inside the string data.
    if (gel->nbstringdata > 0 && gel->stringdata[gel->nbstringdata - 1] != 0) {
        reader.failed = "DATS";
        return false;
    }
    return kq_gelfile_checkentries(reader, kq_gelfile_strings, gel->nbstringentry, gel->stringentry, gel->nbstringdata) &&
           kq_gelfile_checkentries(reader, kq_gelfile_values, gel->nbvalueentry, gel->valueentry, gel->nbvaluecell) &&
           kq_gelfile_checkentries(reader, kq_gelfile_bytes, gel->nbbyteentry, gel->byteentry, gel->nbbytedata);
}

// "GSRC" (optional): the source document; a document without lines is not kept.
bool kq_gelfile_readsource(kq_tgelreader& reader, kq_tgel* gel)
{
    if (kq_filechunck_openread(reader.handle, kq_gelfile_end(reader.handle), "GSRC", 0) < 0) return true;
    int end = kq_gelfile_end(reader.handle);
    if (kq_filechunck_openread(reader.handle, end, "ETXT", 0) >= 0) {
        kq_filechunck_close(reader.handle);
        gel->source = kq_winbox_texteditorloadchunck(reader.handle, end, 0);
        if (!gel->source) return kq_gelfile_damaged(reader, "GSRC");
        if (kq_winbox_texteditorgetnbline(gel->source) == 0) gel->source = kq_winbox_texteditorfree(gel->source);
    }
    kq_filechunck_close(reader.handle);
    return true;
}

struct kq_tgelvariable {
    std::string name;
    kq_tgelcell cell;
};

// The class's own variables, kept aside until the whole class has been read.
bool kq_gelfile_readvariables(kq_tgelreader& reader, std::vector<kq_tgelvariable>& variables)
{
    int32_t count = 0;
    if (!kq_gelfile_readvalue(reader, "NVAR", &count)) return false;
    if (!kq_gelfile_open(reader, "VARB")) return false;
    if (count < 0 || count * 9LL > kq_gelfile_left(reader.handle)) return kq_gelfile_damaged(reader, "VARB");
    char name[KQ_GEL_TEXTSIZE];
    for (int i = 0; i < count; i++) {
        kq_tgelvariable variable{};
        if (!kq_gelfile_readname(reader.handle, name) || !kq_gelfile_readint(reader.handle, &variable.cell.type))
            return kq_gelfile_damaged(reader, "VARB");
        variable.name = name;
        int32_t word = 0;
        if (variable.cell.type >= KQ_GEL_INT && variable.cell.type <= KQ_GEL_VOID &&
            !kq_gelfile_readint(reader.handle, &word))
            return kq_gelfile_damaged(reader, "VARB");
        if (variable.cell.type == KQ_GEL_FLOAT) {
            float value;
            std::memcpy(&value, &word, sizeof value);
            kq_zad_valuefloat(&variable.cell.value, value);
        } else {
            kq_zad_valueint(&variable.cell.value, word);
        }
        variables.push_back(variable);
    }
    kq_filechunck_close(reader.handle);
    return true;
}

// Reads the class name ("CLAS") by the version's layout.
bool kq_gelfile_readclassname(kq_tgelreader& reader, int32_t version, char (&name)[KQ_GEL_TEXTSIZE])
{
    if (!kq_gelfile_open(reader, "CLAS")) return false;
    int read = version == kq_gelfile_oldestversion ? kq_filechunck_readstring(reader.handle, name, sizeof name)
                                                   : kq_filechunck_readpackedstring(reader.handle, name, sizeof name);
    if (read <= 0 || name[0] == 0) return kq_gelfile_damaged(reader, "CLAS");
    kq_filechunck_close(reader.handle);
    return true;
}

bool kq_gelfile_readstacks(kq_tgelreader& reader)
{
    int32_t callcapacity = 0;
    int32_t datacapacity = 0;
    int first = kq_filechunck_openread(reader.handle, kq_gelfile_end(reader.handle), "NSTK", 0);
    if (first < 0) return kq_gelfile_open(reader, "NSTK");
    bool ok = kq_gelfile_readint(reader.handle, &callcapacity);
    int next = kq_filechunck_close(reader.handle); // the data stack's "NSTK" follows this one
    if (!ok) {
        reader.failed = "NSTK";
        return false;
    }
    if (!kq_gelfile_readvalue(reader, "NSTK", &datacapacity, next)) return false;
    if (callcapacity < 0 || datacapacity < 0) {
        reader.failed = "NSTK";
        return false;
    }
    kq_zad_sizestacks(std::min(callcapacity, kq_gelfile_maxstack), std::min(datacapacity, kq_gelfile_maxstack));
    return true;
}

void kq_gelfile_report(const char* message)
{
    kq_zad_error("Internal error", message, 0);
}

// The class of the open "GELX" chunk: a new record, a loaded class of the same name (shared), or
// null (skipped for its version, or failed: reader.failed names the chunk).
kq_tgel* kq_gelfile_readclass(kq_tgelreader& reader, bool* skipped)
{
    int32_t version = 0;
    char name[KQ_GEL_TEXTSIZE] = "";
    if (!kq_gelfile_readvalue(reader, "VERS", &version) || !kq_gelfile_readclassname(reader, version, name))
        return nullptr;
    if (kq_tgel* loaded = kq_zad_getnamedclass(name)) {
        loaded->refcount++;
        return loaded;
    }
    if (version < kq_gelfile_oldestversion || version > kq_gelfile_version) {
        std::string message = std::string("kq_zad_loadchunck() error: wrong version found, class: ") + name;
        kq_gelfile_report(message.c_str());
        *skipped = true;
        return nullptr;
    }
    kq_tgel* gel = kq_zad_newclass(name);
    std::vector<kq_tgelvariable> variables;
    bool ok = kq_gelfile_readstacks(reader) && kq_gelfile_readlabels(reader, gel) &&
              kq_gelfile_readinstructions(reader, gel) && kq_gelfile_readoperandnames(reader, gel) &&
              kq_gelfile_readdata(reader, gel) && kq_gelfile_readvariables(reader, variables) &&
              kq_gelfile_readsource(reader, gel);
    if (!ok) {
        kq_zad_freerecord(gel);
        return nullptr;
    }
    for (const kq_tgelvariable& variable : variables) {
        int index = kq_zad_insertvariable(variable.name.c_str(), variable.cell.type);
        ptr_tgelcontainer->variables[index].value = variable.cell.value;
        gel->variable = static_cast<int32_t*>(kq_zad_memrealloc(gel->variable, sizeof(int32_t) * (gel->nbvariable + 1)));
        gel->variable[gel->nbvariable++] = index;
    }
    kq_zad_appendclass(gel);
    gel->flags |= KQ_GELFLAG_KINDSVALID;
    return gel;
}

} // namespace

kq_tgel* kq_zad_loadchunck(int handle, int end, int start)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    int group = kq_zad_newgroup();
    kq_zad_createregisters();
    kq_tgel* first = nullptr;
    for (int at = start;;) {
        int gelx = kq_filechunck_openread(handle, end, "GELX", at);
        if (gelx < 0) break;
        kq_tgelreader reader{handle};
        bool skipped = false;
        kq_tgel* gel = kq_gelfile_readclass(reader, &skipped);
        // Close whatever a failure left open inside the class, then the class itself.
        while (kq_filechunck_getinnermost(handle, KQ_FILECHUNCK_READ)->start != gelx) kq_filechunck_close(handle);
        at = kq_filechunck_close(handle);
        if (!gel && !skipped) {
            std::string message = std::string("kq_zad_loadchunck() error: [") + reader.failed +
                                  (reader.missing ? "] not found!" : "] damaged!");
            kq_gelfile_report(message.c_str());
            break;
        }
        if (!gel) continue;
        kq_zad_addtogroup(group, gel);
        if (!first) first = gel;
    }
    if (first != nullptr && kq_file_isdamaged(handle)) {
        // A damaged file gives no class: those read from it go with their group.
        kq_zad_freelink(first);
        first = nullptr;
    } else if (!first) {
        kq_zad_removegroup(state->nbgroup - 1);
    }
    kq_zad_freeifempty(); // a load that left no class (its only class damaged) keeps nothing
    if (!first) return nullptr;
    kq_zad_resolveall();
    return first;
}

// ---- Writing ----

namespace {

void kq_gelfile_writevalue(int handle, const char* tag, int32_t value)
{
    kq_filechunck_openwrite(handle, tag);
    kq_filechunck_writeint(handle, value);
    kq_filechunck_close(handle);
}

void kq_gelfile_writename(int handle, const char* name)
{
    int32_t size = static_cast<int32_t>(std::strlen(name)) + 1;
    kq_filechunck_writeint(handle, size);
    kq_filechunck_write(handle, name, size);
}

// Addresses belong to this run and are never stored: only numbers keep their long value, and the
// kinds whose int value is an address (a text, this class, another class) store 0 for both the
// int and the float. The reader recomputes them all.
kq_tgelparam kq_gelfile_storedparam(const kq_tgelparam& param)
{
    kq_tgelparam stored = param;
    if (param.kind != KQ_GELKIND_NUMBER && param.kind != KQ_GELKIND_DECIMAL) stored.longvalue = 0;
    switch (param.kind) {
    case KQ_GELKIND_STRING:
    case KQ_GELKIND_THIS:
    case KQ_GELKIND_CLASS:
    case KQ_GELKIND_GELCLASS:
        stored.intvalue = 0;
        stored.floatvalue = 0.0f;
        break;
    default: break;
    }
    return stored;
}

void kq_gelfile_writeinstructions(int handle, const kq_tgel* gel)
{
    kq_gelfile_writevalue(handle, "NKWD", gel->nbinstruction);
    kq_filechunck_openwrite(handle, "KYWD");
    for (int i = 0; i < gel->nbinstruction; i++) {
        const kq_tgelinstruction& instruction = gel->instruction[i];
        for (int32_t value : {instruction.sourceline, instruction.textline, instruction.opcode, instruction.nbparam})
            kq_filechunck_writeint(handle, value);
        for (int j = 0; j < instruction.nbparam; j++) {
            const kq_tgelparam param = kq_gelfile_storedparam(instruction.param[j]);
            kq_filechunck_writeint(handle, param.textindex);
            kq_filechunck_writeint(handle, param.kind);
            kq_filechunck_writeint(handle, param.intvalue);
            kq_filechunck_writefloat(handle, param.floatvalue);
            kq_filechunck_writeint(handle, static_cast<int32_t>(param.longvalue));
            kq_filechunck_writeint(handle, param.fieldtype);
            kq_filechunck_writeint(handle, param.fieldoffset);
        }
    }
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "KYWT");
    kq_stringarray_savechunck(gel->paramnames, handle);
    kq_filechunck_close(handle);
}

void kq_gelfile_writeentries(int handle, const kq_tgeldatakind& kind, const kq_tstringarray* names, int32_t count,
                             const int32_t* entries)
{
    kq_gelfile_writevalue(handle, kind.counttag, count);
    kq_filechunck_openwrite(handle, kind.entrytag);
    for (int i = 0; i < count; i++) {
        kq_gelfile_writename(handle, kq_zad_name(names, i));
        kq_filechunck_writeint(handle, entries[i]);
    }
    kq_filechunck_close(handle);
}

void kq_gelfile_writedata(int handle, const kq_tgel* gel)
{
    kq_gelfile_writeentries(handle, kq_gelfile_strings, gel->stringentrynames, gel->nbstringentry, gel->stringentry);
    kq_gelfile_writevalue(handle, "NDTS", gel->nbstringdata);
    kq_filechunck_openwrite(handle, "DATS");
    kq_filechunck_write(handle, gel->stringdata, gel->nbstringdata);
    kq_filechunck_close(handle);
    kq_gelfile_writeentries(handle, kq_gelfile_values, gel->valueentrynames, gel->nbvalueentry, gel->valueentry);
    kq_gelfile_writevalue(handle, "NDAT", gel->nbvaluecell);
    kq_filechunck_openwrite(handle, "DATA");
    for (int i = 0; i < gel->nbvaluecell; i++) kq_filechunck_writeint(handle, gel->valuecell[i].i);
    kq_filechunck_close(handle);
    kq_gelfile_writeentries(handle, kq_gelfile_bytes, gel->byteentrynames, gel->nbbyteentry, gel->byteentry);
    kq_gelfile_writevalue(handle, "NDTB", gel->nbbytedata);
    kq_filechunck_openwrite(handle, "DATB");
    kq_filechunck_write(handle, gel->bytedata, gel->nbbytedata);
    kq_filechunck_close(handle);
}

// A pointer variable keeps the low 32 bits of its value, as the file's field is 32-bit.
void kq_gelfile_writevariables(int handle, const kq_tgel* gel)
{
    kq_gelfile_writevalue(handle, "NVAR", gel->nbvariable);
    kq_filechunck_openwrite(handle, "VARB");
    for (int k = 0; k < gel->nbvariable; k++) {
        int index = gel->variable[k];
        const kq_tgelcell& cell = ptr_tgelcontainer->variables[index];
        kq_gelfile_writename(handle, kq_zad_name(ptr_tgelcontainer->variablenames, index));
        kq_filechunck_writeint(handle, cell.type);
        if (cell.type == KQ_GEL_FLOAT)
            kq_filechunck_writefloat(handle, cell.value.f);
        else if (cell.type == KQ_GEL_INT || cell.type == KQ_GEL_VOID)
            kq_filechunck_writeint(handle, cell.value.i);
    }
    kq_filechunck_close(handle);
}

} // namespace

int kq_zad_savechunck(kq_tgel* gel, int handle)
{
    kq_filechunck_openwrite(handle, "GELX");
    if (!gel) return kq_filechunck_close(handle);
    kq_gelfile_writevalue(handle, "VERS", kq_gelfile_version);
    kq_filechunck_openwrite(handle, "CLAS");
    kq_filechunck_writepackedstring(handle, gel->name);
    kq_filechunck_close(handle);
    kq_gelfile_writevalue(handle, "NSTK", ptr_tgelcontainer->callcapacity);
    kq_gelfile_writevalue(handle, "NSTK", ptr_tgelcontainer->datacapacity);
    kq_gelfile_writevalue(handle, "NLAB", gel->nblabel);
    kq_filechunck_openwrite(handle, "LABE");
    for (int l = 0; l < gel->nblabel; l++) {
        kq_filechunck_writeint(handle, gel->label[l].index);
        kq_gelfile_writename(handle, kq_zad_name(gel->labelnames, l));
        kq_filechunck_writeint(handle, gel->label[l].sourceline);
    }
    kq_filechunck_close(handle);
    kq_gelfile_writeinstructions(handle, gel);
    kq_gelfile_writedata(handle, gel);
    kq_gelfile_writevariables(handle, gel);
    kq_filechunck_openwrite(handle, "GSRC");
    if (gel->source) {
        kq_winbox_texteditorcrunch(gel->source, 2);
        kq_winbox_texteditorsavechunck(gel->source, handle);
    }
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "INFO");
    kq_filechunck_write(handle, kq_gelfile_language, static_cast<int>(std::strlen(kq_gelfile_language)));
    kq_filechunck_close(handle);
    return kq_filechunck_close(handle);
}

int kq_zad_saveallchunck(int handle)
{
    for (int i = 0; i < ptr_tgelcontainer->nbclass; i++) kq_zad_savechunck(ptr_tgelcontainer->classes[i], handle);
    return 0;
}

static int kq_zad_savewith(const char* name, kq_tgel* gel, bool all)
{
    int handle = -1;
    kq_file_saveopen(name, &handle);
    if (handle < 0) return -1;
    if (all)
        kq_zad_saveallchunck(handle);
    else
        kq_zad_savechunck(gel, handle);
    return kq_file_saveclose(handle, name, true);
}

int kq_zad_save(kq_tgel* gel, const char* name)
{
    return kq_zad_savewith(name, gel, false);
}

int kq_zad_saveall(const char* name)
{
    return kq_zad_savewith(name, nullptr, true);
}

// A packed program may hold a packed program again; a few levels are enough for any real file
// and keep a damaged one from recursing without end.
static kq_tgel* kq_zad_loadlevel(const char* name, int level)
{
    int size = kq_file_getsize(name);
    if (size <= 0) return nullptr;
    int handle = -1;
    kq_file_open(name, &handle, 1);
    if (handle < 0) return nullptr;
    kq_tgel* gel = kq_zad_loadchunck(handle, size, 0);
    kq_file_close(handle);
    if (gel || level >= 4) return gel;
    void* unpacked = nullptr;
    int unpackedsize = 0;
    kq_packfile_load(name, nullptr, &unpacked, &unpackedsize);
    if (!unpacked) return nullptr;
    char temporary[32];
    std::snprintf(temporary, sizeof temporary, "kq_zad_load%d.tmp", level);
    kq_filememory_directinstall(temporary, unpacked, unpackedsize);
    kq_mem_deallocdebug(unpacked, "kq_zad", __LINE__);
    gel = kq_zad_loadlevel(temporary, level + 1);
    kq_filememory_uninstall(temporary);
    return gel;
}

kq_tgel* kq_zad_load(const char* name)
{
    return kq_zad_loadlevel(name, 0);
}
