// The AXA exchange text: each keyword reaching its builder operation, the reading's start and end,
// damaged files, the writer's exact lines and a scene written and read back.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/kq_rendermode.h"
#include "tests/engine/assettools/kq_converter3d_fixture.h"

namespace {

using KqConverter3dAxa = KqConverter3dTest;

// Checks the AXA reader and writer from both ends: text goes in and the staged import record is
// inspected, or a small scene goes out and its text is compared or read again. The reader's tests
// put their lines behind the start line added here, since without one no record is made. Elements
// in the record are lists read with count and cell, and faces refer to vertices and materials by
// index. The writer's tests build scenes with the fixture's helpers and share one triangle scene,
// so changing that scene also changes the exact text expected of the writer.
std::string started(const std::string& lines) { return "axa_start()\n" + lines; }

// One row of the keyword table: the label shown on failure, the lines to put after the start line,
// and the checks on the resulting record. The check gets the fixture as well because the list
// helpers belong to it.
struct AxaCase {
    const char* what;
    std::string lines;
    std::function<void(KqConverter3dTest&, kq_timporter3d*)> check;
};

// The cases are independent: each text goes into a file of its own and gives a new record, so a
// row can be added or removed without affecting the others.
TEST_F(KqConverter3dAxa, LinesReachTheirOperations)
{
    const AxaCase cases[] = {
        {"capitals", "SCENE_WELDINGSIZE(77)\nScene_Octree ( 0 )",
         [](KqConverter3dTest&, kq_timporter3d* r) {
             // Keywords match in any mix of capitals, and blanks around the name, the bracket and
             // the value do no harm.
             EXPECT_EQ(r->weldingsize, 77);
             EXPECT_EQ(r->octree, 0);
         }},
        {"only the file spelling sets the iterations", "scene_radiosityiteration(7)",
         [](KqConverter3dTest&, kq_timporter3d* r) { EXPECT_NE(r->radiosityiteration, 7); }},
        {"the file spelling", "scene_radiosityitreration(9)",
         [](KqConverter3dTest&, kq_timporter3d* r) { EXPECT_EQ(r->radiosityiteration, 9); }},
        {"animation switched off", "material(\"m\")\nmaterial_animblock(0,256,2,3)",
         [](KqConverter3dTest& t, kq_timporter3d* r) {
             // With the first argument 0 the given speed of 256 is dropped and stored as 0, so a
             // zero speed goes together with the switched off animation.
             EXPECT_EQ(t.cell<kq_timporter3dmaterial>(r->material, 0).animblock, 0);
             EXPECT_EQ(t.cell<kq_timporter3dmaterial>(r->material, 0).animspeed, 0);
         }},
        {"animation switched on", "material(\"m\")\nmaterial_animblock(1,256,2,3)",
         [](KqConverter3dTest& t, kq_timporter3d* r) {
             const auto& m = t.cell<kq_timporter3dmaterial>(r->material, 0);
             EXPECT_EQ(m.animblock, 1);
             EXPECT_EQ(m.animspeed, 256);
             EXPECT_EQ(m.animsizex, 2);
             EXPECT_EQ(m.animsizey, 3);
         }},
        {"material channel, comment, quoted comma",
         "material(\"a,b\") # the material\nmaterial_channel(\"wall.tga\",\"gm\",1,2,3,4)",
         [](KqConverter3dTest& t, kq_timporter3d* r) {
             const auto& m = t.cell<kq_timporter3dmaterial>(r->material, 0);
             // The comma inside the quotes is part of the name and does not split the arguments,
             // and the text after # is skipped.
             EXPECT_STREQ(m.name, "a,b");
             EXPECT_STREQ(m.texturefile[0], "wall.tga");
             // The four numbers are alpha, red, green and blue in that order, so 1 lands in alpha
             // and 4 in blue.
             EXPECT_EQ(m.color.alpha[0], 1);
             EXPECT_EQ(m.color.blue[0], 4);
         }},
        {"a face of ten arguments has no material name",
         "material(\"first\")\nmaterial(\"b\")\nobject(\"o\",0,0,0)\n"
         "face(1,2,3,4,5,6,7,8,9,10)\nface(1,2,3,4,5,6,7,8,9,0,0,0,\"b\")",
         [](KqConverter3dTest& t, kq_timporter3d* r) {
             const auto& o = t.cell<kq_timporter3dobject>(r->object, 0);
             ASSERT_EQ(t.count(o.face), 2);
             // Without a name the face takes material 0, not the latest material, which is "b" at
             // index 1. The second face has thirteen arguments, and its last one, the name, is
             // looked up and gives index 1.
             EXPECT_EQ(t.cell<kq_timporter3dface>(o.face, 0).material, 0);
             EXPECT_EQ(t.cell<kq_timporter3dface>(o.face, 1).material, 1);
             // The first nine arguments are three corners of x, y, z, so the third corner is (7,
             // 8, 9).
             EXPECT_EQ(t.corner(r, 0, 0, 2).x, 7.0f);
             EXPECT_EQ(t.corner(r, 0, 0, 2).z, 9.0f);
         }},
        {"indexed face, colours, channel, sides",
         "object(\"o\",1.5,-2,3e2)\nobject_collisionid(0x0000abcd)\nvertex(0,0,0)\nvertex(1,0,0)\nvertex(0,1,0)\n"
         "face_indexed(2,1,0,\"\")\nface_color(1,2,3,4,5,6,7,8,300)\n"
         "face_channel(1.5,2,3,4,5,6.25,9,8,7,6,\"p.tga\",\"maptrans\")\nface_twosided(1)",
         [](KqConverter3dTest& t, kq_timporter3d* r) {
             const auto& o = t.cell<kq_timporter3dobject>(r->object, 0);
             // The exponent form 3e2 is read as a number, giving 300.
             EXPECT_EQ(o.z, 300.0f);
             EXPECT_EQ(o.collisionid, 0xabcd);
             const auto& f = t.cell<kq_timporter3dface>(o.face, 0);
             // The corners keep the order of the line, so the first corner of face_indexed(2,1,0)
             // refers to vertex 2.
             EXPECT_EQ(f.corner[0].vertex, 2);
             // Nine values make red, green and blue for three corners. The ninth, 300, is the blue
             // of the last corner and is limited to 255.
             EXPECT_EQ(f.corner[2].blue, 255);
             // Six coordinates come first, a u and v pair per corner, so 1.5 is the first u and
             // 6.25 the last v. The face's alpha, red, green and blue follow, then the texture and
             // the render mode.
             EXPECT_EQ(f.corner[0].u[0], 1.5f);
             EXPECT_EQ(f.corner[2].v[0], 6.25f);
             EXPECT_EQ(f.color.alpha[0], 9);
             EXPECT_STREQ(f.texturefile[0], "p.tga");
             // The record holds the render mode by its short name, so it is turned into its index
             // before it is compared.
             EXPECT_EQ(kq_baseed_getrendershortnameindex(f.render[0]), KQ_RENDER_MAPTRANS);
             EXPECT_EQ(f.twosided, 1);
         }},
        {"angles from floats saturate", "scene_insertcameraangle(1,2,3,100.9,-200.9,3e9)",
         [](KqConverter3dTest& t, kq_timporter3d* r) {
             const auto& key = t.cell<kq_timporter3dcamerakey>(r->camerakey, 0);
             // Angles pass through a 32 bit integer: the fraction is cut towards zero, so -200.9
             // gives -200 and not -201, and 3e9 stops at the largest integer. The position in the
             // same line stays a float.
             EXPECT_EQ(key.angle1, 100.0f);
             EXPECT_EQ(key.angle2, -200.0f);
             EXPECT_EQ(key.angle3, static_cast<float>(INT32_MAX));
             EXPECT_EQ(key.z, 3.0f);
         }},
        {"a light", "light(\"sun\",1,2,3,40,255,0,9)",
         [](KqConverter3dTest& t, kq_timporter3d* r) {
             ASSERT_EQ(t.count(r->light), 1);
             EXPECT_STREQ(t.cell<kq_timporter3dlight>(r->light, 0).name, "sun");
             // The radius is the fifth argument, after the name and the three coordinates.
             EXPECT_EQ(t.cell<kq_timporter3dlight>(r->light, 0).radius, 40.0f);
         }},
        {"nothing after the end", "object(\"a\",0,0,0)\naxa_end()\nobject(\"b\",0,0,0)",
         [](KqConverter3dTest& t, kq_timporter3d* r) { EXPECT_EQ(t.count(r->object), 1); }},
        {"no end: read to the last line", "object(\"a\",0,0,0)\nobject(\"b\",0,0,0)",
         [](KqConverter3dTest& t, kq_timporter3d* r) { EXPECT_EQ(t.count(r->object), 2); }},
        {"unknown keywords and lines without a last element",
         "object_hidden(1)\nface_twosided(1)\nmaterial_lod(1)\nnosuchline(1)\n\n// comment\n;",
         [](KqConverter3dTest& t, kq_timporter3d* r) {
             // A line that sets an option of the last object, face or material does nothing while
             // there is none; it must not create one. Unknown keywords, blank lines, comments and
             // a lone semicolon are passed over without ending the reading.
             EXPECT_EQ(t.count(r->object), 0);
             EXPECT_EQ(t.count(r->material), 0);
         }},
    };
    int n = 0;
    for (const AxaCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each case its own file name.
        kq_timporter3d* record = axa(started(c.lines), "case" + std::to_string(n++) + ".axa");
        // A missing record ends the whole test here, as the check would read through the null
        // pointer.
        ASSERT_NE(record, nullptr);
        c.check(*this, record);
    }
}

TEST_F(KqConverter3dAxa, OnlyAStartLineMakesARecord)
{
    // A missing file, an empty one and one without a start line all give null, so a caller has to
    // test the result before using it.
    EXPECT_EQ(kq_converter3d_preimportaxa("missing.axa"), nullptr);
    EXPECT_EQ(axa("", "empty.axa"), nullptr);
    EXPECT_EQ(axa("object(\"o\",0,0,0)\nscene()\n", "nostart.axa"), nullptr);
    // Only object "a" counts: "early" comes before the start line, and the second start line
    // neither empties the record nor begins a new one.
    kq_timporter3d* record = axa("object(\"early\",0,0,0)\naxa_start()\nobject(\"a\",0,0,0)\naxa_start()\n");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(count(record->object), 1) << "a line before the start acts on nothing, a second start on nothing";
    EXPECT_STREQ(cell<kq_timporter3dobject>(record->object, 0).name, "a");
    EXPECT_EQ(kq_converter3d_importaxa("missing.axa"), nullptr);
}

// The order of two lines matters: scene() sets the name and looks for the option file at that
// moment, so scene_usefield(1) has an effect only when it comes first.
TEST_F(KqConverter3dAxa, TheSceneIsNamedAfterItsFileAndReadsItsOptionFileOnlyWhenAskedBefore)
{
    kq_tfield* options = kq_field_new();
    kq_field_setnamedkeyint(options, "importer_weldingsize", 5);
    target("models//Bridge.fld");
    // The option file has to be on disk before the import, and its name is the scene's name with
    // the ending .fld.
    kq_field_save(options, "models//Bridge.fld");
    kq_field_free(options);
    kq_timporter3d* before = axa(started("scene_usefield(1)\nscene(\"ignored\")\n"), "models/Bridge.old.axa");
    ASSERT_NE(before, nullptr);
    // The name comes from the file and not from the argument "ignored". The folder and everything
    // from the first dot on are removed, so models/Bridge.old.axa gives Bridge.
    EXPECT_STREQ(before->scenename, "Bridge");
    EXPECT_NE(before->field, nullptr) << "the option file read when the name was set";
    // This file shares the base name Bridge, so the same option file is there to be found; the
    // null field below therefore comes from the order of the lines alone.
    kq_timporter3d* after = axa(started("scene()\nscene_usefield(1)\n"), "models/Bridge.new.axa");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->field, nullptr) << "the name was set before the option file was asked for";
}

TEST_F(KqConverter3dAxa, DamagedTextIsReadWithinItsBytes)
{
    // The name of 2000 characters is longer than the record's text field, so it has to be cut.
    const std::string longline = "object(\"" + std::string(2000, 'x') + "\",1,2,3)\n";
    // The text with zero bytes is built with its length of 34, since a string made from the bare
    // literal would end at the first zero. The other texts leave a quote open, stop in the middle
    // of a line, hold only separators, or give corner indices at both ends of the integer range.
    const std::string cases[] = {
        started("object(\"unterminated,1,2,3)\nvertex(1,2,3)\n"),
        started(longline + "vertex(1,2,3)\n"),
        started(std::string("object(\"o\0\",1,2,3)\nver\0tex(1,2,3)\n", 34)),
        started("object(\"o\",1,2,3)\nface_indexed(0,0,0,\"cut"),
        started(",,,,,,,\n(((,,,)))\n\"\"\"\n)\n"),
        started("object(\"o\",0,0,0)\nvertex(1,1,1)\nface_indexed(0,-2147483648,2147483647,\"\")\n"),
    };
    int n = 0;
    for (const std::string& text : cases) {
        // The trace shows the first 60 characters, which keeps the long line out of the failure
        // message.
        SCOPED_TRACE(text.substr(0, 60));
        kq_timporter3d* record = axa(text, "damaged" + std::to_string(n++) + ".axa");
        ASSERT_NE(record, nullptr);
        for (int o = 0; o < count(record->object); o++) {
            const auto& object = cell<kq_timporter3dobject>(record->object, o);
            // Strictly less than the field's size, as the closing zero needs a place too.
            EXPECT_LT(kq_str_getsize(object.name), KQ_IMPORTER3D_TEXTSIZE);
            // In the last text the object has the single vertex 0. Corner 0 is valid, but the
            // other two are not, and one bad corner is enough to drop the face.
            EXPECT_EQ(count(object.face), 0) << "corners outside the vertices make no face";
        }
    }
}

// A scene of one triangle: material "wood", object "box" at (1, 2, 3), corners of three colours.
kq_tscn3d* onetriangle(KqConverter3dTest& t)
{
    kq_tscn3d* scene = t.newscene({"wood"});
    kq_scn3d_insertobj3d(scene, "box", 1, 2, 3);
    // Each corner is x, y, z, then u, v, then red, green, blue. The final 1 makes the face two
    // sided, which the writer shows as face_twosided(1).
    KqConverter3dTest::polygon(scene, 0, {{0, 0, 0, 0, 0, 10, 0, 0}, {4, 0, 0, 64, 0, 50, 0, 0}, {0, 0, 4, 0, 128.5f, 0, 0, 60}},
                            0, KQ_RENDER_GOURMAP, 1);
    return scene;
}

TEST_F(KqConverter3dAxa, TheWriterWritesItsLinesExactly)
{
    target("box.axa");
    ASSERT_EQ(kq_converter3d_exportaxa(onetriangle(*this), "box.axa"), 0);
    // The comparison covers each byte, blank lines included. The keyword scene_radiosityitreration
    // must keep this spelling, because the reader accepts no other for the iterations. Vertices
    // are written relative to the object's pivot: the box stands at (1, 2, 3), yet its first
    // vertex is (0, 0, 0). Floats have five decimals.
    EXPECT_EQ(read("box.axa"), R"(axa_start()

scene()
scene_usefield(0)
scene_welding(1)
scene_ngonify(2)
scene_octree(1)
scene_weldingsize(256)
scene_xyzcenter(1)
scene_ycenter(0)
scene_pivotcenter(0)
scene_texturecompression(1)
scene_lightraytracing(1)
scene_lightradiosity(0)
scene_fastradiosity(1)
scene_scale(256)
scene_radiosityitreration(1)
scene_radiosityradius(4)
scene_radiosityattenuation(32)
scene_cameraspeed(256)
scene_quaternspeed(256)
scene_morphspeed(256)
scene_ambientlight(0,0,0)
scene_releaselight(1)
scene_smoothlight(1)
scene_forcenormal(0)
scene_preserveemptyobject(0)
scene_releasefirstframe(0)
material("wood")
material_channel("wood.tga","gm_texture",255,255,255,255)
material_parent("")
material_collisionid(0x0)
material_hidden(0)
material_lod(0)
material_zlimit(0)
material_twosided(0)
material_effectchannel(3)
material_smoothinggroup(1)
material_smoothlight(0)
material_simplelight(0)
material_sprite(0)
material_facemap(0)
material_cubemap(0)
material_spheremap(0)
material_forcenormal(0)
material_envlight(0)
material_envmap(0)
material_refmap(0)
material_absmap(0)
material_mipmap(1)
material_filtering(1)
material_compression(1)
material_dynamic(0)
material_animblock(0,256,0,0)
material_animscroll(0,256,0,0)

object("box",1.00000,2.00000,3.00000)
object_parent("")
object_collisionid(0x00000000)
object_empty(0)
object_hidden(0)
object_lod(0)
object_zlimit(0)
object_twosided(0)
object_effectchannel(3)
object_smoothlight(0)
object_simplelight(0)
object_sprite(0)
object_facemap(0)
object_cubemap(0)
object_spheremap(0)
object_forcenormal(0)
object_envlight(0)
object_envmap(0)
object_refmap(0)
object_absmap(0)
vertex(0.00000,0.00000,0.00000)
vertex(4.00000,0.00000,0.00000)
vertex(0.00000,0.00000,4.00000)
face_indexed(0,1,2,"wood")
face_color(10,0,0,50,0,0,0,0,60)
face_channel(0.00000,0.00000,64.00000,0.00000,0.00000,128.50000,200,10,20,30,"wood","gourmap")
face_twosided(1)

axa_end()
)");
    // A null scene is answered with -1 and not followed.
    EXPECT_EQ(kq_converter3d_exportaxa(nullptr, "box.axa"), -1);
}

TEST_F(KqConverter3dAxa, AFiveCornerFaceIsWrittenAsItsFan)
{
    kq_tscn3d* scene = newscene({"stone"});
    kq_scn3d_insertobj3d(scene, "roof", 0, 0, 0);
    // Five corners give 5 - 2 = 3 triangles, all starting at corner 0: (0,1,2), (0,2,3) and
    // (0,3,4).
    polygon(scene, 0, {{0, 0, 0}, {2, 0, 0}, {3, 0, 2}, {1, 0, 3}, {-1, 0, 2}}, 0, KQ_RENDER_MAP);
    target("roof.axa");
    ASSERT_EQ(kq_converter3d_exportaxa(scene, "roof.axa"), 0);
    const std::string text = read("roof.axa");
    // The search moves forward only, so the lines must come in this order, with the colour,
    // channel and sides after each triangle. Other lines may stand between them, and a keyword
    // given without its arguments matches whatever values follow.
    size_t at = 0;
    for (const char* line : {"face_indexed(0,1,2,\"stone\")", "face_color(", "face_channel(", "face_twosided(0)",
                             "face_indexed(0,2,3,\"stone\")", "face_color(", "face_channel(", "face_twosided(0)",
                             "face_indexed(0,3,4,\"stone\")", "face_color(", "face_channel(", "face_twosided(0)",
                             "axa_end()"}) {
        const size_t found = text.find(std::string("\n") + line, at);
        ASSERT_NE(found, std::string::npos) << line << " after " << text.substr(at);
        // One past the line break just matched, so the next search cannot find the same line
        // again.
        at = found + 1;
    }
}

TEST_F(KqConverter3dAxa, AWrittenSceneReadsBackAsItWas)
{
    kq_tscn3d* scene = onetriangle(*this);
    kq_scn3d_insertmaterial3d(scene, kq_bitmap_create("brick", 8, 8, 32), 0);
    kq_scn3d_insertobj3d(scene, "wall", -5, 0.5f, 7);
    // A face of four corners on the second material, so that the fan and a material index other
    // than 0 both make the round trip.
    polygon(scene, 1, {{0, 0, 0, 1, 2, 1, 2, 3}, {2, 0, 0, 3, 4, 4, 5, 6}, {2, 2, 0, 5, 6, 7, 8, 9}, {0, 2, 0, 7, 8, 0, 0, 0}},
         1, KQ_RENDER_MAPADD);
    target("scene.axa");
    ASSERT_EQ(kq_converter3d_exportaxa(scene, "scene.axa"), 0);
    kq_timporter3d* record = keep(kq_converter3d_preimportaxa("scene.axa"));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(count(record->object), kq_scn3d_getnbobj3d(scene));
    ASSERT_EQ(count(record->material), 2);
    // The material is called "brick" in the scene; the writer adds the .tga ending for its texture
    // file.
    EXPECT_STREQ(cell<kq_timporter3dmaterial>(record->material, 1).texturefile[0], "brick.tga");
    for (int o = 0; o < kq_scn3d_getnbobj3d(scene); o++) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, o);
        const auto& staged = cell<kq_timporter3dobject>(record->object, o);
        EXPECT_STREQ(staged.name, kq_obj3d_getname(object));
        float x, y, z;
        kq_obj3d_getpos(object, &x, &y, &z);
        // Exact comparison holds because the test's coordinates, such as 0.5 and 128.5, survive
        // being written with five decimals. A value like one third would come back rounded and
        // fail here.
        EXPECT_EQ(staged.x, x);
        EXPECT_EQ(staged.y, y);
        EXPECT_EQ(staged.z, z);
        ASSERT_EQ(count(staged.vertex), kq_obj3d_getnbpoint(object));
        for (int p = 0; p < kq_obj3d_getnbpoint(object); p++) {
            kq_obj3d_getpointsrc3d(object, p, &x, &y, &z);
            const auto& v = cell<kq_timporter3dvertex>(staged.vertex, p);
            EXPECT_EQ(v.x, x);
            EXPECT_EQ(v.y, y);
            EXPECT_EQ(v.z, z);
        }
        // Looking at face 0 is enough, as both objects were given a single face.
        const int corners = kq_obj3d_getnbpointface(object, 0);
        // The box's 3 corners give 1 staged face and the wall's 4 give 2.
        ASSERT_EQ(count(staged.face), corners - 2) << "one triangle per fan triangle";
        for (int k = 0; k < corners - 2; k++) {
            const auto& f = cell<kq_timporter3dface>(staged.face, k);
            EXPECT_EQ(f.material, kq_obj3d_getfacematerial(object, 0, 0));
            EXPECT_EQ(kq_baseed_getrendershortnameindex(f.render[0]), kq_obj3d_getfacerender(object, 0, 0));
            // Maps the corners of staged triangle k to those of the scene's face: for the wall, k
            // = 1 gives corners 0, 2 and 3.
            const int fan[3] = {0, k + 1, k + 2};
            for (int c = 0; c < 3; c++) {
                EXPECT_EQ(f.corner[c].vertex, kq_obj3d_getpointfaceindex(object, 0, fan[c]));
                int32_t a, r, g, b;
                // The alpha is fetched because the call returns it, but it is not compared:
                // face_color carries only red, green and blue for a corner.
                kq_obj3d_getpointfacecolor(object, 0, fan[c], &a, &r, &g, &b);
                EXPECT_EQ(f.corner[c].red, r);
                EXPECT_EQ(f.corner[c].green, g);
                EXPECT_EQ(f.corner[c].blue, b);
                float u, v;
                kq_obj3d_getpointfacecoordmap(object, 0, 0, fan[c], &u, &v);
                EXPECT_EQ(f.corner[c].u[0], u);
                EXPECT_EQ(f.corner[c].v[0], v);
            }
        }
    }
}

TEST_F(KqConverter3dAxa, ASaveThatCannotBeMadeIsReported)
{
    // The folder does not exist, so the file cannot be opened, and the export returns -1 where a
    // successful one returns 0.
    EXPECT_EQ(kq_converter3d_exportaxa(onetriangle(*this), "no/such/folder/x.axa"), -1);
}

} // namespace
