// Script bindings of the 8-bit text library.
#include "engine/core/kq_str.h"

#include "engine/core/kq_textunits.h"
#include "engine/core/kq_corebind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_str";

// Buffer arguments arrive as addresses: these take char* where the library reads a const text.
int kq_gstr_getchar(char* buffer, int index) { return kq_str_getchar(buffer, index); }
// The table sends functions whose first parameter is char* through an OBJECT form and those
// starting with const char* through a plain one. This wrapper exists to change that parameter's
// type; the word-only searches keep const char* and need none.
int kq_gstr_find(char* buffer, const char* sub) { return kq_str_find(buffer, sub); }
int kq_gstr_findcase(char* buffer, const char* sub) { return kq_str_findcase(buffer, sub); }

// Script-only names.
int kq_gstr_getcrc(const char* text) { return kq_textunits::crc(text, false); }
// Goes through kq_str_appendchar, so the library's cut at 511 characters holds here as well.
void kq_gstr_appendtab(char* buffer) { kq_str_appendchar(buffer, '\t'); }
// Completes the set of replace variants: WORDONLY without NOCASE, so whole words are replaced only
// where the case matches too.
int kq_gstr_replacewordonly(char* buffer, const char* search, const char* with)
{
    return kq_textunits::replace(buffer, search, with, kq_textunits::WORDONLY);
}
void kq_gstr_rtrim(char* buffer) { kq_textunits::rtrim(buffer); }
// Adds 34 characters for any value, since the binary writer keeps leading zeros: 5 appends "0b",
// 29 zeros and "101".
void kq_gstr_appendbin(char* buffer, int value) { kq_textunits::appendformatted(buffer, kq_str_inttobin, value); }
// The value passes through an int parameter, so at most 32 binary digits are appended.
void kq_gstr_appendlongbin(char* buffer, kq_long value) { kq_gstr_appendbin(buffer, value); }

// Both buffers arrive as addresses.
void kq_gstr_convertunicode(uint16_t* dst, char* src) { kq_str_convertunicode(dst, src); }

// Entries in an AS form spell out their script name because the bound function is a wrapper named
// differently. The number ending an OR form is not uniform: clearing, copying, appending and path
// functions carry -1, while searches, replacements, trims, case changes and number writers carry
// 0. A new entry should follow its group. The install function is listed too, so a script can call
// it itself.
const kq_tzadbinding kq_str_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_str_ginstall),
    KQ_ZAD_BINDOBJECTASOR("kq_str_getchar", kq_gstr_getchar, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_setchar, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_clear, -1),
    KQ_ZAD_BINDOBJECTOR(kq_str_copy, -1),
    KQ_ZAD_BIND(kq_str_getsize),
    KQ_ZAD_BINDAS("kq_str_getcrc", kq_gstr_getcrc),
    KQ_ZAD_BIND(kq_str_getcrccase),
    KQ_ZAD_BINDOBJECTOR(kq_str_append, -1),
    KQ_ZAD_BINDOBJECTOR(kq_str_appendcr, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_str_appendtab", kq_gstr_appendtab, -1),
    KQ_ZAD_BINDOBJECTOR(kq_str_appendchar, -1),
    KQ_ZAD_BINDOBJECTOR(kq_str_appenddirseparator, -1),
    KQ_ZAD_BIND(kq_str_cmp),
    KQ_ZAD_BIND(kq_str_cmpcase),
    KQ_ZAD_BINDOBJECTASOR("kq_str_find", kq_gstr_find, 0),
    KQ_ZAD_BINDOBJECTASOR("kq_str_findcase", kq_gstr_findcase, 0),
    KQ_ZAD_BIND(kq_str_findwordonly),
    KQ_ZAD_BIND(kq_str_findcasewordonly),
    KQ_ZAD_BINDOBJECTOR(kq_str_replace, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_replacecase, 0),
    KQ_ZAD_BINDOBJECTASOR("kq_str_replacewordonly", kq_gstr_replacewordonly, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_replacecasewordonly, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_middle, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_ucase, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_lcase, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_ltrim, 0),
    KQ_ZAD_BINDOBJECTASOR("kq_str_rtrim", kq_gstr_rtrim, 0),
    KQ_ZAD_BIND(kq_str_dectoint),
    KQ_ZAD_BINDLONG(kq_str_dectolong),
    KQ_ZAD_BIND(kq_str_dectofloat),
    KQ_ZAD_BINDOBJECTOR(kq_str_inttodec, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_inttohex, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_inttobin, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_longtodec, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_longtohex, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_longtobin, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_floattodec, 0),
    KQ_ZAD_BINDOBJECTOR(kq_str_appenddec, -1),
    KQ_ZAD_BINDOBJECTOR(kq_str_appendhex, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_str_appendbin", kq_gstr_appendbin, -1),
    KQ_ZAD_BINDOBJECTOR(kq_str_appendlongdec, -1),
    KQ_ZAD_BINDOBJECTOR(kq_str_appendlonghex, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_str_appendlongbin", kq_gstr_appendlongbin, -1),
    KQ_ZAD_BINDOBJECTOR(kq_str_appendfloat, -1),
    KQ_CORE_BINDPOINTERSAS("kq_str_convertunicode", kq_gstr_convertunicode, -1, -1),
    KQ_ZAD_BINDOBJECTOR(kq_str_getfiledirectory, -1),
    KQ_ZAD_BINDOBJECTOR(kq_str_getfilename, -1),
    KQ_ZAD_BINDOBJECTOR(kq_str_getfileextension, -1),
};

}  // namespace

int kq_str_ginstall(kq_tgel* gel)
{
    // The table's entries go in together, and the result is 0 whatever the registration does, so
    // callers learn nothing from it.
    kq_zad_registerbindings(gel, kq_str_bindings);
    return 0;
}
