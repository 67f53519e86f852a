// The build of a level's packed script from the project's script modules: autosaved texts refreshed,
// the dependency rule over "include" lines, the project's precompiled header, the modules of the
// level compiled or linked, the link output packed into the level.
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/editor/kq_baseed_basic.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_texteditor.h"
#include "engine/level/kq_base.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_geltools_internal.h"

namespace {

// The packed script is packed with this method whatever the engine's current one.
constexpr int BASEED_GEZPACK = 5;

int baseed_findbasic(const char* name)
{
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i)
        if (kq_str_cmpcase(kq_baseed_basicname(ptr_tbaseed.basic[i]), name) == 0) return i;
    return -1;
}

bool baseed_anyheaderchanged()
{
    constexpr uint32_t both = KQ_BASEED_BASICPRECOMPILEDHEADER | KQ_BASEED_BASICRECOMPILE;
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i)
        if ((ptr_tbaseed.basic[i].flags & both) == both) return true;
    return false;
}

// The names of the modules the text includes, in line order.
std::vector<std::string> baseed_includes(kq_twbtexteditor* text)
{
    std::vector<std::string> names;
    const bool packed = text != nullptr && text->pack != 0;
    const int count = kq_winbox_texteditorgetnbline(text);
    for (int line = 0; line < count; ++line) {
        char* at = nullptr;
        kq_winbox_texteditorgetline(text, &at, nullptr, nullptr, line);
        char word[KQ_STR_BUFFERSIZE], name[KQ_STR_BUFFERSIZE];
        if (at != nullptr && kq_zad_getfield(word, at, 0) >= 0 && kq_str_cmpcase(word, "include") == 0 &&
            kq_zad_getfield(name, at, 1) >= 0)
            names.emplace_back(name);
    }
    if (packed) kq_winbox_texteditorcrunch(text, KQ_BASEED_BASICPACK); // reading the lines unpacked it
    return names;
}

// The rule for one module. A module already met in this call answers its flag as it stands, so
// that "include" lines that come round end.
bool baseed_dependency(int n, std::vector<bool>& visited)
{
    kq_tbaseedbasic& basic = ptr_tbaseed.basic[n];
    if (visited[n]) return (basic.flags & KQ_BASEED_BASICRECOMPILE) != 0;
    visited[n] = true;
    if (baseed_anyheaderchanged()) basic.flags |= KQ_BASEED_BASICRECOMPILE;
    for (const std::string& name : baseed_includes(basic.text)) {
        const int included = baseed_findbasic(name.c_str());
        if (included >= 0 && baseed_dependency(included, visited)) basic.flags |= KQ_BASEED_BASICRECOMPILE;
    }
    return (basic.flags & KQ_BASEED_BASICRECOMPILE) != 0;
}

bool baseed_takespart(const kq_tbaseedbasic& basic, kq_tbase* base)
{
    return basic.level[0] == 0 || (base != nullptr && kq_str_cmpcase(basic.level, kq_base_getname(base)) == 0);
}

bool baseed_errors() { return kq_geltools_getnberrorfound() != 0; }

// The build's files named like the modules, so that "include" lines and the script tools find every
// module by its name; only these very files are removed at the end.
class baseed_modulefiles {
public:
    void add(const char* name, const void* data, int size)
    {
        kq_filememory_directinstall(name, data, size);
        ids_.push_back(kq_filememory_findnewest(name)->id);
    }
    ~baseed_modulefiles()
    {
        for (int32_t id : ids_)
            if (kq_tfilememory* memory = kq_filememory_find(id)) kq_filememory_remove(memory);
    }

private:
    std::vector<int32_t> ids_;
};

void baseed_installmodules(baseed_modulefiles& files)
{
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i) {
        kq_tbaseedbasic& basic = ptr_tbaseed.basic[i];
        kq_baseed_compilebasicdependency(kq_baseed_basicname(basic));
        void* buffer = nullptr;
        int size = 0;
        kq_winbox_texteditorconverttobuffer(basic.text, &buffer, &size);
        kq_winbox_texteditorcrunch(basic.text, KQ_BASEED_BASICPACK);
        files.add(kq_baseed_basicname(basic), buffer, size);
        kq_mem_deallocdebug(buffer, __FILE__, __LINE__);
    }
}

// A copy of the file's bytes as an owned block; null and 0 for an empty file.
void baseed_takefile(const char* name, uint32_t* size, void** data)
{
    int read = 0;
    *data = kq_geltools_readfile(name, &read);
    *size = static_cast<uint32_t>(read);
}

// Precompiles the header modules into the header file when one of them changed (or there is no
// header yet), else writes the stored header there.
void baseed_precompileheader(const char* header)
{
    kq_geltools_print("");
    kq_geltools_print("Precompiling headers...");
    kq_geltools_setflag(0);
    bool due = false;
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i) {
        const kq_tbaseedbasic& basic = ptr_tbaseed.basic[i];
        if ((basic.flags & KQ_BASEED_BASICPRECOMPILEDHEADER) == 0) continue;
        if (ptr_tbaseed.precompiledheadersize > 0 && (basic.flags & KQ_BASEED_BASICRECOMPILE) == 0) continue;
        kq_geltools_includegel(kq_baseed_basicname(basic));
        due = true;
    }
    if (due) {
        kq_mem_deallocdebug(ptr_tbaseed.precompiledheader, __FILE__, __LINE__);
        kq_geltools_precompilegph(header);
        baseed_takefile(header, &ptr_tbaseed.precompiledheadersize, &ptr_tbaseed.precompiledheader);
    } else if (ptr_tbaseed.precompiledheadersize > 0) {
        int handle = -1;
        kq_file_open(header, &handle, 0);
        kq_file_write(handle, ptr_tbaseed.precompiledheader, static_cast<int>(ptr_tbaseed.precompiledheadersize));
        kq_file_close(handle);
    }
    if (baseed_errors()) return;
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i)
        if ((ptr_tbaseed.basic[i].flags & KQ_BASEED_BASICPRECOMPILEDHEADER) != 0)
            ptr_tbaseed.basic[i].flags &= ~KQ_BASEED_BASICRECOMPILE;
}

// Compiles the module and appends its new object to the link output; false after an error.
bool baseed_compilemodule(kq_tbaseedbasic& basic, const char* header, bool withheader, const char* link)
{
    if (withheader) {
        kq_geltools_loadstandardprecompiledheader();
        kq_geltools_includegph(header);
    }
    kq_geltools_includegel(kq_baseed_basicname(basic));
    if (baseed_errors()) return false;
    const kq_geltoolsmemoryfile object(nullptr, 0);
    kq_geltools_compilegel(object.name());
    if (baseed_errors()) return false;
    basic.flags &= ~KQ_BASEED_BASICRECOMPILE;
    kq_geltools_linkgex(link, object.name());
    kq_mem_deallocdebug(basic.object, __FILE__, __LINE__);
    baseed_takefile(object.name(), &basic.objectsize, &basic.object);
    return true;
}

// A compiled program file is one or more whole "GELX" chunks and nothing else. The level's loader
// stops quietly at the first byte that starts no such chunk, so an object of other bytes would drop
// every class linked after it without a word.
bool baseed_isprogram(const void* object, uint32_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(object);
    uint32_t at = 0;
    while (at < size) {
        if (size - at < KQ_FILECHUNCK_HEADERSIZE || std::memcmp(bytes + at, "GELX", 4) != 0) return false;
        const uint32_t length = kq_le_get32(bytes + at + 4);
        if (length < KQ_FILECHUNCK_HEADERSIZE || length > size - at) return false;
        at += length;
    }
    return size > 0;
}

// Appends the module's object to the link output; an object that is no compiled program is refused
// as an error of the build.
void baseed_linkmodule(const kq_tbaseedbasic& basic, const char* link)
{
    if (!baseed_isprogram(basic.object, basic.objectsize)) {
        kq_geltools_printformat("Error, object of \"%s\" is not a compiled program!", kq_baseed_basicname(basic));
        kq_geltools_adderror();
        return;
    }
    const kq_geltoolsmemoryfile object(basic.object, static_cast<int>(basic.objectsize));
    kq_geltools_linkgex(link, object.name());
}

bool baseed_mustcompile(const kq_tbaseedbasic& basic)
{
    return (basic.flags & KQ_BASEED_BASICCOMPILE) != 0 && basic.gexname[0] == 0 &&
           ((basic.flags & KQ_BASEED_BASICRECOMPILE) != 0 || basic.object == nullptr);
}

void baseed_compilemodules(kq_tbase* base, const char* header, const char* link)
{
    const bool withheader = kq_file_getsize(header) > 0;
    kq_geltools_print("");
    kq_geltools_print("Compiling basic...");
    kq_geltools_setflag(withheader ? KQ_GELTOOLS_NOSTANDARDHEADER : 0);
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i) {
        kq_tbaseedbasic& basic = ptr_tbaseed.basic[i];
        if (!baseed_takespart(basic, base)) continue;
        if (baseed_mustcompile(basic)) {
            if (!baseed_compilemodule(basic, header, withheader, link)) return;
        } else if (basic.object != nullptr) {
            baseed_linkmodule(basic, link);
            if (baseed_errors()) return;
        }
    }
}

// The link output packed into the level, its old packed script freed.
void baseed_storepacked(kq_tbase* base, const char* link)
{
    const kq_geltoolsmemoryfile packed(nullptr, 0);
    const int method = kq_sys_getpack();
    kq_sys_setpack(BASEED_GEZPACK);
    // The script tools refuse an empty source; a level without modules still gets its empty pack.
    if (kq_geltools_packgez(packed.name(), link) != 0) kq_packfile_save(packed.name(), link, "", BASEED_GEZPACK, 0);
    kq_sys_setpack(method);
    if (base == nullptr) return;
    int32_t oldsize = 0;
    void* old = nullptr;
    kq_base_getgez(base, &oldsize, &old);
    if (oldsize != 0) kq_mem_deallocdebug(old, __FILE__, __LINE__);
    uint32_t size = 0;
    void* data = nullptr;
    baseed_takefile(packed.name(), &size, &data);
    kq_base_setgez(base, static_cast<int>(size), data);
}

} // namespace

int kq_baseed_compilebasicdependency(const char* name)
{
    const int n = baseed_findbasic(name);
    if (n < 0) return 0;
    std::vector<bool> visited(static_cast<size_t>(ptr_tbaseed.nbbasic), false);
    return baseed_dependency(n, visited) ? 1 : 0;
}

void kq_baseed_compilebasic(kq_tbase* base)
{
    kq_geltools_print("");
    kq_geltools_print("Importing autosave basic...");
    if (ptr_tbaseed.workingdirectory[0] != 0) kq_file_setcurrentdirectory(ptr_tbaseed.workingdirectory);
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i)
        if ((ptr_tbaseed.basic[i].flags & KQ_BASEED_BASICAUTOSAVE) != 0)
            kq_baseed_basicimportwith(ptr_tbaseed.basic[i], kq_geltools_print);
    const kq_geltoolsmemoryfile header(nullptr, 0);
    const kq_geltoolsmemoryfile link(nullptr, 0);
    {
        baseed_modulefiles modules;
        baseed_installmodules(modules);
        baseed_precompileheader(header.name());
        if (!baseed_errors()) baseed_compilemodules(base, header.name(), link.name());
    }
    if (baseed_errors()) {
        kq_geltools_print("Errors found.");
        return;
    }
    baseed_storepacked(base, link.name());
    // Only the modules built for this level are up to date: another level's keep their flag.
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i)
        if (baseed_takespart(ptr_tbaseed.basic[i], base)) ptr_tbaseed.basic[i].flags &= ~KQ_BASEED_BASICRECOMPILE;
    kq_geltools_print("Operations done.");
}

void kq_baseed_recompileallbasic(kq_tbase* base)
{
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i) ptr_tbaseed.basic[i].flags |= KQ_BASEED_BASICRECOMPILE;
    kq_baseed_compilebasic(base);
}
