// The editor's world and scene documents: building a world from a scene, world files and their user
// data, converting a world back into a scene, scene files by extension (native scenes, animations
// and the two exchange texts), merging scenes, and closing. The commands that answer a document
// leave storing it to their caller; build and convert reach into the editor state themselves.
#include "engine/assettools/kq_converter3d.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/editor/kq_baseed_scn3d_internal.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/toolkit/kq_winbox_dialog.h"

namespace {

constexpr char document_worldfilter[] = "wld";
constexpr char document_scenefilter[] = "scn,anm,axa,obj";
// Both exchange types listed at once first, then each on its own.
constexpr char document_exchangefilter[] = "axa|obj,axa,obj";

// Scene files by extension, compared ignoring case.
enum class document_kind { scene, animation, axa, obj, other };

document_kind document_kindof(const char* name)
{
    char extension[KQ_STR_BUFFERSIZE];
    kq_str_getfileextension(extension, name);
    if (kq_str_cmpcase(extension, "scn") == 0) return document_kind::scene;
    if (kq_str_cmpcase(extension, "anm") == 0) return document_kind::animation;
    if (kq_str_cmpcase(extension, "axa") == 0) return document_kind::axa;
    if (kq_str_cmpcase(extension, "obj") == 0) return document_kind::obj;
    return document_kind::other;
}

// The name the user picks in the file selector; false when cancelled.
bool document_ask(const char* title, const char* filter, char* name)
{
    return kq_baseed_filename(nullptr, title, filter, name);
}

// The exchange writers answer their outcome instead of reporting it: a failed write is reported
// here as the whole-file savers report theirs.
void document_export(kq_tscn3d* scene, const char* name, bool obj)
{
    const int written = obj ? kq_converter3d_exportobj(scene, name) : kq_converter3d_exportaxa(scene, name);
    if (written != 0)
        kq_chunckform_reportunsaved(obj ? "kq_converter3d_exportobj" : "kq_converter3d_exportaxa", name);
}

// An exchange text read as AXA, or as OBJ for that extension. Text that yields no object held
// nothing the user could see: it is not taken for a scene.
kq_tscn3d* document_readexchange(const char* name)
{
    kq_tscn3d* scene = document_kindof(name) == document_kind::obj ? kq_converter3d_importobj(name)
                                                                    : kq_converter3d_importaxa(name);
    if (scene != nullptr && kq_scn3d_getnbobj3d(scene) == 0) {
        kq_scn3d_free(scene);
        return nullptr;
    }
    return scene;
}

kq_tscn3d* document_readkind(const char* name)
{
    switch (document_kindof(name)) {
    case document_kind::scene:
    case document_kind::animation: return kq_scn3d_load(name);
    case document_kind::axa:
    case document_kind::obj: return document_readexchange(name);
    case document_kind::other: break;
    }
    return nullptr;
}

// The documents are always picked by the user: what does not load is shown.
kq_tscn3d* document_shown(kq_tscn3d* loaded, const char* name)
{
    return kq_baseed_loaded(loaded, "Scene", nullptr, name);
}
kq_tscn3d* document_readscene(const char* name) { return document_shown(document_readkind(name), name); }
kq_tworld3d* document_readworld(const char* name)
{
    return kq_baseed_loaded(kq_world3d_load(name, nullptr), "World", nullptr, name);
}

void document_writescene(kq_tscn3d* scene, const char* name)
{
    switch (document_kindof(name)) {
    case document_kind::scene: kq_scn3d_save(scene, name); break;
    case document_kind::animation: kq_scn3d_exportanim(scene, name); break;
    case document_kind::axa: document_export(scene, name, false); break;
    case document_kind::obj: document_export(scene, name, true); break;
    case document_kind::other: break;
    }
}

// A save over the document's own file: a backup copy first, or save-as when the file is missing or
// empty.
template <typename Document, typename Write, typename SaveAs>
void document_save(Document* document, const char* name, Write write, SaveAs saveas)
{
    if (document == nullptr) return;
    if (kq_file_getsize(name) <= 0) {
        saveas(document);
        return;
    }
    if (kq_winbox_backup(name)) write(document, name);
}

void document_writeworld(kq_tworld3d* world, const char* name) { kq_world3d_save(world, name, nullptr); }

void document_forgetworld(kq_tworld3d* world)
{
    if (world != nullptr) kq_world3d_free(world);
    ptr_tbaseed.world3dfilename[0] = 0;
}

void document_forgetscene(kq_tscn3d* scene)
{
    if (scene != nullptr) kq_scn3d_free(scene);
    ptr_tbaseed.scn3dfilename[0] = 0;
}

// A document read from a file the user picks, in place of the one held: a cancelled choice closes
// the one held, a file that does not load leaves it held with its file name (filename: null when the
// new document has no file of its own).
template <typename Document>
Document* document_replace(Document* held, const char* title, const char* filter, Document* (*read)(const char*),
                           void (*forget)(Document*), char* filename)
{
    char name[KQ_BASEED_NAMESIZE];
    if (!document_ask(title, filter, name)) {
        forget(held);
        return nullptr;
    }
    Document* loaded = read(name);
    if (loaded == nullptr) return held;
    forget(held);
    if (filename != nullptr) kq_str_copy(filename, name);
    return loaded;
}

// Framed as an import is: over a level, the level's far camera would show it a speck or not at all.
kq_tscn3d* document_framed(kq_tscn3d* scene)
{
    if (scene != nullptr) kq_baseed_framescn3d(scene);
    return scene;
}
kq_tscn3d* document_loadscene(const char* name) { return document_framed(document_readscene(name)); }
kq_tscn3d* document_importscene(const char* name)
{
    return document_framed(document_shown(document_readexchange(name), name));
}

// The editor's scene, taken out of the state with its current object and selection emptied.
kq_tscn3d* document_takeeditorscene()
{
    kq_tscn3d* scene = ptr_tbaseed.scn3d;
    kq_baseed_setptrscn3d(nullptr);
    return scene;
}

} // namespace

// ---- Worlds -----------------------------------------------------------------------------------------

kq_tworld3d* kq_baseed_buildworld3d(kq_tworld3d* world)
{
    kq_tscn3d* scene = document_takeeditorscene();
    char name[KQ_BASEED_NAMESIZE];
    if (scene == nullptr && document_ask("Load 3d scene", "scn", name))
        scene = document_shown(kq_scn3d_load(name), name);
    if (scene == nullptr) return world;
    document_forgetworld(world);
    // The build consumes the scene, name included.
    kq_str_copy(name, kq_scn3d_getname(scene));
    return kq_world3d_build(name, scene);
}

kq_tworld3d* kq_baseed_loadworld3d(kq_tworld3d* world)
{
    return document_replace(world, "Load world3d", document_worldfilter, document_readworld, document_forgetworld,
                            ptr_tbaseed.world3dfilename);
}

void kq_baseed_saveworld3d(kq_tworld3d* world)
{
    document_save(world, ptr_tbaseed.world3dfilename, document_writeworld, kq_baseed_saveasworld3d);
}

void kq_baseed_saveasworld3d(kq_tworld3d* world)
{
    if (world == nullptr) return;
    char name[KQ_BASEED_NAMESIZE];
    if (!document_ask("Save world3d", document_worldfilter, name)) return;
    document_writeworld(world, name);
    kq_str_copy(ptr_tbaseed.world3dfilename, name);
}

void kq_baseed_convertworld3dtoscn3d(kq_tworld3d* world)
{
    if (world == nullptr) return;
    kq_tscn3d* old = document_takeeditorscene();
    if (old != nullptr) kq_scn3d_free(old);
    kq_tscn3d* scene = kq_world3d_converttoscn3d(world);
    kq_baseed_setptrworld3d(nullptr);
    kq_world3d_free(world);
    kq_baseed_setptrscn3d(scene);
}

void kq_baseed_mergeworld3duserdata(kq_tworld3d* world)
{
    if (world == nullptr) return;
    char name[KQ_BASEED_NAMESIZE];
    if (!document_ask("Select world3d", document_worldfilter, name)) return;
    kq_tworld3d* loaded = document_readworld(name);
    if (loaded == nullptr) return;
    int32_t size = 0;
    void* data = nullptr;
    kq_world3d_getuserdata(loaded, &size, &data);
    void* copy = size > 0 && data != nullptr
                     ? kq_mem_copyallocdebug(data, static_cast<uint32_t>(size), __FILE__, __LINE__)
                     : nullptr;
    kq_world3d_setuserdata(world, copy != nullptr ? size : 0, copy);
    kq_world3d_free(loaded);
}

void kq_baseed_generateworld3dgeom(kq_tworld3d* world)
{
    if (world == nullptr) return;
    const int mode = kq_baseed_choosegeommode();
    if (mode >= 0) kq_world3d_generategeom(world, mode);
}

void kq_baseed_closeworld3d(kq_tworld3d* world)
{
    if (world != nullptr) document_forgetworld(world);
}

// ---- Scenes -----------------------------------------------------------------------------------------

kq_tscn3d* kq_baseed_loadscn3d(kq_tscn3d* scene)
{
    return document_replace(scene, "Load scn3d", document_scenefilter, document_loadscene, document_forgetscene,
                            ptr_tbaseed.scn3dfilename);
}

void kq_baseed_savescn3d(kq_tscn3d* scene)
{
    document_save(scene, ptr_tbaseed.scn3dfilename, document_writescene, kq_baseed_saveasscn3d);
}

void kq_baseed_saveasscn3d(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    char name[KQ_BASEED_NAMESIZE];
    if (!document_ask("Save scn3d", document_scenefilter, name)) return;
    kq_str_copy(ptr_tbaseed.scn3dfilename, name);
    document_writescene(scene, name);
}

void kq_baseed_mergescn3d(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    char name[KQ_BASEED_NAMESIZE];
    if (!document_ask("Select scene", document_scenefilter, name)) return;
    const document_kind kind = document_kindof(name);
    kq_tscn3d* loaded =
        kind == document_kind::other ? document_shown(kq_scn3d_load(name), name) : document_readscene(name);
    if (loaded != nullptr && kind == document_kind::animation) {
        kq_scn3d_freeanim(scene);
        kq_scn3d_insertanim(scene, 0, loaded);
    } else if (loaded != nullptr) {
        kq_scn3d_mergescn3d(scene, loaded);
    }
    if (loaded != nullptr) kq_scn3d_free(loaded);
    kq_scn3d_check(scene);
}

kq_tscn3d* kq_baseed_importscn3d(kq_tscn3d* scene)
{
    return document_replace(scene, "Import 3d scene file", document_exchangefilter, document_importscene,
                            document_forgetscene, nullptr);
}

void kq_baseed_exportscn3d(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    char name[KQ_BASEED_NAMESIZE];
    if (!document_ask("Export 3d scene file", document_exchangefilter, name)) return;
    document_export(scene, name, document_kindof(name) == document_kind::obj);
}

void kq_baseed_closescn3d(kq_tscn3d* scene)
{
    if (scene != nullptr) document_forgetscene(scene);
}
