// Feeds arbitrary bytes, as a memory file, to the hardware geometry chunk reader, then uses whatever
// loads as the display-list back end would: every primitive walked by its counts, the face lists
// stepped through, the geometry linked to a small scene and its live pointers taken, then saved
// and freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with chunks the
// engine's own writer made (geometry built in every mode, and a null geometry).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.geo";

void* fuzzalloc(int size) { return std::malloc(static_cast<size_t>(size)); }
void fuzzdealloc(void* block) { std::free(block); }
void* fuzzrealloc(void* block, int size) { return std::realloc(block, static_cast<size_t>(size)); }

// A static object of a quad, a pentagon and a triangle over seven points, in a scene of two
// materials: what the seeds are built from and what loaded geometry is linked to.
kq_tobj3dpoint fuzzpoints[7] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 1}};
kq_tobj3dface fuzzfaces[3];
kq_tobj3dpointface fuzzcorners[12];
kq_tobj3d fuzzobject;
kq_tmaterial3d fuzzmaterials[2];
kq_tscn3d fuzzscene;

void makescene()
{
    const int corners[][5] = {{0, 3, 2, 1, -1}, {1, 2, 5, 6, 4}, {4, 5, 6, -1, -1}};
    const uint8_t renders[] = {2, 8, 1};
    int next = 0;
    for (int f = 0; f < 3; ++f) {
        kq_tobj3dface& face = fuzzfaces[f];
        face.firstpointface = next;
        face.nbchannel = static_cast<uint8_t>(1 + f % 2);
        for (int c = 0; c < 4; ++c) {
            face.render[c] = renders[f];
            face.material[c] = f % 2;
            for (int i = 0; i < 4; ++i) face.color[c][i] = static_cast<uint8_t>(255 - 40 * i);
        }
        for (int k = 0; k < 5 && corners[f][k] >= 0; ++k, ++next) {
            fuzzcorners[next].point = static_cast<uint32_t>(corners[f][k]);
            fuzzcorners[next].u[0] = 16.0f * fuzzpoints[corners[f][k]].x;
            ++face.nbpointface;
        }
    }
    fuzzobject.flags = KQ_OBJ3D_STATICGEOM;
    fuzzobject.parent = -1;
    fuzzobject.nbpoint = 7;
    fuzzobject.pointsrc = fuzzpoints;
    fuzzobject.pointdst3d = fuzzpoints;
    fuzzobject.nbpointdst = 7;
    fuzzobject.nbface = 3;
    fuzzobject.face = fuzzfaces;
    fuzzobject.nbpointface = next;
    fuzzobject.pointface = fuzzcorners;
    fuzzscene.nbobj3d = 1;
    fuzzscene.obj3d = &fuzzobject;
    fuzzscene.nbmaterial = 2;
    fuzzscene.material = fuzzmaterials;
}

void writeseed(const std::filesystem::path& folder, const std::string& name, kq_tgeom* geometry)
{
    kq_fuzz_writeseed(folder, name, kq_fuzz_saved(fuzzname, [&](const char* file) { kq_geom_save(geometry, file); }));
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    for (int mode = 1; mode <= 4; ++mode) {
        kq_tgeom* geometry = kq_geom_new(&fuzzscene, mode);
        writeseed(folder, "mode" + std::to_string(mode) + ".geo", geometry);
        kq_geom_free(geometry);
    }
    writeseed(folder, "null.geo", nullptr);
}

// Every vertex of every primitive, through its counts and its values and live pointers.
int walklist(const kq_tgeommesh* mesh, const kq_tgeomfacelist* list, int count,
             kq_tgeomvertex* (*at)(const kq_tgeomfacelist*, int), int (*primitivecount)(const kq_tgeomfacelist*, int))
{
    int sum = 0;
    for (int i = 0; i < count;) {
        const int length = primitivecount(list, i);
        if (length == 0) {
            ++i;
            continue;
        }
        for (int k = i; k < i + length; ++k) {
            const kq_tgeomvertex* vertex = at(list, k);
            float x, y, z;
            kq_geom_vertexgetpos(vertex, &x, &y, &z);
            sum += (kq_geom_vertexgetflag(vertex) != 0) + (x == y);
            if (const float* point = kq_geom_vertexgetpospointer(mesh, vertex)) sum += point[2] == z;
            if (const uint8_t* color = kq_geom_vertexgetcolorpointer(mesh, vertex)) sum += color[3];
            if (const uint8_t* color = kq_geom_vertexgetfacecolorpointer(mesh, vertex)) sum += color[0];
            if (const float* coordinates = kq_geom_vertexgetcoordmappointer(mesh, vertex)) sum += coordinates[7] > 0;
        }
        i += length;
    }
    return sum;
}

int walk(kq_tgeom* geometry)
{
    int sum = 0;
    for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) {
        const kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, m);
        for (const kq_tgeomfacelist* list = kq_geom_meshgetindexedfacelist(mesh, 0); list;
             list = kq_geom_getnextfacelist(list)) {
            sum += walklist(mesh, list, kq_geom_facelistgetnbtriangle(list), kq_geom_facelistgetindexedtriangle,
                            kq_geom_facelistgettriangleprimitivecount);
            sum += walklist(mesh, list, kq_geom_facelistgetnbfan(list), kq_geom_facelistgetindexedfan,
                            kq_geom_facelistgetfanprimitivecount);
            sum += walklist(mesh, list, kq_geom_facelistgetnbstrip(list), kq_geom_facelistgetindexedstrip,
                            kq_geom_facelistgetstripprimitivecount);
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_driver_start(-1, nullptr, 256 * 1024 * 1024, nullptr, fuzzalloc, fuzzdealloc, fuzzrealloc, nullptr);
    kq_file_setcachesize(8192);
    makescene();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_tgeom* geometry = kq_fuzz_loadchunck(fuzzname, data, size, kq_geom_loadchunck);
    if (geometry == nullptr) return 0;
    volatile int sum = walk(geometry);
    // A link that fails half way leaves some records linked: the walk must hold either way.
    kq_geom_updatescn3d(geometry, &fuzzscene);
    sum = sum + walk(geometry);
    kq_filememory_directcreate(fuzzname);
    kq_geom_save(geometry, fuzzname);
    kq_filememory_uninstall(fuzzname);
    kq_geom_freevertex(geometry);
    sum = sum + walk(geometry);
    kq_geom_free(geometry);
    return 0;
}
