// Reading a 100,000-triangle OBJ file up to the staging record beside tinyobjloader parsing the same
// bytes: a grid of triangles with texture coordinates in one group and one material, and the same
// with a "usemtl" before every face, cycling through 64 material names. The goal: at most
// tinyobjloader's time on both files.
#include <benchmark/benchmark.h>

#include <string>

#include <tiny_obj_loader.h>

#include "engine/assettools/kq_converter3d_internal.h"
#include "engine/assettools/kq_importer3d.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_xarray.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_kestrune.h"
#include "tests/support/kq_benchheap.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int COLUMNS = 250, ROWS = 200; // quads, two triangles each: 100,000 triangles
constexpr int MATERIALS = 64;

std::string materialname(int index)
{
    return "material" + std::to_string(index);
}

// The grid's text; with everyface, each face is preceded by its material's "usemtl" line.
std::string gridtext(bool everyface)
{
    std::string text = "mtllib bench.mtl\ng grid\nusemtl material0\n";
    for (int y = 0; y <= ROWS; ++y)
        for (int x = 0; x <= COLUMNS; ++x)
            text += "v " + std::to_string(x * 0.5) + " " + std::to_string((x * y) % 7 * 0.25) + " " +
                    std::to_string(y * 0.5) + "\n";
    for (int y = 0; y <= ROWS; ++y)
        for (int x = 0; x <= COLUMNS; ++x)
            text += "vt " + std::to_string(double(x) / COLUMNS) + " " + std::to_string(double(y) / ROWS) + "\n";
    int face = 0;
    const auto triangle = [&](int a, int b, int c) {
        if (everyface) text += "usemtl " + materialname(face++ % MATERIALS) + "\n";
        text += "f ";
        for (int corner : {a, b, c}) text += std::to_string(corner) + "/" + std::to_string(corner) + " ";
        text += "\n";
    };
    for (int y = 0; y < ROWS; ++y)
        for (int x = 0; x < COLUMNS; ++x) {
            const int p = y * (COLUMNS + 1) + x + 1;
            triangle(p, p + 1, p + COLUMNS + 1);
            triangle(p + 1, p + COLUMNS + 2, p + COLUMNS + 1);
        }
    return text;
}

// The materials the file names, for the peer's material reader (the engine's reader takes names only).
std::string materiallibrary()
{
    std::string text;
    for (int m = 0; m < MATERIALS; ++m) text += "newmtl " + materialname(m) + "\nKd 0.8 0.8 0.8\n";
    return text;
}

struct Fixture {
    std::string text[2]; // index: a usemtl on every face
    std::string library = materiallibrary();

    Fixture()
    {
        kq_bench_startheap(1u << 30);
        kq_console_install();
        kq_file_setcachesize(8192);
        kq_bitmap_install();
        kq_sys_setfield(kq_field_new());
        kq_kestrune_updateoption();
        kq_sys_setdebugmode(0);
        text[0] = gridtext(false);
        text[1] = gridtext(true);
    }
};

Fixture& fixture()
{
    static Fixture made;
    return made;
}

void BM_ObjRead(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string& text = f.text[state.range(0)];
    kq_filememory_directinstall("bench.obj", text.data(), static_cast<int>(text.size()));
    int enginefaces = 0;
    size_t peerfaces = 0;
    kq_bench_pair(
        state,
        [&] {
            kq_timporter3d* record = converter3d_preimportobj("bench.obj");
            const auto* group = static_cast<kq_timporter3dobject*>(kq_xarray_getcell(record->object, 0, 0));
            enginefaces = kq_xarray_getnbcell(group->face);
            kq_importer3d_free(record);
        },
        [&] {
            tinyobj::ObjReader reader;
            reader.ParseFromString(text, f.library);
            peerfaces = reader.GetShapes().empty() ? 0 : reader.GetShapes()[0].mesh.num_face_vertices.size();
        });
    kq_filememory_uninstall("bench.obj");
    if (enginefaces != COLUMNS * ROWS * 2 || peerfaces != size_t{COLUMNS} * ROWS * 2)
        state.SkipWithError("a reader lost faces");
    state.counters["MB"] = double(text.size()) / 1e6;
}
// Long enough that the first passes, which fault in the heaps of both, weigh little.
BENCHMARK(BM_ObjRead)->Arg(0)->Arg(1)->MinTime(2.0)->Unit(benchmark::kMillisecond);

} // namespace
