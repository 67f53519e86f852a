/*
 * Gathers the helpers that the framework shares: reading field files, finding which entries of a
 * numbered list exist, getting pictures with or without a level, angle arithmetic and drawing a
 * flat textured square. The field readers accept a null field and answer null or zero, so the
 * result of a failed load can be passed straight on. The list functions build on those readers and
 * on the strict parsing of key names. Apart from the constant directions, nothing is kept here
 * between calls.
 */
#include "framework/wg_utils.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "engine/core/kq_str.h"
#include "engine/core/kq_string.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_base.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"
#include "framework/wg_app.h"

// The vertical axis points down, so up is negative y.
const kq_vector3d vUP(0.0f, -1.0f, 0.0f);
const kq_vector3d vDOWN(0.0f, 1.0f, 0.0f);
const kq_vector3d vXPOS(1.0f, 0.0f, 0.0f);
const kq_vector3d vXNEG(-1.0f, 0.0f, 0.0f);
const kq_vector3d vZPOS(0.0f, 0.0f, 1.0f);
const kq_vector3d vZNEG(0.0f, 0.0f, -1.0f);
const kq_vector3d vZERO(0.0f, 0.0f, 0.0f);

namespace {

// Angles are whole numbers with 8192 to the turn, so 2048 is a quarter turn.
constexpr int UTILS_HALFTURN = 4096;
constexpr int UTILS_TURN = 8192;
constexpr int UTILS_DECALRENDER = 18; // "mapalpha"
constexpr int UTILS_WORLDCOORDINATES = 2;
// Indexes of up to nine digits: a larger one is no entry the readers could reach.
constexpr size_t UTILS_MAXDIGITS = 9;

void utils_notfound(const char* name)
{
    kq_string message("File '");
    message.append(name);
    message.append("' not found.");
    kq_driver_messagebox(message.getstrbuffer());
}

// The index written after `stem` in a key name, -1 when the name is not stem + a decimal number
// as the readers write it (no sign, no leading zero).
int utils_keyindex(const char* key, const char* stem)
{
    // The stem matches in either case: with "item_", the key "Item_12" gives 12, while "Item_",
    // "Item_012" and "Item_1a" give -1.
    if (key == nullptr) return -1;
    size_t n = 0;
    for (; stem[n] != '\0'; ++n)
        if (key[n] == '\0' || std::tolower(static_cast<unsigned char>(key[n])) !=
                                  std::tolower(static_cast<unsigned char>(stem[n])))
            return -1;
    const char* digits = key + n;
    size_t length = 0;
    int index = 0;
    for (; std::isdigit(static_cast<unsigned char>(digits[length])); ++length) {
        // Refusing a tenth digit before it is added keeps the index at 999999999 or less, within
        // an int.
        if (length == UTILS_MAXDIGITS) return -1;
        index = index * 10 + (digits[length] - '0');
    }
    if (length == 0 || digits[length] != '\0' || (length > 1 && digits[0] == '0')) return -1;
    return index;
}

// The file is installed in memory only for the time of the load, so the install and uninstall
// calls must stay paired around it.
kq_tbitmap* utils_loadfile(const char* name)
{
    kq_filememory_install(name);
    kq_tbitmap* picture = kq_bitmap_load(name);
    kq_filememory_uninstall(name);
    return picture;
}

// The material is found through the picture's index in the level, so the picture must already be
// inserted there.
void utils_setcompression(kq_tbase* base, kq_tbitmap* picture, int compressed)
{
    kq_material3d_setcompression(kq_base_getindexedbitmapmaterial3d(base, kq_base_getbitmapindex(base, picture)),
                                 compressed);
}

} // namespace

float kq_vector3d::Length() const
{
    if (x == 0.0f && y == 0.0f && z == 0.0f) return 0.0f;
    return kq_driver_sqrt(squaredlength());
}

// A zero vector stays as it is, since it has no direction and the division would fail.
void kq_vector3d::BetterNormalize()
{
    const float length = Length();
    if (length == 0.0f) return;
    *this = *this * (1.0f / length);
}

// The caller owns the returned field and releases it with kq_field_free, as LoadFontData does. The
// text editor serves only for the import.
kq_tfield* WGUtils::CreateFieldFromFile(const char* name)
{
    if (kq_file_getsize(name) == 0) {
        utils_notfound(name);
        return nullptr;
    }
    kq_twbtexteditor* text = kq_winbox_texteditorloadtxt(name);
    kq_tfield* field = kq_field_new();
    kq_field_importfromtexteditor(field, text);
    kq_winbox_texteditorfree(text);
    return field;
}

char* WGUtils::GetStringFromField(kq_tfield* field, const char* key)
{
    return field != nullptr ? kq_field_getnamedkeyvalue(field, key) : nullptr;
}

int WGUtils::GetIntFromField(kq_tfield* field, const char* key, int index)
{
    return field != nullptr ? kq_field_getnamedkeyint(field, key, index) : 0;
}

float WGUtils::GetFloatFromField(kq_tfield* field, const char* key, int index)
{
    return field != nullptr ? kq_field_getnamedkeyfloat(field, key, index) : 0.0f;
}

std::vector<int> WGUtils::GetListIndexes(kq_tfield* field, const char* countKey, const char* stem, int first)
{
    std::vector<int> indexes;
    const int count = GetIntFromField(field, countKey, -1);
    // A null field reads as a count of 0, so it leaves here before its keys are asked for.
    if (count <= 0) return indexes;
    // The sum is made in 64 bits because a large count added to `first` could overflow an int.
    // With first 1 and count 3, last is 3: keys for 1, 3 and 9 give the list 1, 3.
    const int64_t last = int64_t{first} + count - 1;
    const int nbkey = kq_field_getnbkey(field);
    for (int k = 0; k < nbkey; ++k) {
        const int index = utils_keyindex(kq_field_getindexedkeyname(field, k), stem);
        if (index >= first && index <= last) indexes.push_back(index);
    }
    // Sorting brings equal indexes together, which unique needs, and puts the largest at the back
    // for GetListEnd.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

// Gaps don't shorten the result: indexes 1 and 3 give 4, so a table of that size has room for the
// absent 2.
int WGUtils::GetListEnd(kq_tfield* field, const char* countKey, const char* stem, int first)
{
    const std::vector<int> indexes = GetListIndexes(field, countKey, stem, first);
    return indexes.empty() ? first : indexes.back() + 1;
}

int WGUtils::LoadFontData(FontConfigData* data, const char* name)
{
    // On a missing or empty file the answer is 0 and `data` keeps its former content.
    if (kq_file_getsize(name) == 0) {
        utils_notfound(name);
        return 0;
    }
    kq_tfield* field = CreateFieldFromFile(name);
    data->iStartChar = GetIntFromField(field, "StartChar", -1);
    data->iNbChar = GetIntFromField(field, "NbChar", -1);
    data->iCharSizeX = GetIntFromField(field, "CharSizeX", -1);
    data->iCharSizeY = GetIntFromField(field, "CharSizeY", -1);
    data->fScreenSizeX = GetFloatFromField(field, "ScreenSizeX", -1);
    data->fScreenSizeY = GetFloatFromField(field, "ScreenSizeY", -1);
    data->iNbCharX = GetIntFromField(field, "NbCharX", -1);
    data->iProportional = GetIntFromField(field, "Proportional", -1);
    data->iSpaceSizeX = GetIntFromField(field, "SpaceSizeX", -1);
    kq_field_free(field);
    return 1;
}

// Maps a to c and b to d without clamping: Scale(0, 10, 100, 200, 5) is 150 and x = 20 gives 300.
// a and b must differ.
float WGUtils::Scale(float a, float b, float c, float d, float x) { return c + (d - c) / (b - a) * (x - a); }

kq_tbitmap* WGUtils::LoadBitmap(const char* name, kq_tbase* base, int compressed)
{
    // Without a level the picture comes straight from its file; with one, it is looked up by file
    // name alone and the file isn't read here.
    if (base == nullptr) return utils_loadfile(name);
    char stem[KQ_STR_BUFFERSIZE];
    kq_str_getfilename(stem, name);
    kq_tbitmap* picture = kq_base_getnamedbitmap(base, stem);
    if (picture != nullptr) {
        if (g_pApp != nullptr && g_pApp->m_iLoadAllFromBase == 1) utils_setcompression(base, picture, compressed);
        return picture;
    }
    // The level draws the material by name: a small stand-in picture carries the name.
    picture = kq_bitmap_create(stem, 2, 2, 16);
    kq_bitmap_crunch(picture, 1);
    // Insertion comes before the compression setting, which looks the picture up in the level.
    kq_base_insertbitmap(base, picture);
    utils_setcompression(base, picture, compressed);
    return picture;
}

// Expects a direction of unit length, as only y enters the arccosine and x just picks the side.
// With the arccosine in the same units, (0, -1) gives 0, (1, 0) 2048, (0, 1) 4096 and (-1, 0)
// 6144.
int WGUtils::ComputeYawAngle(float x, float y)
{
    const int a = kq_eng3d_getarccos(y);
    return x >= 0.0f ? UTILS_HALFTURN - a : UTILS_HALFTURN + a;
}

int WGUtils::SmallestAngleBetween2Angles(int a, int b)
{
    // The remainder takes the sign of b - a, hence the correction below. From 8000 to 100 it is
    // -7900, which becomes 292; the way back gives -292. An exact half turn stays +4096.
    int d = (b - a) % UTILS_TURN;
    if (d < 0) d += UTILS_TURN;
    return d > UTILS_HALFTURN ? d - UTILS_TURN : d;
}

void WGUtils::RenderPlanarGroundDecal(kq_tbase* base, kq_vector3d position, float size, int material,
                                      kq_vector2d origin, kq_vector2d extent, int alpha, int red, int green,
                                      int blue, int anglex, int angley, int anglez)
{
    float camx = 0.0f, camy = 0.0f, camz = 0.0f;
    kq_base_getcamerapos(base, &camx, &camy, &camz);
    const float h = size / 2.0f;
    // The square is built around the origin and moved to `position` only after the rotation, so
    // that it turns about its own centre.
    kq_vector3d corners[4] = {{-h, 0.0f, -h}, {h, 0.0f, -h}, {h, 0.0f, h}, {-h, 0.0f, h}};
    if (anglex != 0 || angley != 0 || anglez != 0) {
        kq_teng3dmatrix* m = kq_eng3d_newmatrix();
        kq_eng3d_angletomatrixyzx(m, anglex, angley, anglez);
        float cell[9];
        for (int i = 0; i < 9; ++i) cell[i] = kq_eng3d_matrixgetcell(m, i);
        for (kq_vector3d& c : corners)
            c = kq_vector3d(cell[0] * c.x + cell[1] * c.y + cell[2] * c.z, cell[3] * c.x + cell[4] * c.y + cell[5] * c.z,
                            cell[6] * c.x + cell[7] * c.y + cell[8] * c.z);
        kq_eng3d_freematrix(m);
    }
    for (kq_vector3d& c : corners) c += position;

    kq_render_camera(camx, camy, camz, kq_world3d_getmatrix(kq_base_getworld3d(base)));
    kq_render_shader(0, material, alpha, red, green, blue, UTILS_DECALRENDER);
    const float u = origin.x, v = origin.y, du = extent.x, dv = extent.y;
    // The picture's u axis runs against x: with origin (0, 0) and extent (1, 1), the corner at -x,
    // -z takes (1, 0) and the one at +x, -z takes (0, 0).
    const kq_vector2d uv[4] = {{u + du, v}, {u, v}, {u, v + dv}, {u + du, v + dv}};
    kq_render_begin(UTILS_WORLDCOORDINATES);
    for (int i = 0; i < 4; ++i) {
        kq_render_vertex(corners[i].x, corners[i].y, corners[i].z, 255.0f, 255.0f, 255.0f);
        kq_render_mapchannel(uv[i].x, uv[i].y);
    }
    kq_render_end();
}
