// Text documents held in memory: lines, attributes, packing, scrambling, copies and comparisons.
#include "engine/files/kq_texteditor.h"

#include <algorithm>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_bitmaplist.h"
#include "engine/files/kq_crunch.h"
#include "engine/files/kq_texteditor_internal.h"
#include "engine/image/kq_bitmap.h"

namespace {

// Line cells have this fixed size, so line i starts at byte i * LINESIZE and a text holds at most
// LINESIZE - 1 characters before its NUL.
constexpr int32_t LINESIZE = KQ_TEXTEDITOR_LINESIZE;
constexpr int32_t ATTRIBUTESIZE = sizeof(kq_ttexteditorattribute);
static_assert(ATTRIBUTESIZE == 8, "an attribute is two 32-bit values, as stored");

// The start cursor of the text editor window, shared by every document.
struct kq_ttexteditorstate {
    int32_t startx;
    int32_t starty;
};

// Static storage, so both coordinates are 0 until the first kq_winbox_texteditorsetstartupcursor.
kq_ttexteditorstate ptr_ttexteditor;

// Only meaningful while doc->pack is 0: in a packed document the same pointer holds the packed
// stream. Callers therefore go through kq_texteditor_openlines first, or run inside the packing
// code where the state is known. The same holds for attributes().
kq_ttexteditorline* lines(kq_twbtexteditor* doc) { return static_cast<kq_ttexteditorline*>(doc->line); }

kq_ttexteditorattribute* attributes(kq_twbtexteditor* doc)
{
    return static_cast<kq_ttexteditorattribute*>(doc->attribute);
}

// A packed stream is a plain heap block; plain lines and attributes are counted arrays.
void freestreams(kq_twbtexteditor* doc)
{
    // pack tells which kind of block the two pointers hold, and so which way they must be
    // released. It is not reset here: a caller that keeps the document has to bring pack to 0
    // beforehand, as kq_winbox_texteditordeleteallline does.
    if (doc->pack != 0) {
        kq_mem_deallocdebug(doc->line, __FILE__, __LINE__);
        kq_mem_deallocdebug(doc->attribute, __FILE__, __LINE__);
        doc->line = doc->attribute = nullptr;
        doc->nbline = doc->nbattribute = 0;
    } else {
        kq_array_freedebug(&doc->nbline, &doc->line, __FILE__, __LINE__);
        kq_array_freedebug(&doc->nbattribute, &doc->attribute, __FILE__, __LINE__);
    }
    doc->linesize = doc->attributesize = 0;
}

// Unpacks count cells of cellsize bytes from a packed stream into a new zeroed counted array.
// Damaged data leaves the cells it could not fill zeroed.
void unpackstream(void* stream, int32_t streamsize, int32_t count, int32_t cellsize, int method, int32_t* nbcell,
                  void** cells)
{
    kq_array_createdebug(nbcell, cells, cellsize, count, __FILE__, __LINE__);
    if (*cells != nullptr && stream != nullptr) {
        // The unpacker takes both pointers by address, so it gets local copies; *cells must keep
        // the start of the array for the clearing below and for the caller.
        void* source = stream;
        void* destination = *cells;
        if (kq_crunch_unpack(&source, streamsize, &destination, count * cellsize, method) != 0)
            std::memset(*cells, 0, static_cast<size_t>(count) * cellsize);
    }
    // The stream is released whether or not unpacking succeeded, so the caller must not use it
    // again.
    kq_mem_deallocdebug(stream, __FILE__, __LINE__);
}

// Packs size bytes of plain cells into a heap block just large enough; returns it and its size.
void* packstream(const void* cells, int32_t size, int method, int32_t* packedsize)
{
    // The block is first allocated at the size kq_crunch_getsize gives for the plain size, then
    // cut down once the packed size is known.
    auto* stream = kq_mem_allocdebug(static_cast<uint32_t>(kq_crunch_getsize(size)), __FILE__, __LINE__);
    *packedsize = size;
    // packedsize goes in holding the plain size and comes back holding the packed one.
    kq_crunch_pack(cells, nullptr, stream, 0, packedsize, method);
    // At least one byte is requested, so that a packed size of 0 does not become a reallocation to
    // nothing.
    return kq_mem_reallocdebug(stream, static_cast<uint32_t>(*packedsize > 0 ? *packedsize : 1), __FILE__, __LINE__);
}

// Runs once just before the attributes are packed and once just after they are unpacked, so the
// two passes must cancel out. Calling it on plain attributes at any other time would leave colours
// and picture indexes in the stored form.
void invertattributes(kq_twbtexteditor* doc)
{
    for (int32_t i = 0; i < doc->nbattribute; ++i) {
        kq_sys_invertdata(&attributes(doc)[i].color, 4);
        kq_sys_invertdata(&attributes(doc)[i].picture, 4);
    }
}

void unpack(kq_twbtexteditor* doc)
{
    // Counts, streams and method are kept in locals because unpackstream writes its new array and
    // count straight into the document's own fields.
    const int32_t nbline = doc->nbline, nbattribute = doc->nbattribute;
    void* linestream = doc->line;
    void* attributestream = doc->attribute;
    const int method = doc->pack;
    unpackstream(linestream, doc->linesize, nbline, LINESIZE, method, &doc->nbline, &doc->line);
    doc->linesize = nbline * LINESIZE;
    // A document may have been packed without attributes. It then comes out with none, and
    // kq_texteditor_openlines gives its lines {-1, -1} through fitattributes.
    doc->attribute = nullptr;
    doc->nbattribute = 0;
    if (attributestream != nullptr) {
        unpackstream(attributestream, doc->attributesize, nbattribute, ATTRIBUTESIZE, method, &doc->nbattribute,
                     &doc->attribute);
        invertattributes(doc);
    }
    doc->attributesize = doc->nbattribute * ATTRIBUTESIZE;
    // Cleared last: from here on, line and attribute are counted arrays again and freestreams will
    // release them as such.
    doc->pack = 0;
}

// Every line has its attribute: missing ones are added as {-1, -1}, surplus ones dropped, so that
// no operation reads past the attributes a document came with.
void fitattributes(kq_twbtexteditor* doc)
{
    // With 3 lines and 5 attributes, cells 3 and 4 are deleted; with 5 lines and 3 attributes, two
    // cells are inserted at index 3 and set. Attributes already paired with a line keep their
    // index.
    if (doc->nbattribute > doc->nbline) {
        kq_array_deleteblockdebug(&doc->nbattribute, &doc->attribute, ATTRIBUTESIZE, doc->nbline,
                                  doc->nbattribute - doc->nbline, __FILE__, __LINE__);
    } else if (doc->nbattribute < doc->nbline) {
        const int32_t first = doc->nbattribute;
        kq_array_insertblockdebug(&doc->nbattribute, &doc->attribute, ATTRIBUTESIZE, first, doc->nbline - first,
                                  __FILE__, __LINE__);
        for (int32_t i = first; i < doc->nbline; ++i) attributes(doc)[i] = {-1, -1};
    }
    doc->attributesize = doc->nbattribute * ATTRIBUTESIZE;
}

// The whole cell is cleared before the copy, so no remains of a longer previous text stay behind
// the new NUL. For the same reason text must not point into the line being set.
void settext(kq_ttexteditorline* line, const char* text)
{
    std::memset(line->text, 0, LINESIZE);
    kq_str_copy(line->text, text);
}

// An index with no picture behind it becomes -1, the value for a line without a picture, so the
// attributes set through it refer to a picture that is in the list.
int32_t validpicture(const kq_twbtexteditor* doc, int picture)
{
    return picture >= 0 && picture < doc->nbbitmap ? picture : -1;
}

// Zeroes each line from its NUL to the end of the cell, so leftover bytes do not reach the packed
// stream. The length is capped at LINESIZE - 1, so the last byte is always cleared: a line that
// came out of unpacking without a NUL gets one here.
void clearafternul(kq_twbtexteditor* doc)
{
    for (int32_t i = 0; i < doc->nbline; ++i) {
        char* text = lines(doc)[i].text;
        const size_t length = strnlen(text, LINESIZE - 1);
        std::memset(text + length, 0, LINESIZE - length);
    }
}

}  // namespace

// Makes the lines readable: unpacked, one attribute per line.
void kq_texteditor_openlines(kq_twbtexteditor* doc)
{
    // Returns at once when the document is already plain, so calling this before each access is
    // cheap. doc must not be null, since the next line reads it. When it does unpack, the line
    // array is a new one.
    kq_winbox_texteditorcrunch(doc, 0);
    // Needed for plain documents too: their two arrays may differ in length without any packing
    // involved.
    if (doc->nbattribute != doc->nbline) fitattributes(doc);
}

namespace {

// One line's bytes (without its line feed) into its cleared text. Most lines hold no carriage
// return, NUL or tab: one test of every byte without a branch lets them be copied whole.
void readline(char* text, const uint8_t* bytes, int count, bool plaintext)
{
    uint8_t control = 0;
    for (int i = 0; i < count; ++i) control |= bytes[i] == '\r' || bytes[i] == 0 || bytes[i] == '\t';
    if (!control) {
        // No NUL is written: the cell was zeroed when the array was created, and at most LINESIZE
        // - 1 bytes are copied, so the last one stays 0.
        std::memcpy(text, bytes, static_cast<size_t>(std::min(count, LINESIZE - 1)));
        return;
    }
    int length = 0;
    auto append = [&](uint8_t c) {
        // Characters that do not fit are dropped one at a time, so an expanded TAB can be cut:
        // with 510 characters stored, only its first blank gets in.
        if (length < LINESIZE - 1) text[length++] = static_cast<char>(c);
    };
    for (int i = 0; i < count; ++i) {
        const uint8_t c = bytes[i];
        // In a plain text file "a<TAB>b" becomes five characters: a, two blanks, the TAB, b. In a
        // buffer the TAB falls to the branch below and is kept alone.
        if (c == '\t' && plaintext) {
            append(' ');
            append(' ');
            append(c);
        } else if (c != '\r' && c != 0) {
            append(c);
        }
    }
}

}  // namespace

// Lines from bytes: a line feed starts a line, a carriage return is dropped and characters past 511
// in a line are dropped. A buffer ends at size bytes or its first NUL; a plain text file runs to
// its size, skips NULs and turns a TAB into two blanks followed by the TAB.
void kq_texteditor_readlines(kq_twbtexteditor* doc, const uint8_t* bytes, int size, bool plaintext)
{
    // The first pass finds where the text ends and counts its lines, so both arrays are created
    // once at their final size. They replace whatever the document's pointers held, so the
    // document must not hold lines yet.
    int end = 0;
    // Starts at 1 because the text after the last line feed is a line even when empty: "a\n" gives
    // two lines, and the second is never visited below but is already zeroed.
    int32_t count = 1;
    for (; end < size && (plaintext || bytes[end] != 0); ++end) count += bytes[end] == '\n';
    kq_array_createdebug(&doc->nbline, &doc->line, LINESIZE, count, __FILE__, __LINE__);
    kq_array_createdebug(&doc->nbattribute, &doc->attribute, ATTRIBUTESIZE, count, __FILE__, __LINE__);
    for (int32_t i = 0, row = 0; i < end; ++row) {
        const uint8_t* at = bytes + i;
        const auto* feed = static_cast<const uint8_t*>(std::memchr(at, '\n', static_cast<size_t>(end - i)));
        const int length = feed ? static_cast<int>(feed - at) : end - i;
        readline(lines(doc)[row].text, at, length, plaintext);
        // Steps over the line feed as well. On a last line without one, i ends at end + 1, which
        // still stops the loop.
        i += length + 1;
    }
    for (int32_t i = 0; i < count; ++i) attributes(doc)[i] = {-1, -1};
    doc->attributesize = count * ATTRIBUTESIZE;
}

namespace {

// s and k run across every line; only the printable characters 32 to 126 take part. Password
// bytes count unsigned and the remainder is floored, so any password gives shifts in 0..94 and
// decryption always restores the text.
void scramble(kq_twbtexteditor* doc, const char* password, bool encrypt)
{
    if (doc == nullptr) return;
    kq_texteditor_openlines(doc);
    const int length = kq_str_getsize(password);
    // An empty password leaves the text unchanged, and stopping here also avoids the remainder by
    // a zero length below. The document has been unpacked all the same.
    if (length == 0) return;
    uint32_t s = 0;
    int k = 0;
    for (int32_t i = 0; i < doc->nbline; ++i) {
        char* text = lines(doc)[i].text;
        for (int j = 0; j < LINESIZE && text[j] != 0; ++j) {
            const int code = static_cast<uint8_t>(text[j]);
            // Skipped characters advance neither s nor k. As the result always lands in 32 to 126
            // again, decryption skips exactly the same characters and stays in step.
            if (code < 32 || code > 126) continue;
            // s may wrap around at 32 bits; it does so at the same character in both directions.
            // Since it carries on from line to line, adding, removing or reordering lines of a
            // scrambled document breaks the decryption of what follows.
            s += static_cast<uint8_t>(password[k]);
            const int shift = static_cast<int>(s % 95);
            // Decrypting adds 95 - shift rather than subtracting shift, so the remainder is never
            // taken of a negative number. With password "A" (65), a first 'A' gives 33 + 65 = 98,
            // remainder 3, code 35 '#'; back, 3 + 30 = 33 gives code 65 again.
            const int t = (code - 32) + (encrypt ? shift : 95 - shift);
            text[j] = static_cast<char>(t % 95 + 32);
            k = (k + 1) % length;
        }
    }
}

// Returns 0 for equal and -1 for any difference or a null document, so the result gives no order
// for sorting. Names and lines both go through textcompare; of the pictures only their number and
// the indexes in the attributes count, not their content. Both documents are left unpacked.
int compare(kq_twbtexteditor* a, kq_twbtexteditor* b, int (*textcompare)(const char*, const char*))
{
    if (a == nullptr || b == nullptr) return -1;
    kq_texteditor_openlines(a);
    kq_texteditor_openlines(b);
    if (textcompare(a->name, b->name) != 0 || a->nbline != b->nbline || a->nbbitmap != b->nbbitmap) return -1;
    for (int32_t i = 0; i < a->nbline; ++i) {
        if (textcompare(lines(a)[i].text, lines(b)[i].text) != 0) return -1;
        if (attributes(a)[i].color != attributes(b)[i].color || attributes(a)[i].picture != attributes(b)[i].picture)
            return -1;
    }
    return 0;
}

}  // namespace

// The zeroed block is already a valid empty document: no lines, no pictures, and pack 0, so
// freestreams treats its streams as counted arrays.
kq_twbtexteditor* kq_winbox_texteditornew()
{
    return static_cast<kq_twbtexteditor*>(kq_mem_clearallocdebug(sizeof(kq_twbtexteditor), __FILE__, __LINE__));
}

// Always returns null, so a caller can write doc = kq_winbox_texteditorfree(doc) and keep no stale
// pointer.
kq_twbtexteditor* kq_winbox_texteditorfree(kq_twbtexteditor* doc)
{
    if (doc == nullptr) return nullptr;
    freestreams(doc);
    kq_bitmaplist_free(&doc->nbbitmap, &doc->bitmap);
    kq_mem_deallocdebug(doc, __FILE__, __LINE__);
    return nullptr;
}

// A null buffer or a size of 0 or less gives a document with no lines, whereas a buffer that
// begins with a NUL gives one empty line.
kq_twbtexteditor* kq_winbox_texteditorcreatefrombuffer(const void* buffer, int size)
{
    kq_twbtexteditor* doc = kq_winbox_texteditornew();
    if (buffer != nullptr && size > 0) kq_texteditor_readlines(doc, static_cast<const uint8_t*>(buffer), size, false);
    return doc;
}

void kq_winbox_texteditorconverttobuffer(kq_twbtexteditor* doc, void** buffer, int* size)
{
    *buffer = nullptr;
    *size = 0;
    if (doc == nullptr) return;
    kq_texteditor_openlines(doc);
    int total = 0;
    // Each line counts its text plus one line feed, the last line included: "a" and "bc" give the
    // 5 bytes "a\nbc\n". No NUL is added, so the caller must rely on size.
    for (int32_t i = 0; i < doc->nbline; ++i) total += static_cast<int>(strnlen(lines(doc)[i].text, LINESIZE)) + 1;
    // Since every line adds at least 1, this happens only for a document without lines; the caller
    // then keeps the null buffer and size 0.
    if (total == 0) return;
    auto* out = static_cast<char*>(kq_mem_allocdebug(static_cast<uint32_t>(total), __FILE__, __LINE__));
    char* at = out;
    for (int32_t i = 0; i < doc->nbline; ++i) {
        const size_t length = strnlen(lines(doc)[i].text, LINESIZE);
        std::memcpy(at, lines(doc)[i].text, length);
        at += length;
        *at++ = '\n';
    }
    *buffer = out;
    *size = total;
}

// Methods outside 0 to 5 are refused: the document stays as it is.
void kq_winbox_texteditorcrunch(kq_twbtexteditor* doc, int method)
{
    if (doc == nullptr || method < 0 || method > 5) return;
    // A document without lines has nothing to pack, so it is brought to the plain state whatever
    // method was asked for.
    const int target = doc->nbline == 0 ? 0 : method;
    if (doc->pack == target) return;
    // Going from one method to another passes through plain lines: from 2 to 4 unpacks with 2,
    // then packs with 4 below.
    if (doc->pack != 0) unpack(doc);
    clearafternul(doc);
    if (target == 0) return;
    // Pictures are packed with their own fixed method, whatever the one asked for the text.
    // Unpacking the document does not touch them.
    for (int32_t i = 0; i < doc->nbbitmap; ++i)
        kq_bitmap_crunch(kq_winbox_texteditorgetptrbitmap(doc, i), KQ_TEXTEDITOR_PICTUREPACK);
    void* linestream = packstream(doc->line, doc->nbline * LINESIZE, target, &doc->linesize);
    invertattributes(doc);
    void* attributestream = nullptr;
    if (doc->attribute != nullptr)
        attributestream = packstream(doc->attribute, doc->nbattribute * ATTRIBUTESIZE, target, &doc->attributesize);
    // The counts are saved because the array frees take them by address. A packed document must
    // still know them: unpack sizes its arrays from them, and line queries check indexes against
    // nbline without unpacking.
    const int32_t nbline = doc->nbline, nbattribute = doc->nbattribute;
    kq_array_freedebug(&doc->nbline, &doc->line, __FILE__, __LINE__);
    kq_array_freedebug(&doc->nbattribute, &doc->attribute, __FILE__, __LINE__);
    doc->nbline = nbline;
    doc->nbattribute = nbattribute;
    doc->line = linestream;
    doc->attribute = attributestream;
    // Set only once both pointers hold packed streams, since pack decides how they are read and
    // released.
    doc->pack = target;
}

void kq_winbox_texteditorencrypt(kq_twbtexteditor* doc, const char* password) { scramble(doc, password, true); }

void kq_winbox_texteditordecrypt(kq_twbtexteditor* doc, const char* password) { scramble(doc, password, false); }

kq_twbtexteditor* kq_winbox_texteditorcopy(kq_twbtexteditor* doc)
{
    if (doc == nullptr) return nullptr;
    // Unpacking the source first means the structure copied below carries pack 0, which matches
    // the plain arrays the copy receives.
    kq_texteditor_openlines(doc);
    kq_twbtexteditor* copy = kq_winbox_texteditornew();
    *copy = *doc;
    // After the structure copy these still point at the source's arrays; they are cleared so that
    // the two documents do not share them.
    copy->line = copy->attribute = nullptr;
    kq_bitmaplist_copy(&copy->nbbitmap, &copy->bitmap, doc->nbbitmap, doc->bitmap);
    kq_array_copydebug(&copy->nbline, &copy->line, LINESIZE, doc->nbline, doc->line, __FILE__, __LINE__);
    kq_array_copydebug(&copy->nbattribute, &copy->attribute, ATTRIBUTESIZE, doc->nbattribute, doc->attribute,
                       __FILE__, __LINE__);
    return copy;
}

int kq_winbox_texteditorcmp(kq_twbtexteditor* a, kq_twbtexteditor* b) { return compare(a, b, kq_str_cmp); }

int kq_winbox_texteditorcmpcase(kq_twbtexteditor* a, kq_twbtexteditor* b) { return compare(a, b, kq_str_cmpcase); }

// Points into the document itself, so it ends with the document and sees later renames.
char* kq_winbox_texteditorgetname(kq_twbtexteditor* doc) { return doc != nullptr ? doc->name : nullptr; }

void kq_winbox_texteditorsetname(kq_twbtexteditor* doc, const char* name)
{
    if (doc != nullptr) kq_str_copy(doc->name, name);
}

// Valid for a packed document too, without unpacking it.
int kq_winbox_texteditorgetnbline(kq_twbtexteditor* doc) { return doc != nullptr ? doc->nbline : 0; }

// Each output pointer may be null when its value is not wanted. A bad index gives a null text with
// colour and picture 0, not the -1 of a line without attributes. The text points into the line
// array, so it must not be kept across a call that packs, inserts or deletes lines.
void kq_winbox_texteditorgetline(kq_twbtexteditor* doc, char** text, int32_t* color, int32_t* picture, int index)
{
    const bool valid = doc != nullptr && index >= 0 && index < doc->nbline;
    if (valid) kq_texteditor_openlines(doc);
    if (text != nullptr) *text = valid ? lines(doc)[index].text : nullptr;
    if (color != nullptr) *color = valid ? attributes(doc)[index].color : 0;
    if (picture != nullptr) *picture = valid ? attributes(doc)[index].picture : 0;
}

void kq_winbox_texteditorsetline(kq_twbtexteditor* doc, const char* text, int color, int picture, int index)
{
    if (doc == nullptr || index < 0 || index >= doc->nbline) return;
    kq_texteditor_openlines(doc);
    settext(&lines(doc)[index], text);
    attributes(doc)[index] = {color, validpicture(doc, picture)};
}

// Position -1 or nbline appends; other positions outside the document are ignored. Line and
// attribute are inserted at the same index, which keeps the two arrays paired.
void kq_winbox_texteditorinsertline(kq_twbtexteditor* doc, const char* text, int color, int picture, int position)
{
    if (doc == nullptr) return;
    if (position == -1) position = doc->nbline;
    if (position < 0 || position > doc->nbline) return;
    kq_texteditor_openlines(doc);
    settext(static_cast<kq_ttexteditorline*>(
                kq_array_insertcelldebug(&doc->nbline, &doc->line, LINESIZE, position, __FILE__, __LINE__)),
            text);
    *static_cast<kq_ttexteditorattribute*>(kq_array_insertcelldebug(
        &doc->nbattribute, &doc->attribute, ATTRIBUTESIZE, position, __FILE__, __LINE__)) = {color,
                                                                                           validpicture(doc, picture)};
    doc->attributesize = doc->nbattribute * ATTRIBUTESIZE;
}

void kq_winbox_texteditordeleteline(kq_twbtexteditor* doc, int index) { kq_winbox_texteditordeleteblock(doc, index, 1); }

void kq_winbox_texteditorinsertblock(kq_twbtexteditor* doc, int position, int n)
{
    if (doc == nullptr || position < 0 || position > doc->nbline || n <= 0) return;
    kq_texteditor_openlines(doc);
    kq_array_insertblockdebug(&doc->nbline, &doc->line, LINESIZE, position, n, __FILE__, __LINE__);
    kq_array_insertblockdebug(&doc->nbattribute, &doc->attribute, ATTRIBUTESIZE, position, n, __FILE__, __LINE__);
    doc->attributesize = doc->nbattribute * ATTRIBUTESIZE;
}

void kq_winbox_texteditordeleteblock(kq_twbtexteditor* doc, int position, int n)
{
    // Comparing n with nbline - position avoids an overflow of position + n and also refuses a
    // position past the end. A block that does not fit is refused whole: with 10 lines, position 8
    // and n 3 deletes nothing.
    if (doc == nullptr || position < 0 || n < 1 || n > doc->nbline - position) return;
    kq_texteditor_openlines(doc);
    kq_array_deleteblockdebug(&doc->nbline, &doc->line, LINESIZE, position, n, __FILE__, __LINE__);
    kq_array_deleteblockdebug(&doc->nbattribute, &doc->attribute, ATTRIBUTESIZE, position, n, __FILE__, __LINE__);
    doc->attributesize = doc->nbattribute * ATTRIBUTESIZE;
}

void kq_winbox_texteditordeleteallline(kq_twbtexteditor* doc)
{
    if (doc == nullptr) return;
    // Brings pack to 0 before the release, because freestreams leaves it as it is and lines added
    // later must be taken as plain. The pictures stay in the document.
    kq_texteditor_openlines(doc);
    freestreams(doc);
}

int kq_winbox_texteditorgetnbbitmap(kq_twbtexteditor* doc) { return doc != nullptr ? doc->nbbitmap : 0; }

kq_tbitmap* kq_winbox_texteditorgetptrbitmap(kq_twbtexteditor* doc, int index)
{
    return doc != nullptr ? kq_bitmaplist_get(doc->nbbitmap, doc->bitmap, index) : nullptr;
}

int kq_winbox_texteditorinsertbitmap(kq_twbtexteditor* doc, kq_tbitmap* picture)
{
    if (doc == nullptr || picture == nullptr) return -1;
    return kq_bitmaplist_insert(&doc->nbbitmap, &doc->bitmap, picture);
}

void kq_winbox_texteditordeletebitmap(kq_twbtexteditor* doc, int index)
{
    if (doc == nullptr || index < 0 || index >= doc->nbbitmap) return;
    // The picture indexes can only be read and changed in plain attributes.
    kq_texteditor_openlines(doc);
    // Indexes follow the list as it closes the gap: deleting picture 1 turns 0, 1, 2, 3 into 0,
    // -1, 1, 2. Lines that showed the deleted picture are left without one.
    for (int32_t i = 0; i < doc->nbattribute; ++i) {
        int32_t& picture = attributes(doc)[i].picture;
        if (picture == index)
            picture = -1;
        else if (picture > index)
            --picture;
    }
    kq_bitmaplist_remove(&doc->nbbitmap, &doc->bitmap, index);
}

void kq_winbox_texteditorgetstartupcursor(int32_t* x, int32_t* y)
{
    *x = ptr_ttexteditor.startx;
    *y = ptr_ttexteditor.starty;
}

// The values are stored as given, with no check against any document's size.
void kq_winbox_texteditorsetstartupcursor(int x, int y)
{
    ptr_ttexteditor.startx = x;
    ptr_ttexteditor.starty = y;
}
