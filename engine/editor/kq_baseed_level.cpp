// The level editor's commands on the level as a whole: level files (new, load, save, merge, close),
// the level's name and property field, its world and packed script, the import of marker objects
// from a scene, and the optimisations and status of the level.
#include <cstdio>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/editor/kq_baseed_scn3d_internal.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_geltools_internal.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

constexpr char LEVELCMD_LEVELFILTER[] = "bse,wld";
// Key indexes a scene's marker may name: beyond them the empty keys before it would exhaust memory.
constexpr int LEVELCMD_MAXKEYINDEX = 65535;
constexpr int LEVELCMD_NBTEXTURELIMIT = 9;
constexpr int LEVELCMD_TEXTURELIMIT = 2048;

// The base repaired and saved to the file; a save that replaced the file says so on the console
// (a failed one has its own report and leaves the old file).
void levelcmd_save(kq_tbase* base, const char* name)
{
    kq_base_check(base);
    kq_file_error = -1;
    kq_base_save(base, name);
    if (kq_file_error != 0 || kq_base_getworld3d(base) == nullptr) return;
    char line[KQ_STR_BUFFERSIZE + 16];
    std::snprintf(line, sizeof line, "Base saved: %s", name);
    kq_winbox_printconsol(line);
}

// The name given, or the one the user picks in the file selector; empty when cancelled.
void levelcmd_filename(char* name, const char* given, const char* title, const char* filter)
{
    kq_str_copy(name, given != nullptr ? given : "");
    if (name[0] == 0) kq_winbox_fileselect(title, filter, name, -1, -1);
}

void levelcmd_forgetlevel(kq_tbase* old)
{
    if (old != nullptr) kq_base_free(old);
    ptr_tbaseed.basefilename[0] = 0;
}

// True when the name begins with the prefix, A-Z compared without case.
bool levelcmd_hasprefix(const char* name, const char* prefix)
{
    for (; *prefix != 0; ++name, ++prefix)
        if (kq_str_lowerchar(*name) != kq_str_lowerchar(*prefix)) return false;
    return true;
}

void levelcmd_freegez(kq_tbase* base)
{
    int32_t size = 0;
    void* data = nullptr;
    kq_base_getgez(base, &size, &data);
    if (size != 0) kq_mem_deallocdebug(data, __FILE__, __LINE__);
    kq_base_setgez(base, 0, nullptr);
}

// A field holding the name, value and control text of every key of the source (none for null).
void levelcmd_copykeys(kq_tfield* target, kq_tfield* source)
{
    for (int i = 0; i < kq_field_getnbkey(source); ++i)
        kq_field_insertkey(target, kq_field_getindexedkeyname(source, i), kq_field_getindexedkeyvalue(source, i),
                           kq_field_getindexedkeycontrol(source, i));
}

// ---- Scene import ------------------------------------------------------------------------------------

void levelcmd_importlight(kq_tbase* base, kq_tobj3d* object)
{
    const char* name = kq_obj3d_getname(object);
    const char* lightname = name + 6;
    kq_tlight* light = kq_base_getnamedlight(base, lightname);
    if (light == nullptr) {
        kq_base_insertlight(base, lightname);
        light = kq_base_getindexedlight(base, kq_base_getnblight(base) - 1);
        kq_light_setactor(light);
        if (levelcmd_hasprefix(name, "light_ambient")) kq_light_setambient(light);
    }
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_obj3d_getpos(object, &x, &y, &z);
    kq_light_setfirstpos(light, x, y, z);
    kq_light_setradius(light, kq_obj3d_getsphere(object));
    int32_t a = 0, r = 0, g = 0, b = 0;
    kq_obj3d_getfacecolor(object, 0, 0, &a, &r, &g, &b);
    kq_light_setcolor(light, r, g, b);
}

void levelcmd_importactor(kq_tbase* base, const char* name, const char* modelname, float x, float y, float z)
{
    kq_tmodel* model = kq_base_getnamedmodel(base, modelname);
    if (model == nullptr) return;
    kq_tactor* actor = kq_base_getnamedactor(base, name);
    if (actor == nullptr) {
        kq_base_insertactor(base, name, kq_base_getmodelindex(base, model), x, y, z, 0, 0, 0);
        return;
    }
    kq_actor_setfirstpos(actor, x, y, z);
    kq_actor_setmodelname(base, actor, modelname);
}

void levelcmd_importpathkey(kq_tbase* base, const char* name, const char* index, float x, float y, float z)
{
    kq_tpath* path = kq_base_getnamedpath(base, name);
    if (path == nullptr) {
        path = kq_path_new();
        kq_path_setname(path, name);
        kq_base_insertpath(base, path);
    }
    const int key = kq_str_dectoint(index);
    if (key < 0 || key > LEVELCMD_MAXKEYINDEX) return;
    while (kq_path_getnbkey(path) <= key) kq_path_insertkey(path, kq_path_getnbkey(path));
    kq_path_setkey(path, key, x, y, z, 0, 0, 0);
}

void levelcmd_importnode(kq_tbase* base, const char* name, const char* nodename, kq_tobj3d* object)
{
    kq_tpathfind* graph = kq_base_getnamedpathfind(base, name);
    if (graph == nullptr) {
        graph = kq_pathfind_new();
        kq_pathfind_setname(graph, name);
        kq_base_insertpathfind(base, graph);
    }
    int node = kq_pathfind_getnamednode(graph, nodename);
    if (node < 0) {
        kq_pathfind_insertnode(graph);
        node = kq_pathfind_getnbnode(graph) - 1;
        kq_pathfind_setnodename(graph, node, nodename);
    }
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_obj3d_getpos(object, &x, &y, &z);
    kq_pathfind_setnodepos(graph, node, x, y, z);
    kq_pathfind_setnoderadius(graph, node, kq_obj3d_getsphere(object));
}

// An object whose name reads as "type-name-argument".
void levelcmd_importtyped(kq_tbase* base, kq_tobj3d* object)
{
    char line[KQ_STR_BUFFERSIZE];
    kq_str_copy(line, kq_obj3d_getname(object));
    for (char* c = line; *c != 0; ++c)
        if (*c == '-') *c = ',';
    char type[KQ_STR_BUFFERSIZE] = {}, first[KQ_STR_BUFFERSIZE] = {}, second[KQ_STR_BUFFERSIZE] = {};
    kq_zad_getfield(type, line, 0);
    kq_zad_getfield(first, line, 1);
    kq_zad_getfield(second, line, 2);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_obj3d_getpos(object, &x, &y, &z);
    if (kq_str_cmpcase(type, "actor") == 0)
        levelcmd_importactor(base, first, second, x, y, z);
    else if (kq_str_cmpcase(type, "path") == 0)
        levelcmd_importpathkey(base, first, second, x, y, z);
    else if (kq_str_cmpcase(type, "pathfind") == 0)
        levelcmd_importnode(base, first, second, object);
}

void levelcmd_importeventbox(kq_tbase* base, kq_tobj3d* object)
{
    const char* name = kq_obj3d_getname(object) + 9;
    float minx = 0.0f, maxx = 0.0f, miny = 0.0f, maxy = 0.0f, minz = 0.0f, maxz = 0.0f;
    kq_obj3d_calculatebox(object, &minx, &maxx, &miny, &maxy, &minz, &maxz);
    kq_teventbox* box = kq_base_getnamedeventbox(base, name);
    const bool missing = box == nullptr;
    if (missing) {
        box = kq_eventbox_new();
        kq_eventbox_setname(box, name);
    }
    kq_eventbox_setfirstpos(box, (minx + maxx) * 0.5f, (miny + maxy) * 0.5f, (minz + maxz) * 0.5f);
    kq_eventbox_setsize(box, (maxx - minx) * 0.5f, (maxy - miny) * 0.5f, (maxz - minz) * 0.5f);
    if (missing) kq_base_inserteventbox(base, box);
}

} // namespace

kq_tbase* kq_baseed_newbase(kq_tbase* old)
{
    levelcmd_forgetlevel(old);
    kq_tbase* base = kq_base_new();
    kq_base_insertworld3d(base, kq_world3d_createemptyworld3d());
    return base;
}

void kq_baseed_setbasename(kq_tbase* base)
{
    if (base == nullptr) return;
    char name[KQ_STR_BUFFERSIZE];
    kq_str_copy(name, kq_base_getname(base));
    kq_winbox_stringmodify("Base name", name, -1, -1);
    kq_base_setname(base, name);
}

kq_tbase* kq_baseed_loadbase(kq_tbase* old, const char* filename)
{
    char name[KQ_STR_BUFFERSIZE];
    levelcmd_filename(name, filename, "Load base", LEVELCMD_LEVELFILTER);
    if (name[0] == 0) {
        levelcmd_forgetlevel(old);
        return nullptr;
    }
    kq_tbase* base = kq_baseed_loaded(kq_base_load(name), "Level", filename, name);
    // A file that holds no level leaves the level held, with its file name.
    if (base == nullptr) return old;
    levelcmd_forgetlevel(old);
    kq_str_copy(ptr_tbaseed.basefilename, name);
    kq_base_check(base);
    kq_world3d_check(kq_base_getworld3d(base));
    kq_baseed_resetview();
    return base;
}

kq_tbase* kq_baseed_safeloadbase(kq_tbase* old, const char* filename)
{
    kq_tbase* base = kq_baseed_loadbase(old, filename);
    if (base != nullptr && base != old) levelcmd_freegez(base);
    return base;
}

void kq_baseed_savebase(kq_tbase* base)
{
    if (base == nullptr) return;
    const char* name = ptr_tbaseed.basefilename;
    if (kq_file_getsize(name) == 0) {
        kq_baseed_saveasbase(base, "");
        return;
    }
    if (kq_winbox_backup(name)) levelcmd_save(base, name);
}

void kq_baseed_saveasbase(kq_tbase* base, const char* filename)
{
    if (base == nullptr) return;
    char name[KQ_STR_BUFFERSIZE];
    levelcmd_filename(name, filename, "Save base", LEVELCMD_LEVELFILTER);
    if (name[0] == 0) return;
    levelcmd_save(base, name);
    kq_str_copy(ptr_tbaseed.basefilename, name);
}

void kq_baseed_mergebase(kq_tbase* base, const char* filename)
{
    if (base == nullptr) return;
    char name[KQ_STR_BUFFERSIZE];
    levelcmd_filename(name, filename, "Select base", LEVELCMD_LEVELFILTER);
    if (name[0] == 0) return;
    kq_tbase* other = kq_baseed_loaded(kq_base_load(name), "Level", filename, name);
    if (other == nullptr) return;
    kq_base_merge(base, other);
    kq_base_free(other);
}

void kq_baseed_closebase(kq_tbase* base)
{
    if (base == nullptr) return;
    levelcmd_forgetlevel(base);
}

void kq_baseed_editbasefield(kq_tbase* base)
{
    if (base == nullptr) return;
    kq_tfield* field = kq_base_getfield(base);
    if (field == nullptr) field = kq_field_new();
    kq_twinboxtree* tree = kq_winbox_texteditorcreatetreeselect(nullptr);
    field = kq_winbox_field(field, "Base field", reinterpret_cast<kq_twbtexteditor*>(tree), -1, -1);
    kq_winbox_closetreeselect(tree);
    if (kq_field_getnbkey(field) == 0 && kq_field_getgrapheditor(field) == nullptr &&
        kq_field_gettexteditor(field) == nullptr) {
        kq_field_free(field);
        field = nullptr;
    }
    kq_base_setfield(base, field);
}

void kq_baseed_importbasefield(kq_tbase* base)
{
    if (base == nullptr) return;
    for (int n = 0; n < kq_baseed_getnbfield(); ++n) {
        const char* value = kq_field_getnamedkeyvalue(kq_baseed_getindexedfield(n), "Baseed_field");
        kq_winbox_addselect(n, value != nullptr ? value : "", 0);
    }
    int32_t id = -1;
    char typed[KQ_WINBOX_SELECTTEXTSIZE] = {};
    const int chosen = kq_winbox_select("Select field", &id, typed, -1, -1, 1);
    kq_winbox_freeselect();
    kq_tfield* source = kq_baseed_getindexedfield(chosen);
    if (source == nullptr) return;
    if (kq_base_getfield(base) != nullptr) kq_field_free(kq_base_getfield(base));
    kq_tfield* field = kq_field_new();
    levelcmd_copykeys(field, source);
    kq_base_setfield(base, field);
}

void kq_baseed_exportbasefield(kq_tbase* base)
{
    if (base == nullptr) return;
    kq_tfield* field = kq_base_getfield(base);
    const char* value = kq_field_getnamedkeyvalue(field, "kq_baseed_field");
    if (value == nullptr) value = "";
    for (int n = 0; n < kq_baseed_getnbfield(); ++n) {
        const char* other = kq_field_getnamedkeyvalue(kq_baseed_getindexedfield(n), "kq_baseed_field");
        if (other != nullptr && kq_str_cmpcase(other, value) == 0) {
            kq_baseed_deleteindexedfield(n);
            break;
        }
    }
    kq_baseed_insertfield();
    kq_tfield* exported = kq_baseed_getindexedfield(kq_baseed_getnbfield() - 1);
    kq_field_deleteall(exported);
    levelcmd_copykeys(exported, field);
}

void kq_baseed_insertworld3d(kq_tbase* base)
{
    if (base == nullptr) return;
    char name[KQ_STR_BUFFERSIZE] = {};
    kq_winbox_fileselect("Select world3d", "wld", name, -1, -1);
    if (name[0] != 0) {
        kq_tworld3d* world = kq_file_getsize(name) != 0 ? kq_world3d_load(name, nullptr) : nullptr;
        if (kq_baseed_loaded(world, "World", nullptr, name) != nullptr) kq_base_insertworld3d(base, world);
    }
    kq_baseed_projectgotoworkingdirectory();
}

void kq_baseed_insertgez(kq_tbase* base)
{
    if (base == nullptr) return;
    char name[KQ_STR_BUFFERSIZE] = {};
    kq_winbox_fileselect("Select packed gez", "gez", name, -1, -1);
    // Cancelling is the way to take the packed script out.
    if (name[0] == 0) {
        levelcmd_freegez(base);
        return;
    }
    int size = 0;
    uint8_t* data = kq_geltools_readpacked(name, &size);
    // A file that is no pack, or cannot be read whole, leaves the level's packed script as it was.
    if (data == nullptr) {
        kq_winbox_showunloaded("Script", name);
        return;
    }
    levelcmd_freegez(base);
    kq_base_setgez(base, size, data);
}

void kq_baseed_importassetfromscn3d(kq_tbase* base, kq_tscn3d* scene)
{
    if (base == nullptr) return;
    if (scene == nullptr) {
        char name[KQ_STR_BUFFERSIZE] = {};
        kq_winbox_fileselect("Select scene to import", "scn", name, -1, -1);
        if (name[0] != 0) scene = kq_baseed_loaded(kq_scn3d_load(name), "Scene", nullptr, name);
        if (scene == nullptr) return;
    }
    const int count = kq_scn3d_getnbobj3d(scene);
    for (int i = 0; i < count; ++i) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
        if (levelcmd_hasprefix(kq_obj3d_getname(object), "light_")) levelcmd_importlight(base, object);
    }
    for (int i = 0; i < count; ++i) levelcmd_importtyped(base, kq_scn3d_getindexedobj3d(scene, i));
    for (int i = 0; i < count; ++i) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
        if (levelcmd_hasprefix(kq_obj3d_getname(object), "eventbox_")) levelcmd_importeventbox(base, object);
    }
    kq_scn3d_free(scene);
}

void kq_baseed_optimizeanim(kq_tbase* base)
{
    if (base == nullptr) return;
    int32_t frames = 6;
    kq_winbox_modify("Minimun frames to optimize", &frames, 2, 65536, -1, -1);
    kq_base_optimizeanim(base, frames);
}

void kq_baseed_optimizetexture(kq_tbase* base)
{
    if (base == nullptr) return;
    for (int n = 0; n < LEVELCMD_NBTEXTURELIMIT; ++n) {
        char entry[KQ_WINBOX_SELECTTEXTSIZE] = "Texture size optimization = ";
        kq_str_appenddec(entry, LEVELCMD_TEXTURELIMIT >> n);
        kq_winbox_addselect(n, entry, 0);
    }
    int32_t id = -1;
    char typed[KQ_WINBOX_SELECTTEXTSIZE] = {};
    const int chosen = kq_winbox_select("Select texture size limit", &id, typed, -1, -1, 0);
    kq_winbox_freeselect();
    if (chosen < 0 || chosen >= LEVELCMD_NBTEXTURELIMIT) return;
    int32_t colors = 256;
    kq_winbox_modify("Number of colors", &colors, 2, 256, -1, -1);
    kq_base_optimizetexture(base, LEVELCMD_TEXTURELIMIT >> chosen, colors);
}

void kq_baseed_generategeom(kq_tbase* base)
{
    if (base == nullptr) return;
    const int mode = kq_baseed_choosegeommode();
    if (mode >= 0) kq_base_generategeom(base, mode);
}

void kq_baseed_printstatus(kq_tbase* base)
{
    if (base == nullptr) return;
    kq_base_printstatus(base);
    kq_winbox_consol(-1, -1);
}
