// Script tools: the build steps of script programs (sources with their includes, precompiled
// headers, compiling, linking, packing) and the files they share.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_geltools_internal.h"
#include "engine/toolkit/kq_winbox_progress.h"

// The standard precompiled header packed into a one-entry pack, generated at build time. A program
// that carries it links its object; one that does not (its own generator) compiles from no
// declarations.
extern const unsigned char kq_geltools_ghz[] __attribute__((weak));
// Both symbols are weak, so a program linked without them sees null addresses. The address must be
// tested before the value is read, as kq_geltools_loadstandardprecompiledheader does.
extern const int kq_geltools_ghzsize __attribute__((weak));

namespace {

constexpr int GELTOOLS_WARNINGCOLOR = 63488; // red, not counted
// Includes nested deeper than this yield no text, as a file including itself does.
constexpr int GELTOOLS_MAXINCLUDEDEPTH = 64;

// The files being read, from the innermost include out.
struct geltools_includechain {
    // Borrowed, not copied: it points to the caller's name or to the name buffer of the
    // geltools_include call that is still running, so a link is valid only while the reads below
    // it run.
    const char* name;
    const geltools_includechain* parent;
    // 0 for the outermost file, one more for each include inside it.
    int depth;
};

// Names are compared as they are written, so a file reached under a second spelling of its path is
// not recognised here; the depth limit is what ends such a chain.
bool geltools_isreading(const geltools_includechain* chain, const char* name)
{
    for (; chain != nullptr; chain = chain->parent)
        if (kq_str_cmpcase(chain->name, name) == 0) return true;
    return false;
}

// A source text growing in a heap block; it doubles when it grows, so that a long text after a
// large include is not copied once per line.
struct geltools_text {
    // There is no destructor: whoever fills the text must hand the block on or free it, as
    // geltools_readsource does on its way out.
    char* block = nullptr;
    uint32_t capacity = 0;
    // Bytes filled so far. The text carries no terminating zero, so its length has to travel with
    // it.
    uint32_t used = 0;

    void reserve(uint32_t size)
    {
        if (size <= capacity) return;
        // With capacity 100, a need of 101 gives 200 and a need of 500 gives exactly 500. The
        // first reserve starts from 0 and so gets just what it asks for.
        capacity = std::max(size, capacity * 2);
        block = static_cast<char*>(kq_mem_reallocdebug(block, capacity, __FILE__, __LINE__));
    }
    void append(const char* bytes, uint32_t size)
    {
        // Reserving may move the block, so the destination is computed only after it.
        reserve(used + size);
        std::memcpy(block + used, bytes, size);
        used += size;
    }
};

// Declared ahead because reading and including call each other: geltools_readsource calls
// geltools_include for an include line, which reads the named file through geltools_readsource
// again.
char* geltools_readsource(const char* name, int32_t* size, const geltools_includechain* parent);

// An include line: a precompiled header loads into the compiler, a source is read with its own
// includes and appended; anything else warns at once.
void geltools_include(const char* line, geltools_text& text, const geltools_includechain& chain)
{
    char name[KQ_STR_BUFFERSIZE];
    // Field 0 is the word "include" itself, field 1 the file name.
    kq_zad_getfield(name, line, 1);
    kq_geltools_printformat("Including:\"%s\"...", name);
    // A precompiled header goes straight into the compiler and adds nothing to the text; only a
    // name that does not load as one is read as source.
    if (kq_zad_loadprecompiledheader(name)) return;
    int32_t size = 0;
    char* included = geltools_readsource(name, &size, &chain);
    // Null also stands for an empty file, one already being read and one nested too deep, so all
    // of these give this warning. The including file is still read to its end.
    if (included == nullptr) {
        kq_winbox_printcolorconsol("Warning, include file not found!", GELTOOLS_WARNINGCOLOR);
        kq_winbox_showconsol(-1, -1);
        return;
    }
    text.append(included, static_cast<uint32_t>(size));
    kq_mem_deallocdebug(included, __FILE__, __LINE__);
}

// A file already being read in the chain, or one nested too deep, yields no text: without this a
// file including itself would recurse without end.
char* geltools_readsource(const char* name, int32_t* size, const geltools_includechain* parent)
{
    *size = 0;
    // Depths 0 to 64 are read and 65 is refused, so a chain holds at most 65 files at once.
    const int depth = parent != nullptr ? parent->depth + 1 : 0;
    if (depth > GELTOOLS_MAXINCLUDEDEPTH || geltools_isreading(parent, name)) return nullptr;
    const int filesize = kq_file_getsize(name);
    if (filesize <= 0) return nullptr;
    // Installed before the open, so that the lines are read from the copy in memory. It lasts
    // until this function returns, which covers the nested includes too.
    kq_geltoolsmemoryfile copy(name);
    int handle = -1;
    kq_file_open(name, &handle, 1);
    if (handle < 0) return nullptr;
    const geltools_includechain chain{name, parent, depth};
    geltools_text text;
    // The three bytes "a\nb" become the four bytes "a\nb\n". Included texts come on top of this
    // and make the block grow.
    text.reserve(static_cast<uint32_t>(filesize) + 1); // a last line without its line feed gains one
    char line[KQ_STR_BUFFERSIZE];
    char word[KQ_STR_BUFFERSIZE];
    int32_t position = 0;
    while (kq_geltools_readline(handle, filesize, line, &position) == 0) {
        text.append(line, static_cast<uint32_t>(std::strlen(line)));
        text.append("\n", 1);
        // The include line stays in the text and the included text follows it, ahead of the next
        // line of this file.
        if (kq_zad_getfield(word, line, 0) >= 0 && kq_str_cmpcase(word, "include") == 0) geltools_include(line, text, chain);
    }
    kq_file_close(handle);
    // Nothing read gives no block: handing out a freed block would leave the caller a dangling one.
    if (text.used == 0) {
        kq_mem_deallocdebug(text.block, __FILE__, __LINE__);
        return nullptr;
    }
    *size = static_cast<int32_t>(text.used);
    // Cuts the block down to the bytes used and gives it to the caller, who frees it.
    return static_cast<char*>(kq_mem_reallocdebug(text.block, text.used, __FILE__, __LINE__));
}

// The pointer is cleared along with the size, because kq_geltools_includegel reallocates from it
// and the build steps take size 0 to mean that nothing is waiting.
void geltools_freepending()
{
    kq_mem_deallocdebug(ptr_tgeltools->pending, __FILE__, __LINE__);
    ptr_tgeltools->pending = nullptr;
    ptr_tgeltools->pendingsize = 0;
}

bool geltools_usesstandardheader() { return (ptr_tgeltools->flags & KQ_GELTOOLS_NOSTANDARDHEADER) == 0; }

// The standard header, then the source file compiled and finished; every binding is installed in
// the program. Null after a compile error.
kq_tgel* geltools_compilefile(const char* name)
{
    // Loaded first, since the source may use the header's declarations.
    kq_geltools_loadstandardprecompiledheader();
    // The result is not looked at here: an error shows in the null program that finishing returns.
    kq_zad_precompile(kq_winbox_texteditorloadtxt(name));
    kq_tgel* program = kq_zad_finishprecompilation();
    kq_geltools_ginstall(program);
    return program;
}

// The pending source as a text document, read as a source file is.
kq_twbtexteditor* geltools_pendingdocument()
{
    // The memory file goes away on return, so the document has to be loaded within this function.
    kq_geltoolsmemoryfile file(ptr_tgeltools->pending, static_cast<int>(ptr_tgeltools->pendingsize));
    return kq_winbox_texteditorloadtxt(file.name());
}

// One formatted line, cut to the line buffer, handed to a printer.
template <class Printer> void geltools_vprint(Printer print, const char* format, va_list arguments)
{
    char line[KQ_STR_BUFFERSIZE];
    // Output that does not fit is cut, and the line still ends in a zero.
    std::vsnprintf(line, sizeof line, format, arguments);
    print(line);
}

} // namespace

void kq_geltools_printformat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    geltools_vprint(kq_geltools_print, format, arguments);
    va_end(arguments);
}

void kq_geltools_printconsolformat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    geltools_vprint(kq_winbox_printconsol, format, arguments);
    va_end(arguments);
}

// All or nothing: the size is set only once every byte has been read, so a null result always
// comes with size 0.
uint8_t* kq_geltools_readfile(const char* name, int* size)
{
    *size = 0;
    const int filesize = kq_file_getsize(name);
    if (filesize <= 0) return nullptr;
    int handle = -1;
    kq_file_open(name, &handle, 1);
    if (handle < 0) return nullptr;
    auto* bytes = static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(filesize), __FILE__, __LINE__));
    const int got = kq_file_read(handle, bytes, filesize);
    kq_file_close(handle);
    // A short read counts as a failure, and the partly filled block is freed rather than handed
    // out.
    if (got != filesize) {
        kq_mem_deallocdebug(bytes, __FILE__, __LINE__);
        return nullptr;
    }
    *size = filesize;
    return bytes;
}

namespace {

// Looks only for the chunk that marks a compiled program and closes it again; what the chunk holds
// is not examined.
bool geltools_isprogram(const char* name)
{
    return kq_chunckform_readfile(name, [](int handle, int size) {
        if (kq_filechunck_openread(handle, size, "GELX", 0) < 0) return false;
        kq_filechunck_close(handle);
        return true;
    });
}

// Finds out by unpacking the whole file and throwing the result away, so the test costs as much as
// a real load.
bool geltools_ispacked(const char* name)
{
    void* unpacked = nullptr;
    int size = 0;
    kq_packfile_load(name, nullptr, &unpacked, &size);
    kq_mem_deallocdebug(unpacked, __FILE__, __LINE__);
    return unpacked != nullptr;
}

// Reads the bytes first, then lets the check open the file again by name. A file that fails the
// check has its block freed and its size put back to 0, so callers see the same result as for a
// missing file.
uint8_t* geltools_readchecked(const char* name, int* size, bool (*holds)(const char*))
{
    uint8_t* bytes = kq_geltools_readfile(name, size);
    if (bytes == nullptr || holds(name)) return bytes;
    kq_mem_deallocdebug(bytes, __FILE__, __LINE__);
    *size = 0;
    return nullptr;
}

} // namespace

uint8_t* kq_geltools_readprogram(const char* name, int* size)
{
    return geltools_readchecked(name, size, geltools_isprogram);
}

uint8_t* kq_geltools_readpacked(const char* name, int* size)
{
    return geltools_readchecked(name, size, geltools_ispacked);
}

kq_geltoolsmemoryfile::kq_geltoolsmemoryfile(const void* data, int size)
{
    kq_sys_getfiletmp(name_);
    // Installed under the fresh temporary name, then found again by that name to learn its id.
    kq_filememory_directinstall(name_, data, size);
    adopt(true);
}

kq_geltoolsmemoryfile::kq_geltoolsmemoryfile(const char* name)
{
    kq_str_copy(name_, name);
    const kq_tfilememory* before = kq_filememory_findnewest(name_);
    // Remembers the newest memory file already under this name, so that the install can be told
    // apart from it. If the newest id is 7 before and 8 after, 8 is owned; if it is still 7,
    // nothing is owned.
    const int32_t beforeid = before != nullptr ? before->id : -1;
    kq_filememory_install(name_);
    const kq_tfilememory* after = kq_filememory_findnewest(name_);
    adopt(after != nullptr && after->id != beforeid);
}

// Takes the newest memory file of this name as the owned one, or sets -1 when none was made.
void kq_geltoolsmemoryfile::adopt(bool made)
{
    const kq_tfilememory* memory = made ? kq_filememory_findnewest(name_) : nullptr;
    id_ = memory != nullptr ? memory->id : -1;
}

kq_geltoolsmemoryfile::~kq_geltoolsmemoryfile()
{
    // Looked up by id, because another memory file may carry the same name by now. One that is
    // already gone is simply not found.
    if (kq_tfilememory* memory = kq_filememory_find(id_)) kq_filememory_remove(memory);
}

// Reads the line at *position and moves *position past it: 0 for a line, even an empty one, -1 at
// the end or on a failed read. For "ab\r\ncd" with end 6 the calls give "ab" (position 4), "cd"
// (position 6), then -1.
int kq_geltools_readline(int handle, int end, char* text, int* position)
{
    text[0] = 0;
    if (*position >= end) return -1;
    kq_file_seek(handle, *position, 0);
    int length = 0;
    // Counts the bytes read, carriage returns included, so text needs room for KQ_STR_MAXLENGTH
    // characters and the zero. The rest of a longer line comes with the next call.
    for (int count = 0; *position < end && count < KQ_STR_MAXLENGTH; ++count) {
        uint8_t byte = 0;
        if (kq_file_read(handle, &byte, 1) != 1) {
            text[0] = 0;
            return -1;
        }
        ++*position;
        if (byte == '\n') break;
        if (byte != '\r') text[length++] = static_cast<char>(byte);
    }
    text[length] = 0;
    return 0;
}

// The block is returned both in *text and as the result, and the caller frees it. With no parent
// the file starts a chain of its own at depth 0.
char* kq_geltools_readgel(const char* name, int32_t* size, char** text)
{
    *text = geltools_readsource(name, size, nullptr);
    return *text;
}

// Adds a source to the pending text. Calls build up one text in call order until
// kq_geltools_precompilegph or kq_geltools_compilegel uses it and frees it.
void kq_geltools_includegel(const char* name)
{
    kq_geltools_printformat("Including:\"%s\"...", name);
    if (kq_file_getsize(name) <= 0) return;
    int32_t size = 0;
    char* text = nullptr;
    if (kq_geltools_readgel(name, &size, &text) == nullptr) return;
    const uint32_t pending = ptr_tgeltools->pendingsize;
    // With 100 bytes pending and 40 new ones the block grows to 140, and the new text is copied in
    // at offset 100.
    ptr_tgeltools->pending = static_cast<char*>(kq_mem_reallocdebug(ptr_tgeltools->pending, pending + static_cast<uint32_t>(size), __FILE__, __LINE__));
    std::memcpy(ptr_tgeltools->pending + pending, text, static_cast<size_t>(size));
    ptr_tgeltools->pendingsize = pending + static_cast<uint32_t>(size);
    kq_mem_deallocdebug(text, __FILE__, __LINE__);
}

// A missing or empty file returns 0 without counting an error; a file that exists but does not
// load counts one.
int kq_geltools_includegph(const char* name)
{
    kq_geltools_printformat("Including:\"%s\"...", name);
    if (kq_file_getsize(name) <= 0) return 0;
    if (int loaded = kq_zad_loadprecompiledheader(name)) return loaded;
    kq_geltools_printformat("Error when loading precompiled header:\"%s\"", name);
    kq_geltools_adderror();
    return 0;
}

void kq_geltools_loadstandardprecompiledheader()
{
    if (&kq_geltools_ghzsize == nullptr || kq_geltools_ghzsize <= 0) return;
    void* unpacked = nullptr;
    int size = 0;
    {
        // This scope removes the packed memory file as soon as its content is unpacked, before the
        // header gets a memory file of its own.
        kq_geltoolsmemoryfile packed(kq_geltools_ghz, kq_geltools_ghzsize);
        kq_packfile_load(packed.name(), nullptr, &unpacked, &size);
    }
    if (unpacked == nullptr) return;
    // The memory file holds its own copy, so the unpacked block can be freed before the header is
    // loaded.
    kq_geltoolsmemoryfile header(unpacked, size);
    kq_mem_deallocdebug(unpacked, __FILE__, __LINE__);
    kq_zad_loadprecompiledheader(header.name());
}

void kq_geltools_precompilegph(const char* name)
{
    if (ptr_tgeltools->pendingsize == 0) {
        kq_geltools_print("Warning: Nothing to precompile.");
        kq_geltools_adderror();
        return;
    }
    kq_geltools_printformat("Precompiling %s...", name);
    if (geltools_usesstandardheader()) kq_geltools_loadstandardprecompiledheader();
    if (!kq_zad_precompile(geltools_pendingdocument())) {
        kq_geltools_print("Error found when precompiling.");
        kq_geltools_adderror();
    }
    // Saved even after an error, so that what did compile can be looked at.
    if (!kq_zad_saveprecompiledheader(name)) {
        kq_geltools_print("Error found when saving precompiled header.");
        kq_geltools_adderror();
    }
    // Finishing runs even after an error, to end the precompilation begun above. The saved header
    // is the product here, so the program is freed at once.
    if (kq_tgel* program = kq_zad_finishprecompilation()) {
        kq_zad_free(program);
    } else {
        kq_geltools_print("Error found when finishing precompilation.");
        kq_geltools_adderror();
    }
    geltools_freepending();
}

void kq_geltools_compilegel(const char* name)
{
    if (ptr_tgeltools->pendingsize == 0) {
        kq_geltools_print("Warning: Nothing to compile.");
        kq_geltools_adderror();
        return;
    }
    kq_geltools_print("Compiling...");
    kq_tgel* program = nullptr;
    {
        // The compiler reads its source by file name, so the pending text is put in a memory file
        // that lives until compiling is over.
        kq_geltoolsmemoryfile source(ptr_tgeltools->pending, static_cast<int>(ptr_tgeltools->pendingsize));
        if (geltools_usesstandardheader())
            program = geltools_compilefile(source.name());
        else
            program = kq_zad_compile(source.name());
    }
    if (program != nullptr) {
        kq_geltools_printformat("Saving executable:\"%s\"...", name);
        if (kq_zad_save(program, name) != 0) kq_geltools_reportunsaved("kq_geltools_compilegel", name);
        // The program was needed only for saving, and is freed whether or not the save worked.
        kq_zad_free(program);
    } else {
        kq_geltools_adderror(); // the compiler printed its own messages
    }
    geltools_freepending();
}

kq_tgel* kq_geltools_compile(const char* name)
{
    if (kq_file_getsize(name) <= 0) return nullptr;
    return geltools_compilefile(name);
}

// A "zad" extension means source, which is compiled here; anything else is loaded as a compiled
// program. Compiling installs the bindings itself, so only the loaded program needs it done below.
kq_tgel* kq_geltools_loadgel(const char* name)
{
    char extension[KQ_STR_BUFFERSIZE];
    kq_str_getfileextension(extension, name);
    if (kq_str_cmpcase(extension, "zad") == 0) return kq_geltools_compile(name);
    kq_tgel* program = kq_zad_load(name);
    kq_geltools_ginstall(program);
    return program;
}

// Linking means appending the bytes of source to the end of destination; source stays as it is.
void kq_geltools_linkgex(const char* destination, const char* source)
{
    kq_geltools_printformat("Linking:\"%s\" with \"%s\"...", destination, source);
    if (kq_file_getsize(source) <= 0) {
        kq_geltools_print("Warning, file not found!");
        return;
    }
    if (kq_file_append(source, destination) != 0) kq_geltools_reportunsaved("kq_geltools_linkgex", destination);
}

void kq_geltools_printgexmemory(const char* name)
{
    kq_winbox_printconsol("Calculating gex memory...");
    // Memory use and class count are taken before the load, so that the differences afterwards
    // belong to this file alone.
    const uint32_t usedbefore = kq_lowmem_getused();
    const int nbbefore = kq_zad_getnbclass();
    kq_winbox_printconsol("Loading gex...");
    kq_zad_load(name);
    const uint32_t size = kq_lowmem_getused() - usedbefore;
    // Goes from the last class down, so that freeing one does not disturb the indices still to be
    // visited. With 12 classes before and 15 after, it frees 14, 13 and 12.
    for (int n = kq_zad_getnbclass() - 1; n >= nbbefore; --n) {
        kq_tgel* loaded = kq_zad_getindexedclass(n);
        kq_geltools_printconsolformat("Freeing class %s...", kq_zad_getclassname(loaded));
        kq_zad_free(loaded);
    }
    kq_geltools_printconsolformat("Gex total memory size:%u", size);
}

// Returns -1 only when the source cannot be read. A failed save is reported and counted, and the
// result is still 0.
int kq_geltools_packgez(const char* destination, const char* source)
{
    int size = 0;
    uint8_t* bytes = kq_geltools_readfile(source, &size);
    if (bytes == nullptr) return -1;
    kq_geltools_printformat("Packing:\"%s\" to \"%s\"...", source, destination);
    const int method = kq_sys_getdebugmode() ? 2 : kq_sys_getpack();
    // Cleared so that the test after the save sees only errors of this save.
    kq_file_error = 0;
    kq_packfile_save(destination, source, bytes, method, size);
    if (kq_file_error != 0 || kq_file_getsize(destination) <= 0) kq_geltools_reportunsaved("kq_geltools_packgez", destination);
    kq_mem_deallocdebug(bytes, __FILE__, __LINE__);
    return 0;
}

void kq_geltools_killfile(const char* name)
{
    kq_geltools_printformat("Deleting file:\"%s\"...", name);
    kq_file_kill(name);
}
