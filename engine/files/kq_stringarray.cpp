#include "engine/files/kq_stringarray.h"

#include <algorithm>
#include <cstring>

#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_crunch.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"

namespace {

constexpr char kq_stringarraysource[] = "kq_stringarray";
constexpr int KQ_STRINGARRAY_NONE = -1;

// Both arrays of a table are plain (contiguous) ones: their buffer is read in place.
kq_tstringrecord* stringarray_records(const kq_tstringarray* table)
{
    return static_cast<kq_tstringrecord*>(table->records->data);
}

char* stringarray_text(const kq_tstringarray* table)
{
    return static_cast<char*>(table->text->data);
}

bool stringarray_valid(const kq_tstringarray* table, int index)
{
    return table != nullptr && index >= 0 && index < kq_xarray_getnbcell(table->records);
}

int stringarray_bucket(int crc)
{
    return crc & (KQ_STRINGARRAY_NBBUCKET - 1);
}

// Links the record into its bucket right after the bucket's first record.
void stringarray_linkbucket(kq_tstringarray* table, int index)
{
    kq_tstringrecord* records = stringarray_records(table);
    kq_tstringrecord& record = records[index];
    int& head = table->buckets[stringarray_bucket(record.crc)];
    if (head == KQ_STRINGARRAY_NONE) {
        record.previous = record.next = KQ_STRINGARRAY_NONE;
        head = index;
        return;
    }
    record.previous = head;
    record.next = records[head].next;
    records[head].next = index;
    if (record.next != KQ_STRINGARRAY_NONE) records[record.next].previous = index;
}

// Makes the record a twin of `first`: it shares its text and follows it in the chain.
void stringarray_linktwin(kq_tstringarray* table, int index, int first)
{
    kq_tstringrecord* records = stringarray_records(table);
    records[index].textoffset = records[first].textoffset;
    records[index].previoustwin = first;
    records[index].nexttwin = records[first].nexttwin;
    records[first].nexttwin = index;
    if (records[index].nexttwin != KQ_STRINGARRAY_NONE) records[records[index].nexttwin].previoustwin = index;
}

// Stores the text at the end of the buffer for the record.
void stringarray_storetext(kq_tstringarray* table, int index, const char* text)
{
    int offset = kq_xarray_getnbcell(table->text);
    int size = static_cast<int>(strnlen(text, KQ_STRINGARRAY_NAMESIZE - 1)) + 1;
    auto* cells = static_cast<char*>(kq_xarray_insertblockdebug(table->text, offset, size, kq_stringarraysource, __LINE__));
    std::memcpy(cells, text, static_cast<size_t>(size - 1));
    cells[size - 1] = 0;
    kq_tstringrecord& record = stringarray_records(table)[index];
    record.textoffset = offset;
    record.previoustwin = record.nexttwin = KQ_STRINGARRAY_NONE;
}

void stringarray_unlink(kq_tstringarray* table, int index)
{
    kq_tstringrecord* records = stringarray_records(table);
    kq_tstringrecord record = records[index];
    if (record.previoustwin != KQ_STRINGARRAY_NONE) records[record.previoustwin].nexttwin = record.nexttwin;
    if (record.nexttwin != KQ_STRINGARRAY_NONE) records[record.nexttwin].previoustwin = record.previoustwin;
    if (record.previous != KQ_STRINGARRAY_NONE) records[record.previous].next = record.next;
    else table->buckets[stringarray_bucket(record.crc)] = record.next;
    if (record.next != KQ_STRINGARRAY_NONE) records[record.next].previous = record.previous;
    if (record.previoustwin != KQ_STRINGARRAY_NONE || record.nexttwin != KQ_STRINGARRAY_NONE) return;
    int size = static_cast<int>(std::strlen(stringarray_text(table) + record.textoffset)) + 1;
    kq_xarray_deleteblockdebug(table->text, record.textoffset, size, kq_stringarraysource, __LINE__);
    records = stringarray_records(table);
    for (int i = 0; i < kq_xarray_getnbcell(table->records); i++) {
        if (records[i].textoffset > record.textoffset) records[i].textoffset -= size;
    }
}

void stringarray_lowerabove(int32_t& link, int index)
{
    if (link > index) link--;
}

// The first record other than `except` with this CRC and text, in index order, or -1.
int stringarray_findlinear(const kq_tstringarray* table, const char* text, int crc, int except)
{
    const kq_tstringrecord* records = stringarray_records(table);
    for (int i = 0; i < kq_xarray_getnbcell(table->records); i++) {
        if (i != except && records[i].crc == crc && kq_str_cmpcase(stringarray_text(table) + records[i].textoffset, text) == 0) {
            return i;
        }
    }
    return KQ_STRINGARRAY_NONE;
}

// ---- look-ups

bool stringarray_matches(const kq_tstringarray* table, int index, const char* text, int crc)
{
    const kq_tstringrecord& record = stringarray_records(table)[index];
    const char* stored = stringarray_text(table) + record.textoffset;
    // The CRC first: the record is at hand, the stored text is another read.
    return record.crc == crc && kq_str_lowerchar(stored[0]) == kq_str_lowerchar(text[0]) &&
           kq_str_cmpcase(stored, text) == 0;
}

// The first record of the twin chain that holds index. Walks are bounded by the record count, so
// that no damaged chain loops.
int stringarray_twinhead(const kq_tstringarray* table, int index)
{
    const kq_tstringrecord* records = stringarray_records(table);
    int count = kq_xarray_getnbcell(table->records);
    for (int back = 0; records[index].previoustwin != KQ_STRINGARRAY_NONE && back < count; back++) {
        index = records[index].previoustwin;
    }
    return index;
}

// What a look-up answers: the head of the twin chain of the first record of the text's bucket
// chain that holds the text.
int stringarray_chainfind(const kq_tstringarray* table, const char* text, int crc)
{
    const kq_tstringrecord* records = stringarray_records(table);
    int count = kq_xarray_getnbcell(table->records);
    int index = table->buckets[stringarray_bucket(crc)];
    for (int steps = 0; index != KQ_STRINGARRAY_NONE && steps < count; steps++, index = records[index].next) {
        if (stringarray_matches(table, index, text, crc)) return stringarray_twinhead(table, index);
    }
    return KQ_STRINGARRAY_NONE;
}

// Tables below this many records look texts up through their buckets alone.
constexpr int KQ_STRINGARRAY_FOUNDMIN = 2048;

uint32_t stringarray_foundhash(int crc)
{
    return static_cast<uint32_t>(crc) * 0x9E3779B1u >> 8;
}

// The slot holding the answer for the text, or the empty slot where it would go. A slot keeps its
// text's CRC beside the record, so that probes past other texts read no record.
kq_tstringfound* stringarray_foundslot(const kq_tstringarray* table, const char* text, int crc)
{
    uint32_t slot = stringarray_foundhash(crc);
    for (;; slot++) {
        kq_tstringfound* at = &table->found[slot & static_cast<uint32_t>(table->foundmask)];
        if (at->index == KQ_STRINGARRAY_NONE || (at->crc == crc && stringarray_matches(table, at->index, text, crc)))
            return at;
    }
}

void stringarray_founddrop(kq_tstringarray* table)
{
    if (table->found) kq_mem_deallocdebug(table->found, kq_stringarraysource, __LINE__);
    table->found = nullptr;
    table->foundmask = table->foundcount = 0;
}

// The filter's words for so many slots: four bits a slot, one word at least.
uint32_t stringarray_filterwords(uint32_t slots)
{
    return std::max(slots / 16, 1u);
}

uint64_t* stringarray_filter(const kq_tstringarray* table)
{
    return reinterpret_cast<uint64_t*>(table->found + table->foundmask + 1);
}

// The word of a CRC in the filter and its two bits (another mix of the CRC than the slots').
struct kq_tstringfilterbits {
    uint32_t word;
    uint64_t bits;
};

kq_tstringfilterbits stringarray_filterbits(const kq_tstringarray* table, int crc)
{
    const uint32_t mixed = static_cast<uint32_t>(crc) * 0x85EBCA77u;
    return {(mixed >> 12) & (stringarray_filterwords(static_cast<uint32_t>(table->foundmask) + 1) - 1),
            uint64_t{1} << (mixed & 63) | uint64_t{1} << ((mixed >> 6) & 63)};
}

void stringarray_filteradd(kq_tstringarray* table, int crc)
{
    const kq_tstringfilterbits at = stringarray_filterbits(table, crc);
    stringarray_filter(table)[at.word] |= at.bits;
}

bool stringarray_filtermay(const kq_tstringarray* table, int crc)
{
    const kq_tstringfilterbits at = stringarray_filterbits(table, crc);
    return (stringarray_filter(table)[at.word] & at.bits) == at.bits;
}

// The empty slot of the record's text, or null when its text answers already.
kq_tstringfound* stringarray_foundfree(kq_tstringarray* table, int index)
{
    const kq_tstringrecord& record = stringarray_records(table)[index];
    kq_tstringfound* slot = stringarray_foundslot(table, stringarray_text(table) + record.textoffset, record.crc);
    return slot->index == KQ_STRINGARRAY_NONE ? slot : nullptr;
}

void stringarray_foundset(kq_tstringarray* table, kq_tstringfound* slot, int index, int answer)
{
    *slot = {answer, stringarray_records(table)[index].crc};
    stringarray_filteradd(table, slot->crc);
    table->foundcount++;
}

// Room for twice `texts` answers: the slots stay at most half full, so that a probe ends soon.
bool stringarray_foundalloc(kq_tstringarray* table, int texts)
{
    int slots = 1;
    while (slots < 2 * texts + 2) slots *= 2;
    const auto words = stringarray_filterwords(static_cast<uint32_t>(slots));
    table->found = static_cast<kq_tstringfound*>(
        kq_mem_allocdebug(static_cast<uint32_t>(slots * sizeof(kq_tstringfound) + words * sizeof(uint64_t)),
                          kq_stringarraysource, __LINE__));
    if (table->found == nullptr) return false;
    table->foundmask = slots - 1;
    std::fill_n(table->found, slots, kq_tstringfound{KQ_STRINGARRAY_NONE, 0});
    std::fill_n(stringarray_filter(table), words, uint64_t{0});
    table->foundcount = 0;
    return true;
}

// Slots for every record's text, filled from the buckets' chains in their order, so that each
// text answers what its chain walk would.
void stringarray_foundbuild(kq_tstringarray* table)
{
    int count = kq_xarray_getnbcell(table->records);
    if (!stringarray_foundalloc(table, count)) return;
    const kq_tstringrecord* records = stringarray_records(table);
    for (int head : table->buckets) {
        int index = head;
        for (int steps = 0; index != KQ_STRINGARRAY_NONE && steps < count; steps++, index = records[index].next) {
            // The head is looked for only for the first record of a text: the walk back over
            // every twin of a long chain would cost its length for each of them.
            if (kq_tstringfound* slot = stringarray_foundfree(table, index))
                stringarray_foundset(table, slot, index, stringarray_twinhead(table, index));
        }
    }
}

// Twice the slots, with room for one more answer, for the same answers. The answers are of
// distinct texts, so each goes to the first empty slot of its probe without reading a record:
// twins of a text (most of an operand table's records) take no room, no text is compared again.
void stringarray_foundgrow(kq_tstringarray* table)
{
    kq_tstringfound* old = table->found;
    const int oldslots = table->foundmask + 1;
    const int answers = table->foundcount;
    if (!stringarray_foundalloc(table, answers + 1)) {
        table->found = old;
        stringarray_founddrop(table);
        return;
    }
    const auto mask = static_cast<uint32_t>(table->foundmask);
    for (int i = 0; i < oldslots; i++) {
        if (old[i].index == KQ_STRINGARRAY_NONE) continue;
        uint32_t slot = stringarray_foundhash(old[i].crc);
        while (table->found[slot & mask].index != KQ_STRINGARRAY_NONE) slot++;
        table->found[slot & mask] = old[i];
        stringarray_filteradd(table, old[i].crc);
    }
    table->foundcount = answers;
    kq_mem_deallocdebug(old, kq_stringarraysource, __LINE__);
}

// A record of a new text has just entered.
void stringarray_foundenter(kq_tstringarray* table, int index)
{
    if (table->found == nullptr) {
        if (kq_xarray_getnbcell(table->records) >= KQ_STRINGARRAY_FOUNDMIN) stringarray_foundbuild(table);
        return;
    }
    if (2 * (table->foundcount + 1) > table->foundmask + 1) stringarray_foundgrow(table);
    if (table->found == nullptr) return;
    if (kq_tstringfound* slot = stringarray_foundfree(table, index)) stringarray_foundset(table, slot, index, index);
}

// An empty table whose record and text arrays `newarray` makes.
kq_tstringarray* stringarray_newkind(kq_txarray* (*newarray)(int32_t, const char*, int32_t))
{
    auto* table = static_cast<kq_tstringarray*>(kq_mem_clearallocdebug(sizeof(kq_tstringarray), kq_stringarraysource, __LINE__));
    table->records = newarray(sizeof(kq_tstringrecord), kq_stringarraysource, __LINE__);
    table->text = newarray(1, kq_stringarraysource, __LINE__);
    std::fill_n(table->buckets, KQ_STRINGARRAY_NBBUCKET, KQ_STRINGARRAY_NONE);
    return table;
}

} // namespace

kq_tstringarray* kq_stringarray_new()
{
    return stringarray_newkind(kq_xarray_newarraydebug);
}

kq_tstringarray* kq_stringarray_newgeometric()
{
    return stringarray_newkind(kq_xarray_newgeometricarraydebug);
}

void kq_stringarray_free(kq_tstringarray* table)
{
    if (table == nullptr) return;
    if (table->parentclass != nullptr && table->deleter != nullptr) table->deleter(table->parentclass);
    stringarray_founddrop(table);
    kq_xarray_freedebug(table->records, kq_stringarraysource, __LINE__);
    kq_xarray_freedebug(table->text, kq_stringarraysource, __LINE__);
    kq_mem_deallocdebug(table, kq_stringarraysource, __LINE__);
}

int kq_stringarray_getnbstring(const kq_tstringarray* table)
{
    return table != nullptr ? kq_xarray_getnbcell(table->records) : 0;
}

int kq_stringarray_getstringindex(const kq_tstringarray* table, const char* text)
{
    if (table == nullptr || kq_xarray_getnbcell(table->records) == 0) return KQ_STRINGARRAY_NONE;
    return kq_stringarray_getstringindexcrc(table, text, kq_str_getcrccase(text));
}

int kq_stringarray_getstringindexcrc(const kq_tstringarray* table, const char* text, int crc)
{
    if (table == nullptr) return KQ_STRINGARRAY_NONE;
    // A table with an index holds records: a deletion drops the index.
    if (table->found != nullptr)
        return stringarray_filtermay(table, crc) ? stringarray_foundslot(table, text, crc)->index : KQ_STRINGARRAY_NONE;
    if (kq_xarray_getnbcell(table->records) == 0) return KQ_STRINGARRAY_NONE;
    return stringarray_chainfind(table, text, crc);
}

namespace {

// Appends a record of the text, whose CRC is given, and whose look-up answers `first` before it
// enters (-1 for a text the table lacks).
int stringarray_append(kq_tstringarray* table, const char* text, int crc, int first)
{
    int index = kq_xarray_getnbcell(table->records);
    auto* record = static_cast<kq_tstringrecord*>(kq_xarray_insertcellenddebug(table->records, kq_stringarraysource, __LINE__));
    *record = {};
    if (first != KQ_STRINGARRAY_NONE) stringarray_linktwin(table, index, first);
    else stringarray_storetext(table, index, text);
    stringarray_records(table)[index].crc = crc;
    stringarray_linkbucket(table, index);
    // A twin follows the record its text's look-up answers in both chains: the answer stays.
    if (first == KQ_STRINGARRAY_NONE) stringarray_foundenter(table, index);
    return index;
}

} // namespace

int kq_stringarray_insertstring(kq_tstringarray* table, const char* text)
{
    if (table == nullptr || text == nullptr || text[0] == 0) return KQ_STRINGARRAY_NONE;
    return kq_stringarray_insertstringcrc(table, text, kq_str_getcrccase(text));
}

int kq_stringarray_insertstringcrc(kq_tstringarray* table, const char* text, int crc)
{
    if (table == nullptr || text == nullptr || text[0] == 0) return KQ_STRINGARRAY_NONE;
    return stringarray_append(table, text, crc, kq_stringarray_getstringindexcrc(table, text, crc));
}

void kq_stringarray_appendrecords(kq_tstringarray* to, const kq_tstringarray* from, const int* indexes, int count,
                                  kq_tstringrename rename, void* context)
{
    if (to == nullptr || from == nullptr) return;
    // The record of `to` that each text of `from` answers (by the text's offset, which its twins
    // share), once one of its records is in: -1 before. Without them (texts of a gigabyte or more,
    // whose answers no 32-bit size holds, or no memory for them) each text is looked up as it comes.
    const size_t offsets = static_cast<size_t>(kq_xarray_getnbcell(from->text)) + 1;
    const uint64_t bytes = uint64_t{offsets} * sizeof(int32_t);
    int32_t* answers = nullptr;
    if (bytes <= UINT32_MAX)
        answers = static_cast<int32_t*>(kq_mem_allocdebug(static_cast<uint32_t>(bytes), kq_stringarraysource, __LINE__));
    if (answers != nullptr) std::fill_n(answers, offsets, KQ_STRINGARRAY_NONE);
    const char* texts = stringarray_text(from);
    for (int k = 0; k < count; k++) {
        const int index = indexes ? indexes[k] : k;
        if (!stringarray_valid(from, index)) continue;
        const kq_tstringrecord record = stringarray_records(from)[index];
        const char* text = texts + record.textoffset;
        const char* renamed = rename ? rename(text, context) : nullptr;
        int copy = KQ_STRINGARRAY_NONE;
        if (renamed != nullptr) {
            copy = kq_stringarray_insertstring(to, renamed);
        } else if (text[0] != 0) {
            // A text is looked up in `to` once: a text renamed into it may have entered first.
            int32_t unkept = KQ_STRINGARRAY_NONE;
            int32_t& answer = answers != nullptr ? answers[record.textoffset] : unkept;
            if (answer == KQ_STRINGARRAY_NONE) answer = kq_stringarray_getstringindexcrc(to, text, record.crc);
            copy = stringarray_append(to, text, record.crc, answer);
            if (answer == KQ_STRINGARRAY_NONE) answer = copy;
        }
        kq_stringarray_setuservalue(to, copy, record.uservalue);
        kq_stringarray_setuserid(to, copy, record.userid);
    }
    kq_mem_deallocdebug(answers, kq_stringarraysource, __LINE__);
}

void kq_stringarray_deletestring(kq_tstringarray* table, int index)
{
    if (!stringarray_valid(table, index)) return;
    stringarray_founddrop(table);
    stringarray_unlink(table, index);
    kq_tstringrecord* records = stringarray_records(table);
    for (int i = 0; i < kq_xarray_getnbcell(table->records); i++) {
        stringarray_lowerabove(records[i].previoustwin, index);
        stringarray_lowerabove(records[i].nexttwin, index);
        stringarray_lowerabove(records[i].previous, index);
        stringarray_lowerabove(records[i].next, index);
    }
    for (int32_t& head : table->buckets) stringarray_lowerabove(head, index);
    kq_xarray_deletecelldebug(table->records, index, kq_stringarraysource, __LINE__);
}

void kq_stringarray_replacestring(kq_tstringarray* table, int index, const char* text)
{
    if (!stringarray_valid(table, index) || text == nullptr || text[0] == 0) return;
    stringarray_founddrop(table);
    stringarray_unlink(table, index);
    int crc = kq_str_getcrccase(text);
    int twin = stringarray_findlinear(table, text, crc, index);
    stringarray_records(table)[index] = {};
    if (twin != KQ_STRINGARRAY_NONE) stringarray_linktwin(table, index, twin);
    else stringarray_storetext(table, index, text);
    stringarray_records(table)[index].crc = crc;
    stringarray_linkbucket(table, index);
}

int kq_stringarray_getnextstringindex(const kq_tstringarray* table, int index)
{
    return stringarray_valid(table, index) ? stringarray_records(table)[index].nexttwin : KQ_STRINGARRAY_NONE;
}

const char* kq_stringarray_getstring(const kq_tstringarray* table, int index)
{
    return stringarray_valid(table, index) ? stringarray_text(table) + stringarray_records(table)[index].textoffset : nullptr;
}

int kq_stringarray_getuservalue(const kq_tstringarray* table, int index)
{
    return stringarray_valid(table, index) ? stringarray_records(table)[index].uservalue : 0;
}

int kq_stringarray_getuserid(const kq_tstringarray* table, int index)
{
    return stringarray_valid(table, index) ? stringarray_records(table)[index].userid : 0;
}

void kq_stringarray_setuservalue(kq_tstringarray* table, int index, int value)
{
    if (stringarray_valid(table, index)) stringarray_records(table)[index].uservalue = value;
}

void kq_stringarray_setuserid(kq_tstringarray* table, int index, int value)
{
    if (stringarray_valid(table, index)) stringarray_records(table)[index].userid = value;
}

namespace {

// Rebuilds every bucket from the records' texts, in index order (tables older than their CRCs).
void kq_stringarray_rebuildbuckets(kq_tstringarray* table)
{
    std::fill_n(table->buckets, KQ_STRINGARRAY_NBBUCKET, KQ_STRINGARRAY_NONE);
    for (int i = 0; i < kq_xarray_getnbcell(table->records); i++) {
        stringarray_records(table)[i].crc = kq_str_getcrccase(kq_stringarray_getstring(table, i));
        stringarray_linkbucket(table, i);
    }
}

// ---- the "SARR" chunk

constexpr int KQ_STRINGARRAY_VERSIONCRC = 5974;     // records of 8 ints and a raw text buffer from here
constexpr int KQ_STRINGARRAY_VERSIONPACKNAME = 6227; // the name as a packed string from here
constexpr int KQ_STRINGARRAY_OLDFIELDS = 5;
constexpr int KQ_STRINGARRAY_FIELDS = 8;
constexpr int KQ_STRINGARRAY_OLDTEXTMETHOD = 5; // the packed text buffer of the old layout

// Opens a child of the open "SARR" chunk, searched from the start of its payload.
bool stringarray_openchild(int handle, const char* tag)
{
    return kq_filechunck_openread(handle, kq_filechunck_getinnermost(handle, KQ_FILECHUNCK_READ)->end, tag, 0) >= 0;
}

bool stringarray_readints(int handle, int32_t* values, int count)
{
    for (int i = 0; i < count; i++) {
        if (kq_filechunck_readint(handle, &values[i]) != 4) return false;
    }
    return true;
}

bool stringarray_readname(int handle, int version, kq_tstringarray* table)
{
    if (!stringarray_openchild(handle, "NAME")) return true;
    if (version < KQ_STRINGARRAY_VERSIONPACKNAME) kq_filechunck_readstring(handle, table->name, sizeof table->name);
    else kq_filechunck_readpackedstring(handle, table->name, sizeof table->name);
    table->name[KQ_STRINGARRAY_NAMESIZE - 1] = 0;
    kq_filechunck_close(handle);
    return true;
}

bool stringarray_readrecords(int handle, int version, kq_tstringarray* table)
{
    if (!stringarray_openchild(handle, "TEXT")) return false;
    int fields = version < KQ_STRINGARRAY_VERSIONCRC ? KQ_STRINGARRAY_OLDFIELDS : KQ_STRINGARRAY_FIELDS;
    int count = 0;
    bool ok = kq_filechunck_readint(handle, &count) == 4 && count >= 0 && count <= kq_filechunck_getremaining(handle) / (4 * fields);
    if (ok && count > 0) {
        auto* records = static_cast<kq_tstringrecord*>(kq_xarray_insertblockdebug(table->records, 0, count, kq_stringarraysource, __LINE__));
        for (int i = 0; i < count && ok; i++) {
            int32_t values[KQ_STRINGARRAY_FIELDS];
            ok = stringarray_readints(handle, values, fields);
            kq_tstringrecord& record = records[i];
            if (fields == KQ_STRINGARRAY_FIELDS) {
                record = {values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]};
            } else {
                record = {values[0], values[1], values[2], KQ_STRINGARRAY_NONE, KQ_STRINGARRAY_NONE, KQ_STRINGARRAY_NONE, values[3], values[4]};
            }
        }
    }
    kq_filechunck_close(handle);
    return ok;
}

bool stringarray_readtext(int handle, int version, kq_tstringarray* table)
{
    if (!stringarray_openchild(handle, "TBUF")) return false;
    int size = kq_filechunck_getremaining(handle);
    bool ok = true;
    if (version >= KQ_STRINGARRAY_VERSIONCRC) {
        if (size > 0) {
            void* cells = kq_xarray_insertblockdebug(table->text, 0, size, kq_stringarraysource, __LINE__);
            ok = kq_filechunck_read(handle, cells, size) == size;
        }
    } else {
        int unpacked = 0;
        int packed = size - 4;
        ok = kq_filechunck_readint(handle, &unpacked) == 4 && unpacked >= 0 && packed >= 0 &&
             unpacked <= kq_crunch_getunpackedbound(packed, KQ_STRINGARRAY_OLDTEXTMETHOD);
        if (ok && unpacked > 0) {
            void* cells = kq_xarray_insertblockdebug(table->text, 0, unpacked, kq_stringarraysource, __LINE__);
            ok = kq_filechunck_readdata(handle, packed, unpacked, cells, KQ_STRINGARRAY_OLDTEXTMETHOD) == 0;
        }
    }
    kq_filechunck_close(handle);
    return ok;
}

bool stringarray_readbuckets(int handle, kq_tstringarray* table)
{
    if (!stringarray_openchild(handle, "HCRC")) return false;
    bool ok = stringarray_readints(handle, table->buckets, KQ_STRINGARRAY_NBBUCKET);
    kq_filechunck_close(handle);
    return ok;
}

using kq_tstringlink = int32_t kq_tstringrecord::*;

// Links of one kind form chains: every link names a record or -1 and its back link agrees.
bool stringarray_linksagree(const kq_tstringrecord* records, int count, kq_tstringlink previous, kq_tstringlink next)
{
    for (int i = 0; i < count; i++) {
        int before = records[i].*previous;
        int after = records[i].*next;
        if (before < KQ_STRINGARRAY_NONE || before >= count || after < KQ_STRINGARRAY_NONE || after >= count) return false;
        if (before != KQ_STRINGARRAY_NONE && records[before].*next != i) return false;
        if (after != KQ_STRINGARRAY_NONE && records[after].*previous != i) return false;
    }
    return true;
}

// Records on the chain from head (whose links agree, so the walk ends), each passing the test.
template <class Test>
int stringarray_walkchain(const kq_tstringrecord* records, int head, kq_tstringlink next, Test test)
{
    int length = 0;
    for (int i = head; i != KQ_STRINGARRAY_NONE; i = records[i].*next, length++) {
        if (!test(records[i])) return -1;
    }
    return length;
}

// Twin chains start at their heads and cover every record; the twins of a chain share its text,
// which starts a text of the buffer and belongs to no other chain. Deletion relies on all this
// when it cuts a text out of the buffer.
bool stringarray_checktwins(const kq_tstringarray* table, int count, int textsize)
{
    const kq_tstringrecord* records = stringarray_records(table);
    const char* text = stringarray_text(table);
    if (!stringarray_linksagree(records, count, &kq_tstringrecord::previoustwin, &kq_tstringrecord::nexttwin)) return false;
    auto* owned = static_cast<uint8_t*>(kq_mem_clearallocdebug(static_cast<uint32_t>(textsize) + 1, kq_stringarraysource, __LINE__));
    int covered = 0;
    for (int head = 0; head < count && covered >= 0; head++) {
        if (records[head].previoustwin != KQ_STRINGARRAY_NONE) continue;
        int offset = records[head].textoffset;
        if (offset < 0 || offset >= textsize || (offset > 0 && text[offset - 1] != 0) || owned[offset] != 0) {
            covered = -1;
            break;
        }
        owned[offset] = 1;
        int length = stringarray_walkchain(records, head, &kq_tstringrecord::nexttwin,
                                           [offset](const kq_tstringrecord& r) { return r.textoffset == offset; });
        covered = length < 0 ? -1 : covered + length;
    }
    kq_mem_deallocdebug(owned, kq_stringarraysource, __LINE__);
    return covered == count;
}

// Every bucket chain starts at its head and holds only records of its bucket, and the chains
// cover every record.
bool stringarray_checkbuckets(const kq_tstringarray* table, int count)
{
    const kq_tstringrecord* records = stringarray_records(table);
    if (!stringarray_linksagree(records, count, &kq_tstringrecord::previous, &kq_tstringrecord::next)) return false;
    int covered = 0;
    for (int bucket = 0; bucket < KQ_STRINGARRAY_NBBUCKET; bucket++) {
        int head = table->buckets[bucket];
        if (head == KQ_STRINGARRAY_NONE) continue;
        if (head < 0 || head >= count || records[head].previous != KQ_STRINGARRAY_NONE) return false;
        int length = stringarray_walkchain(records, head, &kq_tstringrecord::next,
                                           [bucket](const kq_tstringrecord& r) { return stringarray_bucket(r.crc) == bucket; });
        if (length < 0) return false;
        covered += length;
    }
    return covered == count;
}

// A loaded table keeps every invariant the operations rely on: texts inside a buffer ending with
// a NUL, twin chains and (when the file holds them) bucket chains whole.
bool stringarray_check(const kq_tstringarray* table, bool withbuckets)
{
    int count = kq_xarray_getnbcell(table->records);
    int textsize = kq_xarray_getnbcell(table->text);
    if (count > 0 && (textsize == 0 || stringarray_text(table)[textsize - 1] != 0)) return false;
    return stringarray_checktwins(table, count, textsize) && (!withbuckets || stringarray_checkbuckets(table, count));
}

kq_tstringarray* stringarray_read(int handle)
{
    int version = 0;
    if (!stringarray_openchild(handle, "VERS")) return nullptr;
    bool ok = kq_filechunck_readint(handle, &version) == 4;
    kq_filechunck_close(handle);
    if (!ok) return nullptr;
    kq_tstringarray* table = kq_stringarray_new();
    bool old = version < KQ_STRINGARRAY_VERSIONCRC;
    ok = stringarray_readname(handle, version, table) && stringarray_readrecords(handle, version, table) &&
         stringarray_readtext(handle, version, table) && (old || stringarray_readbuckets(handle, table)) &&
         stringarray_check(table, !old);
    if (ok && old) kq_stringarray_rebuildbuckets(table);
    if (ok) return table;
    kq_stringarray_free(table);
    return nullptr;
}

void stringarray_writeint(int handle, const char* tag, int value)
{
    kq_filechunck_openwrite(handle, tag);
    kq_filechunck_writeint(handle, value);
    kq_filechunck_close(handle);
}

} // namespace

kq_tstringarray* kq_stringarray_loadchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "SARR", start, "kq_stringarray_loadchunck() error: [SARR] not found!"))
        return nullptr;
    kq_tstringarray* table = kq_chunckform_undamaged(handle, stringarray_read(handle), kq_stringarray_free);
    kq_filechunck_close(handle);
    if (table == nullptr) {
        kq_winbox_printcolorconsol("kq_stringarray_loadchunck() error: [SARR] damaged!", KQ_CHUNCKFORM_ERRORCOLOR);
        kq_file_setdamaged(handle, "[SARR] damaged");
    }
    return table;
}

int kq_stringarray_savechunck(const kq_tstringarray* table, int handle)
{
    if (table == nullptr) {
        kq_filechunck_openwrite(handle, "OBJE");
        return kq_filechunck_close(handle);
    }
    kq_filechunck_openwrite(handle, "SARR");
    stringarray_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_filechunck_openwrite(handle, "NAME");
    kq_filechunck_writepackedstring(handle, table->name);
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "TEXT");
    int count = kq_xarray_getnbcell(table->records);
    kq_filechunck_writeint(handle, count);
    const kq_tstringrecord* records = stringarray_records(table);
    for (int i = 0; i < count; i++) {
        const kq_tstringrecord& r = records[i];
        for (int32_t value : {r.textoffset, r.previoustwin, r.nexttwin, r.crc, r.previous, r.next, r.uservalue, r.userid}) {
            kq_filechunck_writeint(handle, value);
        }
    }
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "TBUF");
    kq_filechunck_write(handle, stringarray_text(table), kq_xarray_getnbcell(table->text));
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "HCRC");
    for (int32_t head : table->buckets) kq_filechunck_writeint(handle, head);
    kq_filechunck_close(handle);
    return kq_filechunck_close(handle);
}
