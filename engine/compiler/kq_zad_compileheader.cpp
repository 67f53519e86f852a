// Precompiled headers: the declarations a compilation gained from its latest source document
// (defines, templates, constants, functions, types, class scopes and objects) written as one "GPCH"
// chunk file, and such files loaded into the compile state of a later compilation.
//
// Types and class scopes are named by their index in the compile state. The writer stores the
// indexes of its own state, and in "BASE" where the entries of its file begin there; the reader
// moves the indexes of the file's own entries to where it appends them, and keeps those below
// (entries of headers the writer had loaded, which the reader must have loaded alike). A file of
// another writer, without "BASE", counts its indexes from its own entries.
#include <cstring>
#include <string>
#include <vector>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/script/kq_zad_internal.h"

namespace {

constexpr int32_t kq_header_version = KQ_FILECHUNCK_ENGINEVERSION;
constexpr int32_t kq_header_oldestversion = 5715;
constexpr int32_t kq_header_typeextraversion = 5973;  // below: one more int after a type's size
constexpr int32_t kq_header_membernameversion = 5970; // below: one more text after a member's name
constexpr int32_t kq_header_classtypeversion = 5971;  // from this one on: "CLST"

// The fewest bytes a stored text takes: its length and the terminating zero.
constexpr int kq_header_textsize = 5;

// ---- Writing ----

void kq_header_writetext(int handle, const char* text)
{
    int32_t size = static_cast<int32_t>(std::strlen(text)) + 1;
    kq_filechunck_writeint(handle, size);
    kq_filechunck_write(handle, text, size);
}

// The entries from `first` to the end of a table.
int kq_header_added(int count, int first)
{
    return count > first ? count - first : 0;
}

void kq_header_writenames(int handle, const char* tag, const kq_tstringarray* names, int first, bool uservalue)
{
    int count = kq_stringarray_getnbstring(names);
    kq_filechunck_openwrite(handle, tag);
    kq_filechunck_writeint(handle, kq_header_added(count, first));
    for (int i = first; i < count; i++) {
        kq_header_writetext(handle, kq_zad_name(names, i));
        if (uservalue) kq_filechunck_writeint(handle, kq_stringarray_getuservalue(names, i));
    }
    kq_filechunck_close(handle);
}

void kq_header_writedefines(int handle, const kq_tgelcompilestate* state)
{
    int count = kq_stringarray_getnbstring(state->definenames);
    kq_filechunck_openwrite(handle, "DEFI");
    kq_filechunck_writeint(handle, kq_header_added(count, state->firstdefine));
    for (int i = state->firstdefine; i < count; i++) {
        kq_header_writetext(handle, kq_zad_name(state->definenames, i));
        kq_header_writetext(handle, i < state->definevalues.count ? state->definevalues.data[i].text : "");
    }
    kq_filechunck_close(handle);
}

void kq_header_writetemplates(int handle, const kq_tgelcompilestate* state)
{
    kq_filechunck_openwrite(handle, "TMPL");
    kq_filechunck_writeint(handle, kq_header_added(state->templates.count, state->firsttemplate));
    for (int i = state->firsttemplate; i < state->templates.count; i++) {
        const kq_tgeltemplate& record = state->templates.data[i];
        kq_header_writetext(handle, kq_zad_name(state->templatenames, i));
        kq_header_writetext(handle, record.text.text);
        kq_filechunck_writeint(handle, record.nbparam);
        kq_filechunck_writeint(handle, record.lines.count);
        for (int k = 0; k < record.lines.count; k++) kq_header_writetext(handle, record.lines.data[k].text);
    }
    kq_filechunck_close(handle);
}

void kq_header_writefunctions(int handle, const kq_tgelcompilestate* state)
{
    kq_filechunck_openwrite(handle, "FUNC");
    kq_filechunck_writeint(handle, kq_header_added(state->functions.count, state->firstfunction));
    for (int i = state->firstfunction; i < state->functions.count; i++) {
        const kq_tgelfunction& function = state->functions.data[i];
        kq_filechunck_writeint(handle, function.functionkind);
        kq_header_writetext(handle, kq_zad_name(state->functionnames, i));
        kq_header_writetext(handle, function.declaration.text);
        kq_filechunck_writeint(handle, function.params.count);
        for (int k = 0; k < function.params.count; k++) {
            kq_filechunck_writeint(handle, function.params.data[k].kind);
            kq_filechunck_writeint(handle, function.params.data[k].typeindex);
        }
    }
    kq_filechunck_close(handle);
}

void kq_header_writetypes(int handle, const kq_tgelcompilestate* state)
{
    kq_filechunck_openwrite(handle, "TYPE");
    kq_filechunck_writeint(handle, kq_header_added(state->types.count, state->firsttype));
    for (int i = state->firsttype; i < state->types.count; i++) {
        const kq_tgeltype& type = state->types.data[i];
        kq_header_writetext(handle, kq_zad_name(state->typenames, i));
        kq_filechunck_writeint(handle, type.size);
        kq_filechunck_writeint(handle, type.members.count);
        for (int k = 0; k < type.members.count; k++) {
            const kq_tgelmember& member = type.members.data[k];
            kq_header_writetext(handle, kq_zad_name(state->membernames, member.nameindex));
            kq_filechunck_writeint(handle, member.typecode);
            kq_filechunck_writeint(handle, member.size);
            kq_filechunck_writeint(handle, member.offset);
        }
    }
    kq_filechunck_close(handle);
}

void kq_header_writeclasstypes(int handle, const kq_tgelcompilestate* state)
{
    int count = kq_stringarray_getnbstring(state->classtypenames);
    kq_filechunck_openwrite(handle, "CLST");
    kq_filechunck_writeint(handle, kq_header_added(count, state->firstclasstype));
    for (int i = state->firstclasstype; i < count; i++) {
        kq_header_writetext(handle, kq_zad_name(state->classtypenames, i));
        kq_header_writetext(handle, kq_zad_name(state->classtypetypes, i));
    }
    kq_filechunck_close(handle);
}

void kq_header_writevalue(int handle, const char* tag, std::initializer_list<int32_t> values)
{
    kq_filechunck_openwrite(handle, tag);
    for (int32_t value : values) kq_filechunck_writeint(handle, value);
    kq_filechunck_close(handle);
}

// ---- Reading ----

struct kq_theadertemplate {
    std::string name;
    std::string text;
    int32_t nbparam;
    std::vector<std::string> lines;
};

struct kq_theaderfunction {
    int32_t kind;
    std::string name;
    std::string declaration;
    std::vector<kq_tgelfunctionparam> params;
};

struct kq_theadertype {
    std::string name;
    int32_t size;
    std::vector<std::string> membernames;
    std::vector<kq_tgelmember> members; // their name index not yet known
};

struct kq_theadernamed {
    std::string name;
    std::string text; // a define's value, a class scope's type name
    int32_t value;    // a constant's kind, an object's class scope
};

// A header file read whole before anything of it enters the compile state.
struct kq_theader {
    int32_t version = 0;
    int32_t firsttype = 0;
    int32_t firstclasstype = 0;
    std::vector<kq_theadernamed> defines;
    std::vector<kq_theadertemplate> templates;
    std::vector<kq_theadernamed> constants;
    std::vector<kq_theaderfunction> functions;
    std::vector<kq_theadertype> types;
    std::vector<kq_theadernamed> classtypes;
    std::vector<kq_theadernamed> objects;
};

struct kq_theaderreader {
    int handle;
    kq_theader header;
    const char* damaged = nullptr; // the tag of the sub-chunk that failed
};

bool kq_header_readint(kq_theaderreader& r, int32_t* value)
{
    return kq_filechunck_readint(r.handle, value) == 4;
}

// A count of records of at least `recordsize` bytes each, that the bytes left can hold.
bool kq_header_readcount(kq_theaderreader& r, int recordsize, int32_t* count)
{
    return kq_header_readint(r, count) && *count >= 0 &&
           static_cast<int64_t>(*count) * recordsize <= kq_filechunck_getremaining(r.handle);
}

// A text of at most 512 bytes with its terminating zero; a longer one refuses the file.
bool kq_header_readtext(kq_theaderreader& r, std::string* text)
{
    int32_t size = 0;
    char buffer[KQ_GEL_TEXTSIZE];
    if (!kq_header_readint(r, &size) || size < 1 || size > KQ_GEL_TEXTSIZE) return false;
    if (kq_filechunck_read(r.handle, buffer, size) != size || buffer[size - 1] != 0) return false;
    *text = buffer;
    return true;
}

// A name: a text that is not empty.
bool kq_header_readname(kq_theaderreader& r, std::string* name)
{
    return kq_header_readtext(r, name) && !name->empty();
}

bool kq_header_readdefine(kq_theaderreader& r)
{
    kq_theadernamed& define = r.header.defines.emplace_back();
    return kq_header_readname(r, &define.name) && kq_header_readtext(r, &define.text);
}

bool kq_header_readtemplate(kq_theaderreader& r)
{
    kq_theadertemplate& record = r.header.templates.emplace_back();
    int32_t count = 0;
    if (!kq_header_readname(r, &record.name) || !kq_header_readtext(r, &record.text) ||
        !kq_header_readint(r, &record.nbparam) || record.nbparam < 0 || record.nbparam >= KQ_GEL_TEXTSIZE ||
        !kq_header_readcount(r, kq_header_textsize, &count))
        return false;
    record.lines.resize(static_cast<size_t>(count));
    for (std::string& line : record.lines)
        if (!kq_header_readtext(r, &line)) return false;
    return true;
}

bool kq_header_readconstant(kq_theaderreader& r)
{
    kq_theadernamed& constant = r.header.constants.emplace_back();
    return kq_header_readname(r, &constant.name) && kq_header_readint(r, &constant.value) && constant.value >= 0;
}

bool kq_header_readfunction(kq_theaderreader& r)
{
    kq_theaderfunction& function = r.header.functions.emplace_back();
    int32_t count = 0;
    if (!kq_header_readint(r, &function.kind) || !kq_header_readname(r, &function.name) ||
        !kq_header_readtext(r, &function.declaration) || !kq_header_readcount(r, 8, &count))
        return false;
    function.params.resize(static_cast<size_t>(count));
    for (kq_tgelfunctionparam& param : function.params)
        if (!kq_header_readint(r, &param.kind) || !kq_header_readint(r, &param.typeindex)) return false;
    return true;
}

bool kq_header_readmember(kq_theaderreader& r, kq_theadertype& type)
{
    std::string name;
    std::string skipped;
    kq_tgelmember member{};
    if (!kq_header_readname(r, &name) ||
        (r.header.version < kq_header_membernameversion && !kq_header_readtext(r, &skipped)) ||
        !kq_header_readint(r, &member.typecode) || !kq_header_readint(r, &member.size) ||
        !kq_header_readint(r, &member.offset) || member.size < 0 || member.offset < 0 ||
        int64_t{member.offset} + member.size > type.size)
        return false;
    type.membernames.push_back(name);
    type.members.push_back(member);
    return true;
}

bool kq_header_readtype(kq_theaderreader& r)
{
    kq_theadertype& type = r.header.types.emplace_back();
    int32_t skipped = 0;
    int32_t count = 0;
    bool extra = r.header.version < kq_header_typeextraversion;
    int membersize = kq_header_textsize + 12 + (r.header.version < kq_header_membernameversion ? kq_header_textsize : 0);
    char sizename[KQ_GEL_TEXTSIZE];
    if (!kq_header_readname(r, &type.name) || !kq_zad_compilejoin(sizename, {"sizeof::", type.name.c_str()}) ||
        !kq_header_readint(r, &type.size) || type.size < 0 || (extra && !kq_header_readint(r, &skipped)) ||
        !kq_header_readcount(r, membersize, &count))
        return false;
    for (int k = 0; k < count; k++)
        if (!kq_header_readmember(r, type)) return false;
    return true;
}

bool kq_header_readclasstype(kq_theaderreader& r)
{
    kq_theadernamed& classtype = r.header.classtypes.emplace_back();
    return kq_header_readname(r, &classtype.name) && kq_header_readname(r, &classtype.text);
}

bool kq_header_readobject(kq_theaderreader& r)
{
    kq_theadernamed& object = r.header.objects.emplace_back();
    return kq_header_readname(r, &object.name) && kq_header_readint(r, &object.value);
}

bool kq_header_readbase(kq_theaderreader& r)
{
    return kq_header_readint(r, &r.header.firsttype) && kq_header_readint(r, &r.header.firstclasstype) &&
           r.header.firsttype >= 0 && r.header.firstclasstype >= 0;
}

// Reads the sub-chunk of that tag when it is there: its records (after their count, records of at
// least `recordsize` bytes), or its values. False, with the tag kept, when it is damaged.
bool kq_header_readchunk(kq_theaderreader& r, const char* tag, int recordsize, bool (*record)(kq_theaderreader&))
{
    int end = kq_filechunck_getinnermost(r.handle, KQ_FILECHUNCK_READ)->end;
    if (kq_filechunck_openread(r.handle, end, tag, 0) < 0) return true;
    int32_t count = 1;
    bool ok = recordsize == 0 || kq_header_readcount(r, recordsize, &count);
    for (int i = 0; ok && i < count; i++) ok = record(r);
    kq_filechunck_close(r.handle);
    if (!ok) r.damaged = tag;
    return ok;
}

bool kq_header_readversion(kq_theaderreader& r)
{
    int end = kq_filechunck_getinnermost(r.handle, KQ_FILECHUNCK_READ)->end;
    if (kq_filechunck_openread(r.handle, end, "VERS", 0) < 0) return true; // version 0
    bool ok = kq_header_readint(r, &r.header.version);
    kq_filechunck_close(r.handle);
    if (!ok) r.damaged = "VERS";
    return ok;
}

bool kq_header_readall(kq_theaderreader& r)
{
    if (!kq_header_readversion(r)) return false;
    if (r.header.version < kq_header_oldestversion) return true; // refused by the caller
    bool ok = kq_header_readchunk(r, "DEFI", 2 * kq_header_textsize, kq_header_readdefine) &&
              kq_header_readchunk(r, "TMPL", 2 * kq_header_textsize + 8, kq_header_readtemplate) &&
              kq_header_readchunk(r, "CONS", kq_header_textsize + 4, kq_header_readconstant) &&
              kq_header_readchunk(r, "FUNC", 2 * kq_header_textsize + 8, kq_header_readfunction) &&
              kq_header_readchunk(r, "TYPE", kq_header_textsize + 8, kq_header_readtype) &&
              kq_header_readchunk(r, "CLSL", kq_header_textsize + 4, kq_header_readobject) &&
              kq_header_readchunk(r, "BASE", 0, kq_header_readbase);
    if (ok && r.header.version >= kq_header_classtypeversion)
        ok = kq_header_readchunk(r, "CLST", 2 * kq_header_textsize, kq_header_readclasstype);
    return ok;
}

// ---- Indexes ----

// Where an index of the writer's state lands in this state: entries of the file (from `first` on
// in the writer's state) after the `before` entries this state holds; earlier ones where they are.
// -1 when it names no entry.
int kq_header_rebase(int32_t index, int32_t first, int before, int added)
{
    if (index < 0) return -1;
    if (index < first) return index < before ? index : -1;
    return index - first < added ? before + (index - first) : -1;
}

struct kq_theaderbase {
    int types;      // types the state held before the file's
    int classtypes; // class scopes likewise
};

int kq_header_type(const kq_theader& header, const kq_theaderbase& base, int32_t index)
{
    return kq_header_rebase(index, header.firsttype, base.types, static_cast<int>(header.types.size()));
}

// Member codes and constant kinds from this value up name a type (the value minus this).
bool kq_header_rebasecode(const kq_theader& header, const kq_theaderbase& base, int32_t* code, int32_t typecode)
{
    if (*code < typecode) return true;
    int type = kq_header_type(header, base, *code - typecode);
    *code = typecode + type;
    return type >= 0;
}

// Moves every index of the file to its place in this state; the tag of the sub-chunk holding one
// that names nothing, or null.
const char* kq_header_rebaseall(kq_theader& header, const kq_theaderbase& base)
{
    for (kq_theadernamed& constant : header.constants)
        if (!kq_header_rebasecode(header, base, &constant.value, KQ_GEL_VOID + 1)) return "CONS";
    for (kq_theaderfunction& function : header.functions)
        for (kq_tgelfunctionparam& param : function.params)
            if (param.typeindex != -1 && (param.typeindex = kq_header_type(header, base, param.typeindex)) < 0)
                return "FUNC";
    for (kq_theadertype& type : header.types)
        for (kq_tgelmember& member : type.members)
            if (!kq_header_rebasecode(header, base, &member.typecode, KQ_GELMEMBER_TYPE)) return "TYPE";
    int classtypes = static_cast<int>(header.classtypes.size());
    for (kq_theadernamed& object : header.objects)
        if ((object.value = kq_header_rebase(object.value, header.firstclasstype, base.classtypes, classtypes)) < 0)
            return "CLSL";
    return nullptr;
}

// ---- Entering the declarations ----

void kq_header_add(kq_tstringarray* names, const std::string& name, int32_t uservalue)
{
    kq_stringarray_setuservalue(names, kq_stringarray_insertstring(names, name.c_str()), uservalue);
}

void kq_header_enter(kq_tgelcompilestate* state, const kq_theader& header)
{
    for (const kq_theadernamed& define : header.defines) kq_zad_compileadddefine(define.name.c_str(), define.text.c_str());
    for (const kq_theadertemplate& read : header.templates) {
        kq_stringarray_insertstring(state->templatenames, read.name.c_str());
        kq_tgeltemplate* record = kq_zad_arrayappend(&state->templates);
        kq_zad_copytext(record->text.text, read.text.c_str());
        record->nbparam = read.nbparam;
        for (const std::string& line : read.lines) kq_zad_copytext(kq_zad_arrayappend(&record->lines)->text, line.c_str());
    }
    for (const kq_theadernamed& constant : header.constants) kq_header_add(state->constnames, constant.name, constant.value);
    for (const kq_theaderfunction& read : header.functions) {
        kq_stringarray_insertstring(state->functionnames, read.name.c_str());
        kq_tgelfunction* function = kq_zad_arrayappend(&state->functions);
        function->functionkind = read.kind;
        kq_zad_copytext(function->declaration.text, read.declaration.c_str());
        for (const kq_tgelfunctionparam& param : read.params) *kq_zad_arrayappend(&function->params) = param;
    }
    for (const kq_theadertype& read : header.types) {
        int index = state->types.count;
        char sizename[KQ_GEL_TEXTSIZE];
        kq_zad_compilejoin(sizename, {"sizeof::", read.name.c_str()});
        kq_stringarray_insertstring(state->typenames, read.name.c_str());
        kq_stringarray_insertstring(state->typesizenames, sizename);
        kq_tgeltype* type = kq_zad_arrayappend(&state->types);
        type->size = read.size;
        for (size_t k = 0; k < read.members.size(); k++) {
            kq_tgelmember member = read.members[k];
            member.nameindex = kq_stringarray_insertstring(state->membernames, read.membernames[k].c_str());
            kq_stringarray_setuservalue(state->membernames, member.nameindex, index);
            kq_stringarray_setuserid(state->membernames, member.nameindex, static_cast<int>(k));
            *kq_zad_arrayappend(&type->members) = member;
        }
    }
    for (const kq_theadernamed& classtype : header.classtypes) {
        kq_stringarray_insertstring(state->classtypenames, classtype.name.c_str());
        kq_stringarray_insertstring(state->classtypetypes, classtype.text.c_str());
    }
    for (const kq_theadernamed& object : header.objects) kq_header_add(state->objectnames, object.name, object.value);
}

void kq_header_report(const char* text)
{
    kq_zad_compileerror("Internal error", 0, text);
}

// A chunk of values no header holds: reported, and the file marked damaged.
void kq_header_reportdamaged(int handle, const char* tag)
{
    std::string text = std::string("kq_zad_loadprecompiledheader() error: [") + tag + "] damaged!";
    kq_header_report(text.c_str());
    kq_file_setdamaged(handle, "[%s] damaged", tag);
}

// Whether the chunk just opened at `at` lies whole in the file, so that a file cut short is not
// taken for one whose last sub-chunks were left out.
bool kq_header_whole(int handle, int at, int filesize)
{
    int32_t size = 0;
    kq_file_seek(handle, at + 4, 0);
    bool read = kq_file_readint(handle, &size) == 4;
    kq_file_seek(handle, at + KQ_FILECHUNCK_HEADERSIZE, 0);
    return read && size >= KQ_FILECHUNCK_HEADERSIZE && at + static_cast<int64_t>(size) <= filesize;
}

// Reads the "GPCH" chunk of an open file; false when it is absent, refused or damaged.
bool kq_header_read(int handle, int size, kq_theader* header)
{
    int at = kq_filechunck_openread(handle, size, "GPCH", 0);
    if (at < 0) return false;
    kq_theaderreader reader{handle, {}};
    if (!kq_header_whole(handle, at, size)) reader.damaged = "GPCH";
    bool ok = !reader.damaged && kq_header_readall(reader);
    kq_filechunck_close(handle);
    if (!ok) {
        kq_header_reportdamaged(handle, reader.damaged);
        return false;
    }
    if (reader.header.version < kq_header_oldestversion) {
        kq_header_report("kq_zad_loadprecompiledheader() error: wrong version found");
        return false;
    }
    *header = std::move(reader.header);
    return true;
}

} // namespace

int kq_zad_saveprecompiledheader(const char* name)
{
    const kq_tgelcompilestate empty = [] {
        kq_tgelcompilestate state{};
        state.currenttype = -1;
        return state;
    }();
    const kq_tgelcompilestate* state = kq_zad_compilestate() ? kq_zad_compilestate() : &empty;
    int handle = -1;
    kq_file_saveopen(name, &handle);
    if (handle < 0) return 0;
    kq_filechunck_openwrite(handle, "GPCH");
    kq_header_writevalue(handle, "VERS", {kq_header_version});
    kq_header_writedefines(handle, state);
    kq_header_writetemplates(handle, state);
    kq_header_writenames(handle, "CONS", state->constnames, state->firstconst, true);
    kq_header_writefunctions(handle, state);
    kq_header_writetypes(handle, state);
    kq_header_writeclasstypes(handle, state);
    kq_header_writenames(handle, "CLSL", state->objectnames, state->firstobject, true);
    kq_header_writevalue(handle, "BASE", {state->firsttype, state->firstclasstype});
    kq_filechunck_close(handle);
    return kq_file_saveclose(handle, name, true) == 0 ? 1 : 0;
}

int kq_zad_loadprecompiledheader(const char* name)
{
    int size = kq_file_getsize(name);
    int handle = -1;
    if (size > 0) kq_file_open(name, &handle, 1);
    if (handle < 0) return 0;
    kq_theader header;
    bool ok = kq_header_read(handle, size, &header);
    const kq_tgelcompilestate* open = kq_zad_compilestate();
    kq_theaderbase base{open ? open->types.count : 0, kq_stringarray_getnbstring(open ? open->classtypenames : nullptr)};
    const char* tag = ok ? kq_header_rebaseall(header, base) : nullptr;
    if (tag != nullptr) kq_header_reportdamaged(handle, tag);
    kq_file_close(handle);
    if (!ok || tag != nullptr) return 0;
    kq_tgelcompilestate* state = kq_zad_compileopen();
    kq_zad_compilecreatenametables(state);
    kq_header_enter(state, header);
    return 1;
}
