// 3D import staging record: making and freeing it, and one builder operation per element or
// property, each appending to the record or changing its last element.
#include "engine/assettools/kq_importer3d.h"
#include "engine/assettools/kq_importer3d_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "engine/core/kq_math.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_stringarray.h"
#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_scn3d.h"

namespace {

// Arrays grow geometrically: a file may stage hundreds of thousands of vertices one at a time.
kq_txarray* importer3d_newarray(int32_t cellsize)
{
    return kq_xarray_newgeometricarraydebug(cellsize, __FILE__, __LINE__);
}

// The cell size is fixed here from T, so each later importer3d_cell, importer3d_last or
// importer3d_append on the array must name the same T.
template <typename T>
kq_txarray* importer3d_newarray()
{
    return importer3d_newarray(static_cast<int32_t>(sizeof(T)));
}

// An empty array gives null rather than a cell at index -1. The operations that change the last
// material, object, vertex or face rely on this and do nothing when there is no such element.
template <typename T>
T* importer3d_last(const kq_txarray* array)
{
    int count = kq_xarray_getnbcell(array);
    return count > 0 ? importer3d_cell<T>(array, count - 1) : nullptr;
}

kq_timporter3dmaterial* importer3d_lastmaterial(const kq_timporter3d* importer)
{
    return importer ? importer3d_last<kq_timporter3dmaterial>(importer->material) : nullptr;
}

kq_timporter3dobject* importer3d_lastobject(const kq_timporter3d* importer)
{
    return importer ? importer3d_last<kq_timporter3dobject>(importer->object) : nullptr;
}

// A face is looked up only in the last object. Once a new object is inserted, the faces of the one
// before it can no longer be reached by the face operations.
kq_timporter3dface* importer3d_lastface(const kq_timporter3d* importer)
{
    kq_timporter3dobject* object = importer3d_lastobject(importer);
    return object ? importer3d_last<kq_timporter3dface>(object->face) : nullptr;
}

// Pulls a value into 0 to 255 instead of refusing it: 300 becomes 255 and -5 becomes 0.
int importer3d_clamp255(int value) { return std::clamp(value, 0, 255); }

// Null is staged as an empty text, so callers may leave out a name without testing for it first.
void importer3d_copy(char* dst, const char* src) { kq_str_copy(dst, src ? src : ""); }

// The extra byte takes the terminating zero along: a text of 4 letters is copied as 5 bytes. The
// copy is a separate allocation that has to be released with kq_mem_deallocdebug.
char* importer3d_newtext(const char* text)
{
    return static_cast<char*>(kq_mem_copyallocdebug(text, static_cast<uint32_t>(kq_str_getsize(text) + 1), __FILE__,
                                                    __LINE__));
}

// The file's name without its directory: name, "." and extension.
void importer3d_barefilename(char* out, const char* path)
{
    // The stem and the extension are fetched separately and joined again, so "maps/wall.tga" ends
    // as "wall.tga".
    char extension[KQ_STR_BUFFERSIZE];
    kq_str_getfilename(out, path);
    kq_str_getfileextension(extension, path);
    kq_str_append(out, ".");
    kq_str_append(out, extension);
}

// The arguments come alpha first, then red, green and blue, the same order as the argb array that
// importer3d_addfacechannel passes on. Each part is clamped on its own.
void importer3d_setcolor(kq_timporter3dcolor& color, int channel, int alpha, int red, int green, int blue)
{
    color.alpha[channel] = importer3d_clamp255(alpha);
    color.red[channel] = importer3d_clamp255(red);
    color.green[channel] = importer3d_clamp255(green);
    color.blue[channel] = importer3d_clamp255(blue);
}

// The mode whose short name is the text before the name's first "_"; -1 for none.
int importer3d_prefixmode(const char* name)
{
    // Null counts as no mode. This lets importer3d_rendername pass a missing fallback straight in.
    if (!name) return -1;
    int split = kq_str_find(name, "_");
    if (split < 0) return -1;
    char prefix[KQ_STR_BUFFERSIZE];
    // Takes the characters before the underscore: for "add_wall" split is 3 and the prefix looked
    // up is "add". Only the first underscore matters, so "add_big_wall" gives the same prefix.
    kq_str_middle(prefix, name, 0, split);
    return kq_baseed_getrendershortnameindex(prefix);
}

// Records which cell of the material array a name stands for, so that importer3d_findmaterial need
// not walk the materials for each face.
void importer3d_indexmaterial(kq_timporter3d* importer, const char* name, int material)
{
    if (!name[0]) {
        // Materials without a name are kept out of the string array. The first one staged is
        // remembered, and later unnamed ones do not replace it.
        if (importer->unnamedmaterial < 0) importer->unnamedmaterial = material;
        return;
    }
    int index = kq_stringarray_insertstring(importer->materialnames, name);
    kq_stringarray_setuservalue(importer->materialnames, index, material);
}

// Weight arrays are made only when a vertex gets its first weight, so a vertex without weights
// costs a null pointer and no allocation. This requires the weight pointer to be null in a new
// vertex.
void importer3d_addweight(kq_timporter3dvertex* vertex, int weight, const char* bone)
{
    if (!vertex->weight) vertex->weight = importer3d_newarray<kq_timporter3dweight>();
    auto* staged = importer3d_append<kq_timporter3dweight>(vertex->weight);
    // The bone name is cut to KQ_IMPORTER3D_BONENAMESIZE - 1 characters, which leaves room for the
    // terminating zero in the staged field.
    kq_str_middle(staged->bone, bone ? bone : "", 0, KQ_IMPORTER3D_BONENAMESIZE - 1);
    // Only the bone's name is known at this point. -1 marks the index as not set, since 0 would
    // read as a real index.
    staged->boneindex = -1;
    staged->weight = weight;
}

bool importer3d_isshared(const kq_timporter3d* importer, const char* text)
{
    // Compares addresses, not letters. A face may own a private text that spells the same as a
    // shared one, and that text must still be freed with the face.
    for (int s = 0; s < kq_xarray_getnbcell(importer->sharedrender); s++)
        if (*importer3d_cell<char*>(importer->sharedrender, s) == text) return true;
    return false;
}

// Takes the pointer by reference so that it can be cleared after the release, which keeps a second
// pass over the same face from freeing it again. The count it lowers is the one
// importer3d_newfacetext raised.
void importer3d_freefacetext(kq_timporter3d* importer, char*& text)
{
    if (!text) return;
    kq_mem_deallocdebug(text, __FILE__, __LINE__);
    text = nullptr;
    importer->ownedfacetexts--;
}

// Releases the render-name and texture-file texts a staged face owns (most faces own none).
void importer3d_freefacetexts(kq_timporter3d* importer, kq_timporter3dface* face)
{
    // Goes over all channel slots, not just the first nbchannel. Slots without a text hold null
    // and are passed over by importer3d_freefacetext.
    for (int c = 0; c < KQ_IMPORTER3D_NBCHANNEL; c++) {
        // A shared render is cleared from the face before the release below, because other faces
        // may point to the same text and kq_importer3d_free releases it once for all of them. It
        // was also never counted in ownedfacetexts, so it must not lower that count.
        if (importer3d_isshared(importer, face->render[c])) face->render[c] = nullptr;
        importer3d_freefacetext(importer, face->render[c]);
        importer3d_freefacetext(importer, face->texturefile[c]);
    }
}

void importer3d_freeobject(kq_timporter3d* importer, kq_timporter3dobject* object)
{
    // The cells have to be emptied while the arrays still exist: the face texts and the vertex
    // weight arrays can be reached only through them.
    importer3d_emptyobject(importer, object);
    kq_xarray_freedebug(object->face, __FILE__, __LINE__);
    kq_xarray_freedebug(object->vertex, __FILE__, __LINE__);
    kq_xarray_freedebug(object->key, __FILE__, __LINE__);
}

bool importer3d_holdsscene(const kq_timporter3d* importer, const kq_tscn3d* scene)
{
    for (int s = 0; s < kq_xarray_getnbcell(importer->mergescene); s++)
        if (*importer3d_cell<kq_tscn3d*>(importer->mergescene, s) == scene) return true;
    return false;
}

void importer3d_appendcamerakey(kq_timporter3d* importer, float x, float y, float z, float angle1, float angle2,
                                float angle3)
{
    *importer3d_append<kq_timporter3dcamerakey>(importer->camerakey) = {x, y, z, angle1, angle2, angle3, 0.0f};
}

// A key from a rotation quaternion, read back as the engine keeps it.
void importer3d_appendobjectkey(kq_timporter3d* importer, float x, float y, float z, const kq_teng3dquatern& rotation)
{
    kq_timporter3dobject* object = importer3d_lastobject(importer);
    // The animation matrix and angle operations test for an object before they convert anything,
    // but the quaternion one relies on this test alone.
    if (!object) return;
    kq_teng3dquatern* key = importer3d_append<kq_teng3dquatern>(object->key);
    // The position comes from the arguments. Any position held in the rotation is not copied,
    // which is why callers can leave it at zero.
    key->px = x, key->py = y, key->pz = z;
    kq_eng3d_quaterngetang(&rotation, &key->qx, &key->qy, &key->qz, &key->qw);
}

// Pictures no conversion handed to a scene (never converted, or staged on materials no face uses)
// are still the record's; one staged in several slots is freed once.
void importer3d_freepictures(kq_txarray* materials)
{
    // Remembers each picture already released. The addresses in it are only compared, never
    // followed, so the same picture in two slots or in two materials is released the first time it
    // is met.
    std::vector<kq_tbitmap*> freed;
    for (int i = 0; i < kq_xarray_getnbcell(materials); i++)
        for (kq_tbitmap* picture : importer3d_cell<kq_timporter3dmaterial>(materials, i)->bitmap)
            if (picture && std::find(freed.begin(), freed.end(), picture) == freed.end()) {
                kq_bitmap_free(picture);
                freed.push_back(picture);
            }
}

} // namespace

// Turns a free-form render name into an engine short name by trying, in order, the render as a
// short name, as a full name and by its prefix, then the fallback as a full name and by its
// prefix. The first match wins, and KQ_RENDER_FLAT stands in when nothing matches, so out is
// filled from a mode in every case.
void importer3d_rendername(char* out, const char* render, const char* fallback)
{
    int mode = kq_baseed_getrendershortnameindex(render);
    if (mode < 0) mode = kq_baseed_getrendernameindex(render);
    if (mode < 0) mode = importer3d_prefixmode(render);
    // The fallback is consulted only when the render matched in none of the three ways, so an
    // explicit render beats a mode hinted at by a material's name.
    if (mode < 0 && fallback) mode = kq_baseed_getrendernameindex(fallback);
    if (mode < 0) mode = importer3d_prefixmode(fallback);
    if (mode < 0) mode = KQ_RENDER_FLAT;
    kq_baseed_getindexedrendershortname(mode, out);
}

// Gives the index of a staged material, or -1. A null or empty name means the first unnamed
// material, and unnamedmaterial is itself -1 until one is staged, so both paths report a miss in
// the same way.
int importer3d_findmaterial(const kq_timporter3d* importer, const char* name)
{
    if (!name || !name[0]) return importer->unnamedmaterial;
    int index = kq_stringarray_getstringindex(importer->materialnames, name);
    return index < 0 ? -1 : kq_stringarray_getuservalue(importer->materialnames, index);
}

// Copies a text that a single face will own. The count goes up here and down in
// importer3d_freefacetext, and importer3d_emptyobject uses it to skip or cut short its walk over
// the faces. The result must therefore be stored in a face's render or texturefile slot.
char* importer3d_newfacetext(kq_timporter3d* importer, const char* text)
{
    importer->ownedfacetexts++;
    return importer3d_newtext(text);
}

// Gives one text per distinct render, made on first use. Faces that use it hold the same pointer,
// which is how importer3d_isshared recognises it later. The record owns these texts, so callers
// must not free them. The search is linear, so it suits few distinct renders, looked up once for
// many triangles.
char* importer3d_sharedrender(kq_timporter3d* importer, const char* render)
{
    for (int s = 0; s < kq_xarray_getnbcell(importer->sharedrender); s++) {
        char* shared = *importer3d_cell<char*>(importer->sharedrender, s);
        if (kq_str_cmp(shared, render) == 0) return shared;
    }
    char* made = importer3d_newtext(render);
    *importer3d_append<char*>(importer->sharedrender) = made;
    return made;
}

// Removes the faces and vertices of an object together with what their cells own, but keeps the
// arrays themselves and the animation keys, so the object can be filled again.
// importer3d_freeobject uses it as its first step.
void importer3d_emptyobject(kq_timporter3d* importer, kq_timporter3dobject* object)
{
    // The loop ends as soon as no face text is owned anywhere in the record. A file whose
    // triangles all use shared renders and no texture file keeps the count at 0, so none of its
    // faces are visited here.
    for (int f = 0; importer->ownedfacetexts > 0 && f < kq_xarray_getnbcell(object->face); f++)
        importer3d_freefacetexts(importer, importer3d_cell<kq_timporter3dface>(object->face, f));
    // Each weight array belongs to one vertex and has no other reference, so it must go before the
    // vertex cells are deleted below.
    for (int v = 0; v < kq_xarray_getnbcell(object->vertex); v++)
        kq_xarray_freedebug(importer3d_cell<kq_timporter3dvertex>(object->vertex, v)->weight, __FILE__, __LINE__);
    if (object->face) kq_xarray_deletealldebug(object->face, __FILE__, __LINE__);
    if (object->vertex) kq_xarray_deletealldebug(object->vertex, __FILE__, __LINE__);
}

// ---- Lifecycle ----

kq_timporter3d* kq_importer3d_new()
{
    // The record is allocated cleared, so what is not set below starts at zero or null, such as
    // the two fields, the parent class and the count of reserved triangles.
    auto* importer = static_cast<kq_timporter3d*>(kq_mem_clearallocdebug(sizeof(kq_timporter3d), __FILE__, __LINE__));
    importer->mergescene = importer3d_newarray<kq_tscn3d*>();
    importer->material = importer3d_newarray<kq_timporter3dmaterial>();
    importer->object = importer3d_newarray<kq_timporter3dobject>();
    importer->light = importer3d_newarray<kq_timporter3dlight>();
    importer->camerakey = importer3d_newarray<kq_timporter3dcamerakey>();
    importer->materialnames = kq_stringarray_newgeometric();
    // Zero is a valid material index, so the cleared value would wrongly name the first material.
    // -1 says that no unnamed material is staged yet.
    importer->unnamedmaterial = -1;
    importer->sharedrender = importer3d_newarray<char*>();
    kq_importer3d_readoptions(importer);
    // Set after the options are read, so the system's pack level is the one that stands until
    // kq_importer3d_scenesetcrunch changes it.
    importer->packlevel = kq_sys_getpack();
    return importer;
}

// Releases the record and all it still owns: pictures, objects, shared renders, held scenes, both
// fields and, through the hook, the parent class. Cells are dealt with before the arrays that hold
// them, and the record itself goes last.
void kq_importer3d_free(kq_timporter3d* importer)
{
    if (!importer) return;
    importer3d_freepictures(importer->material);
    // Objects go before the shared renders, because releasing a face's texts looks in sharedrender
    // to tell shared texts from owned ones.
    for (int o = 0; o < kq_xarray_getnbcell(importer->object); o++)
        importer3d_freeobject(importer, importer3d_cell<kq_timporter3dobject>(importer->object, o));
    for (int s = 0; s < kq_xarray_getnbcell(importer->sharedrender); s++)
        kq_mem_deallocdebug(*importer3d_cell<char*>(importer->sharedrender, s), __FILE__, __LINE__);
    for (int s = 0; s < kq_xarray_getnbcell(importer->mergescene); s++)
        kq_scn3d_free(*importer3d_cell<kq_tscn3d*>(importer->mergescene, s));
    for (kq_txarray* array :
         {importer->mergescene, importer->material, importer->object, importer->light, importer->camerakey,
          importer->sharedrender})
        kq_xarray_freedebug(array, __FILE__, __LINE__);
    kq_stringarray_free(importer->materialnames);
    kq_field_free(importer->scenefield);
    kq_field_free(importer->field);
    // The parent is released only when both a parent and a hook were given. With no hook the
    // pointer is left alone, and it stays the business of whoever set it.
    if (importer->parentclass && importer->deleteclass) importer->deleteclass(importer->parentclass);
    kq_mem_deallocdebug(importer, __FILE__, __LINE__);
}

void* kq_importer3d_getparentclass(kq_timporter3d* importer) { return importer ? importer->parentclass : nullptr; }

// The parent is opaque to the importer, which only stores it and later passes it to the hook. The
// hook runs from kq_importer3d_free, at a point where the record's arrays are already gone, so it
// should work on the parent alone.
void kq_importer3d_setparentclass(kq_timporter3d* importer, void* parent, kq_tparenthook deleter)
{
    if (!importer) return;
    importer->parentclass = parent;
    importer->deleteclass = deleter;
}

// Has to be called before kq_importer3d_scenesetname to have an effect on loading, since the flag
// is read there. Only the value 1 turns loading on.
void kq_importer3d_usefield(kq_timporter3d* importer, int flag)
{
    if (importer) importer->usefield = flag;
}

// The record keeps ownership of the field returned. The pointer stops being valid once another
// field is inserted, a scene name loads a new one, or the record is freed.
kq_tfield* kq_importer3d_getfield(kq_timporter3d* importer) { return importer ? importer->field : nullptr; }

// The record takes over the field and frees the one it held. Passing null simply drops the current
// field.
void kq_importer3d_insertfield(kq_timporter3d* importer, kq_tfield* field)
{
    // Handing back the field already held must change nothing: the lines below would free it and
    // then keep the dead pointer.
    if (!importer || field == importer->field) return;
    kq_field_free(importer->field);
    importer->field = field;
}

// The record takes the scene field over and frees it in kq_importer3d_free. It is separate from
// the field that kq_importer3d_getfield returns.
void kq_importer3d_scenesetfield(kq_timporter3d* importer, kq_tfield* field)
{
    if (importer) importer->scenefield = field;
}

kq_tbitmap* kq_importer3d_loadbitmap(const char* file)
{
    // The path is tried as given first. Files often carry paths from the machine they were made
    // on, so the second try uses the bare file name: "c/art/wall.tga" is then looked for as
    // "wall.tga". The result is null when both loads give null.
    if (kq_tbitmap* bitmap = kq_bitmap_loadall(file)) return bitmap;
    char name[KQ_STR_BUFFERSIZE];
    importer3d_barefilename(name, file);
    return kq_bitmap_loadall(name);
}

// ---- Scene ----

void kq_importer3d_scenesetname(kq_timporter3d* importer, const char* name, const char* sourcefile)
{
    if (!importer) return;
    importer3d_copy(importer->scenename, name);
    // The name is staged in any case. The field file is looked for only when the use-field flag is
    // exactly 1 and a source file is known.
    if (importer->usefield != 1 || !sourcefile || !sourcefile[0]) return;
    char path[KQ_STR_BUFFERSIZE];
    char stem[KQ_STR_BUFFERSIZE];
    // Builds the path of a field file beside the source: "models/car.obj" leads to
    // "models/car.fld".
    kq_str_getfiledirectory(path, sourcefile);
    kq_str_getfilename(stem, sourcefile);
    kq_str_append(path, "/");
    kq_str_append(path, stem);
    kq_str_append(path, ".fld");
    kq_tfield* loaded = kq_field_load(path);
    // The loaded field takes the place of the former one, which is freed first. Pointers obtained
    // earlier from kq_importer3d_getfield end here.
    kq_field_free(importer->field);
    importer->field = loaded;
}

void kq_importer3d_scenesettargetfile(kq_timporter3d* importer, const char* file)
{
    if (importer) importer3d_copy(importer->targetfile, file);
}

void kq_importer3d_scenesettargetworld3dfile(kq_timporter3d* importer, const char* file)
{
    if (importer) importer3d_copy(importer->targetworld3dfile, file);
}

void kq_importer3d_scenesetambientlight(kq_timporter3d* importer, int red, int green, int blue)
{
    if (!importer) return;
    importer->ambientred = importer3d_clamp255(red);
    importer->ambientgreen = importer3d_clamp255(green);
    importer->ambientblue = importer3d_clamp255(blue);
}

void kq_importer3d_scenesetcrunch(kq_timporter3d* importer, int level)
{
    // Levels outside 0 to 5 are moved to the nearest end, so 9 is kept as 5.
    if (importer) importer->packlevel = std::clamp(level, 0, 5);
}

// A scene handed over twice is held once, so that it is freed once.
void kq_importer3d_scenemergescene(kq_timporter3d* importer, kq_tscn3d* scene)
{
    // A scene accepted here belongs to the record from then on and is released by
    // kq_importer3d_free, so the caller must not free it as well.
    if (!importer || !scene || importer3d_holdsscene(importer, scene)) return;
    *importer3d_append<kq_tscn3d*>(importer->mergescene) = scene;
}

// Appends a key whose angles are already known. Integer angles are kept as floats, in the same
// three slots that the target and quaternion variants fill after converting.
void kq_importer3d_sceneinsertcameraangle(kq_timporter3d* importer, int angle1, int angle2, int angle3, float x,
                                          float y, float z)
{
    if (importer)
        importer3d_appendcamerakey(importer, x, y, z, static_cast<float>(angle1), static_cast<float>(angle2),
                                   static_cast<float>(angle3));
}

void kq_importer3d_sceneinsertcameratarget(kq_timporter3d* importer, int roll, float x, float y, float z,
                                           float targetx, float targety, float targetz)
{
    if (!importer) return;
    int pitch = 0;
    int heading = 0;
    // Looking from the position to the target settles only two angles. The roll cannot be derived
    // from two points, so it is passed in and stored as the third.
    kq_eng3d_vectortoangle(x, y, z, targetx, targety, targetz, &pitch, &heading);
    importer3d_appendcamerakey(importer, x, y, z, static_cast<float>(pitch), static_cast<float>(heading),
                               static_cast<float>(roll));
}

// Camera keys hold angles, not quaternions, so the rotation goes through a matrix to reach them.
// The angles come back as integers, which means any fraction of an angle unit is lost before the
// key is stored.
void kq_importer3d_sceneinsertcameraquatern(kq_timporter3d* importer, float x, float y, float z, float qx, float qy,
                                            float qz, float qw)
{
    if (!importer) return;
    kq_teng3dquatern rotation{};
    kq_teng3dmatrix matrix{};
    kq_eng3d_quaternsetang(&rotation, qx, qy, qz, qw);
    kq_eng3d_quaterntomatrix(&rotation, &matrix);
    int ax = 0;
    int ay = 0;
    int az = 0;
    kq_eng3d_matrixtoanglexzy(&matrix, &ax, &ay, &az);
    importer3d_appendcamerakey(importer, x, y, z, static_cast<float>(ax), static_cast<float>(ay),
                               static_cast<float>(az));
}

// Each use defines one setter that stores the value as given, without a range check, and ignores a
// null record. The first argument ends the function's name and the second names the member of the
// record.
#define IMPORTER3D_SCENESETTER(verb, member)                                                                       \
    void kq_importer3d_sceneset##verb(kq_timporter3d* importer, int value)                                         \
    {                                                                                                              \
        if (importer) importer->member = value;                                                                    \
    }

IMPORTER3D_SCENESETTER(optimizationlevel, optimizationlevel)
IMPORTER3D_SCENESETTER(welding, welding)
IMPORTER3D_SCENESETTER(ngonify, ngonify)
IMPORTER3D_SCENESETTER(octree, octree)
IMPORTER3D_SCENESETTER(weldingsize, weldingsize)
IMPORTER3D_SCENESETTER(xyzcenter, xyzcenter)
IMPORTER3D_SCENESETTER(ycenter, ycenter)
IMPORTER3D_SCENESETTER(pivotcenter, pivotcenter)
IMPORTER3D_SCENESETTER(texturecompression, texturecompression)
IMPORTER3D_SCENESETTER(lightraytracing, lightraytracing)
IMPORTER3D_SCENESETTER(lightradiosity, lightradiosity)
IMPORTER3D_SCENESETTER(fastradiosity, fastradiosity)
IMPORTER3D_SCENESETTER(scale, scale)
IMPORTER3D_SCENESETTER(radiosityiteration, radiosityiteration)
IMPORTER3D_SCENESETTER(radiosityradius, radiosityradius)
IMPORTER3D_SCENESETTER(radiosityattenuation, radiosityattenuation)
IMPORTER3D_SCENESETTER(cameraspeed, cameraspeed)
IMPORTER3D_SCENESETTER(quaternspeed, quaternspeed)
IMPORTER3D_SCENESETTER(morphspeed, morphspeed)
IMPORTER3D_SCENESETTER(releaselight, releaselight)
IMPORTER3D_SCENESETTER(smoothlight, smoothlight)
IMPORTER3D_SCENESETTER(forcenormal, forcenormal)
IMPORTER3D_SCENESETTER(preserveemptyobject, preserveemptyobject)
IMPORTER3D_SCENESETTER(releasefirstframe, releasefirstframe)
IMPORTER3D_SCENESETTER(hierarchisedanimation, hierarchisedanimation)

#undef IMPORTER3D_SCENESETTER

// ---- Materials ----

void kq_importer3d_materialinsert(kq_timporter3d* importer, const char* name)
{
    if (!importer) return;
    // Taken before the append, so the count is the index that the new cell will have. Reading it
    // afterwards would be one too high.
    int index = kq_xarray_getnbcell(importer->material);
    auto* material = importer3d_append<kq_timporter3dmaterial>(importer->material);
    importer3d_copy(material->name, name);
    // Effect channel and smoothing group get explicit "none" values, and mipmaps, filtering and
    // compression start switched on. The material setters can change each of these afterwards.
    material->effectchannel = KQ_IMPORTER3D_NOEFFECTCHANNEL;
    material->smoothinggroup = KQ_IMPORTER3D_NOSMOOTHINGGROUP;
    material->mipmap = 1;
    material->filtering = 1;
    material->compression = 1;
    // Indexed by the staged copy of the name and not the argument, so a null name has already
    // become an empty one here.
    importer3d_indexmaterial(importer, material->name, index);
}

void kq_importer3d_materialinsertchannel(kq_timporter3d* importer, kq_tbitmap* bitmap, const char* texturefile,
                                         const char* render, int alpha, int red, int green, int blue)
{
    kq_timporter3dmaterial* material = importer3d_lastmaterial(importer);
    // Once all channel slots are in use, further channels are ignored. The picture is then not
    // stored, so kq_importer3d_free will not release it.
    if (!material || material->nbchannel >= KQ_IMPORTER3D_NBCHANNEL) return;
    int channel = material->nbchannel;
    // Stores the pointer, not a copy. Until a conversion hands the picture to a scene, the record
    // releases it through importer3d_freepictures.
    material->bitmap[channel] = bitmap;
    importer3d_copy(material->texturefile[channel], texturefile);
    // Only the first channel may take its mode from the material's name. A material called
    // "add_glass" whose render matches nothing can still get the mode with short name "add", while
    // its later channels fall back to flat.
    importer3d_rendername(material->render[channel], render, channel == 0 ? material->name : nullptr);
    importer3d_setcolor(material->color, channel, alpha, red, green, blue);
    material->nbchannel++;
}

void kq_importer3d_materialsetparent(kq_timporter3d* importer, const char* name)
{
    if (kq_timporter3dmaterial* material = importer3d_lastmaterial(importer)) importer3d_copy(material->parent, name);
}

// The four animation setters raise different flags but write the same speed and sizes. Calling two
// of them on one material leaves both flags set, with the numbers of the later call.
#define IMPORTER3D_MATERIALANIM(verb, flag)                                                                        \
    void kq_importer3d_materialset##verb(kq_timporter3d* importer, int speed, int sizex, int sizey)                \
    {                                                                                                              \
        kq_timporter3dmaterial* material = importer3d_lastmaterial(importer);                                      \
        if (!material) return;                                                                                     \
        material->flag = 1;                                                                                        \
        material->animspeed = speed;                                                                               \
        material->animsizex = sizex;                                                                               \
        material->animsizey = sizey;                                                                               \
    }

IMPORTER3D_MATERIALANIM(animblock, animblock)
IMPORTER3D_MATERIALANIM(animscroll, animscroll)
IMPORTER3D_MATERIALANIM(animwave, animwave)
IMPORTER3D_MATERIALANIM(animtexture, animtexture)

#undef IMPORTER3D_MATERIALANIM

#define IMPORTER3D_MATERIALSETTER(verb, member)                                                                    \
    void kq_importer3d_materialset##verb(kq_timporter3d* importer, int value)                                      \
    {                                                                                                              \
        if (kq_timporter3dmaterial* material = importer3d_lastmaterial(importer)) material->member = value;        \
    }

IMPORTER3D_MATERIALSETTER(collisionid, collisionid)
IMPORTER3D_MATERIALSETTER(hidden, hidden)
IMPORTER3D_MATERIALSETTER(lod, lod)
IMPORTER3D_MATERIALSETTER(zlimit, zlimit)
IMPORTER3D_MATERIALSETTER(twosided, twosided)
IMPORTER3D_MATERIALSETTER(effectchannel, effectchannel)
IMPORTER3D_MATERIALSETTER(smoothinggroup, smoothinggroup)
IMPORTER3D_MATERIALSETTER(smoothlight, lightflags.smoothlight)
IMPORTER3D_MATERIALSETTER(simplelight, lightflags.simplelight)
IMPORTER3D_MATERIALSETTER(sprite, lightflags.sprite)
IMPORTER3D_MATERIALSETTER(facemap, lightflags.facemap)
IMPORTER3D_MATERIALSETTER(cubemap, lightflags.cubemap)
IMPORTER3D_MATERIALSETTER(spheremap, lightflags.spheremap)
IMPORTER3D_MATERIALSETTER(forcenormal, lightflags.forcenormal)
IMPORTER3D_MATERIALSETTER(envlight, lightflags.envlight)
IMPORTER3D_MATERIALSETTER(envmap, lightflags.envmap)
IMPORTER3D_MATERIALSETTER(refmap, lightflags.refmap)
IMPORTER3D_MATERIALSETTER(absmap, lightflags.absmap)
IMPORTER3D_MATERIALSETTER(mipmap, mipmap)
IMPORTER3D_MATERIALSETTER(filtering, filtering)
IMPORTER3D_MATERIALSETTER(compression, compression)
IMPORTER3D_MATERIALSETTER(dynamic, dynamic)

#undef IMPORTER3D_MATERIALSETTER

// ---- Objects ----

void kq_importer3d_objinsert(kq_timporter3d* importer, const char* name, float x, float y, float z)
{
    // The new object becomes the target of the object, vertex and face operations that follow, so
    // a file's objects must be staged one after the other, each with its contents before the next
    // is inserted.
    if (!importer) return;
    auto* object = importer3d_append<kq_timporter3dobject>(importer->object);
    importer3d_copy(object->name, name);
    object->x = x, object->y = y, object->z = z;
    // The three arrays are made at once, so vertices, faces and keys can be appended without
    // testing for them. Weight arrays, by contrast, are made on demand for each vertex.
    object->vertex = importer3d_newarray<kq_timporter3dvertex>();
    object->face = importer3d_newarray<kq_timporter3dface>();
    object->key = importer3d_newarray<kq_teng3dquatern>();
}

void kq_importer3d_objinsertchannel(kq_timporter3d* importer, const char* texturefile, const char* render, int alpha,
                                    int red, int green, int blue)
{
    kq_timporter3dobject* object = importer3d_lastobject(importer);
    if (!object || object->nbchannel >= KQ_IMPORTER3D_NBCHANNEL) return;
    int channel = object->nbchannel;
    // An empty or null file name leaves the slot as it is, while the channel is still added with
    // its render and color.
    if (texturefile && texturefile[0]) kq_str_copy(object->texturefile[channel], texturefile);
    // No fallback is given, so unlike a material's first channel an object's channel never takes
    // its mode from a name: an unmatched render becomes flat.
    importer3d_rendername(object->render[channel], render, nullptr);
    importer3d_setcolor(object->color, channel, alpha, red, green, blue);
    object->nbchannel++;
}

void kq_importer3d_objsetparent(kq_timporter3d* importer, const char* name)
{
    if (kq_timporter3dobject* object = importer3d_lastobject(importer)) importer3d_copy(object->parent, name);
}

void kq_importer3d_objinsertanimquatern(kq_timporter3d* importer, float x, float y, float z, float qx, float qy,
                                        float qz, float qw)
{
    // The leading zeros are the position part of the quaternion struct. The key's real position
    // travels separately as x, y and z.
    importer3d_appendobjectkey(importer, x, y, z, kq_teng3dquatern{0.0f, 0.0f, 0.0f, qx, qy, qz, qw});
}

void kq_importer3d_objinsertanimmatrix(kq_timporter3d* importer, float x, float y, float z, float m0, float m1,
                                       float m2, float m3, float m4, float m5, float m6, float m7, float m8)
{
    // Tested here, although importer3d_appendobjectkey tests again, to avoid building and
    // converting a matrix that no object would take.
    if (!importer3d_lastobject(importer)) return;
    kq_teng3dmatrix matrix{};
    const float cells[9] = {m0, m1, m2, m3, m4, m5, m6, m7, m8};
    // m0 to m8 go to cells 0 to 8 in the order given, so the caller must supply them in the
    // matrix's own cell order.
    for (int cell = 0; cell < 9; cell++) kq_eng3d_matrixsetcell(&matrix, cell, cells[cell]);
    kq_teng3dquatern rotation{};
    kq_eng3d_matrixtoquatern(&matrix, &rotation);
    importer3d_appendobjectkey(importer, x, y, z, rotation);
}

void kq_importer3d_objinsertanimangle(kq_timporter3d* importer, int anglex, int angley, int anglez, float x, float y,
                                      float z)
{
    // Without an object there is nowhere to put the key, so the conversion is skipped.
    if (!importer3d_lastobject(importer)) return;
    kq_teng3dquatern rotation{};
    kq_eng3d_angletoquatern(&rotation, anglex, angley, anglez);
    importer3d_appendobjectkey(importer, x, y, z, rotation);
}

// Applies to the last object inserted and does nothing when there is none. Values are stored
// without a range check, and the light flags share one nested struct that is reached through the
// member argument.
#define IMPORTER3D_OBJSETTER(verb, member)                                                                         \
    void kq_importer3d_objset##verb(kq_timporter3d* importer, int value)                                           \
    {                                                                                                              \
        if (kq_timporter3dobject* object = importer3d_lastobject(importer)) object->member = value;                \
    }

IMPORTER3D_OBJSETTER(collisionid, collisionid)
IMPORTER3D_OBJSETTER(empty, empty)
IMPORTER3D_OBJSETTER(hidden, hidden)
IMPORTER3D_OBJSETTER(lod, lod)
IMPORTER3D_OBJSETTER(zlimit, zlimit)
IMPORTER3D_OBJSETTER(explode, explode)
IMPORTER3D_OBJSETTER(twosided, twosided)
IMPORTER3D_OBJSETTER(effectchannel, effectchannel)
IMPORTER3D_OBJSETTER(smoothlight, lightflags.smoothlight)
IMPORTER3D_OBJSETTER(simplelight, lightflags.simplelight)
IMPORTER3D_OBJSETTER(sprite, lightflags.sprite)
IMPORTER3D_OBJSETTER(facemap, lightflags.facemap)
IMPORTER3D_OBJSETTER(cubemap, lightflags.cubemap)
IMPORTER3D_OBJSETTER(spheremap, lightflags.spheremap)
IMPORTER3D_OBJSETTER(forcenormal, lightflags.forcenormal)
IMPORTER3D_OBJSETTER(envlight, lightflags.envlight)
IMPORTER3D_OBJSETTER(envmap, lightflags.envmap)
IMPORTER3D_OBJSETTER(refmap, lightflags.refmap)
IMPORTER3D_OBJSETTER(absmap, lightflags.absmap)

#undef IMPORTER3D_OBJSETTER

// ---- Vertices, faces and lights ----

void kq_importer3d_vertexinsert(kq_timporter3d* importer, float x, float y, float z)
{
    kq_timporter3dobject* object = importer3d_lastobject(importer);
    if (!object) return;
    auto* vertex = importer3d_append<kq_timporter3dvertex>(object->vertex);
    if (!vertex) return;
    vertex->x = x, vertex->y = y, vertex->z = z;
}

void kq_importer3d_vertexweight(kq_timporter3d* importer, int weight, const char* bone)
{
    kq_timporter3dobject* object = importer3d_lastobject(importer);
    // The weight goes to the vertex staged last. After kq_importer3d_faceinsert that is the face's
    // third corner, so kq_importer3d_faceweight is the one to use for all three.
    kq_timporter3dvertex* vertex = object ? importer3d_last<kq_timporter3dvertex>(object->vertex) : nullptr;
    if (!vertex) return;
    importer3d_addweight(vertex, weight, bone);
    // The flag sits on the object, so a reader can tell that some vertex has weights without
    // walking the vertices.
    object->flags |= KQ_IMPORTER3D_WEIGHTED;
}

namespace {

// Writes cells made whole elsewhere (bytes a multiple of 8, cell 8-byte aligned). Reserved cells are
// written without reading their cache lines first: the faces of a large file go to memory once, as
// a clearing of their block would, instead of being cleared there and read back to be filled.
// Cells appended one at a time take an ordinary copy, which leaves them in the cache.
void importer3d_writecells(void* cell, const void* made, size_t bytes, bool reserved)
{
#if defined(__x86_64__)
    if (!reserved) {
        std::memcpy(cell, made, bytes);
        return;
    }
    auto* to = static_cast<uint8_t*>(cell);
    const auto* from = static_cast<const uint8_t*>(made);
    size_t at = 0;
    // The 16-byte streaming store needs a 16-byte aligned target. A 320-byte face at such an
    // address takes 20 of these stores. At an address that is only 8-byte aligned this loop is
    // skipped, and the next one writes the face as 40 words.
    if (reinterpret_cast<uintptr_t>(to) % 16 == 0)
        for (; at + 16 <= bytes; at += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    // Writes what is left in steps of 8. This is why the size must be a multiple of 8: with 12
    // bytes the second step would read and write 4 bytes past the end.
    for (; at < bytes; at += 8) {
        long long word;
        // Goes through memcpy because the source is plain bytes of another type, and reading them
        // through a long long pointer would break the aliasing rules.
        std::memcpy(&word, from + at, 8);
        _mm_stream_si64(reinterpret_cast<long long*>(to + at), word);
    }
#else
    (void)reserved;
    std::memcpy(cell, made, bytes);
#endif
}

// Three vertices at the positions, without weights, written whole (their padding too) over cells
// that may hold anything.
void importer3d_writevertices(kq_timporter3dvertex* cells, const float position[9], bool reserved)
{
    kq_timporter3dvertex made[3];
    // Besides the padding, this clears the weight pointers. The target cells may hold leftovers
    // from the heap, and importer3d_addweight and importer3d_emptyobject would take a leftover
    // pointer for a real array.
    std::memset(made, 0, sizeof made);
    for (int c = 0; c < 3; c++) {
        made[c].x = position[c * 3];
        made[c].y = position[c * 3 + 1];
        made[c].z = position[c * 3 + 2];
    }
    importer3d_writecells(cells, made, sizeof made, reserved);
}

// Three new vertices of the object in one insertion; the index of the first, -1 when the array
// could not take them.
int importer3d_appendvertices(kq_timporter3dobject* object, const float position[9])
{
    // The count before the insertion is both the place to insert at, the end of the array, and the
    // index of the first new vertex. With 12 vertices staged, the new ones are 12, 13 and 14.
    const int first = kq_xarray_getnbcell(object->vertex);
    auto* cells =
        static_cast<kq_timporter3dvertex*>(kq_xarray_insertblockrawdebug(object->vertex, first, 3, __FILE__, __LINE__));
    if (!cells) return -1;
    importer3d_writevertices(cells, position, false);
    return first;
}

// Takes back the three vertices appended at first for a face the object could not take.
void importer3d_dropvertices(kq_timporter3dobject* object, int first)
{
    // Must run before anything else is appended to the vertices, since removing a block from the
    // middle would shift the indices that faces hold.
    kq_xarray_deleteblockdebug(object->vertex, first, 3, __FILE__, __LINE__);
}

// A cleared face on three vertices of its object (checked by the caller), of the material at that
// index (-1: none, the face keeps material 0 and marks none used).
void importer3d_setface(kq_timporter3d* importer, kq_timporter3dface* face, const int corners[3], int material)
{
    // Corners hold indices into the object's vertex array and not pointers, so they stay right
    // when that array grows.
    for (int c = 0; c < 3; c++) face->corner[c].vertex = corners[c];
    face->smoothinggroup = KQ_IMPORTER3D_NOSMOOTHINGGROUP;
    if (material < 0) return;
    face->material = material;
    // Marks the material as soon as one face refers to it. Materials that no face uses keep the
    // mark clear.
    importer3d_cell<kq_timporter3dmaterial>(importer->material, material)->used = 1;
}

// Null when the object's faces could not take one more.
kq_timporter3dface* importer3d_appendface(kq_timporter3d* importer, kq_timporter3dobject* object, const int corners[3],
                                          int material)
{
    auto* face = importer3d_append<kq_timporter3dface>(object->face);
    if (face) importer3d_setface(importer, face, corners, material);
    return face;
}

// The face's next channel (the caller checked there is room), its render a short name the face
// owns or shares already.
void importer3d_addfacechannel(kq_timporter3d* importer, kq_timporter3dface* face, const int argb[4],
                               const char* texturefile, char* render, const float u[3], const float v[3])
{
    // The channel number is the count before this one is added. The count is raised only at the
    // end, after the slot has been filled.
    const int channel = face->nbchannel;
    for (int c = 0; c < 3; c++) {
        face->corner[c].u[channel] = u[c];
        face->corner[c].v[channel] = v[c];
    }
    importer3d_setcolor(face->color, channel, argb[0], argb[1], argb[2], argb[3]);
    // The pointer is stored without a copy. importer3d_freefacetexts frees any render it does not
    // find among the shared ones, so the text must come from importer3d_newfacetext or
    // importer3d_sharedrender.
    face->render[channel] = render;
    if (texturefile && texturefile[0]) {
        char name[KQ_STR_BUFFERSIZE];
        // Only the bare file name is kept, so directories from the source file do not reach the
        // staged face.
        importer3d_barefilename(name, texturefile);
        face->texturefile[channel] = importer3d_newfacetext(importer, name);
    }
    face->nbchannel++;
}

// The cells of the next reserved triangle, its three vertices written; null when none is left.
kq_timporter3dface* importer3d_fillreserved(kq_timporter3d* importer, kq_timporter3dobject* object,
                                            const float position[9], int corners[3])
{
    const int left = importer->reservedtriangles;
    if (left == 0) return nullptr;
    importer->reservedtriangles--;
    // The unfilled cells are the last 3 * left vertices and the last left faces. Say an object
    // with 30 vertices and 10 faces reserves 4 triangles, giving 42 and 14: the first call uses
    // vertex 42 - 12 = 30 and face 14 - 4 = 10, the next vertex 33 and face 11. Appending to
    // either array while a reservation is open would break this arithmetic.
    const int first = kq_xarray_getnbcell(object->vertex) - 3 * left;
    importer3d_writevertices(importer3d_cell<kq_timporter3dvertex>(object->vertex, first), position, true);
    for (int c = 0; c < 3; c++) corners[c] = first + c;
    return importer3d_cell<kq_timporter3dface>(object->face, kq_xarray_getnbcell(object->face) - left);
}

} // namespace

// Stages a triangle with three vertices of its own, even when neighbours have the same positions.
// The material is found by name. An unknown name still gives a face, one that marks no material as
// used.
void kq_importer3d_faceinsert(kq_timporter3d* importer, const char* material, float x1, float y1, float z1, float x2,
                              float y2, float z2, float x3, float y3, float z3)
{
    kq_timporter3dobject* object = importer3d_lastobject(importer);
    if (!object) return;
    const float position[9] = {x1, y1, z1, x2, y2, z2, x3, y3, z3};
    const int first = importer3d_appendvertices(object, position);
    if (first < 0) return;
    const int corners[3] = {first, first + 1, first + 2};
    // When the face cannot be added its vertices are removed again, so no vertices are left behind
    // that belong to no face.
    if (!importer3d_appendface(importer, object, corners, importer3d_findmaterial(importer, material)))
        importer3d_dropvertices(object, first);
}

// Stages a triangle on vertices already in the last object, so faces can share them. The vertices
// must be inserted first, as later ones are not yet known here.
void kq_importer3d_faceinsertindexed(kq_timporter3d* importer, int index1, int index2, int index3,
                                     const char* material)
{
    kq_timporter3dobject* object = importer3d_lastobject(importer);
    if (!object) return;
    const int corners[3] = {index1, index2, index3};
    int count = kq_xarray_getnbcell(object->vertex);
    // One index outside the vertex array drops the whole face. With 8 vertices, 0 to 7 are
    // accepted.
    for (int index : corners)
        if (index < 0 || index >= count) return;
    importer3d_appendface(importer, object, corners, importer3d_findmaterial(importer, material));
}

// Makes room for count triangles at the end of the last object, to be filled one by one by
// importer3d_inserttriangle and closed by importer3d_endtriangles. No other object may be inserted
// in between, because the filling looks up the last object each time. It reports nothing: if the
// room is refused, reservedtriangles stays 0 and the triangles are appended singly instead.
void importer3d_reservetriangles(kq_timporter3d* importer, int count)
{
    kq_timporter3dobject* object = importer3d_lastobject(importer);
    // Only one reservation can be open. A second request is ignored until importer3d_endtriangles
    // has closed the first, since a single counter tracks the unfilled cells.
    if (!object || count <= 0 || importer->reservedtriangles > 0) return;
    const int faces = kq_xarray_getnbcell(object->face);
    const int vertices = kq_xarray_getnbcell(object->vertex);
    // Tests by dividing and subtracting, so the test itself cannot overflow. With no vertices yet,
    // the largest count let through is 715827882, whose triple still fits in an int32_t.
    if (count > (INT32_MAX - vertices) / 3 || count > INT32_MAX - faces) return;
    // Left as the heap gives them: each triangle's cells are written whole when it is staged, and
    // endtriangles takes back those never written before anything reads them.
    if (!kq_xarray_insertblockrawdebug(object->face, faces, count, __FILE__, __LINE__)) return;
    if (!kq_xarray_insertblockrawdebug(object->vertex, vertices, 3 * count, __FILE__, __LINE__)) {
        // Faces and vertices must be reserved together. If the vertices are refused, the
        // uninitialised faces are removed again before anything can read them.
        kq_xarray_deleteblockdebug(object->face, faces, count, __FILE__, __LINE__);
        return;
    }
    importer->reservedtriangles = count;
}

// Must follow the last triangle of a reservation, even when all of them were staged, because it
// also orders the streamed writes. After it the object holds staged triangles only, and new ones
// are appended singly.
void importer3d_endtriangles(kq_timporter3d* importer)
{
#if defined(__x86_64__)
    _mm_sfence(); // the streamed cells reach memory before whatever comes next
#endif
    const int left = importer->reservedtriangles;
    kq_timporter3dobject* object = importer3d_lastobject(importer);
    // Closed before the early return, so a later importer3d_reservetriangles is accepted in every
    // case.
    importer->reservedtriangles = 0;
    if (!object || left == 0) return;
    // The cells never filled are at the end of both arrays. If 4 triangles were reserved and 3
    // staged, left is 1, and the last face and the last 3 vertices are removed.
    kq_xarray_deleteblockdebug(object->face, kq_xarray_getnbcell(object->face) - left, left, __FILE__, __LINE__);
    kq_xarray_deleteblockdebug(object->vertex, kq_xarray_getnbcell(object->vertex) - 3 * left, 3 * left, __FILE__,
                               __LINE__);
}

// The quick way to stage a triangle with one channel: the caller passes a material index and a
// render text already resolved, which saves two name lookups per face. The render is kept by
// pointer and should come from importer3d_sharedrender, as it is not counted among the texts owned
// by faces. Returns false when there is no object or an array could not grow.
bool importer3d_inserttriangle(kq_timporter3d* importer, const float position[9], int material, char* render,
                               const float map[6])
{
    kq_timporter3dobject* object = importer3d_lastobject(importer);
    if (!object) return false;
    int corners[3];
    kq_timporter3dface* cell = importer3d_fillreserved(importer, object, position, corners);
    // Decides how the face is written below: streamed into a reserved cell, or copied into one
    // appended just now. The vertices have already been written the matching way.
    const bool reserved = cell != nullptr;
    if (!cell) {
        const int first = importer3d_appendvertices(object, position);
        if (first < 0) return false;
        for (int c = 0; c < 3; c++) corners[c] = first + c;
        cell = static_cast<kq_timporter3dface*>(kq_xarray_insertblockrawdebug(
            object->face, kq_xarray_getnbcell(object->face), 1, __FILE__, __LINE__));
        if (!cell) {
            importer3d_dropvertices(object, first);
            return false;
        }
    }
    // The 320-byte face is made on the stack and written to its cell once.
    kq_timporter3dface face;
    // The target cell may hold leftovers, so the whole struct is cleared, padding included. It
    // also sets the channel count to 0, which puts the channel added below in slot 0, and leaves
    // unused text pointers null for the later release.
    std::memset(&face, 0, sizeof face);
    importer3d_setface(importer, &face, corners, material);
    const int white[4] = {255, 255, 255, 255};
    // The map holds u and v by turns, one pair per corner: for {0, 0, 1, 0, 1, 1} the u values are
    // 0, 1, 1 and the v values 0, 0, 1.
    const float u[3] = {map[0], map[2], map[4]};
    const float v[3] = {map[1], map[3], map[5]};
    // The empty file name means no texture text is allocated. With a shared render as well, the
    // face owns no text at all.
    importer3d_addfacechannel(importer, &face, white, "", render, u, v);
    importer3d_writecells(cell, &face, sizeof face, reserved);
    return true;
}

// Weights are kept on the vertices, not on the face. Each call appends one entry per corner, so a
// vertex shared by several indexed faces collects an entry from each face that is given weights.
void kq_importer3d_faceweight(kq_timporter3d* importer, int weight1, const char* bone1, int weight2,
                              const char* bone2, int weight3, const char* bone3)
{
    kq_timporter3dface* face = importer3d_lastface(importer);
    if (!face) return;
    // Needs no test for null, because a last face can only have been found through a last object.
    kq_timporter3dobject* object = importer3d_lastobject(importer);
    const int weights[3] = {weight1, weight2, weight3};
    const char* const bones[3] = {bone1, bone2, bone3};
    for (int c = 0; c < 3; c++)
        importer3d_addweight(importer3d_cell<kq_timporter3dvertex>(object->vertex, face->corner[c].vertex), weights[c],
                             bones[c]);
    object->flags |= KQ_IMPORTER3D_WEIGHTED;
}

void kq_importer3d_facesetcolor(kq_timporter3d* importer, int red1, int green1, int blue1, int red2, int green2,
                                int blue2, int red3, int green3, int blue3)
{
    kq_timporter3dface* face = importer3d_lastface(importer);
    if (!face) return;
    const int colors[3][3] = {{red1, green1, blue1}, {red2, green2, blue2}, {red3, green3, blue3}};
    for (int c = 0; c < 3; c++) {
        // Colors belong to the corner and not to the vertex, so two faces that share a vertex can
        // give it different colors.
        face->corner[c].red = importer3d_clamp255(colors[c][0]);
        face->corner[c].green = importer3d_clamp255(colors[c][1]);
        face->corner[c].blue = importer3d_clamp255(colors[c][2]);
    }
}

void kq_importer3d_faceinsertchannel(kq_timporter3d* importer, int alpha, int red, int green, int blue,
                                     const char* texturefile, const char* render, float u1, float v1, float u2,
                                     float v2, float u3, float v3)
{
    kq_timporter3dface* face = importer3d_lastface(importer);
    // Tested before the render text is made below. A text allocated for a face with no free slot
    // would have no owner to release it.
    if (!face || face->nbchannel >= KQ_IMPORTER3D_NBCHANNEL) return;
    char name[KQ_STR_BUFFERSIZE];
    // The face gets its own copy of the resolved short name, which is released with the face.
    // Shared renders are used by importer3d_inserttriangle instead.
    importer3d_rendername(name, render, nullptr);
    const int argb[4] = {alpha, red, green, blue};
    const float u[3] = {u1, u2, u3};
    const float v[3] = {v1, v2, v3};
    importer3d_addfacechannel(importer, face, argb, texturefile, importer3d_newfacetext(importer, name), u, v);
}

// Changes the last face of the last object, and does nothing when that object has no face yet.
#define IMPORTER3D_FACESETTER(verb, member)                                                                        \
    void kq_importer3d_faceset##verb(kq_timporter3d* importer, int value)                                          \
    {                                                                                                              \
        if (kq_timporter3dface* face = importer3d_lastface(importer)) face->member = value;                        \
    }

IMPORTER3D_FACESETTER(twosided, twosided)
IMPORTER3D_FACESETTER(effectchannel, effectchannel)
IMPORTER3D_FACESETTER(smoothinggroup, smoothinggroup)

#undef IMPORTER3D_FACESETTER

void kq_importer3d_lightinsert(kq_timporter3d* importer, const char* name, float x, float y, float z, float radius,
                               int red, int green, int blue)
{
    // Written as a negated comparison so that a radius that is not a number is refused too, along
    // with zero and negative ones. A plain radius <= 0 test would let it through.
    if (!importer || !(radius > 0.0f)) return;
    auto* light = importer3d_append<kq_timporter3dlight>(importer->light);
    importer3d_copy(light->name, name);
    light->x = x, light->y = y, light->z = z, light->radius = radius;
    light->red = importer3d_clamp255(red);
    light->green = importer3d_clamp255(green);
    light->blue = importer3d_clamp255(blue);
}
