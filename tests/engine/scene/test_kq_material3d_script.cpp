// The materials seen from scripts: the 65 names in order with their kinds, the null-material
// reports, results written back into arguments, and the names that work without an operation of
// their own (create, load, save, the renderer handle index).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/kq_zad.h"
#include "tests/engine/scene/kq_material3d_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Runs small script listings and compares what they leave behind with the C side. A listing is
// loaded with kq_material3d_ginstall as its installer, run executes one label of it, and results
// are then read from cells: the registers $a0 and $d0, or variables such as main::x. Variables
// keep their values between labels of one gel, so a test can run one label, look at the cells or
// free what was made, and run the next. The script machine must be up before a listing is loaded,
// which SetUp sees to after the base fixture.
class KqMaterialScript : public KqMaterialTest {
protected:
    void SetUp() override
    {
        KqMaterialTest::SetUp();
        use([] { kq_zad_install(); },
            [] {
                // What was loaded is freed while the machine is still installed; uninstalling
                // comes last.
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    static kq_tgel* load(const char* listing) { return kq_zadasm_loadwith(listing, kq_material3d_ginstall); }
    static std::string run(kq_tgel* gel, const char* label)
    {
        // Returns the text printed during the execution, not the script's result, which stays in
        // the cells.
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    }
    static kq_tgelcell* cell(const char* name) { return kq_zadasm_variable(name); }
    static void setpointer(const char* name, const void* value)
    {
        // The cell holds just the address as an integer, so the caller still has to free the
        // object.
        cell(name)->value.p = reinterpret_cast<kq_ptrint>(value);
    }
    // Nothing checks T: it must match what the script stored in that cell.
    template <typename T> static T* pointer(const char* name) { return reinterpret_cast<T*>(cell(name)->value.p); }
};

TEST_F(KqMaterialScript, EveryNameIsRegisteredInOrderWithItsKind)
{
    // The kinds tell where a result lands: the tests below read a void result, a pointer, from $a0
    // and an int result from $d0.
    const int I = KQ_GEL_INT, V = KQ_GEL_VOID;
    const std::vector<KqScriptName> names = {
        {"kq_material3d_ginstall", I}, {"kq_material3d_getparentclass", V}, {"kq_material3d_setparentclass", I},
        {"kq_material3d_new", V}, {"kq_material3d_create", V}, {"kq_material3d_load", V},
        {"kq_material3d_loadchunck", V}, {"kq_material3d_save", I}, {"kq_material3d_savechunck", I},
        {"kq_material3d_free", I}, {"kq_material3d_copy", V}, {"kq_material3d_check", I},
        {"kq_material3d_checkbitmap", I}, {"kq_material3d_getbitmap", V}, {"kq_material3d_setbitmap", I},
        {"kq_material3d_gethandle3dindex", I}, {"kq_material3d_sethandle3dindex", I},
        {"kq_material3d_gethandle3d", V}, {"kq_material3d_sethandle3d", I},
        {"kq_material3d_render3dloadmaterial", I}, {"kq_material3d_render3dunloadmaterial", I},
        {"kq_material3d_generatetexture", V}, {"kq_material3d_getcachedtextureinfo", I},
        {"kq_material3d_getcachedtexture", V}, {"kq_material3d_getcachedtexturedirectory", V},
        {"kq_material3d_setcachedtexturedirectory", I}, {"kq_material3d_getcachedtexturedirectorymipmap", I},
        {"kq_material3d_setcachedtexturedirectorymipmap", I}, {"kq_material3d_getcachedtexturedirectorymask", I},
        {"kq_material3d_setcachedtexturedirectorymask", I}, {"kq_material3d_iscachedtexturememory", I},
        {"kq_material3d_setcachedtexturememory", I}, {"kq_material3d_getinfotxc", I},
        {"kq_material3d_loadtxc", V}, {"kq_material3d_generatetxc", I}, {"kq_material3d_disableanimation", I},
        {"kq_material3d_isanimationenabled", I}, {"kq_material3d_setanimationtypeblock", I},
        {"kq_material3d_isanimationtypeblock", I}, {"kq_material3d_setanimationtypescroll", I},
        {"kq_material3d_isanimationtypescroll", I}, {"kq_material3d_setanimationtypewave", I},
        {"kq_material3d_isanimationtypewave", I}, {"kq_material3d_setanimationtypetexture", I},
        {"kq_material3d_isanimationtypetexture", I}, {"kq_material3d_getanimationspeed", I},
        {"kq_material3d_setanimationspeed", I}, {"kq_material3d_getanimationsize", I},
        {"kq_material3d_setanimationsize", I}, {"kq_material3d_getmipmap", I}, {"kq_material3d_setmipmap", I},
        {"kq_material3d_getfiltering", I}, {"kq_material3d_setfiltering", I}, {"kq_material3d_getcompression", I},
        {"kq_material3d_setcompression", I}, {"kq_material3d_isdynamic", I}, {"kq_material3d_setdynamic", I},
        {"kq_material3d_edit", I}, {"kq_material3d_arraygetbitmap", V}, {"kq_material3d_arraygetmaterial", V},
        {"kq_material3d_arraygetmaterialindex", I}, {"kq_material3d_arrayinsert", I},
        {"kq_material3d_arrayinsertreference", I}, {"kq_material3d_arrayfree", I},
        {"kq_material3d_arrayfreereference", I},
    };
    ASSERT_EQ(names.size(), 65u);
    EXPECT_EQ(kq_unboundnames(kq_material3d_ginstall, names), std::vector<std::string>{});
    // Whole lists are compared, so a name that is added, dropped or moved fails here even if each
    // listed name can be bound.
    EXPECT_EQ(kq_registeredorder(kq_material3d_ginstall), kq_namesof(names));
}

TEST_F(KqMaterialScript, ANullMaterialIsReportedAndGivesZero)
{
    // m is declared but never assigned, so all three calls receive a null material.
    kq_tgel* gel = load(R"(class main
dim m,void
label speed
  callcfunction kq_material3d_getanimationspeed,m
  ret
label copy
  callcfunction kq_material3d_copy,m
  ret
label edit
  callcfunction kq_material3d_edit,m
  ret
)");
    for (const char* label : {"speed", "copy", "edit"}) {
        const std::string printed = run(gel, label);
        // The report has to name the C module, and the script has to survive it, since the same
        // gel goes on to the next label.
        EXPECT_NE(printed.find("Error C file:\"kq_material3d\""), std::string::npos) << label << printed;
        EXPECT_EQ(cell("$a0")->value.p, 0) << label;
    }
}

TEST_F(KqMaterialScript, ResultsAreWrittenBackAndMaterialsMadeFromFiles)
{
    // The picture is freed once it is on disk, so create can get it only from the file. Its side
    // of 20 is not a power of two on purpose.
    kq_tbitmap* made = picture(20, 20, 24, false, "brick");
    kq_bitmap_save(made, "brick.qlx");
    kq_bitmap_free(made);
    // In create, each pointer is moved out of $a0 before a later call can replace it. The handle
    // index is read last, so that its value is still in $d0 when the label returns.
    kq_tgel* gel = load(R"(class main
dim m,void
dim loaded,void
dim x,int
dim y,int
dim count,int
dim array,void
dim picture,void
label create
  callcfunction kq_material3d_create,"brick.qlx"
  mov m,$a0
  callcfunction kq_material3d_setanimationsize,m,9,-2
  callcfunction kq_material3d_getanimationsize,m,x,y
  callcfunction kq_material3d_sethandle3dindex,m,12
  callcfunction kq_material3d_save,m,"brick.mat"
  callcfunction kq_material3d_load,"brick.mat"
  mov loaded,$a0
  callcfunction kq_material3d_gethandle3dindex,m
  ret
label missing
  callcfunction kq_material3d_create,"none.qlx"
  mov m,$a0
  callcfunction kq_material3d_load,"none.mat"
  ret
label insert
  callcfunction kq_material3d_arrayinsert,count,array,picture
  callcfunction kq_material3d_arrayinsert,count,array,picture
  ret
label release
  callcfunction kq_material3d_arrayfree,count,array
  ret
)");
    run(gel, "create");
    auto* m = pointer<kq_tmaterial3d>("main::m");
    // An assertion rather than an expectation, because the lines below dereference m.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(cell("$d0")->value.i, 12);
    // The 20 pixel side was brought down to 16, the power of two below it.
    EXPECT_EQ(m->bitmap->sizex, 16);
    // The sizes set were 9 and -2; they come back limited to 7 and 0, written into the variables
    // passed as arguments.
    EXPECT_EQ(cell("main::x")->value.i, 7);
    EXPECT_EQ(cell("main::y")->value.i, 0);
    auto* loaded = pointer<kq_tmaterial3d>("main::loaded");
    ASSERT_NE(loaded, nullptr);
    // The limited size went through the file as well, and the bitmap came back byte for byte.
    EXPECT_EQ(loaded->blocksizex, 7);
    EXPECT_EQ(bytesof(loaded->bitmap), bytesof(m->bitmap));
    // The listing frees neither material, and the loaded one is separate from the first, so both
    // are released here.
    kq_material3d_free(m);
    kq_material3d_free(loaded);

    run(gel, "missing");
    // Until this label ran, main::m still held the address of the material freed above, so zero
    // shows that a null result was really stored over it.
    EXPECT_EQ(cell("main::m")->value.p, 0);
    EXPECT_EQ(cell("$a0")->value.p, 0);

    kq_tbitmap* shared = picture(8, 8, 24);
    // Must be set before insert runs, as the script passes this variable on as the bitmap.
    setpointer("main::picture", shared);
    run(gel, "insert");
    // count and array start at zero and are updated by the call itself: two insertions take the
    // count from 0 to 2.
    EXPECT_EQ(cell("main::count")->value.i, 2);
    auto* array = pointer<kq_tmaterial3d>("main::array");
    ASSERT_NE(array, nullptr);
    // The entry holds the very pointer passed in, not a copy of the picture.
    EXPECT_EQ(array[1].bitmap, shared);
    run(gel, "release");
    // The release also resets the caller's two variables, so no stale array address is left in the
    // script.
    EXPECT_EQ(cell("main::count")->value.i, 0);
    EXPECT_EQ(cell("main::array")->value.p, 0);
    // Both entries shared this picture and releasing the array did not take it along, so it is
    // freed once, here.
    kq_bitmap_free(shared);
}

}  // namespace
