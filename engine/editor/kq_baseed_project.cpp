// The project file: one "PRJT" chunk holding the project field, the precompiled script header, the
// script modules and the field and graph lists. Loading, saving, closing and freeing the project, and
// the desktop's interactive load and save of the project with its level.
//
// The reader trusts no stored count or size: a list's count must fit the bytes of its chunk, a packed
// header the unpacked bound of its bytes, a compiled program its chunk; a list entry whose chunk is
// missing or damaged is left out, so that the lists never hold null.
#include <string>

#include "engine/assettools/kq_wbuilder.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/editor/kq_baseed_projectlist.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_file.h"

namespace {

// Files without "VERS" come from this version; names are packed strings from PROJECT_PACKEDNAMES on.
constexpr int PROJECT_OLDESTVERSION = 5888;
constexpr int PROJECT_PACKEDNAMES = 6227;
constexpr int PROJECT_MAXMETHOD = 5;
// Modules are saved with this compression option.
constexpr int PROJECT_MODULEPACK = 2;
// A list's entries follow its int count.
constexpr int PROJECT_FIRSTENTRY = 4;
// "PCHD" holds the unpacked size before the packed bytes.
constexpr int PROJECT_HEADERBYTES = KQ_FILECHUNCK_HEADERSIZE + 4;
// A module is seven chunks, each at least a header.
constexpr int PROJECT_MODULEBYTES = 7 * KQ_FILECHUNCK_HEADERSIZE;
constexpr char PROJECT_FILTER[] = "prj";
constexpr char PROJECT_AUTOCONFIG[] = "autoloadconfig";

struct project_reader {
    int handle;
    int end;     // the file's size
    int version;
    int method;  // of the precompiled header
};

// ---- Reading ----------------------------------------------------------------------------------------

void project_damaged(const char* tag)
{
    const std::string line = std::string("kq_baseed_loadproject() error: [") + tag + "] damaged!";
    kq_winbox_printcolorconsol(line.c_str(), KQ_CHUNCKFORM_ERRORCOLOR);
}

// Reads the count of the open list chunk: false, with a line naming the chunk, when that many
// entries of recordbytes each cannot fit the bytes left.
bool project_readcount(int handle, const char* tag, int recordbytes, int* count)
{
    kq_filechunck_readint(handle, count);
    if (kq_chunckform_validcount(handle, *count, recordbytes)) return true;
    project_damaged(tag);
    return false;
}

void project_readfield(const project_reader& r)
{
    if (kq_filechunck_openread(r.handle, r.end, "MFLD", 0) < 0) return;
    ptr_tbaseed.projectfield = kq_field_loadchunck(r.handle, r.end, 0);
    kq_filechunck_close(r.handle);
}

// The header is kept only when its unpacked size is within what its bytes can unpack to with a known
// method, and they unpack whole.
void project_readheader(const project_reader& r)
{
    const int at = kq_filechunck_openread(r.handle, r.end, "PCHD", 0);
    if (at < 0) return;
    const int packedsize = kq_filechunck_getinnermost(r.handle, KQ_FILECHUNCK_READ)->end - at - PROJECT_HEADERBYTES;
    int size = 0;
    kq_filechunck_readint(r.handle, &size);
    if (size > 0 && r.method >= 0 && r.method <= PROJECT_MAXMETHOD &&
        size <= kq_crunch_getunpackedbound(packedsize, r.method)) {
        void* data = kq_mem_allocdebug(static_cast<uint32_t>(size), __FILE__, __LINE__);
        if (kq_filechunck_readdata(r.handle, packedsize, size, data, r.method) == 0) {
            ptr_tbaseed.precompiledheader = data;
            ptr_tbaseed.precompiledheadersize = static_cast<uint32_t>(size);
        } else {
            kq_mem_deallocdebug(data, __FILE__, __LINE__);
        }
    }
    kq_filechunck_close(r.handle);
}

// A module's name chunk, searched from the module's start: 512 raw bytes in older files.
template <size_t N>
void project_readname(const project_reader& r, const char* tag, int position, char (&name)[N])
{
    if (kq_filechunck_openread(r.handle, r.end, tag, position) < 0) return;
    if (r.version >= PROJECT_PACKEDNAMES)
        kq_filechunck_readpackedstring(r.handle, name, N);
    else
        kq_filechunck_readstring(r.handle, name, N);
    kq_filechunck_close(r.handle);
}

void project_readobject(const project_reader& r, int position, kq_tbaseedbasic& basic)
{
    if (kq_filechunck_openread(r.handle, r.end, "GEXB", position) < 0) return;
    int size = 0;
    kq_filechunck_readint(r.handle, &size);
    if (size > 0 && size <= kq_filechunck_getremaining(r.handle)) {
        basic.object = kq_mem_allocdebug(static_cast<uint32_t>(size), __FILE__, __LINE__);
        basic.objectsize = static_cast<uint32_t>(size);
        kq_filechunck_read(r.handle, basic.object, size);
    }
    kq_filechunck_close(r.handle);
}

// A module's chunks are searched from the end of the previous module's "ETXT": a module without one
// reads the same chunks as the module before.
void project_readmodule(const project_reader& r, int* position, kq_tbaseedbasic& basic)
{
    project_readname(r, "LEVL", *position, basic.level);
    project_readname(r, "GEXN", *position, basic.gexname);
    project_readname(r, "LOCA", *position, basic.location);
    int flags = 0;
    if (kq_chunckform_readint(r.handle, r.end, "FLAG", *position, &flags)) basic.flags = static_cast<uint32_t>(flags);
    if (kq_filechunck_openread(r.handle, r.end, "POSI", *position) >= 0) {
        kq_filechunck_readint(r.handle, &basic.cursorx);
        kq_filechunck_readint(r.handle, &basic.cursory);
        kq_filechunck_close(r.handle);
    }
    const int from = *position;
    if (kq_chunckform_readchild(r.handle, r.end, "ETXT", position, [] {}))
        basic.text = kq_winbox_texteditorloadchunck(r.handle, r.end, from);
    project_readobject(r, *position, basic);
}

void project_readmodules(const project_reader& r)
{
    const char* tag = "BASI";
    if (kq_filechunck_openread(r.handle, r.end, tag, 0) < 0) {
        tag = "SCPT";
        if (kq_filechunck_openread(r.handle, r.end, tag, 0) < 0) return;
    }
    int count = 0;
    if (project_readcount(r.handle, tag, PROJECT_MODULEBYTES, &count) && count > 0) {
        void* data = nullptr;
        kq_array_createdebug(&ptr_tbaseed.nbbasic, &data, sizeof(kq_tbaseedbasic), count, __FILE__, __LINE__);
        ptr_tbaseed.basic = static_cast<kq_tbaseedbasic*>(data);
        int position = PROJECT_FIRSTENTRY;
        for (int i = 0; i < ptr_tbaseed.nbbasic; ++i) project_readmodule(r, &position, ptr_tbaseed.basic[i]);
    }
    kq_filechunck_close(r.handle);
}

// A list chunk whose entries are chunks of the same tag, read in turn; the list ends at the first
// entry missing and leaves out entries that do not load.
template <typename T>
void project_readlist(const project_reader& r, const char* tag, const kq_tbaseedlist<T>& list,
                      T* (*load)(int, int, int))
{
    if (kq_filechunck_openread(r.handle, r.end, tag, 0) < 0) return;
    int count = 0;
    if (project_readcount(r.handle, tag, KQ_FILECHUNCK_HEADERSIZE, &count)) {
        int position = PROJECT_FIRSTENTRY;
        for (int i = 0; i < count; ++i) {
            const int from = position;
            if (!kq_chunckform_readchild(r.handle, r.end, tag, &position, [] {})) break;
            if (T* item = load(r.handle, r.end, from)) list.append(item);
        }
    }
    kq_filechunck_close(r.handle);
}

void project_read(project_reader r)
{
    r.version = PROJECT_OLDESTVERSION;
    kq_chunckform_readint(r.handle, r.end, "VERS", 0, &r.version);
    r.method = 0;
    kq_chunckform_readint(r.handle, r.end, "PACK", 0, &r.method);
    project_readfield(r);
    project_readheader(r);
    project_readmodules(r);
    project_readlist(r, "FIEL", kq_baseed_fieldlist(), kq_field_loadchunck);
    project_readlist(r, "GRPH", kq_baseed_graphlist(), kq_grapheditor_loadchunck);
}

// ---- Writing ----------------------------------------------------------------------------------------

void project_writemodule(int handle, const kq_tbaseedbasic& basic)
{
    kq_chunckform_writetext(handle, "LEVL", basic.level);
    kq_chunckform_writetext(handle, "GEXN", basic.gexname);
    kq_chunckform_writetext(handle, "LOCA", basic.location);
    kq_chunckform_writeint(handle, "FLAG", static_cast<int>(basic.flags));
    const int32_t position[] = {basic.cursorx, basic.cursory};
    kq_chunckform_writeints(handle, "POSI", position, 2);
    kq_winbox_texteditorsavechunck(basic.text, handle);
    kq_filechunck_openwrite(handle, "GEXB");
    kq_filechunck_writeint(handle, static_cast<int>(basic.objectsize));
    if (basic.objectsize > 0) kq_filechunck_write(handle, basic.object, static_cast<int>(basic.objectsize));
    kq_filechunck_close(handle);
}

void project_writemodules(int handle)
{
    kq_filechunck_openwrite(handle, "BASI");
    kq_filechunck_writeint(handle, ptr_tbaseed.nbbasic);
    const int method = kq_sys_getpack();
    kq_sys_setpack(PROJECT_MODULEPACK);
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i) project_writemodule(handle, ptr_tbaseed.basic[i]);
    kq_sys_setpack(method);
    kq_filechunck_close(handle);
}

template <typename T> void project_writelist(int handle, const char* tag, const kq_tbaseedlist<T>& list, int (*save)(T*, int))
{
    kq_filechunck_openwrite(handle, tag);
    kq_filechunck_writeint(handle, *list.count);
    for (int i = 0; i < *list.count; ++i) save((*list.data)[i], handle);
    kq_filechunck_close(handle);
}

void project_write(int handle)
{
    const kq_tbaseed& s = ptr_tbaseed;
    kq_filechunck_openwrite(handle, "PRJT");
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    const int method = kq_sys_getpack();
    kq_chunckform_writeint(handle, "PACK", method);
    kq_filechunck_openwrite(handle, "MFLD");
    if (s.projectfield != nullptr) kq_field_savechunck(s.projectfield, handle);
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "PCHD");
    kq_filechunck_writeint(handle, static_cast<int>(s.precompiledheadersize));
    kq_filechunck_writedata(handle, static_cast<int>(s.precompiledheadersize), s.precompiledheader, method);
    kq_filechunck_close(handle);
    project_writemodules(handle);
    project_writelist(handle, "FIEL", kq_baseed_fieldlist(), kq_field_savechunck);
    project_writelist(handle, "GRPH", kq_baseed_graphlist(), kq_grapheditor_savechunck);
    kq_filechunck_close(handle);
}

// A whole-file save: false, with a dark-red line, when the file could not be replaced.
bool project_save(const char* filename)
{
    int handle = -1;
    kq_file_saveopen(filename, &handle);
    if (handle >= 0) {
        project_write(handle);
        if (kq_file_saveclose(handle, filename, true) == 0) return true;
    }
    kq_chunckform_reportunsaved("kq_baseed_saveproject", filename);
    return false;
}

// ---- Interactive load and save ------------------------------------------------------------------------

// Saves until save() succeeds or the user cancels the question; a cancelled save keeps the old file.
template <typename Save> void project_retry(const char* question, Save save)
{
    while (!save() && kq_winbox_request(question, -1, -1) == 0) {
    }
}

void project_savelevel()
{
    const char* name = ptr_tbaseed.basefilename;
    if (ptr_tbaseed.base == nullptr || name[0] == 0 || !kq_winbox_backup(name)) return;
    project_retry("Base is read only, do you want to retry?", [name] {
        kq_file_error = 0;
        kq_base_save(ptr_tbaseed.base, name);
        return kq_file_error == 0;
    });
}

void project_savewbuilder()
{
    const char* name = ptr_tbaseed.wbuilderfilename;
    if (name[0] == 0 || !kq_winbox_backup(name)) return;
    kq_wbuilder_save(name);
}

// The project field's "autoloadconfig": the text files go with the project.
bool project_autoconfig()
{
    kq_tfield* field = ptr_tbaseed.projectfield;
    return kq_field_getkeyindex(field, PROJECT_AUTOCONFIG) >= 0 && kq_field_getnamedkeyint(field, PROJECT_AUTOCONFIG, -1) != 0;
}

std::string project_levelkey(int n) { return "level" + std::to_string(n); }

// The project's levels "level0", "level1", ... up to the first number missing; -1 when none is chosen.
int project_chooselevel()
{
    kq_tfield* field = ptr_tbaseed.projectfield;
    int count = 0;
    while (kq_field_getkeyindex(field, project_levelkey(count).c_str()) >= 0) ++count;
    std::string value;
    return kq_baseed_choose(-1, count, [&](int n) {
        value = kq_field_getnamedkeyvalue(field, project_levelkey(n).c_str());
        return value.c_str();
    }, "Select level", false);
}

// A level key's value: the level file, the world-builder file and the helper model's scene. The
// user chose the level: a file named there that does not load is shown.
void project_loadlevel(int n)
{
    const char* value = kq_field_getnamedkeyvalue(ptr_tbaseed.projectfield, project_levelkey(n).c_str());
    char file[KQ_BASEED_NAMESIZE] = {};
    kq_zad_getfield(file, value, 0);
    kq_str_copy(ptr_tbaseed.basefilename, file);
    ptr_tbaseed.base = file[0] != 0 ? kq_baseed_loaded(kq_base_load(file), "Level", nullptr, file) : nullptr;
    file[0] = 0;
    kq_zad_getfield(file, value, 1);
    kq_str_copy(ptr_tbaseed.wbuilderfilename, file);
    if (file[0] != 0 && !kq_wbuilder_readfile(file)) kq_winbox_showunloaded("World builder", file);
    file[0] = 0;
    kq_zad_getfield(file, value, 2);
    if (file[0] != 0) ptr_tbaseed.helpermodel = kq_baseed_loaded(kq_scn3d_load(file), "Scene", nullptr, file);
}

// Whether the file holds a project, a "PRJT" chunk among its top-level chunks; the console says
// so when it holds none.
bool project_holdsproject(const char* filename)
{
    return kq_chunckform_readfile(filename, [](int handle, int size) {
        if (!kq_chunckform_openread(handle, size, "PRJT", 0, "kq_baseed_loadproject() error: [PRJT] not found!"))
            return false;
        kq_filechunck_close(handle);
        return true;
    });
}

void project_importconfig()
{
    if (!project_autoconfig()) return;
    kq_baseed_importprojectfield();
    kq_baseed_importlevel();
}

void project_exportconfig()
{
    if (!project_autoconfig()) return;
    kq_baseed_exportprojectfield();
    kq_baseed_exportlevel();
}

// The path was just used: it becomes the project file and its directory the working directory.
void project_settarget(const char* path)
{
    kq_str_copy(ptr_tbaseed.projectfilename, path);
    kq_file_getcurrentdirectory(ptr_tbaseed.workingdirectory);
}

void project_freemodules()
{
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i) {
        kq_winbox_texteditorfree(ptr_tbaseed.basic[i].text);
        kq_baseed_basicfreeobject(i);
    }
    void* data = ptr_tbaseed.basic;
    kq_array_freedebug(&ptr_tbaseed.nbbasic, &data, __FILE__, __LINE__);
    ptr_tbaseed.basic = nullptr;
}

} // namespace

kq_tbase* kq_baseed_loadproject(kq_tbase* base, const char* filename)
{
    // A file that holds no project changes nothing, as a missing one: the open project stays.
    if (!project_holdsproject(filename)) return base;
    const int size = kq_file_getsize(filename);
    kq_tbase* result = base == ptr_tbaseed.base ? nullptr : base;
    kq_baseed_closeproject();
    int handle = -1;
    kq_file_open(filename, &handle, 1);
    if (handle < 0) return result;
    if (kq_filechunck_openread(handle, size, "PRJT", 0) >= 0) {
        project_read({handle, size, 0, 0});
        kq_filechunck_close(handle);
        kq_baseed_update(result);
    }
    kq_file_close(handle);
    return result;
}

void kq_baseed_saveproject(const char* filename) { project_save(filename); }

kq_tbase* kq_baseed_loadprojectfile(kq_tbase* base)
{
    char path[KQ_BASEED_NAMESIZE] = {};
    kq_winbox_fileselect("Load project", PROJECT_FILTER, path, -1, -1);
    if (path[0] == 0) {
        kq_tbase* result = base == ptr_tbaseed.base ? nullptr : base;
        kq_baseed_closeproject();
        return result;
    }
    // A file that holds no project leaves the project open and the level held.
    if (!project_holdsproject(path)) {
        kq_winbox_showunloaded("Project", path);
        return base;
    }
    kq_baseed_loadproject(base, path);
    project_settarget(path);
    const int level = project_chooselevel();
    if (level >= 0) project_loadlevel(level);
    project_importconfig();
    return ptr_tbaseed.base;
}

void kq_baseed_saveprojectfile()
{
    kq_baseed_projectgotoworkingdirectory();
    const char* name = ptr_tbaseed.projectfilename;
    if (kq_file_getsize(name) > 0) {
        if (kq_winbox_backup(name))
            project_retry("Project is read only, do you want to retry?", [name] { return project_save(name); });
    } else {
        kq_baseed_saveasprojectfile();
    }
    project_savelevel();
    project_savewbuilder();
    project_exportconfig();
}

void kq_baseed_saveasprojectfile()
{
    kq_baseed_projectgotoworkingdirectory();
    char path[KQ_BASEED_NAMESIZE] = {};
    kq_winbox_fileselect("Save project", PROJECT_FILTER, path, -1, -1);
    if (path[0] == 0) return;
    project_save(path);
    project_settarget(path);
}

void kq_baseed_closeproject()
{
    if (ptr_tbaseed.projectfield != nullptr &&
        kq_winbox_request("Do you want to save your project and level?", -1, -1) == 0)
        kq_baseed_saveprojectfile();
    kq_baseed_freeproject();
}

void kq_baseed_freeproject()
{
    kq_tbaseed& s = ptr_tbaseed;
    kq_mem_deallocdebug(s.precompiledheader, __FILE__, __LINE__);
    s.precompiledheader = nullptr;
    s.precompiledheadersize = 0;
    project_freemodules();
    kq_baseed_fieldlist().clear(kq_field_free);
    kq_baseed_graphlist().clear(kq_grapheditor_free);
    kq_wbuilder_free();
    if (s.helpermodel != nullptr) kq_scn3d_free(s.helpermodel);
    s.helpermodel = nullptr;
    kq_field_free(s.projectfield);
    s.projectfield = nullptr;
    s.basefilename[0] = 0;
    s.wbuilderfilename[0] = 0;
    s.password[0] = 0;
    if (s.base != nullptr) kq_base_free(s.base);
    s.base = nullptr;
    s.workingdirectory[0] = 0;
    kq_material3d_setcachedtexturememory(0);
    kq_material3d_setcachedtexturedirectory("");
}
