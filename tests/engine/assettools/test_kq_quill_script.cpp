// The paint program seen from scripts: its names in their order with their result kinds, the null
// pictures reported, and the record's fields read and written through the bindings.
#include <string>
#include <vector>

#include "engine/script/kq_zad.h"
#include "tests/engine/assettools/kq_quill_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Each name lacks its kq_quill_ prefix, and :v marks a function that returns a pointer. The order
// is part of the test. The literals join into one string, so each line but the last must end in a
// space or two names would merge.
constexpr char quill_names[] =
    "ginstall main:v displaywindow display recordundo undo getmousex getmousey getbitmap:v setbitmap getbrush:v "
    "setbrush getbrushcolor setbrushcolor getprecision getoldpalette getlastpalette getcurrentpalette newpicture "
    "setsize changesize load:v save saveas shiftview shiftpicture viewpict drawpoint drawline drawsquare drawbox "
    "drawcurve drawcircle drawelipse drawfill drawfillh drawfillv brushsetsmalltext brushsettext brushgetpoint "
    "brushgetcolor brushcreate brushcreatesmooth brushmove brushcopy brushmirrorh brushmirrorv brushrotate "
    "brushsetsize brushchangesize colorsimport colorsdefault colorscopy colorsgradient colorsscan colorsmonochrome "
    "colorsadjust colorscopyblock colorsreduce colorsorganize filtersmooth filtermonochrome filteraddcolor "
    "filterreplacecolor filterrgbtoalpha filteralphatorgb createvideo printvideoinfo viewvideo";


// Small script classes are assembled with the paint program's functions bound, and their labels
// are run one at a time. Results are seen in the printed text, in the script's variables or in the
// shared record.
class KqQuillScript : public KqQuillTest {
protected:
    void SetUp() override
    {
        KqQuillTest::SetUp();
        // At the end the loaded scripts are freed while the script engine is still installed, then
        // the engine itself goes.
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    static std::string run(kq_tgel* gel, const char* label)
    {
        // Errors reach the test as text, so everything printed while the label runs is caught and
        // returned.
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    }
};

TEST_F(KqQuillScript, TheNamesRegisterInTheirOrderWithFourPointerFunctions)
{
    std::vector<std::string> texts;
    const std::vector<KqScriptName> names = kq_listednames("kq_quill_", quill_names, texts);
    ASSERT_EQ(names.size(), 69u);
    int pointers = 0;
    // The comparison counts as 1 or 0, so the sum is the number of pointer results: main,
    // getbitmap, getbrush and load.
    for (const KqScriptName& n : names) pointers += n.kind == KQ_GEL_VOID;
    EXPECT_EQ(pointers, 4);
    EXPECT_EQ(kq_unboundnames(kq_quill_ginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_quill_ginstall), kq_namesof(names));
    EXPECT_EQ(kq_namesof(names).back(), "kq_quill_viewvideo");
}

TEST_F(KqQuillScript, NullPicturesAreReportedAndChangeNothing)
{
    kq_tbitmap* picture = pattern(2, 2);
    kq_tbitmap* brush = pattern(1, 1);
    start(picture);
    ptr_tquill.brush = brush;
    // The script declares r but gives it no value, so each call passes a null pointer.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim r,void
label setbitmap
  callcfunction kq_quill_setbitmap,r
  ret
label setbrush
  callcfunction kq_quill_setbrush,r
  ret
label save
  callcfunction kq_quill_save,r
  ret
label saveas
  callcfunction kq_quill_saveas,r
  ret
)",
                                      kq_quill_ginstall);
    // Each call must name its C file in an error message, and the checks after the loop show that
    // the picture and brush held are still the same ones.
    for (const char* label : {"setbitmap", "setbrush", "save", "saveas"})
        EXPECT_NE(run(gel, label).find("Error C file:\"kq_quill\""), std::string::npos) << label;
    EXPECT_EQ(ptr_tquill.picture, picture);
    EXPECT_EQ(ptr_tquill.brush, brush);
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{}) << "no save dialog for a null picture";
}

TEST_F(KqQuillScript, SettingThePictureHeldKeepsItAndAnotherReplacesIt)
{
    kq_tbitmap* picture = pattern(2, 2);
    start(picture);
    // Passing the picture already held must not release it as if it were being replaced. Reading
    // its 2 x 2 pixels afterwards would touch freed memory if it did.
    kq_quill_setbitmap(picture);
    kq_quill_setbrush(nullptr);
    EXPECT_EQ(kq_quill_getbitmap(), picture);
    EXPECT_EQ(pixels(picture).size(), 4u) << "the picture held is still alive";
    kq_tbitmap* other = pattern(3, 1);
    kq_quill_setbitmap(other);
    EXPECT_EQ(kq_quill_getbitmap(), other);
    kq_tbitmap* brush = pattern(1, 1);
    kq_quill_setbrush(brush);
    // The second call repeats the case of the same pointer for the brush.
    kq_quill_setbrush(brush);
    EXPECT_EQ(kq_quill_getbrush(), brush);
}

TEST_F(KqQuillScript, TheBrushColourIsWrittenBackIntoTheScriptsVariables)
{
    start(pattern(1, 1));
    // The C function returns four values through pointers, so the binding has to copy them back
    // into a, r, g and b. Four different numbers make a swapped or missed one visible.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim a,int
dim r,int
dim g,int
dim b,int
label start
  callcfunction kq_quill_setbrushcolor,1,2,3,4
  callcfunction kq_quill_getbrushcolor,a,r,g,b
  ret
)",
                                      kq_quill_ginstall);
    run(gel, "start");
    std::vector<int> read;
    for (const char* name : {"a", "r", "g", "b"}) {
        const int index = kq_zad_getnamedvariable(gel, name);
        // A name that is not found gives a negative index, which must stop the test before it is
        // used for reading.
        ASSERT_GE(index, 0) << name;
        read.push_back(kq_zad_getvariableint(index));
    }
    EXPECT_EQ(read, (std::vector<int>{1, 2, 3, 4}));
}

} // namespace
