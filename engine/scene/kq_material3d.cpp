// The material record: life cycle, the texture rules, the renderer upload, the animation and flag
// settings and the standalone "MATE" chunk.
#include "engine/scene/kq_material3d.h"

#include <algorithm>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_driver.h"
#include "engine/render/kq_render_soft.h"

namespace {

// Keeps one texture picture together with its renderer settings, and brings that picture into a
// form fit for a texture. Setting a picture and saving a material both run the texture rules,
// which resize and pack the picture in place; loading attaches the stored picture without them.
// Most settings are bits that switch something off, so the getters combine them rather than return
// a field. Uploads go through the shared 3D engine state, which keeps a pointer to the caller's
// material list between load and unload.
constexpr char kq_material3dsource[] = "kq_material3d";
// Lossless packing of textures, and the packers the compression setting names.
constexpr int MATERIAL3D_LOSSLESS = 5;
constexpr int MATERIAL3D_PACKKQTC = 6;
constexpr int MATERIAL3D_PACKDCT = 7;
constexpr int MATERIAL3D_PACKVQ = 8;
// Values of the PMAT chunk.
constexpr int MATERIAL3D_NBPMAT = 5;

// The largest power of two from 8 to 2048 not above the side (8 for anything smaller).
int material3d_textureside(int side)
{
    // Halving starts at 2048 and stops at the first power of two that fits: 300 passes 1024 and
    // 512 and ends at 256, 5000 stays at 2048, and 5 ends at 8, so a tiny side is enlarged.
    int fit = KQ_MATERIAL3D_MAXSIDE;
    while (fit > KQ_MATERIAL3D_MINSIDE && fit > side) fit >>= 1;
    return fit;
}

// The packer the system field's compression setting names for an allowed compression; 0 leaves the
// picture plain, -1 is the palette reduction.
int material3d_compressionmethod(const char* setting)
{
    // Names compare without case. A name that matches none of the four ends at 0, so an unknown
    // setting leaves the picture unpacked instead of failing.
    if (kq_str_cmpcase(setting, "paletted") == 0) return -1;
    if (kq_str_cmpcase(setting, "kqtc") == 0) return MATERIAL3D_PACKKQTC;
    if (kq_str_cmpcase(setting, "dct") == 0) return MATERIAL3D_PACKDCT;
    if (kq_str_cmpcase(setting, "vq") == 0) return MATERIAL3D_PACKVQ;
    return 0;
}

// To 8 bits per pixel, then packed losslessly.
// Whether the system field asks for dithered 8-bit textures.
bool material3d_dithering()
{
    // A missing key counts as off, and so does a value that reads as 0.
    const char* value = kq_field_getnamedkeyvalue(kq_sys_getfield(), "kestrune_dithering");
    return value != nullptr && kq_str_dectoint(value) != 0;
}

void material3d_palettize(kq_tbitmap* picture)
{
    if (kq_bitmap_getbitpixel(picture) != 8) {
        // The conversion works in place and loses the original colours, so dithering needs a copy
        // taken beforehand. Without dithering no copy is made; a picture already at 8 bits skips
        // the whole step and is only packed.
        kq_tbitmap* reference = material3d_dithering() ? kq_bitmap_copy(picture) : nullptr;
        kq_bitmap_convert(picture, 8);
        if (reference != nullptr) {
            kq_bitmap_dither(picture, reference);
            kq_bitmap_free(reference);
        }
    }
    kq_bitmap_crunch(picture, MATERIAL3D_LOSSLESS);
}

// Opaque 32-bit pictures lose their alpha bytes; packed losslessly.
void material3d_packlossless(kq_tbitmap* picture)
{
    if (kq_bitmap_getbitpixel(picture) == 32 && !kq_bitmap_isalphapresent(picture)) kq_bitmap_convert(picture, 24);
    kq_bitmap_crunch(picture, MATERIAL3D_LOSSLESS);
}

void material3d_setflag(kq_tmaterial3d* material, uint32_t flag, bool set)
{
    // The public flag setters rely on this test and have none of their own.
    if (material == nullptr) return;
    if (set)
        material->flags |= flag;
    else
        material->flags &= ~flag;
}

bool material3d_hasflag(const kq_tmaterial3d* material, uint32_t flags)
{
    // True when at least one of the given bits is set, which lets callers ask about two bits at
    // once. There is no null test here, so callers must make it first.
    return (material->flags & flags) != 0;
}

void material3d_setanimationtype(kq_tmaterial3d* material, int32_t type)
{
    if (material != nullptr) material->animationtype = type;
}

int material3d_isanimationtype(const kq_tmaterial3d* material, int32_t type)
{
    return material != nullptr && material->animationtype == type ? 1 : 0;
}

// Stored values are clamped as the setters clamp them: the animation shifts by the block sizes.
void material3d_setpmat(kq_tmaterial3d* material, const int32_t (&values)[MATERIAL3D_NBPMAT])
{
    material->animationtype = values[0];
    material->flags = static_cast<uint32_t>(values[1]);
    // Going through the setters keeps a stored value within range: a speed of 70000 becomes 65535
    // and a block size of 9 becomes 7.
    kq_material3d_setanimationspeed(material, values[2]);
    kq_material3d_setanimationsize(material, values[3], values[4]);
}

kq_tmaterial3d* material3d_readchunck(int handle, int end)
{
    int version = 0;
    if (!kq_chunckform_readint(handle, end, "VERS", 0, &version)) return nullptr;
    // The picture chunk is opened and closed at once: this proves that it is there, and closing it
    // yields the position from which PMAT is searched below.
    if (kq_filechunck_openread(handle, end, "QLXF", 0) < 0) {
        kq_winbox_printcolorconsol("kq_material3d_loadchunck() error: [QLXF] not found in [MATE]!",
                                   KQ_CHUNCKFORM_ERRORCOLOR);
        return nullptr;
    }
    int position = kq_filechunck_close(handle);
    kq_tbitmap* picture = kq_bitmap_loadchunck(handle, end, 0);
    // The record is made only after the picture has loaded, so the failure paths up to here have
    // no material to release.
    if (picture == nullptr) return nullptr;
    kq_tmaterial3d* material = kq_material3d_new();
    material->bitmap = picture;
    int32_t values[MATERIAL3D_NBPMAT] = {};
    // The five integers are read in the order in which kq_material3d_savechunck writes them;
    // material3d_setpmat picks them by index.
    const bool found = kq_chunckform_readchild(handle, end, "PMAT", &position, [&] {
        for (int32_t& value : values) kq_filechunck_readint(handle, &value);
    });
    // A missing PMAT is not fatal: the material is still returned with its picture, and its
    // settings stay as kq_material3d_new made them.
    if (found)
        material3d_setpmat(material, values);
    else
        kq_winbox_printcolorconsol("kq_material3d_loadchunck() warning: [PMAT] not found in [MATE]!",
                                   KQ_CHUNCKFORM_ERRORCOLOR);
    return material;
}

}  // namespace

// ---- Record --------------------------------------------------------------------------------------

kq_tmaterial3d* kq_material3d_new()
{
    return static_cast<kq_tmaterial3d*>(kq_mem_clearallocdebug(sizeof(kq_tmaterial3d), kq_material3dsource, __LINE__));
}

void kq_material3d_free(kq_tmaterial3d* material)
{
    if (material == nullptr) return;
    // The wrapper goes first, while the record and its picture are still whole.
    kq_material3d_releaseparentclass(material);
    kq_bitmap_free(material->bitmap);
    kq_mem_deallocdebug(material, kq_material3dsource, __LINE__);
}

kq_tmaterial3d* kq_material3d_copy(kq_tmaterial3d* material)
{
    if (material == nullptr) return nullptr;
    kq_tmaterial3d* copy = kq_material3d_new();
    *copy = *material;
    // The assignment above also copied the wrapper and its deleter. Left in place, they would let
    // both records release the same wrapper.
    copy->parentclass = nullptr;
    copy->deleteclass = nullptr;
    // Replaces the pointer shared since the assignment; otherwise freeing both materials would
    // free one picture twice.
    copy->bitmap = kq_bitmap_copy(material->bitmap);
    return copy;
}

void* kq_material3d_getparentclass(kq_tmaterial3d* material)
{
    return material != nullptr ? material->parentclass : nullptr;
}

void kq_material3d_setparentclass(kq_tmaterial3d* material, void* parent, kq_tparenthook deleter)
{
    if (material == nullptr) return;
    // Only stores the pair. A wrapper registered earlier is overwritten without its deleter being
    // called.
    material->parentclass = parent;
    material->deleteclass = deleter;
}

void kq_material3d_releaseparentclass(kq_tmaterial3d* material)
{
    if (material == nullptr || material->parentclass == nullptr) return;
    // Both slots are emptied before the deleter runs, so a call back into this function finds no
    // wrapper and cannot release it twice. Without a deleter the wrapper is merely forgotten.
    void* wrapper = material->parentclass;
    const kq_tparenthook deleter = material->deleteclass;
    material->parentclass = nullptr;
    material->deleteclass = nullptr;
    if (deleter != nullptr) deleter(wrapper);
}

kq_tbitmap* kq_material3d_getbitmap(const kq_tmaterial3d* material)
{
    return material != nullptr ? material->bitmap : nullptr;
}

void kq_material3d_setbitmap(kq_tmaterial3d* material, kq_tbitmap* picture)
{
    // A null picture is ignored, so this cannot be used to detach the current one.
    if (material == nullptr || picture == nullptr) return;
    material->bitmap = picture;
    // The caller's picture itself may be resized and packed here, as no copy is made.
    kq_material3d_check(material);
}

void* kq_material3d_gethandle3d(const kq_tmaterial3d* material)
{
    return material != nullptr ? material->handle3d : nullptr;
}

void kq_material3d_sethandle3d(kq_tmaterial3d* material, void* handle)
{
    // A null handle is ignored as well, so this setter cannot clear the slot.
    if (material != nullptr && handle != nullptr) material->handle3d = handle;
}

// ---- Texture rules -------------------------------------------------------------------------------

void kq_material3d_checkbitmap(kq_tbitmap* picture, int allowcompression)
{
    // A record without a size (the referencing insert's) describes data it does not own.
    if (picture == nullptr || picture->sizex < 1 || picture->sizey < 1) return;
    // The shorter side sets the size: 640 by 300 becomes 300 by 300, then 256 by 256. The picture
    // is scaled to the square, and a 5 by 20 one goes through 5 by 5 to 8 by 8.
    const int square = std::min(picture->sizex, picture->sizey);
    kq_bitmap_changesize(picture, square, square);
    const int side = material3d_textureside(square);
    kq_bitmap_changesize(picture, side, side);
    if (kq_bitmap_getcrunch(picture) != 0) return;

    const char* setting = kq_field_getnamedkeyvalue(kq_sys_getfield(), "importer_texturecompression");
    // Keeps a null away from the string comparisons below.
    if (setting == nullptr) setting = "";
    // A ban on compression wins over whatever the setting names; the result is then the same as
    // for "rgb".
    if (!allowcompression || kq_str_cmpcase(setting, "rgb") == 0) {
        material3d_packlossless(picture);
        return;
    }
    const int method = material3d_compressionmethod(setting);
    if (method < 0)
        material3d_palettize(picture);
    else if (method > 0)
        kq_bitmap_crunch(picture, method);
}

void kq_material3d_check(kq_tmaterial3d* material)
{
    if (material == nullptr) return;
    // The picture may be null here, since the rules return at once for that.
    kq_material3d_checkbitmap(material->bitmap, !material3d_hasflag(material, KQ_MATERIAL3D_FLAG_NOCOMPRESSION));
}

// ---- Renderer upload -----------------------------------------------------------------------------

// The driver or the software rasterizer receives the list, by the engine's hardware flag.
int kq_material3d_render3dloadmaterial(int count, kq_tmaterial3d* materials)
{
    // The engine keeps the caller's pointer, not a copy, so the array must neither move nor be
    // freed until it is unloaded. Both fields are set before the renderer is called, so it already
    // finds the new list there.
    ptr_teng3d->nbloadedmaterial = count;
    ptr_teng3d->loadedmaterial = materials;
    if (ptr_teng3d->flags & KQ_ENG3D_FLAG_HARDWARE) return kq_driver_render3dloadmaterial(count, materials);
    return kq_render_loadmaterial(count, materials);
}

int kq_material3d_render3dunloadmaterial(int count, kq_tmaterial3d* materials)
{
    // The flag is read again here, so it must not change between load and unload, or the list
    // would go to the renderer that never received it. The current list is cleared only after the
    // renderer has returned.
    const int result = ptr_teng3d->flags & KQ_ENG3D_FLAG_HARDWARE ? kq_driver_render3dunloadmaterial(count, materials)
                                                                    : kq_render_unloadmaterial(count, materials);
    ptr_teng3d->nbloadedmaterial = 0;
    ptr_teng3d->loadedmaterial = nullptr;
    return result;
}

// ---- Animation ---------------------------------------------------------------------------------

void kq_material3d_disableanimation(kq_tmaterial3d* material)
{
    material3d_setanimationtype(material, KQ_MATERIAL3D_ANIMATIONNONE);
}

void kq_material3d_setanimationtypeblock(kq_tmaterial3d* material)
{
    material3d_setanimationtype(material, KQ_MATERIAL3D_ANIMATIONBLOCK);
}

void kq_material3d_setanimationtypescroll(kq_tmaterial3d* material)
{
    material3d_setanimationtype(material, KQ_MATERIAL3D_ANIMATIONSCROLL);
}

void kq_material3d_setanimationtypewave(kq_tmaterial3d* material)
{
    material3d_setanimationtype(material, KQ_MATERIAL3D_ANIMATIONWAVE);
}

void kq_material3d_setanimationtypetexture(kq_tmaterial3d* material)
{
    material3d_setanimationtype(material, KQ_MATERIAL3D_ANIMATIONTEXTURE);
}

int kq_material3d_isanimationenabled(const kq_tmaterial3d* material)
{
    // Any type other than none counts as enabled, including a stored value outside the known ones.
    return material != nullptr && material->animationtype != KQ_MATERIAL3D_ANIMATIONNONE ? 1 : 0;
}

int kq_material3d_isanimationtypeblock(const kq_tmaterial3d* material)
{
    return material3d_isanimationtype(material, KQ_MATERIAL3D_ANIMATIONBLOCK);
}

int kq_material3d_isanimationtypescroll(const kq_tmaterial3d* material)
{
    return material3d_isanimationtype(material, KQ_MATERIAL3D_ANIMATIONSCROLL);
}

int kq_material3d_isanimationtypewave(const kq_tmaterial3d* material)
{
    return material3d_isanimationtype(material, KQ_MATERIAL3D_ANIMATIONWAVE);
}

int kq_material3d_isanimationtypetexture(const kq_tmaterial3d* material)
{
    return material3d_isanimationtype(material, KQ_MATERIAL3D_ANIMATIONTEXTURE);
}

int kq_material3d_getanimationspeed(const kq_tmaterial3d* material)
{
    return material != nullptr ? material->animationspeed : 0;
}

void kq_material3d_setanimationspeed(kq_tmaterial3d* material, int speed)
{
    if (material != nullptr) material->animationspeed = std::clamp(speed, 0, KQ_MATERIAL3D_MAXSPEED);
}

void kq_material3d_getanimationsize(const kq_tmaterial3d* material, int32_t* x, int32_t* y)
{
    *x = material != nullptr ? material->blocksizex : 0;
    *y = material != nullptr ? material->blocksizey : 0;
}

void kq_material3d_setanimationsize(kq_tmaterial3d* material, int x, int y)
{
    if (material == nullptr) return;
    material->blocksizex = std::clamp(x, 0, KQ_MATERIAL3D_MAXBLOCKSIZE);
    material->blocksizey = std::clamp(y, 0, KQ_MATERIAL3D_MAXBLOCKSIZE);
}

// ---- Flags ---------------------------------------------------------------------------------------

int kq_material3d_getmipmap(const kq_tmaterial3d* material)
{
    // The bits are negative, so a material with no flags has mip-maps, compression and filtering.
    // The dynamic bit overrides the first two: flags of 2 give mip-maps 0, compression 0 and
    // filtering 1.
    return material != nullptr && !material3d_hasflag(material, KQ_MATERIAL3D_FLAG_NOMIPMAP | KQ_MATERIAL3D_FLAG_DYNAMIC)
               ? 1
               : 0;
}

int kq_material3d_getcompression(const kq_tmaterial3d* material)
{
    return material != nullptr &&
                   !material3d_hasflag(material, KQ_MATERIAL3D_FLAG_NOCOMPRESSION | KQ_MATERIAL3D_FLAG_DYNAMIC)
               ? 1
               : 0;
}

int kq_material3d_getfiltering(const kq_tmaterial3d* material)
{
    // The dynamic bit has no say here, unlike in the two getters above.
    return material != nullptr && !material3d_hasflag(material, KQ_MATERIAL3D_FLAG_NOFILTERING) ? 1 : 0;
}

int kq_material3d_isdynamic(const kq_tmaterial3d* material)
{
    return material != nullptr && material3d_hasflag(material, KQ_MATERIAL3D_FLAG_DYNAMIC) ? 1 : 0;
}

void kq_material3d_setmipmap(kq_tmaterial3d* material, int on)
{
    // Switching on clears the bit that forbids. On a dynamic material this changes the stored bit,
    // but kq_material3d_getmipmap still answers 0 until the dynamic bit goes too.
    material3d_setflag(material, KQ_MATERIAL3D_FLAG_NOMIPMAP, on == 0);
}

void kq_material3d_setcompression(kq_tmaterial3d* material, int on)
{
    material3d_setflag(material, KQ_MATERIAL3D_FLAG_NOCOMPRESSION, on == 0);
}

void kq_material3d_setfiltering(kq_tmaterial3d* material, int on)
{
    material3d_setflag(material, KQ_MATERIAL3D_FLAG_NOFILTERING, on == 0);
}

void kq_material3d_setdynamic(kq_tmaterial3d* material, int on)
{
    // This bit is stored positively, so the test is the reverse of the three setters above. The
    // other bits are left as they are and take effect again once the material stops being dynamic.
    material3d_setflag(material, KQ_MATERIAL3D_FLAG_DYNAMIC, on != 0);
}

// ---- Material chunk ------------------------------------------------------------------------------

kq_tmaterial3d* kq_material3d_loadchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "MATE", start, "kq_material3d_loadchunck() error: [MATE] not found!"))
        return nullptr;
    kq_tmaterial3d* material = material3d_readchunck(handle, end);
    // Closed whether or not the reading succeeded, so that each successful open has its close; the
    // material may be null at this point.
    kq_filechunck_close(handle);
    return kq_chunckform_undamaged(handle, material, kq_material3d_free);
}

int kq_material3d_savechunck(kq_tmaterial3d* material, int handle)
{
    kq_filechunck_openwrite(handle, "MATE");
    // For a null material the chunk holds no VERS, so reading it back gives null again.
    if (material != nullptr) {
        kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
        // Must come before the picture is written, so that the file holds the resized and packed
        // form. The material in memory is changed along with it.
        kq_material3d_check(material);
        kq_bitmap_savechunck(material->bitmap, handle);
        // The order is the file format: type, flags, speed, then the two block sizes, as
        // material3d_setpmat expects them. The flags travel as a signed integer and are cast back
        // on loading. The renderer's handle and the ring successor are not stored.
        const int32_t values[MATERIAL3D_NBPMAT] = {material->animationtype, static_cast<int32_t>(material->flags),
                                                   material->animationspeed, material->blocksizex,
                                                   material->blocksizey};
        kq_chunckform_writeints(handle, "PMAT", values, MATERIAL3D_NBPMAT);
    }
    return kq_filechunck_close(handle);
}
