// Script bindings of the UTF-16 text library. Scripts hold 8-bit strings, so every text argument
// here is the address of a UTF-16 buffer; a null one is reported and gives the failure value.
#include "engine/core/kq_unicode.h"

#include "engine/core/kq_corebind.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_textunits.h"

namespace {

constexpr char kq_bindingsource[] = "kq_unicode";

int kq_gunicode_getchar(const uint16_t* text, int index)
{
    // The cast turns a negative index into a huge unsigned one, so a single comparison refuses
    // both ends: -1 becomes 4294967295 and gives 0. The limit is KQ_UNICODE_BUFFERSIZE and not the
    // length of the text, so an index past the terminator is still read from the buffer.
    return static_cast<unsigned>(index) < KQ_UNICODE_BUFFERSIZE ? text[index] : 0;
}

// Both checksums come from one routine and the flag alone tells them apart: false here, true for
// kq_gunicode_getcrccase. Two checksums can be compared only when both come from the same
// function.
int kq_gunicode_getcrc(const uint16_t* text) { return kq_textunits::crc(text, false); }
int kq_gunicode_getcrccase(const uint16_t* text) { return kq_textunits::crc(text, true); }
// Despite the name, the appended unit is the line feed '\n' (10), not the carriage return '\r'
// (13).
void kq_gunicode_appendcr(uint16_t* buffer) { kq_textunits::appendchar(buffer, '\n'); }
void kq_gunicode_appendtab(uint16_t* buffer) { kq_textunits::appendchar(buffer, '\t'); }
void kq_gunicode_appenddirseparator(uint16_t* buffer) { kq_textunits::appenddirseparator(buffer); }
void kq_gunicode_rtrim(uint16_t* buffer) { kq_textunits::rtrim(buffer); }

// The digits are made by the 8-bit formatter kq_str_floattodec and widened into the UTF-16 buffer.
// Taking a buffer and then a value, the wrapper has the form of a formatter, which lets
// kq_gunicode_appendfloat pass it on.
void kq_gunicode_floattodec(uint16_t* buffer, float value)
{
    kq_textunits::widenformatted(buffer, kq_str_floattodec, value);
}

void kq_gunicode_appendfloat(uint16_t* buffer, float value)
{
    // The widening wrapper is passed here instead of kq_str_floattodec, because the text being
    // extended is UTF-16.
    kq_textunits::appendformatted(buffer, kq_gunicode_floattodec, value);
}
// The append functions from here on differ just in the formatter and the type of the value, so
// another number format needs a formatter taking (buffer, value) and a row in the table.
void kq_gunicode_appendhex(uint16_t* buffer, int value) { kq_textunits::appendformatted(buffer, kq_unicode_inttohex, value); }
void kq_gunicode_appendbin(uint16_t* buffer, int value) { kq_textunits::appendformatted(buffer, kq_unicode_inttobin, value); }
void kq_gunicode_appendlongdec(uint16_t* buffer, kq_long value)
{
    kq_textunits::appendformatted(buffer, kq_unicode_longtodec, value);
}
void kq_gunicode_appendlonghex(uint16_t* buffer, kq_long value)
{
    kq_textunits::appendformatted(buffer, kq_unicode_longtohex, value);
}
void kq_gunicode_appendlongbin(uint16_t* buffer, kq_long value)
{
    kq_textunits::appendformatted(buffer, kq_unicode_longtobin, value);
}

// Rows with a quoted name bind a kq_gunicode_ wrapper under that script name; the others bind the
// library function under its own name. The number after a single-buffer function is its failure
// value. For getchar it is 0, the same as for an index out of range, so the result alone does not
// separate the two cases.
const kq_tzadbinding kq_unicode_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_unicode_ginstall),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_getchar", kq_gunicode_getchar, 0),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_setchar, 0),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_clear, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_copy, -1, -1),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_getsize, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_getcrc", kq_gunicode_getcrc, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_getcrccase", kq_gunicode_getcrccase, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_append, -1, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_appendcr", kq_gunicode_appendcr, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_appendtab", kq_gunicode_appendtab, -1),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_appendchar, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_appenddirseparator", kq_gunicode_appenddirseparator, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_cmp, -1, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_cmpcase, -1, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_find, 0, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_findcase, 0, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_findwordonly, 0, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_findcasewordonly, 0, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_replace, -1, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_replacecase, -1, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_replacewordonly, -1, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_replacecasewordonly, -1, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_middle, 0, -1),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_ucase, 0),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_lcase, 0),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_ltrim, 0),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_rtrim", kq_gunicode_rtrim, 0),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_dectoint, -1),
    KQ_CORE_BINDLONGOBJECTOR(kq_unicode_dectolong, -1),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_dectofloat, -1),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_inttodec, 0),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_inttohex, 0),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_inttobin, 0),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_longtodec, 0),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_longtohex, 0),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_longtobin, 0),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_floattodec", kq_gunicode_floattodec, 0),
    KQ_ZAD_BINDOBJECTOR(kq_unicode_appenddec, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_appendhex", kq_gunicode_appendhex, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_appendbin", kq_gunicode_appendbin, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_appendlongdec", kq_gunicode_appendlongdec, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_appendlonghex", kq_gunicode_appendlonghex, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_appendlongbin", kq_gunicode_appendlongbin, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_unicode_appendfloat", kq_gunicode_appendfloat, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_convertstr, -1, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_getfiledirectory, -1, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_getfilename, -1, -1),
    KQ_CORE_BINDPOINTERS(kq_unicode_getfileextension, -1, -1),
};

}  // namespace

// Hands the whole table over in one call and returns 0 in every case; gel is passed on without
// being tested.
int kq_unicode_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_unicode_bindings);
    return 0;
}
