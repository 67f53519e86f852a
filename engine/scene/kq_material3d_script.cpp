// Script bindings of the materials, the texture cache and the material arrays. Bindings taking a
// material first report a null one and give 0.
#include <iterator>

#include "engine/files/kq_chunckform.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_material3d";

// Adapter that gives the script a plain 0 as its result. The deleter is stored together with the
// parent, so both must belong to the same wrapper.
int material3d_setparentclass(kq_tmaterial3d* material, void* parent, kq_tparenthook deleter)
{
    kq_material3d_setparentclass(material, parent, deleter);
    return 0;
}

// A new material holding the picture of the file, made fit to be a texture; null when it does not load.
kq_tmaterial3d* material3d_create(const char* path)
{
    // The picture is loaded before the material is made, so a file that fails to load leaves no
    // half-built material behind.
    kq_tbitmap* picture = kq_bitmap_load(path);
    if (picture == nullptr) return nullptr;
    kq_tmaterial3d* material = kq_material3d_new();
    material->bitmap = picture;
    // The check comes after the assignment because it works on the picture the material already
    // holds.
    kq_material3d_check(material);
    return material;
}

// The chunk reader registered here is the same kq_material3d_loadchunck that scripts can call
// directly; this form only adds the opening of a file by path.
kq_tmaterial3d* material3d_load(const char* path)
{
    return kq_chunckform_loadfile<kq_tmaterial3d>(path, kq_material3d_loadchunck, nullptr);
}

int material3d_save(kq_tmaterial3d* material, const char* path)
{
    // The name in the last argument is the script's name for this operation, not the name of the
    // local function. The outcome is not passed on: the script receives 0 whether or not the file
    // was written.
    kq_chunckform_savereported(material, path, kq_material3d_savechunck, "kq_material3d_save");
    return 0;
}

// The record is read without a null test because the table binds this function with an OBJECT
// macro, which stops a null material before the call. A direct C++ caller must make that test
// itself.
int material3d_gethandle3dindex(kq_tmaterial3d* material) { return material->handle3dindex; }

int material3d_sethandle3dindex(kq_tmaterial3d* material, int index)
{
    // Only the index changes; the handle itself has its own pair of bindings, and nothing is
    // loaded or unloaded here.
    material->handle3dindex = index;
    return 0;
}

// The macro chosen for a row decides how the call is guarded and named. OBJECT forms reject a null
// first argument, so they suit functions whose first parameter is a material; the plain forms pass
// their arguments straight through, as for paths, arrays and cache settings. AS forms give the
// script name as text, needed where the bound function is a local adapter such as
// material3d_create. Binding an adapter that reads its material at once with a plain form would
// lose its only null test.
const kq_tzadbinding kq_material3d_bindings[] = {
    KQ_ZAD_BIND(kq_material3d_ginstall),
    KQ_ZAD_BINDOBJECT(kq_material3d_getparentclass),
    KQ_ZAD_BINDOBJECTAS("kq_material3d_setparentclass", material3d_setparentclass),
    KQ_ZAD_BIND(kq_material3d_new),
    KQ_ZAD_BINDAS("kq_material3d_create", material3d_create),
    KQ_ZAD_BINDAS("kq_material3d_load", material3d_load),
    KQ_ZAD_BIND(kq_material3d_loadchunck),
    KQ_ZAD_BINDOBJECTAS("kq_material3d_save", material3d_save),
    KQ_ZAD_BINDOBJECT(kq_material3d_savechunck),
    KQ_ZAD_BINDOBJECT(kq_material3d_free),
    KQ_ZAD_BINDOBJECT(kq_material3d_copy),
    KQ_ZAD_BINDOBJECT(kq_material3d_check),
    KQ_ZAD_BIND(kq_material3d_checkbitmap),
    KQ_ZAD_BINDOBJECT(kq_material3d_getbitmap),
    KQ_ZAD_BINDOBJECT(kq_material3d_setbitmap),
    KQ_ZAD_BINDOBJECTAS("kq_material3d_gethandle3dindex", material3d_gethandle3dindex),
    KQ_ZAD_BINDOBJECTAS("kq_material3d_sethandle3dindex", material3d_sethandle3dindex),
    KQ_ZAD_BINDOBJECT(kq_material3d_gethandle3d),
    KQ_ZAD_BINDOBJECT(kq_material3d_sethandle3d),
    KQ_ZAD_BIND(kq_material3d_render3dloadmaterial),
    KQ_ZAD_BIND(kq_material3d_render3dunloadmaterial),
    KQ_ZAD_BIND(kq_material3d_generatetexture),
    KQ_ZAD_BINDOBJECT(kq_material3d_getcachedtextureinfo),
    KQ_ZAD_BINDOBJECT(kq_material3d_getcachedtexture),
    KQ_ZAD_BIND(kq_material3d_getcachedtexturedirectory),
    KQ_ZAD_BIND(kq_material3d_setcachedtexturedirectory),
    KQ_ZAD_BIND(kq_material3d_getcachedtexturedirectorymipmap),
    KQ_ZAD_BIND(kq_material3d_setcachedtexturedirectorymipmap),
    KQ_ZAD_BIND(kq_material3d_getcachedtexturedirectorymask),
    KQ_ZAD_BIND(kq_material3d_setcachedtexturedirectorymask),
    KQ_ZAD_BIND(kq_material3d_iscachedtexturememory),
    KQ_ZAD_BIND(kq_material3d_setcachedtexturememory),
    KQ_ZAD_BIND(kq_material3d_getinfotxc),
    KQ_ZAD_BIND(kq_material3d_loadtxc),
    KQ_ZAD_BIND(kq_material3d_generatetxc),
    KQ_ZAD_BINDOBJECT(kq_material3d_disableanimation),
    KQ_ZAD_BINDOBJECT(kq_material3d_isanimationenabled),
    KQ_ZAD_BINDOBJECT(kq_material3d_setanimationtypeblock),
    KQ_ZAD_BINDOBJECT(kq_material3d_isanimationtypeblock),
    KQ_ZAD_BINDOBJECT(kq_material3d_setanimationtypescroll),
    KQ_ZAD_BINDOBJECT(kq_material3d_isanimationtypescroll),
    KQ_ZAD_BINDOBJECT(kq_material3d_setanimationtypewave),
    KQ_ZAD_BINDOBJECT(kq_material3d_isanimationtypewave),
    KQ_ZAD_BINDOBJECT(kq_material3d_setanimationtypetexture),
    KQ_ZAD_BINDOBJECT(kq_material3d_isanimationtypetexture),
    KQ_ZAD_BINDOBJECT(kq_material3d_getanimationspeed),
    KQ_ZAD_BINDOBJECT(kq_material3d_setanimationspeed),
    KQ_ZAD_BINDOBJECT(kq_material3d_getanimationsize),
    KQ_ZAD_BINDOBJECT(kq_material3d_setanimationsize),
    KQ_ZAD_BINDOBJECT(kq_material3d_getmipmap),
    KQ_ZAD_BINDOBJECT(kq_material3d_setmipmap),
    KQ_ZAD_BINDOBJECT(kq_material3d_getfiltering),
    KQ_ZAD_BINDOBJECT(kq_material3d_setfiltering),
    KQ_ZAD_BINDOBJECT(kq_material3d_getcompression),
    KQ_ZAD_BINDOBJECT(kq_material3d_setcompression),
    KQ_ZAD_BINDOBJECT(kq_material3d_isdynamic),
    KQ_ZAD_BINDOBJECT(kq_material3d_setdynamic),
    // The toolkit's dialog, filled while the toolkit is installed.
    KQ_ZAD_SLOTOBJECT("kq_material3d_edit", void(kq_tmaterial3d*)),
    KQ_ZAD_BIND(kq_material3d_arraygetbitmap),
    KQ_ZAD_BIND(kq_material3d_arraygetmaterial),
    KQ_ZAD_BIND(kq_material3d_arraygetmaterialindex),
    KQ_ZAD_BIND(kq_material3d_arrayinsert),
    KQ_ZAD_BIND(kq_material3d_arrayinsertreference),
    KQ_ZAD_BIND(kq_material3d_arrayfree),
    KQ_ZAD_BIND(kq_material3d_arrayfreereference),
};
// Stops the build when a row is added or dropped without changing the number. The dialog slot
// counts as a row too: 57 rows before it, the slot, and 7 array rows make 65.
static_assert(std::size(kq_material3d_bindings) == 65);

}  // namespace

// Hands the whole table to the script engine in one call. The table has static storage, so its
// rows outlive the call, and the function is itself the first row.
int kq_material3d_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_material3d_bindings);
    return 0;
}
