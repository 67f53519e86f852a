// Every reader of a stored format against its own kind of file cut short: a file whose stored sizes
// claim bytes that are not there is damaged, refused as a file of another kind is, with an error
// line naming it, and nothing read from it is kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/assettools/kq_groundgenerator.h"
#include "engine/assettools/kq_wbuilder.h"
#include "engine/compiler/kq_zad_compile.h"
#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_octree.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"
#include "engine/sound/kq_sound.h"
#include "engine/sound/kq_videostream.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"
#include "tests/engine/assettools/kq_groundgenerator_fixture.h"
#include "tests/support/kq_foreignpictures.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_fuzzbody.h"
#include "tests/support/kq_fuzzfiles.h"
#include "tests/support/kq_fuzzworld.h"
#include "tests/support/kq_script_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

// A kind of stored file: its name, the bytes of its first header, its writer and its reader, which
// tells whether it took anything from the file (and gives back what it took); and, where the reader
// leaves a tail of the file unread, the bytes it reads.
struct KqStoredKind {
    // The name does double duty: the bytes are stored under it, and the error line for a cut file
    // must begin its message with it.
    const char* file;
    int header;
    std::function<void(const char*)> write;
    std::function<bool(const char*)> load;
    // The default takes the whole file as read, so a kind names an extent only when its reader
    // ignores the end. Cuts are measured from this length, because a file that loses nothing but
    // an unread tail would still load.
    std::function<size_t(const std::string&)> extent = [](const std::string& bytes) { return bytes.size(); };
};

// A tail of that many bytes that carries nothing read: a GIF's trailer, the trailer of a qly file.
std::function<size_t(const std::string&)> kq_tail(size_t bytes)
{
    // For a file of 500 bytes and a tail of 1 this gives 499, and the longest cut is then 498. The
    // file must be at least as long as the tail, since the subtraction is unsigned.
    return [bytes](const std::string& whole) { return whole.size() - bytes; };
}

constexpr int kq_chunkheader = KQ_FILECHUNCK_HEADERSIZE;

// The lengths a file of size bytes is cut to: a byte short, 99, 90 and 50 per cent, and its header
// alone.
std::set<int> kq_cuts(int size, int header)
{
    // A set drops lengths that coincide. For size 1000 and header 20 it holds 20, 500, 900, 990
    // and 999; for size 50 both the first and second rule give 49, which is tried once.
    std::set<int> cuts;
    // Lengths of 0 and of the full size or more are left out, the latter because nothing would be
    // missing. The product size * 99 is worked out in int, so sizes have to stay below about 21.6
    // million.
    for (int cut : {size - 1, size * 99 / 100, size * 9 / 10, size / 2, header})
        if (cut > 0 && cut < size) cuts.insert(cut);
    return cuts;
}

// A picture of every byte's value in turn.
kq_tbitmap* kq_pattern(const char* name, int sizex, int sizey, int bits)
{
    kq_tbitmap* picture = kq_bitmap_create(name, sizex, sizey, bits);
    // The values run 0, 2, 4, 7, 9 and wrap at 256. Neighbouring bytes always differ, so the
    // picture has no runs of one byte value, and it is the same on each run of the test.
    for (int i = 0; i < picture->size; ++i) picture->picture[i] = static_cast<uint8_t>(i * 7 / 3);
    return picture;
}

kq_tsound* kq_tone(int codec)
{
    kq_tsound* sound = kq_sound_create("tone", 22050, 1, 500);
    auto* samples = static_cast<int16_t*>(sound->buffer);
    // The buffer's size is in bytes and a sample takes two, hence the half. An amplitude of 9000
    // stays well inside 16 bits. The samples are written first, while the buffer can still be
    // filled as plain 16-bit values, and the codec is applied after.
    for (int i = 0; i < sound->size / 2; ++i) samples[i] = static_cast<int16_t>(9000 * std::sin(i * 0.3));
    kq_sound_crunch(sound, codec);
    return sound;
}

// The writer: what make() builds saved by save(object, file), then released.
template <typename Make, typename Save, typename Release>
std::function<void(const char*)> kq_written(Make make, Save save, Release release)
{
    // The three callables are captured by value because the returned function outlives this call.
    // The object is built anew on each call, so a writer can be run again.
    return [=](const char* file) {
        auto* object = make();
        save(object, file);
        release(object);
    };
}

// The reader: whether load(file) gave an object, which is released.
template <typename Load, typename Release> std::function<bool(const char*)> kq_loaded(Load load, Release release)
{
    // The result is noted before the object is given back. The release also runs when the load was
    // refused, so each release function passed here has to accept null.
    return [=](const char* file) {
        auto* object = load(file);
        const bool loaded = object != nullptr;
        release(object);
        return loaded;
    };
}

// The writer's picture saved by a writer that takes a picture, read by a reader of pictures.
std::function<void(const char*)> kq_picturewriter(int (*save)(kq_tbitmap*, const char*), int bits)
{
    // The depth is a parameter because the savers differ in what they are given here: 8 for the
    // GIF and qly writers, 24 or 32 for the rest.
    return kq_written([bits] { return kq_pattern("red", 24, 16, bits); }, save, kq_bitmap_free);
}

std::function<bool(const char*)> kq_pictureloader(kq_tbitmap* (*load)(const char*))
{
    return kq_loaded(load, kq_bitmap_free);
}

// Bytes built for a format the project does not write, put down as they are.
std::function<void(const char*)> kq_byteswriter(const KqBytes& bytes)
{
    // The bytes are captured by value, so they last as long as the stored kind itself and not just
    // as long as the argument.
    return [bytes](const char* file) {
        // The test has already created a memory file of this name, so that one is taken away
        // before the prepared bytes are put in its place.
        kq_filememory_uninstall(file);
        kq_filememory_directinstall(file, bytes.data(), static_cast<int>(bytes.size()));
    };
}

// A compilation's header declarations given up unfinished.
void kq_dropcompilation()
{
    // There may be no open compilation, for instance after a refused load, so the state is checked
    // before it is marked. Marking it failed comes first because the finishing call is what then
    // closes it.
    if (kq_tgelcompilestate* open = kq_zad_compilestate()) open->failed = 1;
    kq_zad_finishprecompilation();
}

KqBytes kq_rows(int count)
{
    KqBytes rows(static_cast<size_t>(count));
    // The values step by 5 and wrap at 256: index 51 gives 255 and index 52 gives 4. The result
    // serves as pixel data or as packed blocks for the foreign picture formats.
    for (int i = 0; i < count; ++i) rows[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 5);
    return rows;
}

class KqDamagedFiles : public KqScriptFixture<KqGroundgeneratorTest> {
protected:
    // The base set-up runs first, and the three modules are added on top of it. The console is
    // needed by the check itself, which looks for the error line there.
    void SetUp() override
    {
        KqScriptFixture<KqGroundgeneratorTest>::SetUp();
        use(kq_console_install, kq_console_uninstall);
        use(kq_filevirtual_install, kq_filevirtual_uninstall);
        use(kq_baseed_install, kq_baseed_uninstall);
        // There is nothing to open here; the pair exists for its closing half, which frees a
        // project still held by the editor's global.
        use([] {}, [] { kq_baseed_freeproject(); });
    }

    // A level holding a model, an actor, a light, a picture, a path, a pathfind and an eventbox.
    static kq_tbase* fulllevel()
    {
        // With an entry in each of these lists, the cuts can fall in different sections of the
        // level file. The writer releases just the level, so the picture, path, graph and box
        // inserted here have to belong to it from then on.
        kq_tbase* base = kq_base_new();
        kq_base_setname(base, "room");
        kq_base_insertmodel(base, "coach");
        kq_model_insertgroupanim(&base->model[0], "idle", 0);
        kq_base_insertactor(base, "hero", 0, 1, 2, 3, 4, 5, 6);
        kq_base_insertlight(base, "sun");
        kq_base_insertbitmap(base, kq_pattern("wood", 8, 8, 24));
        kq_base_insertpath(base, flight());
        kq_base_insertpathfind(base, graph());
        kq_base_inserteventbox(base, door());
        return base;
    }

    static kq_tpath* flight()
    {
        kq_tpath* path = kq_path_new();
        kq_path_setname(path, "flight");
        // A key is inserted before its values are set, since the setter addresses it by index. The
        // last one, k = 3, lies at 30, -15, 1 with a first angle of 24000.
        for (int k = 0; k < 4; ++k) {
            kq_path_insertkey(path, k);
            kq_path_setkey(path, k, 10.0f * k, -5.0f * k, 1.0f, 8000 * k, 100, 4096);
        }
        return path;
    }

    static kq_tpathfind* graph()
    {
        kq_tpathfind* pathfind = kq_pathfind_new();
        // The nodes stand at x = 0, 100, 200 and 300 and form a chain. A link needs both its ends
        // to exist, so node i is linked back to i - 1 once it is in, which makes three links for
        // four nodes.
        for (int i = 0; i < 4; ++i) {
            kq_pathfind_insertnode(pathfind);
            kq_pathfind_setnodepos(pathfind, i, 100.0f * i, 0, 0);
            if (i > 0) kq_pathfind_linknode(pathfind, i - 1, i, 10);
        }
        // The ways are built after the loop, when the nodes and links are complete.
        kq_pathfind_buildway(pathfind);
        return pathfind;
    }

    static kq_teventbox* door()
    {
        kq_teventbox* box = kq_eventbox_new();
        kq_eventbox_setname(box, "door");
        kq_eventbox_setfirstpos(box, 10, -20, 30);
        // The tree is handed to the box, which is the one object the writer releases afterwards.
        // It also gives the file nested data for a cut to land in.
        box->field = kq_fuzzfiles_tree(false);
        return box;
    }

    static kq_tworld3d* twinworld()
    {
        kq_tworld3d* built = kq_world3d_new("twin");
        // The two sectors share the material "rock" and each has one of its own. The octree step
        // follows both insertions, and the sector.otr writer relies on it, since it saves the
        // octree of sector 0.
        kq_world3d_insertsector(built, kq_fuzzworld_sectorscene("a", "wood", "rock"));
        kq_world3d_insertsector(built, kq_fuzzworld_sectorscene("b", "rock", "sand"));
        kq_world3d_insertoctree(built);
        return built;
    }

    static kq_tscn3d* body()
    {
        // The names form two sets of the same two parts, numbered 0 and 1. Both the lone skin and
        // the model's skin are made from this scene.
        static const char* const names[] = {"lvod0_Arm", "weld0_Hand", "lvod1_Arm", "weld1_Hand"};
        return kq_fuzz_quadscene(names, 4);
    }

    static kq_tskin* bodyskin(kq_tworld3d* in)
    {
        // The skin is set up against a world, so whoever frees it must pass that same world again;
        // the body.skn entry does so for both writing and loading.
        kq_tskin* skin = kq_skin_new();
        kq_skin_setscn3d(in, skin, body());
        return skin;
    }

    // A level holding the model "coach" with a skin, a group and a tree.
    static kq_tbase* coach()
    {
        // The model lives in a cell of this level and cannot stand alone. The writer saves model 0
        // but frees the whole level, which takes the skin, the group and the tree with it.
        kq_tbase* base = kq_base_new();
        kq_base_insertmodel(base, "coach");
        kq_model_insertskin(base, &base->model[0], body());
        kq_model_insertgroupanim(&base->model[0], "idle", 0);
        base->model[0].field = kq_fuzzfiles_tree(false);
        return base;
    }

    static kq_tscn3d* room()
    {
        kq_tscn3d* scene = kq_fuzzworld_sectorscene("room", "wood", "rock");
        // The scene file and the geometry file are both written from this scene, the first with
        // the octree that is added here.
        kq_scn3d_insertoctree(scene);
        return scene;
    }

    static kq_tlight* sun()
    {
        kq_tlight* light = kq_light_new();
        kq_light_setname(light, "sun");
        kq_light_setfirstpos(light, 1, 2, 3);
        kq_light_setradius(light, 50);
        kq_light_setcolor(light, 10, 20, 30);
        // The tree is assigned straight to the light and not freed by the writer, so it has to go
        // when the light is freed.
        light->field = kq_fuzzfiles_tree(false);
        return light;
    }

    std::vector<KqStoredKind> kinds()
    {
        // The level and world pointers are copied into locals so that the lambdas can hold them
        // without holding the fixture. They are valid only while the test's own level and world
        // are, so the list must be built after set-up and not kept beyond the test.
        kq_tbase* open = level;
        kq_tworld3d* skinworld = world;
        return {
            {"room.bse", kq_chunkheader, kq_written(fulllevel, kq_base_save, kq_base_free),
             kq_loaded(kq_base_load, kq_base_free)},
            {"twin.wld", kq_chunkheader,
             kq_written(twinworld, [](kq_tworld3d* w, const char* file) { kq_world3d_save(w, file, nullptr); },
                        kq_world3d_free),
             kq_loaded([](const char* file) { return kq_world3d_load(file, nullptr); }, kq_world3d_free)},
            {"room.scn", kq_chunkheader, kq_written(room, kq_scn3d_save, kq_scn3d_free),
             kq_loaded(kq_scn3d_load, kq_scn3d_free)},
            {"sector.otr", kq_chunkheader,
             kq_written(twinworld, [](kq_tworld3d* w, const char* file) { kq_octree_save(&w->sector[0].octree, file); },
                        kq_world3d_free),
             kq_loaded(kq_octree_load, kq_octree_free)},
            {"room.geo", kq_chunkheader,
             kq_written(room,
                        [](kq_tscn3d* scene, const char* file) {
                            // The geometry is an extra object made from the scene, so it is saved
                            // and freed here; the surrounding writer knows about the scene alone
                            // and releases that.
                            kq_tgeom* geometry = kq_geom_new(scene, 4);
                            kq_geom_save(geometry, file);
                            kq_geom_free(geometry);
                        },
                        kq_scn3d_free),
             kq_loaded(kq_geom_load, kq_geom_free)},
            {"wood.mat", kq_chunkheader,
             kq_written(
                 [] {
                     kq_tmaterial3d* material = kq_material3d_new();
                     // The picture is attached before the check, so the check sees the material in
                     // the state in which it is saved.
                     material->bitmap = kq_pattern("wood", 16, 16, 24);
                     kq_material3d_check(material);
                     return material;
                 },
                 [](kq_tmaterial3d* material, const char* file) {
                     // The material is written through the general chunk-file call with the
                     // material's own chunk writer. The reader below has to use the matching chunk
                     // loader.
                     kq_chunckform_savefile(material, file, kq_material3d_savechunck);
                 },
                 kq_material3d_free),
             kq_loaded([](const char* file) { return kq_chunckform_loadfile<kq_tmaterial3d>(file, kq_material3d_loadchunck, nullptr); },
                       kq_material3d_free)},
            {"sun.lgt", kq_chunkheader, kq_written(sun, kq_light_save, kq_light_free), kq_loaded(kq_light_load, kq_light_free)},
            {"door.evb", kq_chunkheader, kq_written(door, kq_eventbox_save, kq_eventbox_free),
             kq_loaded(kq_eventbox_load, kq_eventbox_free)},
            {"flight.pth", kq_chunkheader, kq_written(flight, kq_path_save, kq_path_free),
             kq_loaded(kq_path_load, kq_path_free)},
            {"ways.pfd", kq_chunkheader, kq_written(graph, kq_pathfind_save, kq_pathfind_free),
             kq_loaded(kq_pathfind_load, kq_pathfind_free)},
            {"coach.mdl", kq_chunkheader,
             kq_written(coach, [](kq_tbase* base, const char* file) { kq_model_save(&base->model[0], file); }, kq_base_free),
             [open](const char* file) {
                 // A model is loaded into a cell of the open level, so a refused file could leave
                 // an empty cell behind without any object being returned. Comparing the count
                 // before and after catches that.
                 const int models = open->nbmodel;
                 kq_tmodel* model = kq_model_load(open, file);
                 EXPECT_TRUE(model != nullptr || open->nbmodel == models) << "no model cell left behind";
                 // A loaded model is removed from the level again, by index because it is one of
                 // the level's cells. Otherwise the level would grow with each load.
                 if (model != nullptr) kq_base_deletemodel(open, kq_base_getmodelindex(open, model));
                 return model != nullptr;
             }},
            {"body.skn", kq_chunkheader,
             kq_written([skinworld] { return bodyskin(skinworld); }, kq_skin_save,
                        [skinworld](kq_tskin* skin) { kq_skin_free(skinworld, skin); }),
             kq_loaded([skinworld](const char* file) { return kq_skin_load(skinworld, file); },
                       [skinworld](kq_tskin* skin) { kq_skin_free(skinworld, skin); })},
            {"tone.snd", kq_chunkheader, kq_written([] { return kq_tone(0); }, kq_sound_saveall, kq_sound_free),
             kq_loaded(kq_sound_load, kq_sound_free)},
            {"packed.snd", kq_chunkheader, kq_written([] { return kq_tone(4); }, kq_sound_saveall, kq_sound_free),
             kq_loaded(kq_sound_loadall, kq_sound_free)},
            {"tone.wav", 44, kq_written([] { return kq_tone(0); }, kq_sound_savewav, kq_sound_free),
             kq_loaded(kq_sound_loadwav, kq_sound_free)},
            {"movie.vid", kq_chunkheader,
             [](const char* file) {
                 kq_tvideostream* stream = kq_videostream_new();
                 // The sizes, codec and rates are set before the stream is opened for writing, so
                 // they are in place when the file is begun.
                 kq_videostream_setsizex(stream, 16);
                 kq_videostream_setsizey(stream, 8);
                 kq_videostream_setvideocrunch(stream, 3);
                 kq_videostream_setframepersecond(stream, 10);
                 kq_videostream_setsoundfrequency(stream, 8000);
                 kq_videostream_open(stream, file, KQ_VIDEOSTREAM_WRITE);
                 for (int frame = 0; frame < 3; ++frame) {
                     kq_tbitmap* picture = stream->bitmap;
                     // The factor changes with the frame, 3, 4 and then 5, so byte 10 is 30, 40
                     // and 50 in turn and no two frames are the same picture.
                     for (int i = 0; i < picture->size; ++i) picture->picture[i] = static_cast<uint8_t>(i * (frame + 3));
                     kq_videostream_write(stream);
                 }
                 kq_videostream_close(stream);
                 kq_videostream_free(stream);
             },
             [](const char* file) {
                 kq_tvideostream* stream = kq_videostream_new();
                 // Nothing beyond opening is asked of the reader. A stream that lacks just its
                 // last byte must therefore be refused at this point, before any frame is
                 // requested.
                 const int opened = kq_videostream_open(stream, file, KQ_VIDEOSTREAM_READ);
                 // Closing is for a stream that did open; the stream object itself is freed in
                 // both cases.
                 if (opened != 0) kq_videostream_close(stream);
                 kq_videostream_free(stream);
                 return opened != 0;
             }},
            {"red.qlx", kq_chunkheader, kq_picturewriter(kq_bitmap_save, 24), kq_pictureloader(kq_bitmap_load)},
            {"packed.qlx", kq_chunkheader,
             kq_written(
                 [] {
                     kq_tbitmap* picture = kq_pattern("packed", 24, 16, 24);
                     // The picture is crunched before it is saved, and this entry is read with
                     // kq_bitmap_loadall where the plain one above uses kq_bitmap_load.
                     kq_bitmap_crunch(picture, 3);
                     return picture;
                 },
                 kq_bitmap_save, kq_bitmap_free),
             kq_pictureloader(kq_bitmap_loadall)},
            {"red.tga", 18, kq_picturewriter(kq_bitmap_savetga, 24), kq_pictureloader(kq_bitmap_loadtga)},
            {"red.gif", 13, kq_picturewriter(kq_bitmap_savegif, 8), kq_pictureloader(kq_bitmap_loadgif), kq_tail(1)},
            {"red.qly", 50, kq_picturewriter(kq_bitmap_saveqly, 8), kq_pictureloader(kq_bitmap_loadqly),
             kq_tail(std::strlen("X_Brivane_Tolk"))},
            {"red.txc", kq_chunkheader, kq_picturewriter(kq_bitmap_savetxc, 32), kq_pictureloader(kq_bitmap_loadtxc)},
            {"cache.txc", kq_chunkheader, kq_picturewriter(kq_bitmap_savetxc, 32),
             kq_pictureloader([](const char* file) {
                 int32_t alpha = 0, side = 0;
                 // The information call fills in the side that the load then needs. If it already
                 // refuses the file the load is skipped, and the null result counts as a refusal.
                 return kq_material3d_getinfotxc(file, &alpha, &side) != 0 ? kq_material3d_loadtxc(file, 0, side) : nullptr;
             })},
            {"red.bmp", 54, kq_byteswriter(kq_bmpbytes(24, 8, 4, kq_rows(8 * 4 * 3))), kq_pictureloader(kq_bitmap_loadbmp)},
            {"red.pcx", 128, kq_byteswriter(kq_pcxbytes(5, 0, 8, 4, 8, kq_rows(8 * 4))), kq_pictureloader(kq_bitmap_loadpcx)},
            {"red.iff", 12, kq_byteswriter(kq_iffbytes(8, 4, 8, 0, kq_rows(8 * 4))), kq_pictureloader(kq_bitmap_loadiff)},
            {"red.dds", 128, kq_byteswriter(kq_ddsbytes("DXT1", 8, 4, kq_rows(2 * 8))), kq_pictureloader(kq_bitmap_loaddds)},
            {"options.fld", kq_chunkheader, kq_written([] { return kq_fuzzfiles_tree(true); }, kq_field_save, kq_field_free),
             kq_loaded(kq_field_load, kq_field_free)},
            {"level.grp", kq_chunkheader, kq_written(kq_fuzzfiles_graph, kq_grapheditor_save, kq_grapheditor_free),
             kq_loaded(kq_grapheditor_load, kq_grapheditor_free)},
            {"notes.etx", kq_chunkheader,
             kq_written([] { return kq_fuzzfiles_document(3); }, kq_winbox_texteditorsave, kq_winbox_texteditorfree),
             kq_loaded(kq_winbox_texteditorload, kq_winbox_texteditorfree)},
            {"data.dat", kq_chunkheader, kq_byteswriter(kq_fuzzfiles_pack()),
             kq_loaded([](const char* file) { return kq_filevirtual_insert(file, 0); }, kq_filevirtual_delete)},
            {"text.pak", kq_chunkheader, kq_byteswriter(kq_fuzzfiles_packfile(3)),
             [](const char* file) {
                 // The pointer starts as null, so a refused load that leaves it alone reads as
                 // nothing taken. It is passed to the release call either way.
                 void* data = nullptr;
                 int size = 0;
                 kq_packfile_load(file, nullptr, &data, &size);
                 kq_mem_deallocdebug(data, __FILE__, __LINE__);
                 return data != nullptr;
             }},
            // Its header: the comment rules and the start statement.
            {"dialog.rsc", 277,
             [](const char* file) {
                 kq_twbeditordesign design{};
                 kq_winbox_wbeditorreset(&design);
                 kq_str_copy(design.windowname, "Options");
                 for (int i = 0; i < 3; ++i) {
                     // The reference to the control is taken again on each turn, after the control
                     // has been added, and is not carried over to the next addition.
                     const int index = kq_winbox_wbeditoraddressource(&design, nullptr);
                     kq_twbeditorressource& control = design.ressource[index];
                     control.x = 10 * i;
                     std::snprintf(control.field[KQ_WBEDITOR_NAME], KQ_WBEDITOR_TEXTSIZE, "control%d", i);
                 }
                 kq_winbox_wbeditorsave(&design, file);
                 kq_winbox_wbeditorfreeressources(&design);
             },
             [](const char* file) {
                 kq_twbeditordesign design{};
                 kq_winbox_wbeditorreset(&design);
                 // This loader reports success as 0, the reverse of most of the readers here,
                 // hence the comparison.
                 const bool loaded = kq_winbox_wbeditorload(file, &design) == 0;
                 // The count is read while the controls still exist, since they are freed before
                 // the result is returned. Requiring three means a success that brought back fewer
                 // controls does not pass for the whole file.
                 const bool whole = design.nbressource == 3;
                 EXPECT_TRUE(loaded || design.nbressource == 0) << "no control kept";
                 kq_winbox_wbeditorfreeressources(&design);
                 return loaded && whole;
             },
             // The generated sections after the resource section are not read.
             [](const std::string& bytes) {
                 // The extent runs up to and including the first end marker. If the marker begins
                 // at byte 600, the 12 characters of its text make the extent 612, and the cuts
                 // are measured from there.
                 const std::string end = "wbeditor_end";
                 return bytes.find(end) + end.size();
             }},
            {"world.wbr", kq_chunkheader,
             [](const char* file) {
                 // The builder works on one global, so its contents are set up, saved and then
                 // freed, and the load starts from an empty builder.
                 newgrid(2, 2);
                 addpicture("brick");
                 kq_wbuilder_save(file);
                 kq_wbuilder_free();
             },
             [](const char* file) {
                 kq_wbuilder_load(file);
                 // This loader's result is not used; what it left in the global is. Either cells
                 // or pictures is enough to count as loaded, so a cut file that left just one of
                 // the two behind would be caught.
                 const bool loaded = ptr_twbuilder.cells != nullptr || ptr_twbuilder.nbbitmap != 0;
                 kq_wbuilder_free();
                 return loaded;
             }},
            {"ground.gnd", kq_chunkheader,
             [](const char* file) {
                 // The two pictures differ in width and in grey value, and they are owned by the
                 // global, so the generator's own free call releases them.
                 ptr_tgroundgenerator.height = grey("height", 4, 4, 80);
                 ptr_tgroundgenerator.ground = grey("ground", 8, 4, 160);
                 kq_groundgenerator_save(file);
                 kq_groundgenerator_free();
             },
             [](const char* file) {
                 kq_groundgenerator_load(file);
                 // One surviving picture counts as loaded, so a damaged file must leave both
                 // pointers null.
                 const bool loaded = ptr_tgroundgenerator.height != nullptr || ptr_tgroundgenerator.ground != nullptr;
                 kq_groundgenerator_free();
                 return loaded;
             }},
            {"game.prj", kq_chunkheader,
             [](const char* file) {
                 // The project is put together directly in the editor's global: a project field,
                 // one named field and one graph. The field must be inserted before it can be
                 // reached as index 0 and given its key. Freeing the project empties the global
                 // for the load.
                 ptr_tbaseed.projectfield = kq_fuzzfiles_tree(false);
                 kq_baseed_insertfield();
                 kq_field_insertkey(kq_baseed_getindexedfield(0), "hp", "3", "int");
                 kq_baseed_insertgrapheditor();
                 kq_baseed_saveproject(file);
                 kq_baseed_freeproject();
             },
             [](const char* file) {
                 kq_baseed_loadproject(nullptr, file);
                 // As with the other globals, either part being present counts as loaded, so a
                 // project field kept from a damaged file fails the check even when the list is
                 // empty.
                 const bool loaded = ptr_tbaseed.projectfield != nullptr || kq_baseed_getnbfield() != 0;
                 kq_baseed_freeproject();
                 return loaded;
             }},
            {"game.gex", kq_chunkheader,
             [](const char* file) {
                 // The class is built from a short assembly text and saved at once. The gel is not
                 // released on its own; kq_zad_freeall clears it away before the file is read
                 // back.
                 kq_zad_save(kq_zadasm_load("class game\ndim score,int\nlabel start\n  mov score,3\n  return score\n"), file);
                 kq_zad_freeall();
             },
             [](const char* file) {
                 kq_tgel* gel = kq_zad_load(file);
                 kq_zad_freeall();
                 return gel != nullptr;
             }},
            {"point.gph", kq_chunkheader,
             [](const char* file) {
                 // The source holds a define, a type with one member and an external function that
                 // takes that type, so the stored header carries several kinds of declaration.
                 const std::string source = "define SPEED,12\ntype Point,nothing\ndim xpos,int\nendtype\n"
                                            "declareexternfunction float,point_measure,Point,p,int,n";
                 kq_zad_precompile(kq_winbox_texteditorcreatefrombuffer(source.c_str(), static_cast<int>(source.size())));
                 // The header is saved while the compilation is still open, since it is the
                 // declarations gathered there that are stored. Dropping the compilation comes
                 // after.
                 kq_zad_saveprecompiledheader(file);
                 kq_dropcompilation();
             },
             [](const char* file) {
                 // The result is kept because the compilation has to be dropped before returning,
                 // after a refused load as well as after a good one.
                 const int loaded = kq_zad_loadprecompiledheader(file);
                 kq_dropcompilation();
                 return loaded != 0;
             }},
        };
    }
};

// Each kind's whole file loads; cut a byte short, to 99, 90 or 50 per cent or to its header alone,
// it is refused with an error line naming it, and the heap holds nothing more than before.
TEST_F(KqDamagedFiles, EveryReaderRefusesItsFileCutShortAndNamesIt)
{
    for (const KqStoredKind& kind : kinds()) {
        SCOPED_TRACE(kind.file);
        // A memory file of this name is created first, so the writer's output can be fetched back
        // as bytes without a file on disk.
        kq_filememory_directcreate(kind.file);
        kind.write(kind.file);
        // The bytes are copied out because the memory file is taken away for each cut. This string
        // outlives the installs below, which are made from its start.
        const std::string whole = kq_memoryfilebytes(kind.file);
        // An empty file would yield no cuts, and the kind would pass without being tested, so the
        // test stops here.
        ASSERT_GT(whole.size(), 0u);
        // Loading the whole file first gives the refusals their meaning: a reader that turned
        // everything down would otherwise pass each cut.
        EXPECT_TRUE(kind.load(kind.file)) << "the whole file";
        for (int cut : kq_cuts(static_cast<int>(kind.extent(whole)), kind.header)) {
            SCOPED_TRACE(cut);
            // The file installed before, whole or cut, has to go first. The new one has the same
            // first bytes but ends after cut of them, while the sizes stored inside still describe
            // the full file.
            kq_filememory_uninstall(kind.file);
            kq_filememory_directinstall(kind.file, whole.data(), cut);
            // Both marks are taken after the file is installed, so memory used for installing it
            // is not charged to the reader, and lines written for an earlier cut cannot stand in
            // for this one.
            const uint32_t since = kq_console_getrowswritten();
            const uint32_t used = kq_lowmem_getused();
            EXPECT_FALSE(kind.load(kind.file));
            // The heap must be back at exactly the same figure, which also covers partly built
            // objects that a reader had to throw away when it met the damage.
            EXPECT_EQ(kq_lowmem_getused(), used) << "nothing read from it is kept";
            // Refusing is not enough: a line written since the mark has to carry this file's name
            // followed by the word for damage, so a general failure message does not count.
            EXPECT_TRUE(kq_consolesayssince(since, std::string(kind.file) + " damaged: "));
        }
        // The last cut is removed, so no damaged file is left installed when the next kind begins.
        kq_filememory_uninstall(kind.file);
    }
}

} // namespace
