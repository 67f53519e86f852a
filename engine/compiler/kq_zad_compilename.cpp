// Name substitution (defines, class scopes, type words, sizes, types, members, locals and
// "classname") and the classification of operand texts.
#include <array>
#include <cstring>

#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/core/kq_str.h"
#include "engine/script/kq_zad_internal.h"

namespace {

// A define chain that comes back to itself stops after this many substitutions.
constexpr int kq_name_maxsubstitutions = 65536;

// A built-in word and the text put in its place. Both are string literals in the tables below, so
// nothing owns or frees them.
struct kq_tnameword {
    const char* word;
    const char* replacement;
};

// The replacement is the end result: a text turned into "int" here is not looked up again, so a
// define named "int" has no effect on it.
const kq_tnameword kq_name_returnwords[] = {
    {"rint", "int"}, {"rfloat", "float"}, {"rlong", "long"}, {"rvoid", "void"}, {"rstring", "string"},
};

// All five become the same word, "void", so the table holds no replacements. A new word has to
// start with 'p', or the letter test in kq_name_ispointerword hides it.
const char* const kq_name_pointerwords[] = {"pint", "pfloat", "plong", "pvoid", "pstring"};

// Sizes are kept as decimal text because they replace the name inside an operand: "sizeof::int32"
// becomes "4". kq_name_baseclass searches this table too, to class an unsubstituted size word as
// an int.
const kq_tnameword kq_name_sizewords[] = {
    {"sizeof::var", "8"},     {"sizeof::int8", "1"},    {"sizeof::uint8", "1"},   {"sizeof::int16", "2"},
    {"sizeof::uint16", "2"},  {"sizeof::int32", "4"},   {"sizeof::uint32", "4"},  {"sizeof::int64", "8"},
    {"sizeof::uint64", "8"},  {"sizeof::float32", "4"}, {"sizeof::float64", "8"}, {"sizeof::int", "4"},
    {"sizeof::float", "4"},   {"sizeof::long", "8"},    {"sizeof::void", "8"},    {"sizeof::string", "512"},
    {"sizeof::unicode", "1024"},
};

// Every word of a table starts with the same letter: a text starting otherwise is none of them.
template <size_t N>
const kq_tnameword* kq_name_findword(const kq_tnameword (&words)[N], const char* text)
{
    // Only the first entry's letter is tested, in lower case, so a word added with another first
    // letter or a capital one would not be found. An empty text leaves here as well.
    if (kq_str_lowerchar(text[0]) != words[0].word[0]) return nullptr;
    for (const kq_tnameword& word : words)
        if (kq_zad_sametext(text, word.word)) return &word;
    return nullptr;
}

bool kq_name_ispointerword(const char* text)
{
    if (kq_str_lowerchar(text[0]) != 'p') return false;
    for (const char* word : kq_name_pointerwords)
        if (kq_zad_sametext(text, word)) return true;
    return false;
}

bool kq_name_isdigit(char c)
{
    return c >= '0' && c <= '9';
}

// For a text that has no key yet; it hashes on its own, while kq_name_haskey reuses a hash already
// computed.
bool kq_name_has(const kq_tstringarray* table, const char* text)
{
    return kq_stringarray_getstringindex(table, text) >= 0;
}

// A name looked up in several tables, hashed once.
struct kq_tnamekey {
    // Borrowed, not copied: the key follows the caller's buffer, and once that buffer is edited
    // the crc no longer belongs to the text.
    const char* text;
    // Has to come from kq_str_getcrccase over the whole of text, as the lookups take it without
    // hashing again.
    int crc;
};

int kq_name_indexof(const kq_tstringarray* table, const kq_tnamekey& key)
{
    return kq_stringarray_getstringindexcrc(table, key.text, key.crc);
}

bool kq_name_haskey(const kq_tstringarray* table, const kq_tnamekey& key)
{
    return kq_name_indexof(table, key) >= 0;
}

// The rows of the substitution table a substitution may use.
enum kq_tnamerows : unsigned {
    // The rows take bits 1 to 10 in the order kq_name_substituteonce tries them; bit 0 is unused.
    KQ_NAMEROW_DEFINE = 1u << 1,
    KQ_NAMEROW_CLASSSCOPE = 1u << 2,
    KQ_NAMEROW_RETURNWORD = 1u << 3,
    KQ_NAMEROW_POINTERWORD = 1u << 4,
    KQ_NAMEROW_SIZEWORD = 1u << 5,
    KQ_NAMEROW_TYPE = 1u << 6,
    KQ_NAMEROW_TYPESIZE = 1u << 7,
    KQ_NAMEROW_MEMBER = 1u << 8,
    KQ_NAMEROW_LOCAL = 1u << 9,
    KQ_NAMEROW_CLASSNAME = 1u << 10,
};

// 1 << 11 is 2048, less 2 gives 2046: bits 1 to 10 set and bit 0 clear. A row added at bit 11
// needs the shift raised to 12.
constexpr unsigned kq_name_allrows = (1u << 11) - 2;
// Leaves out types, type sizes, members, locals and "classname", so these names stay as written
// and no local's use count changes.
constexpr unsigned kq_name_definerows = KQ_NAMEROW_DEFINE | KQ_NAMEROW_CLASSSCOPE | KQ_NAMEROW_RETURNWORD |
                                        KQ_NAMEROW_POINTERWORD | KQ_NAMEROW_SIZEWORD;

// The name table stores two numbers with each member name: the user value is the index of the
// type, the user id the index of the member within it. Both are range checked, and null means no
// such member. The result points into the type's own array, so it must not be kept while members
// are being added.
const kq_tgelmember* kq_name_member(const kq_tgelcompilestate* state, const kq_tnamekey& key)
{
    int index = kq_name_indexof(state->membernames, key);
    if (index < 0) return nullptr;
    int type = kq_stringarray_getuservalue(state->membernames, index);
    int member = kq_stringarray_getuserid(state->membernames, index);
    if (type < 0 || type >= state->types.count) return nullptr;
    const kq_tgelarray<kq_tgelmember>& members = state->types.data[type].members;
    return member >= 0 && member < members.count ? members.data + member : nullptr;
}

// NONE: no row applied and the text is unchanged. REPEAT: the text was replaced and may itself be
// a name to substitute. STOP: the replacement is final.
enum kq_tnamestep { KQ_NAME_NONE, KQ_NAME_REPEAT, KQ_NAME_STOP };

// The first "::" of a name, or null. Names are short: a plain walk, asked at every substitution
// step, costs less than a general substring search.
const char* kq_name_colons(const char* text)
{
    // Reading c[1] stays inside the text, because c[0] is not the terminator and so at worst c[1]
    // is.
    for (const char* c = text; *c; c++)
        if (c[0] == ':' && c[1] == ':') return c;
    return nullptr;
}

// "Scope::rest" with a class scope before the first "::" becomes "scope_rest".
bool kq_name_classscope(const kq_tgelcompilestate* state, char* text, const kq_tnamekey& key)
{
    const char* colons = kq_name_colons(text);
    // A name that starts with "::" has no scope to test, and a full name listed as a function
    // keeps its "::" so that it can still be found under it.
    if (!colons || colons == text || kq_name_haskey(state->functionnames, key)) return false;
    char scope[KQ_GEL_TEXTSIZE];
    size_t length = static_cast<size_t>(colons - text);
    std::memcpy(scope, text, length);
    scope[length] = 0;
    if (!kq_name_has(state->classtypenames, scope)) return false;
    // For "Hero::run" the length is 4: '_' goes to position 4 and "run" moves from position 6 to
    // 5, giving "Hero_run". The ranges overlap, hence memmove, and the + 1 takes the terminator
    // along. The text gets one character shorter, so it always fits, but the caller's key is now
    // stale and has to be rebuilt.
    text[length] = '_';
    std::memmove(text + length + 1, colons + 2, std::strlen(colons + 2) + 1);
    return true;
}

// The first local in the list wins. One whose replacement is identical to its name is skipped,
// since replacing it would change nothing and the repeat would run on to the substitution limit.
kq_tgellocal* kq_name_local(kq_tgelcompilestate* state, const char* text)
{
    for (int i = 0; i < state->locals.count; i++) {
        kq_tgellocal* local = state->locals.data + i;
        if (kq_zad_sametext(local->name, text) && std::strcmp(local->name, local->replacement) != 0) return local;
    }
    return nullptr;
}

void kq_name_decimal(char* text, int value)
{
    kq_str_inttodec(text, value);
}

// One substitution of the first row (in table order) that applies to the text, hashed in key.
kq_tnamestep kq_name_substituteonce(const kq_tgel* gel, kq_tgelcompilestate* state, char* text,
                                    const kq_tnamekey& key, unsigned rows, bool firstpass)
{
    int index = -1;
    // Defines come first, so a define can take over a built-in word, a type or a local of the same
    // name. The value is looked up again: with A defined as B and B as "rint", the text goes A, B,
    // "rint" and ends at "int".
    if ((rows & KQ_NAMEROW_DEFINE) && (index = kq_name_indexof(state->definenames, key)) >= 0 &&
        index < state->definevalues.count) {
        kq_zad_copytext(text, state->definevalues.data[index].text);
        return KQ_NAME_REPEAT;
    }
    // The rewritten name goes round again, so "Hero_run" may in turn be a define or a local.
    if ((rows & KQ_NAMEROW_CLASSSCOPE) && kq_name_classscope(state, text, key)) return KQ_NAME_REPEAT;
    const kq_tnameword* word = nullptr;
    if ((rows & KQ_NAMEROW_RETURNWORD) && (word = kq_name_findword(kq_name_returnwords, text))) {
        kq_zad_copytext(text, word->replacement);
        return KQ_NAME_STOP;
    }
    if ((rows & KQ_NAMEROW_POINTERWORD) && kq_name_ispointerword(text)) {
        kq_zad_copytext(text, "void");
        return KQ_NAME_STOP;
    }
    if ((rows & KQ_NAMEROW_SIZEWORD) && (word = kq_name_findword(kq_name_sizewords, text))) {
        kq_zad_copytext(text, word->replacement);
        return KQ_NAME_STOP;
    }
    // A declared type's name stands as "void" in the generated text; the row after it gives the
    // size of a type instead.
    if ((rows & KQ_NAMEROW_TYPE) && kq_name_haskey(state->typenames, key)) {
        kq_zad_copytext(text, "void");
        return KQ_NAME_STOP;
    }
    // The position in typesizenames is also the index of the type, so the two lists have to be
    // filled in the same order.
    if ((rows & KQ_NAMEROW_TYPESIZE) && (index = kq_name_indexof(state->typesizenames, key)) >= 0 &&
        index < state->types.count) {
        kq_name_decimal(text, state->types.data[index].size);
        return KQ_NAME_STOP;
    }
    const kq_tgelmember* member = nullptr;
    // A bare member name becomes its offset in decimal. The part after a point is excluded, so in
    // "hero.x" the "x" stays a name, which kq_zad_compilecheckreference can still look up as a
    // member.
    if ((rows & KQ_NAMEROW_MEMBER) && firstpass && (member = kq_name_member(state, key))) {
        kq_name_decimal(text, member->offset);
        return KQ_NAME_STOP;
    }
    kq_tgellocal* local = nullptr;
    if ((rows & KQ_NAMEROW_LOCAL) && (local = kq_name_local(state, text))) {
        kq_zad_copytext(text, local->replacement);
        // Counts substitutions, not distinct operands: a text that comes through here twice adds
        // two.
        local->usecount++;
        return KQ_NAME_REPEAT;
    }
    if ((rows & KQ_NAMEROW_CLASSNAME) && kq_zad_sametext(text, "classname")) {
        kq_zad_copytext(text, gel->name);
        return KQ_NAME_REPEAT;
    }
    return KQ_NAME_NONE;
}

// The text's CRC is known at the end when the last step left the text as it was.
bool kq_name_substitutepart(const kq_tgel* gel, char* text, unsigned rows, bool firstpass, kq_tnamecrc* crc = nullptr)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    bool substituted = false;
    for (int n = 0; n < kq_name_maxsubstitutions; n++) {
        // Hashed anew at each step, because the step before may have changed the text.
        const kq_tnamekey key{text, kq_str_getcrccase(text)};
        kq_tnamestep step = kq_name_substituteonce(gel, state, text, key, rows, firstpass);
        if (step == KQ_NAME_NONE) {
            // Only here does the hash match the final text. After a STOP or at the limit, crc
            // keeps what the caller put there.
            if (crc) *crc = {true, key.crc};
            break;
        }
        substituted = true;
        if (step == KQ_NAME_STOP) break;
    }
    return substituted;
}

// A name and a member ("hero.x") are substituted part by part (the joined text's CRC unknown);
// numbers and "string::" texts are one part.
int kq_name_substitute(const kq_tgel* gel, char* text, unsigned rows, kq_tnamecrc* crc = nullptr)
{
    // Reset first, so the hash reads as unknown on each path that does not set it.
    if (crc) *crc = {};
    char* point = kq_zad_findchar(text, '.');
    // "1.5" would otherwise be split into "1" and "5", and a point within a "string::" text would
    // be taken for a member access.
    if (!point || kq_name_isdigit(text[0]) || kq_zad_sameprefix(text, "string::"))
        return kq_name_substitutepart(gel, text, rows, true, crc);
    char first[KQ_GEL_TEXTSIZE];
    char second[KQ_GEL_TEXTSIZE];
    *point = 0;
    // The text is cut at the point just long enough to copy the first part, then restored, so it
    // is whole again if nothing gets written back.
    kq_zad_copytext(first, text);
    kq_zad_copytext(second, point + 1);
    *point = '.';
    bool substituted = kq_name_substitutepart(gel, first, rows, true);
    // The |= evaluates the call even when the first part was already replaced, so both parts are
    // processed.
    substituted |= kq_name_substitutepart(gel, second, rows, false);
    char joined[KQ_GEL_TEXTSIZE];
    // The result is built in a separate buffer and copied back only if a part changed and the join
    // succeeded.
    if (substituted && kq_zad_compilejoin(joined, {first, ".", second})) kq_zad_copytext(text, joined);
    return substituted;
}

// ---- Classification ----

// The characters of operators and brackets, one flag a byte.
constexpr auto kq_name_operators = [] {
    // The table is built at compile time. Bytes are cast to unsigned char here and at the lookup,
    // so that characters above 127 do not become negative indexes.
    std::array<bool, 256> flags{};
    for (const char* c = "!%&()*+-/<=>[]^{|}~"; *c; c++) flags[static_cast<unsigned char>(*c)] = true;
    return flags;
}();

// A sign counts as an operator, so "-5" is an expression, while points and colons are not:
// "hero.x" and "string::a" are plain names.
bool kq_name_isexpression(const char* text)
{
    for (const char* c = text; *c; c++)
        if (kq_name_operators[static_cast<unsigned char>(*c)]) return true;
    return false;
}

// The class a kind of value gives: 0 int, 1 float, 2 pointer, 3 and up a declared type.
int kq_name_kindclass(int kind)
{
    // Kinds count from 0 and classes from 1, which leaves class 0 free for operands without a
    // value class. Kind 3, the first declared type, gives class 4.
    return kind + 1;
}

// The class comes from the local's type name: a declared type gives its index plus 4, matching
// kq_name_kindclass, and is tried before the built-in words. A local with the right name but a
// type not listed here does not end the search; -1 means none gave a class.
int kq_name_localclass(const kq_tgelcompilestate* state, const char* base)
{
    for (int i = 0; i < state->locals.count; i++) {
        const kq_tgellocal& local = state->locals.data[i];
        if (!kq_zad_sametext(local.name, base)) continue;
        int type = kq_stringarray_getstringindex(state->typenames, local.type);
        if (type >= 0) return type + 4;
        if (kq_zad_sametext(local.type, "int")) return 1;
        if (kq_zad_sametext(local.type, "float")) return 2;
        if (kq_zad_sametext(local.type, "long") || kq_zad_sametext(local.type, "void") ||
            kq_zad_sametext(local.type, "string"))
            return 3;
    }
    return -1;
}

// Looks for the variable under its plain name first and then, if classlookup is set, as "Hero::x"
// for base "x" in class "Hero". Returns -1 when neither is known.
int kq_name_variableclass(const kq_tgel* gel, const kq_tnamekey& key, int classlookup)
{
    const kq_tgelcontainer* machine = ptr_tgelcontainer;
    const char* base = key.text;
    int index = kq_stringarray_getstringindexcrc(machine->variablenames, base, key.crc);
    // The class's own name for it is written only when there are variables to ask.
    if (index < 0 && classlookup && kq_stringarray_getnbstring(machine->variablenames) > 0) {
        // Both texts fit their buffers: the joined one fits this one whole.
        char full[2 * KQ_GEL_TEXTSIZE + 2];
        const size_t namelength = strnlen(gel->name, KQ_GEL_TEXTSIZE - 1);
        std::memcpy(full, gel->name, namelength);
        std::memcpy(full + namelength, "::", 2);
        std::memcpy(full + namelength + 2, base, strnlen(base, KQ_GEL_TEXTSIZE - 1) + 1);
        index = kq_stringarray_getstringindex(machine->variablenames, full);
    }
    // The name table and the variable array are separate, so an index found in one is checked
    // against the count of the other.
    if (index < 0 || index >= machine->nbvariable) return -1;
    return kq_name_kindclass(machine->variables[index].type);
}

// True for functions of any kind but script; a script function's name falls through to the later
// tests of kq_name_baseclass.
bool kq_name_isfunctionvalue(const kq_tgelcompilestate* state, const kq_tnamekey& key)
{
    int index = kq_stringarray_getstringindexcrc(state->functionnames, key.text, key.crc);
    return index >= 0 && index < state->functions.count &&
           state->functions.data[index].functionkind != KQ_GELFUNCTION_SCRIPT;
}

bool kq_name_isdataentry(const kq_tgel* gel, const kq_tnamekey& key)
{
    return kq_name_haskey(gel->stringentrynames, key) || kq_name_haskey(gel->valueentrynames, key) ||
           kq_name_haskey(gel->byteentrynames, key);
}

// The class of the base of an operand (the text before its first point); `final` is set when the
// answer stands whatever follows the point.
int kq_name_baseclass(const kq_tgel* gel, const char* text, const kq_tnamekey& key, int classlookup, bool* final)
{
    // The order of the tests decides between equal names: labels, functions and data entries,
    // keywords, locals, variables, constants, then built-in and type names. The early returns
    // leave final as the caller set it, which has to be false.
    const kq_tgelcompilestate* state = kq_zad_compilestate();
    const char* base = key.text;
    if (kq_name_haskey(gel->labelnames, key)) return 1;
    if (kq_name_isfunctionvalue(state, key) || kq_name_isdataentry(gel, key)) return 3;
    if (kq_name_haskey(state->keywords, key)) return 0;
    int found = kq_name_localclass(state, base);
    if (found < 0) found = kq_name_variableclass(gel, key, classlookup);
    if (found >= 0) return found;
    if (kq_zad_sameprefix(base, "const::")) return 0;
    int constant = classlookup ? kq_stringarray_getstringindexcrc(state->constnames, base, key.crc) : -1;
    if (constant >= 0) return kq_name_kindclass(kq_stringarray_getuservalue(state->constnames, constant));
    *final = true;
    // Tests the whole text, not the base, and is final: in "string::a.b" the point belongs to the
    // text, so no member is looked up and the class is 3.
    if (kq_zad_sameprefix(text, "string::")) return 3;
    *final = false;
    if (kq_zad_sametext(base, "this")) return 3;
    if (kq_name_findword(kq_name_sizewords, base)) return 1;
    if (kq_name_haskey(state->typenames, key)) return 3;
    if (kq_name_haskey(state->typesizenames, key) || kq_name_haskey(state->membernames, key)) return 1;
    *final = true;
    return -1;
}

// The class a member's type code gives.
int kq_name_memberclass(int typecode)
{
    // Codes from KQ_GELMEMBER_TYPE up map to a class by subtracting 10; below that, whatever is
    // neither a pointer nor a float counts as an int.
    if (typecode >= KQ_GELMEMBER_TYPE) return typecode - 10;
    switch (typecode) {
    case KQ_GELFIELD_LONGVOID: return 3;
    case KQ_GELFIELD_FLOAT:
    case KQ_GELFIELD_FLOAT32:
    case KQ_GELFIELD_FLOAT64: return 2;
    default: return 1;
    }
}

} // namespace

const kq_tgelmember* kq_zad_compilemember(const char* name)
{
    return kq_name_member(kq_zad_compilestate(), {name, kq_str_getcrccase(name)});
}

// Rewrites the text in place with all rows and returns nonzero if something was replaced. A
// replacement can be longer than the name, so the buffer needs room for it.
int kq_zad_compilecheckalldefine(kq_tgel* gel, char* text)
{
    return kq_name_substitute(gel, text, kq_name_allrows);
}

int kq_zad_compilecheckdefine(kq_tgel* gel, char* text)
{
    return kq_name_substitute(gel, text, kq_name_definerows);
}

// The hash handed back can go on to kq_zad_compilecheckreference, which saves hashing the text
// again, as long as the text is not edited in between.
int kq_zad_compilecheckalldefinecrc(kq_tgel* gel, char* text, kq_tnamecrc* crc)
{
    return kq_name_substitute(gel, text, kq_name_allrows, crc);
}

int kq_zad_compilecheckdefinecrc(kq_tgel* gel, char* text, kq_tnamecrc* crc)
{
    return kq_name_substitute(gel, text, kq_name_definerows, crc);
}

// Works on the text as one part: "hero.x" is looked up whole and not split at the point.
int kq_zad_compilechecklocal(kq_tgel* gel, char* text)
{
    return kq_name_substitutepart(gel, text, KQ_NAMEROW_LOCAL, true);
}

// Returns 0 for an empty text, an expression or a keyword, 1 for int, 2 for float, 3 for pointer,
// 4 and up for a declared type, and -1 for an unknown name. "12" gives 1 and "1.5" gives 2 by the
// point alone.
int kq_zad_compilecheckreference(kq_tgel* gel, const char* text, int classlookup, kq_tnamecrc crc)
{
    if (!text[0]) return 0;
    if (kq_name_isdigit(text[0])) return kq_zad_findchar(text, '.') ? 2 : 1;
    if (kq_name_isexpression(text)) return 0;
    char base[KQ_GEL_TEXTSIZE];
    kq_zad_copytext(base, text);
    char* point = kq_zad_findchar(base, '.');
    if (point) *point = 0;
    bool final = false;
    // The given hash covers the whole text, so it serves for the base only when there is no point;
    // otherwise the shortened base is hashed here.
    const kq_tnamekey key{base, !point && crc.known ? crc.crc : kq_str_getcrccase(base)};
    int found = kq_name_baseclass(gel, text, key, classlookup, &final);
    // With a point, a known base only lets the lookup go on, and the member alone gives the class:
    // "hero.x" with a float x gives 2, whatever class hero has. An unknown base is final, so its
    // member is not tried.
    if (final || !point) return found;
    const kq_tgelmember* member = kq_zad_compilemember(point + 1);
    return member ? kq_name_memberclass(member->typecode) : -1;
}
