// The ground generator's record, its picture setters and the terrain it generates.
#include <cstdio>

#include "engine/assettools/kq_groundgenerator.h"
#include "engine/assettools/kq_groundgenerator_internal.h"
#include "engine/assettools/kq_importer3d.h"
#include "engine/core/kq_console.h"
#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_winbox_progress.h"

kq_tgroundgenerator ptr_tgroundgenerator;

namespace {

constexpr char GROUNDGENERATOR_NAME[] = "Groundgenerator";
constexpr int GROUNDGENERATOR_MINSIDE = 16;
constexpr int GROUNDGENERATOR_MAXSIDE = 1024;
constexpr int GROUNDGENERATOR_TEXTURESIDE = KQ_GROUNDGENERATOR_TILECELLS * KQ_GROUNDGENERATOR_TEXTURESCALE;
constexpr int GROUNDGENERATOR_RELIEF = 4;      // height units per unit of r + g + b
constexpr int GROUNDGENERATOR_CEILING = 4000;  // height of a black ceiling picture's ceiling
constexpr int GROUNDGENERATOR_EFFECTCHANNEL = 3;
constexpr int GROUNDGENERATOR_SMOOTHING = 1;
constexpr uint32_t GROUNDGENERATOR_COLLISIONID = 1;
constexpr int GROUNDGENERATOR_MARKERSEGMENTS = 4;
constexpr int GROUNDGENERATOR_MARKERRENDER = 2;

// The first power of two from 16 to 1024 not smaller than the side; 1024 for anything larger.
int groundgenerator_side(int side)
{
    int fitted = GROUNDGENERATOR_MINSIDE;
    while (fitted < side && fitted < GROUNDGENERATOR_MAXSIDE) fitted *= 2;
    return fitted;
}

// A picture taken at the height picture's size times the scale; false (nothing stored) without
// a height picture.
bool groundgenerator_follow(kq_tbitmap** slot, kq_tbitmap* picture, int scale)
{
    kq_tbitmap* height = ptr_tgroundgenerator.height;
    if (picture == nullptr) {
        *slot = nullptr;
        return true;
    }
    if (height == nullptr) return false;
    *slot = kq_bitmap_changesize(picture, kq_bitmap_getsizex(height) * scale, kq_bitmap_getsizey(height) * scale);
    return true;
}

// r + g + b of the picture's pixel, coordinates clamped into it.
int groundgenerator_relief(kq_tbitmap* picture, int x, int y)
{
    int32_t a = 0, r = 0, g = 0, b = 0;
    kq_bitmap_getpixel(picture, x, y, &a, &r, &g, &b);
    return r + g + b;
}

struct groundgenerator_corner {
    int x, y;          // grid corner
    float ground;      // y of the ground face's corner
    float ceiling;     // y of the ceiling face's corner
    bool closed;       // the ceiling is not above the ground
};

// A corner's two y values; where the ground lies above the ceiling both take their mean,
// truncated toward zero (the y axis points down).
groundgenerator_corner groundgenerator_makecorner(int x, int y, bool withceiling)
{
    const kq_tgroundgenerator& s = ptr_tgroundgenerator;
    const int groundheight = GROUNDGENERATOR_RELIEF * groundgenerator_relief(s.height, x, y);
    groundgenerator_corner corner{x, y, static_cast<float>(-groundheight), 0.0f, false};
    if (!withceiling) return corner;
    const int ceilingrelief = GROUNDGENERATOR_RELIEF * groundgenerator_relief(s.heightceiling, x, y);
    const int ceilingheight = GROUNDGENERATOR_CEILING - ceilingrelief;
    corner.ceiling = static_cast<float>(-ceilingheight);
    corner.closed = ceilingheight <= groundheight;
    if (groundheight > ceilingheight) {
        const int mean = (-groundheight - ceilingheight) / 2;
        corner.ground = corner.ceiling = static_cast<float>(mean);
    }
    return corner;
}

struct groundgenerator_tile {
    kq_tscn3d* scene;
    int object;      // the tile's object in the scene
    int tx, ty;
    int number;      // tx + ty * nx: its ground texture's material
    int ceilingbase; // nx * ny: where the ceiling textures' materials start
};

// One face of the tile's object on the three corners in that order, textured so that one
// picture spans the tile.
void groundgenerator_face(const groundgenerator_tile& tile, const groundgenerator_corner* const corners[3],
                          bool ceiling)
{
    const int material = ceiling ? tile.ceilingbase + tile.number : tile.number;
    kq_render_shader(0, material, 255, 255, 255, 255, KQ_RENDER_GOURMAP);
    kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
    for (int k = 0; k < 3; ++k) {
        const groundgenerator_corner& c = *corners[k];
        const int i = c.x - KQ_GROUNDGENERATOR_TILECELLS * tile.tx, j = c.y - KQ_GROUNDGENERATOR_TILECELLS * tile.ty;
        kq_render_vertex(static_cast<float>(KQ_GROUNDGENERATOR_CELLSIZE * c.x), ceiling ? c.ceiling : c.ground,
                         static_cast<float>(KQ_GROUNDGENERATOR_CELLSIZE * c.y), 0.0f, 0.0f, 0.0f);
        kq_render_mapchannel(static_cast<float>(255 * i / KQ_GROUNDGENERATOR_TILECELLS),
                             static_cast<float>(255 * j / KQ_GROUNDGENERATOR_TILECELLS));
    }
    kq_render_abort();
    kq_scn3d_insertobj3dsimpleface(tile.scene, tile.object, GROUNDGENERATOR_EFFECTCHANNEL, GROUNDGENERATOR_SMOOTHING,
                                   material, 255, 255, 255, 255, KQ_RENDER_GOURMAP, 0);
}

// A triangle's ground face and, with a ceiling, its ceiling face on the reversed corners; none
// when all three corners are closed.
void groundgenerator_triangle(const groundgenerator_tile& tile, const groundgenerator_corner& a,
                              const groundgenerator_corner& b, const groundgenerator_corner& c, bool withceiling)
{
    if (withceiling && a.closed && b.closed && c.closed) return;
    const groundgenerator_corner* const ground[3] = {&a, &b, &c};
    groundgenerator_face(tile, ground, false);
    if (!withceiling) return;
    const groundgenerator_corner* const ceiling[3] = {&c, &b, &a};
    groundgenerator_face(tile, ceiling, true);
}

void groundgenerator_tilefaces(const groundgenerator_tile& tile, bool withceiling)
{
    for (int j = 0; j < KQ_GROUNDGENERATOR_TILECELLS; ++j)
        for (int i = 0; i < KQ_GROUNDGENERATOR_TILECELLS; ++i) {
            const int x = KQ_GROUNDGENERATOR_TILECELLS * tile.tx + i, y = KQ_GROUNDGENERATOR_TILECELLS * tile.ty + j;
            const groundgenerator_corner c00 = groundgenerator_makecorner(x, y, withceiling);
            const groundgenerator_corner c10 = groundgenerator_makecorner(x + 1, y, withceiling);
            const groundgenerator_corner c11 = groundgenerator_makecorner(x + 1, y + 1, withceiling);
            const groundgenerator_corner c01 = groundgenerator_makecorner(x, y + 1, withceiling);
            groundgenerator_triangle(tile, c00, c10, c11, withceiling);
            groundgenerator_triangle(tile, c00, c11, c01, withceiling);
        }
}

struct groundgenerator_run {
    kq_tscn3d* scene;
    kq_twinboxprogress* progress;
    int nx, ny;
};

// Progress in 256ths: done of total, 0 when there is nothing to do.
void groundgenerator_progress(const groundgenerator_run& run, const char* text, int done, int total)
{
    kq_winbox_progress(run.progress, text, 0, total > 0 ? done * 256 / total : 0);
}

// "Groundgenerator_" followed by the number.
void groundgenerator_name(char* name, size_t size, const char* prefix, int number)
{
    std::snprintf(name, size, "%s%d", prefix, number);
}

// One 512 x 512 texture a tile, cut from the picture, named from the first number on.
void groundgenerator_textures(const groundgenerator_run& run, kq_tbitmap* source, const char* text, int first)
{
    if (source == nullptr) return;
    const int tiles = run.nx * run.ny;
    for (int ty = 0; ty < run.ny; ++ty)
        for (int tx = 0; tx < run.nx; ++tx) {
            const int t = tx + ty * run.nx;
            groundgenerator_progress(run, text, t, tiles);
            char name[64];
            groundgenerator_name(name, sizeof name, "Groundgenerator_", first + t);
            kq_tbitmap* texture = kq_bitmap_create(name, GROUNDGENERATOR_TEXTURESIDE, GROUNDGENERATOR_TEXTURESIDE, 24);
            kq_bitmap_drawbitmapblock(texture, 0, 0, GROUNDGENERATOR_TEXTURESIDE * tx, GROUNDGENERATOR_TEXTURESIDE * ty,
                                      GROUNDGENERATOR_TEXTURESIDE, GROUNDGENERATOR_TEXTURESIDE, source, 0, 255, 255,
                                      255, 255);
            kq_scn3d_insertmaterial3d(run.scene, texture, 1);
        }
}

void groundgenerator_geometry(const groundgenerator_run& run)
{
    const bool withceiling = ptr_tgroundgenerator.heightceiling != nullptr;
    for (int ty = 0; ty < run.ny; ++ty) {
        groundgenerator_progress(run, "Generating geometry...", ty, run.ny);
        for (int tx = 0; tx < run.nx; ++tx) {
            const int t = tx + ty * run.nx;
            char name[64];
            groundgenerator_name(name, sizeof name, "Groundgenerator_", t);
            kq_scn3d_insertobj3d(run.scene, name, 0.0f, 0.0f, 0.0f);
            const int object = run.scene->nbobj3d - 1;
            kq_tobj3d* o = kq_scn3d_getindexedobj3d(run.scene, object);
            kq_obj3d_setsmoothlight(o);
            kq_obj3d_setcollisionid(o, GROUNDGENERATOR_COLLISIONID);
            groundgenerator_tilefaces({run.scene, object, tx, ty, t, run.nx * run.ny}, withceiling);
        }
    }
}

struct groundgenerator_marker {
    float x, y, z, radius;
};

void groundgenerator_addmarker(const groundgenerator_run& run, int* counter, const groundgenerator_marker& m)
{
    char name[64];
    groundgenerator_name(name, sizeof name, "light_groundgenerator_", (*counter)++);
    kq_scn3d_createsphere(run.scene, name, GROUNDGENERATOR_MARKERSEGMENTS, 0, GROUNDGENERATOR_MARKERRENDER, 0, 255, 255,
                          255, m.x, m.y, m.z, m.radius);
    kq_obj3d_hide(kq_scn3d_getindexedobj3d(run.scene, run.scene->nbobj3d - 1));
}

// Hidden spheres named "light_" that the importer turns into point lights: one high above every
// tile corner, or four under the ceiling round it when there is one.
void groundgenerator_lights(const groundgenerator_run& run)
{
    const bool withceiling = ptr_tgroundgenerator.heightceiling != nullptr;
    constexpr float tileside = KQ_GROUNDGENERATOR_TILECELLS * KQ_GROUNDGENERATOR_CELLSIZE;
    int counter = 0;
    for (int tj = 0; tj <= run.ny; ++tj)
        for (int ti = 0; ti <= run.nx; ++ti) {
            groundgenerator_progress(run, "Generating lights...", ti + tj * run.nx, run.nx * run.ny);
            if (!withceiling) {
                groundgenerator_addmarker(run, &counter, {tileside * ti, -6120.0f, tileside * tj, 6120.0f});
                continue;
            }
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    groundgenerator_addmarker(run, &counter,
                                              {tileside * ti + tileside / 2 * b, -2000.0f,
                                               tileside * tj + tileside / 2 * a, 3000.0f});
        }
}

// The built scene checked, given octrees and its face flags cleared.
void groundgenerator_finish(kq_tscn3d* scene)
{
    kq_scn3d_check(scene);
    kq_scn3d_insertoctree(scene);
    for (int o = 0; o < scene->nbobj3d; ++o) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, o);
        for (int f = 0; f < object->nbface; ++f) object->face[f].flags = 0;
    }
}

// The importer bakes the lights and applies its options; it frees the scene it is given.
kq_tscn3d* groundgenerator_import(kq_tscn3d* scene)
{
    kq_timporter3d* importer = kq_importer3d_new();
    kq_importer3d_scenesetname(importer, GROUNDGENERATOR_NAME, "");
    kq_importer3d_scenemergescene(importer, scene);
    kq_tscn3d* converted = kq_importer3d_convert(importer);
    kq_importer3d_free(importer);
    kq_scn3d_check(converted);
    return converted;
}

} // namespace

void kq_groundgenerator_install() { ptr_tgroundgenerator = {}; }
void kq_groundgenerator_uninstall() { ptr_tgroundgenerator = {}; }

void kq_groundgenerator_free()
{
    kq_tgroundgenerator& s = ptr_tgroundgenerator;
    for (kq_tbitmap** slot : {&s.height, &s.ground, &s.heightceiling, &s.groundceiling}) {
        kq_bitmap_free(*slot);
        *slot = nullptr;
    }
}

void kq_groundgenerator_setbitmapheight(kq_tbitmap* picture)
{
    kq_tgroundgenerator& s = ptr_tgroundgenerator;
    if (picture != nullptr)
        picture = kq_bitmap_changesize(picture, groundgenerator_side(kq_bitmap_getsizex(picture)),
                                       groundgenerator_side(kq_bitmap_getsizey(picture)));
    s.height = picture;
    if (picture != nullptr) kq_groundgenerator_setbitmapground(s.ground);
}

void kq_groundgenerator_setbitmapground(kq_tbitmap* picture)
{
    groundgenerator_follow(&ptr_tgroundgenerator.ground, picture, KQ_GROUNDGENERATOR_TEXTURESCALE);
}

void kq_groundgenerator_setbitmapheightceiling(kq_tbitmap* picture)
{
    groundgenerator_follow(&ptr_tgroundgenerator.heightceiling, picture, 1);
}

void kq_groundgenerator_setbitmapgroundceiling(kq_tbitmap* picture)
{
    groundgenerator_follow(&ptr_tgroundgenerator.groundceiling, picture, KQ_GROUNDGENERATOR_TEXTURESCALE);
}

kq_tbitmap* kq_groundgenerator_getbitmapheight() { return ptr_tgroundgenerator.height; }
kq_tbitmap* kq_groundgenerator_getbitmapground() { return ptr_tgroundgenerator.ground; }
kq_tbitmap* kq_groundgenerator_getbitmapheightceiling() { return ptr_tgroundgenerator.heightceiling; }
kq_tbitmap* kq_groundgenerator_getbitmapgroundceiling() { return ptr_tgroundgenerator.groundceiling; }

kq_tscn3d* kq_groundgenerator_buildscn3d(kq_twinboxprogress* progress)
{
    const kq_tgroundgenerator& s = ptr_tgroundgenerator;
    groundgenerator_run run{kq_scn3d_new(), progress, kq_bitmap_getsizex(s.height) / KQ_GROUNDGENERATOR_TILECELLS,
                            kq_bitmap_getsizey(s.height) / KQ_GROUNDGENERATOR_TILECELLS};
    kq_scn3d_setname(run.scene, GROUNDGENERATOR_NAME);
    kq_winbox_printconsol("Generating textures...");
    groundgenerator_textures(run, s.ground, "Generating ground textures...", 0);
    groundgenerator_textures(run, s.groundceiling, "Generating ceiling textures...", run.nx * run.ny);
    kq_winbox_printconsol("Generating ground...");
    groundgenerator_geometry(run);
    if ((s.flags & KQ_GROUNDGENERATOR_LIGHTNING) != 0) {
        kq_winbox_printconsol("Generating lights...");
        groundgenerator_lights(run);
    }
    groundgenerator_finish(run.scene);
    return run.scene;
}

kq_tscn3d* kq_groundgenerator_generatescn3d()
{
    if (ptr_tgroundgenerator.height == nullptr) {
        kq_groundgenerator_free();
        return nullptr;
    }
    kq_winbox_printconsol("Ground generator starting...");
    kq_twinboxprogress* progress = kq_winbox_installprogress(-1, -1);
    kq_tscn3d* converted = groundgenerator_import(kq_groundgenerator_buildscn3d(progress));
    kq_winbox_uninstallprogress(progress);
    return converted;
}
