// The desktop's script and pack tools: each a short chain of standard dialogs around one service.
#include "engine/editor/kq_kestrune_tools.h"

#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_packfile.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/script/kq_zad.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

constexpr char kestrune_toolsource[] = "kq_kestrune_tools";
constexpr const char KESTRUNE_SCRIPTFILTER[] = "zad,gex,gez";
constexpr int KESTRUNE_PATHSIZE = KQ_STR_BUFFERSIZE;
constexpr int KESTRUNE_NBCRUNCH = 6;

struct toolpath {
    char text[KESTRUNE_PATHSIZE] = {};
    bool empty() const { return text[0] == 0; }
};

// The selector's choice; empty when it was cancelled.
toolpath tools_choose(const char* title, const char* filter)
{
    toolpath path;
    kq_winbox_fileselect(title, filter, path.text, -1, -1);
    return path;
}

// A chosen script, empty when the choice was cancelled or the file is empty or missing.
toolpath tools_choosescript()
{
    toolpath path = tools_choose("Load Zad", KESTRUNE_SCRIPTFILTER);
    if (!path.empty() && kq_file_getsize(path.text) <= 0) path.text[0] = 0;
    return path;
}

// The crunch level chosen for packing, -1 when none was.
int tools_choosecrunch()
{
    char text[] = "Crunch level 0";
    for (int method = 0; method < KESTRUNE_NBCRUNCH; ++method) {
        text[sizeof text - 2] = static_cast<char>('0' + method);
        kq_winbox_addselect(method, text, 0);
    }
    return kq_winbox_select("Select crunch level", nullptr, nullptr, -1, -1, 1);
}

// The whole file in a new block, null when it is empty or could not be read whole (a short read
// must not pack bytes that were never read).
void* tools_readwhole(const char* name, int size)
{
    void* bytes = kq_mem_allocdebug(static_cast<uint32_t>(size), kestrune_toolsource, __LINE__);
    int handle = -1;
    kq_file_open(name, &handle, 1);
    const bool whole = handle >= 0 && kq_file_read(handle, bytes, size) == size;
    if (handle >= 0) kq_file_close(handle);
    if (whole) return bytes;
    kq_mem_deallocdebug(bytes, kestrune_toolsource, __LINE__);
    return nullptr;
}

// The bytes replace the named file whole; a failed write keeps the old file and says so.
void tools_savewhole(const char* name, const void* bytes, int size)
{
    int handle = -1;
    kq_file_saveopen(name, &handle);
    const bool written = handle >= 0 && kq_file_write(handle, bytes, size) == size;
    if (handle < 0 || kq_file_saveclose(handle, name, written) != 0)
        kq_chunckform_reportunsaved("kq_kestrune_unpackfile", name);
}

} // namespace

kq_tgel* kq_kestrune_loadgel()
{
    const toolpath path = tools_choosescript();
    if (path.empty()) return nullptr;
    kq_tgel* program = kq_geltools_loadgel(path.text);
    // A source that did not compile, or a program file that did not load: the console window shows
    // why, the compiler's errors above the line naming the file.
    if (program == nullptr) kq_winbox_showunloaded("Script", path.text);
    return program;
}

int kq_kestrune_pluginload()
{
    kq_kestrune_insertplugin(kq_kestrune_loadgel());
    return 0;
}

void kq_kestrune_rungel(const char* label, int32_t* intvalue, float* floatvalue, void** voidvalue)
{
    const toolpath path = tools_choosescript();
    if (path.empty()) return;
    kq_tgel* program = kq_geltools_loadgel(path.text);
    if (program == nullptr) {
        kq_winbox_printconsol("Errors found!");
        kq_winbox_showunloaded("Script", path.text);
        return;
    }
    // A missing label gives an index the script machine refuses: nothing runs, the results still
    // come back.
    kq_zad_execute(program, kq_zad_getlabeladress(program, label), intvalue ? *intvalue : 0,
                   floatvalue ? *floatvalue : 0.0f, reinterpret_cast<kq_ptrint>(voidvalue ? *voidvalue : nullptr));
    if (intvalue) *intvalue = kq_zad_getvariabledresult();
    if (floatvalue) *floatvalue = kq_zad_getvariablefresult();
    if (voidvalue) *voidvalue = kq_zad_getvariablearesult();
    kq_zad_freelink(program);
    kq_winbox_printconsol("Operations done.");
    kq_winbox_consol(-1, -1);
}

void kq_kestrune_extractfilevirtual()
{
    const toolpath pack = tools_choose("Select resource", "dsk,dat,*");
    if (pack.empty()) return;
    int handle = -1;
    kq_file_open(pack.text, &handle, 1);
    kq_file_close(handle);
    if (kq_file_error != 0) return;
    if (kq_filevirtual_extract(pack.text) < 0) kq_winbox_showunloaded("Resource", pack.text);
}

int kq_kestrune_attachfilevirtual()
{
    const toolpath pack = tools_choose("Select ressource", "dsk,dat");
    if (pack.empty()) return 0;
    const toolpath target = tools_choose("Select target", "*");
    if (target.empty()) return 0;
    // A target that could not be written stays as it was; the console says so.
    if (kq_filevirtual_attach(pack.text, target.text) != 0) {
        kq_chunckform_reportunsaved("kq_kestrune_attachfilevirtual", target.text);
        kq_winbox_consol(-1, -1);
    }
    return 1;
}

void kq_kestrune_packfile()
{
    const toolpath source = tools_choose("Select file to pack", "*");
    if (source.empty()) return;
    const toolpath target = tools_choose("Select target pack", "pak");
    if (target.empty()) return;
    const int method = tools_choosecrunch();
    if (method == -1) return;
    const int size = kq_file_getsize(source.text);
    if (size <= 0) return;
    void* bytes = tools_readwhole(source.text, size);
    if (bytes == nullptr) return;
    kq_packfile_save(target.text, source.text, bytes, method, size);
    kq_mem_deallocdebug(bytes, kestrune_toolsource, __LINE__);
}

void kq_kestrune_unpackfile()
{
    const toolpath pack = tools_choose("Select pack source", "pak");
    if (pack.empty()) return;
    char name[KQ_PACKFILE_NAMESIZE + 1] = {};
    void* bytes = nullptr;
    int size = 0;
    kq_packfile_load(pack.text, name, &bytes, &size);
    if (bytes == nullptr) {
        kq_winbox_showunloaded("Pack", pack.text);
        return;
    }
    // The stored name comes from the file: one that is empty, absolute or climbs out of the
    // current folder writes nothing, and nothing is deleted before the new bytes are complete.
    if (kq_filevirtual_issafename(name)) tools_savewhole(name, bytes, size);
    kq_mem_deallocdebug(bytes, kestrune_toolsource, __LINE__);
}
