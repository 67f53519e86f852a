// Text documents in files: the "ETXT" chunk form with its older versions, and plain text.
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/files/kq_bitmaplist.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor_internal.h"

namespace {

// Moves a document between memory and a chunk file or a plain text file. Loading goes through
// readdocument, which takes the version and pack method first, then name, lines, attributes and
// pictures, because the later readers branch on the version and on doc->pack; if one of them
// fails, the partly filled document is freed. Saving writes the chunks in that same order and
// passes packed streams through unchanged. The plain text pair works on one buffer of bytes
// instead and carries only the text of the lines.
constexpr int32_t LINESIZE = KQ_TEXTEDITOR_LINESIZE;
constexpr int32_t ATTRIBUTESIZE = sizeof(kq_ttexteditorattribute);
// More lines than this in a file is damage: it would not fit in memory anyway.
constexpr int32_t MAXLINES = 1 << 18;

// Version thresholds of the chunk form (names, required from 258, are read in every version
// accepted).
constexpr int VERSION_OLDEST = 2052;
constexpr int VERSION_RAWTEXT = 4437;
// From this version on, "XLIN" starts with a byte size before the count, and its attributes are
// packed whenever the document is. Below it there is only a count followed by plain cells.
constexpr int VERSION_PACKEDATTRIBUTES = 5457;
constexpr int VERSION_PACKEDNAME = 6227;

// A packed stream is written as it stands. Plain lines go out one by one through a zeroed field,
// so that bytes left in a cell after its terminator never reach the file: "abc" becomes 3
// characters and 509 zeros. Text is cut at 511 bytes to keep a terminator.
void writelines(kq_twbtexteditor* doc, int handle)
{
    if (doc->pack != 0) {
        kq_filechunck_write(handle, doc->line, doc->linesize);
        return;
    }
    doc->linesize = doc->nbline * LINESIZE;
    for (int32_t i = 0; i < doc->nbline; ++i) {
        char field[LINESIZE] = {};
        const char* text = kq_texteditor_lines(doc)[i].text;
        std::memcpy(field, text, strnlen(text, LINESIZE - 1));
        kq_filechunck_write(handle, field, LINESIZE);
    }
}

// Size comes before count, the order in which readattributes takes them. That reader uses the size
// only for packed attributes; plain ones are checked by their count.
void writeattributes(kq_twbtexteditor* doc, int handle)
{
    kq_filechunck_writeint(handle, doc->attributesize);
    kq_filechunck_writeint(handle, doc->nbattribute);
    if (doc->pack != 0) {
        kq_filechunck_write(handle, doc->attribute, doc->attributesize);
        return;
    }
    for (int32_t i = 0; i < doc->nbattribute; ++i) {
        kq_filechunck_writeint(handle, kq_texteditor_attributes(doc)[i].color);
        kq_filechunck_writeint(handle, kq_texteditor_attributes(doc)[i].picture);
    }
}

// A heap block of a packed stream read whole from the open chunk.
void* readstream(int handle, int size)
{
    void* stream = kq_mem_allocdebug(static_cast<uint32_t>(size > 0 ? size : 1), __FILE__, __LINE__);
    kq_filechunck_read(handle, stream, size);
    return stream;
}

// A missing chunk returns before the close, as nothing was opened; readtext and readattributes do
// the same.
bool readname(kq_twbtexteditor* doc, int handle, int end, int version)
{
    if (kq_filechunck_openread(handle, end, "NAME", 0) < 0) return false;
    if (version < VERSION_PACKEDNAME)
        kq_filechunck_readstring(handle, doc->name, sizeof doc->name);
    else
        kq_filechunck_readpackedstring(handle, doc->name, sizeof doc->name);
    kq_filechunck_close(handle);
    return true;
}

// The lines of the "TEXT" chunk. Versions from 4437 store plain lines, or the packed stream kept
// as it is (unpacked at the first line access); older ones a packed stream unpacked at once.
bool readtext(kq_twbtexteditor* doc, int handle, int end, int version)
{
    if (kq_filechunck_openread(handle, end, "TEXT", 0) < 0) return false;
    int count = 0;
    kq_filechunck_readint(handle, &count);
    // Taken after the count has been read, so that it measures the stream alone.
    const int streamsize = kq_filechunck_getremaining(handle);
    const bool packed = version < VERSION_RAWTEXT || doc->pack != 0;
    const int method = packed ? doc->pack : 0;
    // Checked before anything is allocated, since the count comes from the file. At the limit of
    // 262144 lines, count * LINESIZE is 134217728, which still fits in an int.
    const bool valid = count <= MAXLINES && kq_chunckform_validpacked(count, LINESIZE, streamsize, method);
    // A count of 0 takes the other branch even when packed, so an empty document gets an empty
    // array and a pack of 0.
    if (valid && version >= VERSION_RAWTEXT && packed && count > 0) {
        doc->line = readstream(handle, streamsize);
        doc->nbline = count;
        doc->linesize = streamsize;
    } else if (valid) {
        kq_array_createdebug(&doc->nbline, &doc->line, LINESIZE, count, __FILE__, __LINE__);
        if (count > 0) kq_filechunck_readdata(handle, streamsize, count * LINESIZE, doc->line, method);
        doc->linesize = count * LINESIZE;
        // The lines are plain from here on, and readattributes, which runs next, relies on this to
        // choose its branch.
        doc->pack = 0;
    }
    // Ends each line inside its own cell, so that a damaged file cannot make a string run on into
    // the next line.
    if (valid && doc->pack == 0)
        for (int32_t i = 0; i < doc->nbline; ++i) kq_texteditor_lines(doc)[i].text[LINESIZE - 1] = '\0';
    kq_filechunck_close(handle);
    return valid;
}

// Reads colour and picture as separate integers, mirroring writeattributes. The count is not
// compared with the number of lines here; kq_texteditor_openlines is what gives every line its
// attribute.
bool readplainattributes(kq_twbtexteditor* doc, int handle, int count)
{
    if (count > MAXLINES || !kq_chunckform_validcount(handle, count, ATTRIBUTESIZE)) return false;
    kq_array_createdebug(&doc->nbattribute, &doc->attribute, ATTRIBUTESIZE, count, __FILE__, __LINE__);
    for (int32_t i = 0; i < count; ++i) {
        kq_filechunck_readint(handle, &kq_texteditor_attributes(doc)[i].color);
        kq_filechunck_readint(handle, &kq_texteditor_attributes(doc)[i].picture);
    }
    doc->attributesize = count * ATTRIBUTESIZE;
    return true;
}

// Files of versions 4437 to 5456 may hold packed lines beside plain attributes: their lines are
// unpacked at once, so that the document never holds the two in different states.
bool readattributes(kq_twbtexteditor* doc, int handle, int end, int version)
{
    if (kq_filechunck_openread(handle, end, "XLIN", 0) < 0) return false;
    bool valid;
    if (version >= VERSION_PACKEDATTRIBUTES) {
        int size = 0, count = 0;
        kq_filechunck_readint(handle, &size);
        kq_filechunck_readint(handle, &count);
        if (doc->pack != 0) {
            // The size is itself read from the file, so it must lie within what is left of the
            // chunk before readstream allocates and reads that many bytes.
            valid = count <= MAXLINES && size >= 0 && size <= kq_filechunck_getremaining(handle) &&
                    kq_chunckform_validpacked(count, ATTRIBUTESIZE, size, doc->pack);
            if (valid && count > 0) {
                doc->attribute = readstream(handle, size);
                doc->nbattribute = count;
                doc->attributesize = size;
            }
        } else {
            valid = readplainattributes(doc, handle, count);
        }
    } else {
        int count = 0;
        kq_filechunck_readint(handle, &count);
        // Has to come before the cells are read: doc->pack describes both streams, so plain cells
        // stored while it is still set would be taken for a packed stream.
        kq_winbox_texteditorcrunch(doc, 0);
        valid = readplainattributes(doc, handle, count);
    }
    kq_filechunck_close(handle);
    return valid;
}


kq_twbtexteditor* readdocument(int handle, int end)
{
    int version = 0, method = 0;
    // Version and method are read and checked before the document exists, so these failures have
    // nothing to free.
    if (!kq_chunckform_readint(handle, end, "VERS", 0, &version)) return nullptr;
    if (!kq_chunckform_readint(handle, end, "PACK", 0, &method)) return nullptr;
    if (version < VERSION_OLDEST || method < 0 || method > 5) return nullptr;
    kq_twbtexteditor* doc = kq_winbox_texteditornew();
    doc->pack = method;
    // The order matters, as readtext may clear doc->pack and readattributes then tests it. With
    // method 3, version 4000 has its lines unpacked by readtext, version 5000 by readattributes,
    // and version 5457 keeps both streams packed.
    const bool complete = readname(doc, handle, end, version) && readtext(doc, handle, end, version) &&
                          readattributes(doc, handle, end, version) &&
                          kq_bitmaplist_loadchunck(handle, end, &doc->nbbitmap, &doc->bitmap);
    if (complete && doc->nbline == 0) doc->pack = 0;
    return complete ? doc : kq_winbox_texteditorfree(doc);
}

}  // namespace

kq_twbtexteditor* kq_winbox_texteditorloadchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "ETXT", start, "kq_winbox_texteditorloadchunck() error: [ETXT] not found!"))
        return nullptr;
    kq_twbtexteditor* doc = readdocument(handle, end);
    // Closed after a failed read too, so that the caller gets its handle back outside the "ETXT"
    // chunk.
    kq_filechunck_close(handle);
    return doc;
}

int kq_winbox_texteditorsavechunck(kq_twbtexteditor* doc, int handle)
{
    kq_filechunck_openwrite(handle, "ETXT");
    if (doc != nullptr) {
        // The version written here selects the branches of the readers, so a change to the layout
        // below needs a matching threshold in readname, readtext or readattributes.
        kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
        kq_chunckform_writeint(handle, "PACK", doc->pack);
        kq_filechunck_openwrite(handle, "NAME");
        kq_filechunck_writepackedstring(handle, doc->name);
        kq_filechunck_close(handle);
        kq_filechunck_openwrite(handle, "TEXT");
        kq_filechunck_writeint(handle, doc->nbline);
        writelines(doc, handle);
        kq_filechunck_close(handle);
        kq_filechunck_openwrite(handle, "XLIN");
        writeattributes(doc, handle);
        kq_filechunck_close(handle);
        // Saving leaves every picture packed with picture method 6.
        kq_bitmaplist_savechunck(handle, doc->nbbitmap, doc->bitmap, KQ_TEXTEDITOR_PICTUREPACK);
    }
    return kq_filechunck_close(handle);
}

kq_twbtexteditor* kq_winbox_texteditorload(const char* filename)
{
    return kq_chunckform_loadfile(filename, kq_winbox_texteditorloadchunck, kq_winbox_texteditornew);
}

void kq_winbox_texteditorsave(kq_twbtexteditor* doc, const char* filename)
{
    if (doc != nullptr) kq_chunckform_savereported(doc, filename, kq_winbox_texteditorsavechunck, "kq_winbox_texteditorsave");
}

kq_twbtexteditor* kq_winbox_texteditorloadtxt(const char* filename)
{
    // Created first, so that a file that is missing, empty or cannot be opened still yields an
    // empty document rather than null.
    kq_twbtexteditor* doc = kq_winbox_texteditornew();
    const int size = kq_file_getsize(filename);
    int handle = -1;
    if (size > 0) kq_file_open(filename, &handle, 1);
    if (handle < 0) return doc;
    auto* bytes = static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(size), __FILE__, __LINE__));
    const int got = kq_file_read(handle, bytes, size);
    kq_file_close(handle);
    // Uses the number of bytes actually read, not the file size, so a short read adds no
    // uninitialised bytes; a failed read counts as 0.
    kq_texteditor_readlines(doc, bytes, got > 0 ? got : 0, true);
    kq_mem_deallocdebug(bytes, __FILE__, __LINE__);
    return doc;
}

void kq_winbox_texteditorsavetxt(kq_twbtexteditor* doc, const char* filename)
{
    if (doc == nullptr) return;
    void* buffer = nullptr;
    int size = 0;
    kq_winbox_texteditorconverttobuffer(doc, &buffer, &size);
    int handle = -1;
    kq_file_saveopen(filename, &handle);
    // The buffer has a line feed after every line: "ab" and "c" give 5 bytes, of which 4 are
    // written. A single empty line gives 1 byte, so the file stays empty.
    if (handle >= 0 && size > 1) kq_file_write(handle, buffer, size - 1);  // no line feed after the last line
    kq_mem_deallocdebug(buffer, __FILE__, __LINE__);
    // The close is attempted only if the open succeeded; a failure of either is reported with the
    // file name.
    if (handle < 0 || kq_file_saveclose(handle, filename, true) != 0)
        kq_chunckform_reportunsaved("kq_winbox_texteditorsavetxt", filename);
}
