// The hardware geometry seen from scripts: the names and their kinds, null records reported, the
// vertex outputs written back as floats, and the script-only field accessors.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/scene/kq_geom_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Runs small script listings against geometry built by the base fixture. A test loads a listing,
// puts native addresses into its variables, runs a label and reads variables or registers back.
// Integer results are read from $d0, and the listings take pointer results from $a0.
class GeomScript : public KqGeomTest {
protected:
    void SetUp() override
    {
        KqGeomTest::SetUp();
        // The script engine is installed after the base fixture is ready. The second function is
        // its undoing, which frees what was loaded before the engine itself is uninstalled.
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    static kq_tgel* load(const char* listing) { return kq_zadasm_loadwith(listing, kq_geom_ginstall); }
    // Executes from the label and returns what was printed meanwhile. Results stay in the
    // registers and variables, so a test reads them before its next run overwrites them.
    static std::string run(kq_tgel* gel, const char* label)
    {
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    }
    static kq_tgelcell* cell(const char* name) { return kq_zadasm_variable(name); }
    // Script variables hold a pointer as an integer of type kq_ptrint, hence the cast. The
    // variable must exist, so the listing is loaded first, and it keeps the value from one run to
    // the next.
    static void setpointer(const char* name, const void* value) { cell(name)->value.p = reinterpret_cast<kq_ptrint>(value); }
};

// Only its address matters. It has to leave its argument alone, because the test passes as wrapper
// a face list that belongs to the geometry.
void wrapperdeleter(void*) {}

TEST_F(GeomScript, EveryNameIsRegisteredInOrderWithItsKind)
{
    constexpr int I = KQ_GEL_INT, F = KQ_GEL_FLOAT, V = KQ_GEL_VOID;
    const std::vector<KqScriptName> names = {
        {"kq_geom_ginstall", I},
        {"kq_geom_new", V},
        {"kq_geom_updatescn3d", I},
        {"kq_geom_free", I},
        {"kq_geom_freevertex", I},
        {"kq_geom_meshfreevertex", I},
        {"kq_geom_loadchunck", V},
        {"kq_geom_savechunck", I},
        {"kq_geom_getnbmesh", I},
        {"kq_geom_getindexedmesh", V},
        {"kq_geom_meshgetobj3d", V},
        {"kq_geom_meshgetnbface", I},
        {"kq_geom_meshgetnbtriangle", I},
        {"kq_geom_meshgetnbfacelist", I},
        {"kq_geom_meshgetindexedfacelist", V},
        {"kq_geom_getnextfacelist", V},
        {"kq_geom_facelistgetrender", I},
        {"kq_geom_facelistgetalpha", F},
        {"kq_geom_facelistgetnbtriangle", I},
        {"kq_geom_facelistgetnbfan", I},
        {"kq_geom_facelistgetnbstrip", I},
        {"kq_geom_facelistgetindexedtriangle", V},
        {"kq_geom_facelistgetindexedfan", V},
        {"kq_geom_facelistgetindexedstrip", V},
        {"kq_geom_facelistgettriangleprimitivecount", I},
        {"kq_geom_facelistgetfanprimitivecount", I},
        {"kq_geom_facelistgetstripprimitivecount", I},
        {"kq_geom_facelistgettrianglepointer", V},
        {"kq_geom_facelistsettrianglepointer", I},
        {"kq_geom_facelistshader", I},
        {"kq_geom_vertexgetflag", I},
        {"kq_geom_vertexgetchannel", I},
        {"kq_geom_vertexgetpos", I},
        {"kq_geom_vertexgetcolor", I},
        {"kq_geom_vertexgetcoordmap", I},
        {"kq_geom_vertexgetpospointer", V},
        {"kq_geom_vertexgetfacecolorpointer", V},
        {"kq_geom_vertexgetcolorpointer", V},
        {"kq_geom_vertexgetcoordmappointer", V},
        {"kq_geom_getparentclass", V},
        {"kq_geom_setparentclass", I},
        {"kq_geom_load", V},
        {"kq_geom_save", I},
        {"kq_geom_getscn3d", V},
        {"kq_geom_meshgetnumobj3d", I},
        {"kq_geom_facelistgetnummaterial3d", I},
        {"kq_geom_facelistgetmaterial3d", V},
        {"kq_geom_facelistgettriangleid", I},
        {"kq_geom_facelistsettriangleid", I},
        {"kq_geom_facelistgetfanid", I},
        {"kq_geom_facelistsetfanid", I},
        {"kq_geom_facelistgetstripid", I},
        {"kq_geom_facelistsetstripid", I},
        {"kq_geom_facelistgetfanpointer", V},
        {"kq_geom_facelistsetfanpointer", I},
        {"kq_geom_facelistgetstrippointer", V},
        {"kq_geom_facelistsetstrippointer", I},
        {"kq_geom_vertexgetfaceindex", I},
        {"kq_geom_vertexgetpointfaceindex", I},
        {"kq_geom_vertexgetpointindex", I},
    };
    // The first check takes names and kinds together, the second the names alone in order. A name
    // newly registered therefore has to be added to the list at its own place, not just at the
    // end.
    EXPECT_EQ(kq_unboundnames(kq_geom_ginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_geom_ginstall), kq_namesof(names));
}

// Every name taking a record reports a null one and answers 0; loading does not.
TEST_F(GeomScript, ANullRecordIsReported)
{
    // The variable record is never set, so each label passes null. The labels stand for several
    // kinds of record: a face list for alpha, shader and id, a scene for new and a geometry for
    // save.
    kq_tgel* gel = load(R"(class main
dim record,void
label alpha
  callcfunction kq_geom_facelistgetalpha,record
  ret
label shader
  callcfunction kq_geom_facelistshader,record
  ret
label id
  callcfunction kq_geom_facelistgetfanid,record
  ret
label new
  callcfunction kq_geom_new,record,2
  ret
label save
  callcfunction kq_geom_savechunck,record,-1
  ret
label load
  callcfunction kq_geom_loadchunck,-1,0,0
  ret
)");
    for (const char* label : {"alpha", "shader", "id", "new", "save"}) {
        const std::string printed = run(gel, label);
        EXPECT_NE(printed.find("Error C file:\"kq_geom\""), std::string::npos) << label << printed;
        // Zero is also expected in $d0 for alpha and new, whose results are a float and a pointer.
        EXPECT_EQ(cell("$d0")->value.i, 0) << label;
    }
    // Loading takes a file handle, here -1, and no record. Only the null-record message is ruled
    // out; other output is allowed.
    EXPECT_EQ(run(gel, "load").find("Error C file"), std::string::npos);
}

// Vertex values come back in float variables; the id and handle fields are read and written by
// name; a wrapper's deleter must be a registered native function.
TEST_F(GeomScript, ScriptsReadVerticesAndEditTheFields)
{
    // One triangle with render mode 8 and material 1. Its corners lie at different points, so
    // reading the wrong vertex gives other coordinates.
    addobject({{1.5f, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{{0, 1, 2}, 8, 1}});
    kq_tgeom* geometry = build(1);
    // The same face list the script finds by index, kept here to check from C++ what the script
    // writes.
    kq_tgeomfacelist* list = facelist(geometry, 0, 0);
    // Each call may replace $a0 and $d0, so the label read moves what it needs later into
    // variables. It also leaves the point index for last, which is why $d0 still holds it after
    // the run. The labels edit and wrap use the list that read stored, so read has to run first.
    kq_tgel* gel = load(R"(class main
dim geometry,void
dim list,void
dim vertex,void
dim handle,void
dim x,float
dim y,float
dim z,float
dim u,float
dim v,float
dim n,int
label read
  callcfunction kq_geom_getindexedmesh,geometry,0
  callcfunction kq_geom_meshgetindexedfacelist,$a0,0
  mov list,$a0
  callcfunction kq_geom_facelistgetindexedtriangle,list,1
  mov vertex,$a0
  callcfunction kq_geom_vertexgetpos,vertex,x,y,z
  callcfunction kq_geom_vertexgetcoordmap,vertex,u,v
  callcfunction kq_geom_facelistgetnummaterial3d,list
  mov n,$d0
  callcfunction kq_geom_vertexgetpointindex,vertex
  ret
label edit
  callcfunction kq_geom_facelistsetstripid,list,-7
  callcfunction kq_geom_facelistsetfanpointer,list,handle
  callcfunction kq_geom_facelistgetstripid,list
  ret
label wrap
  callcfunction kq_geom_setparentclass,geometry,list,handle
  ret
)");
    setpointer("main::geometry", geometry);
    run(gel, "read");
    // The vertex at index 1 comes from point 1, so its point index is 1 and its position (4, 5,
    // 6). The other 1, in main::n, is the material index.
    EXPECT_EQ(cell("$d0")->value.i, 1);
    EXPECT_EQ(cell("main::n")->value.i, 1);
    EXPECT_EQ(cell("main::x")->value.f, 4.0f);
    EXPECT_EQ(cell("main::y")->value.f, 5.0f);
    EXPECT_EQ(cell("main::z")->value.f, 6.0f);
    EXPECT_EQ(cell("main::u")->value.f, 64.0f);
    EXPECT_EQ(cell("main::v")->value.f, 80.0f);

    // Any address that is not null would do as the handle; it is stored and compared, not followed
    // here.
    setpointer("main::handle", &scene_);
    run(gel, "edit");
    EXPECT_EQ(cell("$d0")->value.i, -7);
    EXPECT_EQ(list->fanpointer, &scene_);

    // The variable now holds a function address, replacing the handle used by edit.
    setpointer("main::handle", reinterpret_cast<const void*>(wrapperdeleter));
    const std::string refused = run(gel, "wrap");
    EXPECT_NE(refused.find("Error: callback refused, not a registered function"), std::string::npos) << refused;
    // A refusal leaves the geometry as it was: the wrapper is not stored without its deleter.
    EXPECT_EQ(geometry->parentclass, nullptr);
    // Once the function is registered, the same label with the same values succeeds, which shows
    // that registration alone made the difference.
    kq_plugin_callbackinsert("geom_wrapper", reinterpret_cast<kq_tpluginfunction>(wrapperdeleter));
    run(gel, "wrap");
    EXPECT_EQ(geometry->parentclass, list);
    EXPECT_EQ(geometry->deleteclass, wrapperdeleter);
    // Clears the registered callbacks so that the name does not carry over into later tests.
    kq_plugin_callbackfree();
}

} // namespace
