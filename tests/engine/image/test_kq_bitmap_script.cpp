/*
 * Drives the picture module through small assembled scripts and checks what comes back in script
 * variables, in the printed error text and in the native structures. A listing is assembled with
 * the module's functions bound, a label is run, and the test then reads the variables by their
 * class and name. Integer results arrive in $d0 and pointers in $a0, and out arguments are written
 * straight into the script's variables. Variables keep their values between runs of one listing,
 * so a label that creates a picture must run before those that use or free it. Pictures and
 * functions also cross the other way, as native addresses stored in script variables before a run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zad_test.h"

namespace {

// Prepares the script engine through its base and adds the picture module, so that each test
// starts with both in place.
class KqBitmapScript : public KqZadTest {
protected:
    void SetUp() override
    {
        KqZadTest::SetUp();
        kq_bitmap_install();
    }

    // Binds the module's functions while the listing is assembled, which is what lets
    // callcfunction find them by name.
    kq_tgel* load(const std::string& listing) { return kq_zadasm_loadwith(listing.c_str(), kq_bitmap_ginstall); }
};

// The picture module's script names: those that answer pointers, then those that answer ints.
std::vector<KqScriptName> bitmapnames()
{
    // The kind stored with a name says where a script finds the answer: KQ_GEL_VOID names leave a
    // pointer in $a0, KQ_GEL_INT names a number in $d0. A function added to the module needs a row
    // in the matching group, or the comparison of the full name lists fails.
    std::vector<KqScriptName> names;
    for (const char* name : {"kq_bitmap_create", "kq_bitmap_copy", "kq_bitmap_getparentclass", "kq_bitmap_getname",
                             "kq_bitmap_getpicture", "kq_bitmap_getptrpalette", "kq_bitmap_loadchunck", "kq_bitmap_load",
                             "kq_bitmap_loadqly", "kq_bitmap_loadtxc", "kq_bitmap_loadall", "kq_bitmap_loadiff", "kq_bitmap_loadpcx",
                             "kq_bitmap_loadgif", "kq_bitmap_loadtga", "kq_bitmap_loadbmp", "kq_bitmap_loaddds"})
        names.push_back({name, KQ_GEL_VOID});
    for (const char* name :
         {"kq_bitmap_ginstall", "kq_bitmap_install", "kq_bitmap_getglobalflag", "kq_bitmap_setglobalflag",
          "kq_bitmap_setquantization", "kq_bitmap_getquantization", "kq_bitmap_setparentclass", "kq_bitmap_merge",
          "kq_bitmap_free", "kq_bitmap_setname", "kq_bitmap_getsizex", "kq_bitmap_getsizey", "kq_bitmap_getsize",
          "kq_bitmap_getbitpixel", "kq_bitmap_getcrunch", "kq_bitmap_setsize", "kq_bitmap_changesize",
          "kq_bitmap_getrawpixel", "kq_bitmap_setrawpixel", "kq_bitmap_getpixel", "kq_bitmap_savechunck",
          "kq_bitmap_save", "kq_bitmap_saveqly", "kq_bitmap_savetxc", "kq_bitmap_saveall", "kq_bitmap_insertloadextension",
          "kq_bitmap_insertsaveextension", "kq_bitmap_deleteloadextension", "kq_bitmap_deletesaveextension",
          "kq_bitmap_crunch",
          "kq_bitmap_decrunch", "kq_bitmap_getpalette", "kq_bitmap_setpalette", "kq_bitmap_setallpalette",
          "kq_bitmap_updatepalette", "kq_bitmap_changepalette", "kq_bitmap_changeallpalette",
          "kq_bitmap_isalphapresent", "kq_bitmap_isalphapresentfast", "kq_bitmap_convert", "kq_bitmap_convert8",
          "kq_bitmap_convert16", "kq_bitmap_convert24", "kq_bitmap_convert32", "kq_bitmap_converttoargb16",
          "kq_bitmap_convertfromargb16", "kq_bitmap_converttoargb15", "kq_bitmap_convertfromargb15",
          "kq_bitmap_pixelconvert24to8", "kq_bitmap_pixelconvert8to24", "kq_bitmap_pixelconvert24to16",
          "kq_bitmap_pixelconvert16to24", "kq_bitmap_pixelconvert24to15", "kq_bitmap_pixelconvert15to24",
          "kq_bitmap_pixelconvert16to15", "kq_bitmap_pixelconvert15to16", "kq_bitmap_pixelconvert32to16",
          "kq_bitmap_pixelconvert16to32", "kq_bitmap_pixelconvert32to15", "kq_bitmap_pixelconvert15to32",
          "kq_bitmap_pixelconvertrgbtoyuv", "kq_bitmap_pixelconvertyuvtorgb", "kq_bitmap_pixelconvertyuv24to8",
          "kq_bitmap_pixelconvertyuv8to24", "kq_bitmap_pixelconvertyuv24to16", "kq_bitmap_pixelconvertyuv16to24",
          "kq_bitmap_pixelconvert24to16cpu", "kq_bitmap_pixelconvert16to24cpu", "kq_bitmap_pixelconvert24to15cpu",
          "kq_bitmap_pixelconvert15to24cpu", "kq_bitmap_pixelconvert32to16cpu", "kq_bitmap_pixelconvert16to32cpu",
          "kq_bitmap_pixelconvert32to15cpu", "kq_bitmap_pixelconvert15to32cpu",
          "kq_bitmap_pixelconvertyuv24to16cpu", "kq_bitmap_pixelconvertyuv16to24cpu",
          "kq_bitmap_drawpixel", "kq_bitmap_drawline", "kq_bitmap_drawbox", "kq_bitmap_drawbitmap",
          "kq_bitmap_drawbitmapblock", "kq_bitmap_drawbitmapzoom", "kq_bitmap_drawbitmapline", "kq_bitmap_drawtext", "kq_bitmap_savegif",
          "kq_bitmap_savetga", "kq_bitmap_limitcolor", "kq_bitmap_dither", "kq_bitmap_getnbcolor", "kq_bitmap_smooth",
          "kq_bitmap_smoothmore", "kq_bitmap_heighttonormalmap", "kq_bitmap_normaltoheightmap", "kq_bitmap_shift",
          "kq_bitmap_hflip", "kq_bitmap_vflip", "kq_bitmap_rotateleft", "kq_bitmap_rotateright"})
        names.push_back({name, KQ_GEL_INT});
    // The DCT and block table functions follow in the same two groups, pointers first.
    for (const char* name : {"kq_bitmap_getdctbuffer", "kq_bitmap_newvqtable"}) names.push_back({name, KQ_GEL_VOID});
    for (const char* name :
         {"kq_bitmap_getkqtcsize", "kq_bitmap_converttokqtc", "kq_bitmap_convertfromkqtc", "kq_bitmap_blockconverttodct",
          "kq_bitmap_blockconvertfromdct", "kq_bitmap_getdctsize", "kq_bitmap_converttodct", "kq_bitmap_convertfromdct",
          "kq_bitmap_readdctblock", "kq_bitmap_writedctblock", "kq_bitmap_getvqsize", "kq_bitmap_converttovq",
          "kq_bitmap_convertfromvq", "kq_bitmap_freevqtable", "kq_bitmap_addvqblock", "kq_bitmap_getvqcolor",
          "kq_bitmap_setvqcolor", "kq_bitmap_getvqindex", "kq_bitmap_generatevq", "kq_bitmap_getvqnbblock"})
        names.push_back({name, KQ_GEL_INT});
    return names;
}

// Takes its argument by value, so the caller's list keeps its order. Duplicates stay in, and a
// name registered twice would still show up as a difference.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Deletes seen by a deleter the registry knows.
int deletes = 0;
// Not entered in the registry by these tests, so it plays the function pointer that a script is
// not allowed to hand over.
void countdelete(void*) { ++deletes; }
// Becomes acceptable to scripts only after the test inserts it in the registry; until then its
// address is as unknown as that of countdelete.
int registereddeleter(kq_tgelcontainer*, kq_tplugin*) { return 0; }

// The loader and the saver are compared by address, so their bodies only need to return something.
void* nativeloader(kq_tgelcontainer*, kq_tplugin*) { return nullptr; }
int nativesaver(kq_tgelcontainer*, kq_tplugin*) { return 0; }

// The functions registered under a name, in registry order.
std::vector<void*> registeredunder(const char* name)
{
    std::vector<void*> functions;
    char found[KQ_PLUGIN_NAMESIZE];
    kq_tpluginfunction function;
    // The walk ends when the lookup answers 0 for an index past the last entry. Several functions
    // may share one name, so all matches are collected instead of stopping at the first.
    for (int i = 0; kq_plugin_callbackgetindexedfunction(i, found, &function); ++i)
        if (std::string(found) == name) functions.push_back(reinterpret_cast<void*>(function));
    return functions;
}

}  // namespace

TEST_F(KqBitmapScript, EveryNameIsBoundWithItsResultKind)
{
    // The first check finds listed names that are not bound with the expected kind. The second
    // compares both full lists, so it also finds a function that is registered but not listed.
    // Sorting makes the order of registration irrelevant.
    EXPECT_EQ(kq_unboundnames(kq_bitmap_ginstall, bitmapnames()), std::vector<std::string>{});
    EXPECT_EQ(sorted(kq_registeredorder(kq_bitmap_ginstall)), sorted(kq_namesof(bitmapnames())));
}

TEST_F(KqBitmapScript, NullPicturesAreReportedAndAnswerMinusOneOrZero)
{
    struct Case {
        const char* call;
        int result;
    };
    // Each call passes 0 as its picture or table. The failing answer differs by function: the
    // getters of sizes and pixels give -1, while the conversions, the flips and the drawing calls
    // other than drawpixel give 0. Where a function has out arguments, the variable v stands in
    // for all of them.
    const Case cases[] = {
        {"kq_bitmap_getsizex,0", -1},       {"kq_bitmap_getsizey,0", -1},
        {"kq_bitmap_getsize,0", -1},        {"kq_bitmap_getbitpixel,0", -1},
        {"kq_bitmap_getcrunch,0", -1},      {"kq_bitmap_crunch,0,1", -1},
        {"kq_bitmap_setsize,0,2,2", -1},    {"kq_bitmap_changesize,0,2,2", -1},
        {"kq_bitmap_getrawpixel,0,0,0", -1}, {"kq_bitmap_setrawpixel,0,0,0,0", -1},
        {"kq_bitmap_getpixel,0,0,0,v,v,v,v", -1}, {"kq_bitmap_getpalette,0,0,v,v,v,v", -1},
        {"kq_bitmap_updatepalette,0", -1},  {"kq_bitmap_isalphapresent,0", -1},
        {"kq_bitmap_isalphapresentfast,0", -1}, {"kq_bitmap_setpalette,0,1,2,3,4,5", 0},
        {"kq_bitmap_convert,0,16", 0},      {"kq_bitmap_copy,0", 0},
        {"kq_bitmap_getname,0", 0},         {"kq_bitmap_save,0,string::\"a.qlx\"", -1},
        {"kq_bitmap_savechunck,0,0", -1},   {"kq_bitmap_saveqly,0,string::\"a.qly\"", -1}, {"kq_bitmap_savetxc,0,string::\"a.txc\"", -1},
        {"kq_bitmap_drawpixel,0,0,0,1,2,3,4,0,255,255,255,255", -1},
        {"kq_bitmap_drawline,0,0.5,0.5,3.5,3.5,1,2,3,4,0,255,255,255,255", 0},
        {"kq_bitmap_drawbox,0,0,0,4,4,1,2,3,4,0,255,255,255,255", 0},
        {"kq_bitmap_drawbitmap,0,0,0,0,0,255,255,255,255", 0},
        {"kq_bitmap_drawbitmapblock,0,0,0,0,0,4,4,0,0,255,255,255,255", 0},
        {"kq_bitmap_drawbitmapzoom,0,0,0,4,4,0,0,2,2,0,0,255,255,255,255", 0},
        {"kq_bitmap_drawbitmapline,0,0.5,0.5,3.5,3.5,0,0,255,255,255,255", 0},
        {"kq_bitmap_drawtext,0,0,0,string::\"ab\",0,0,255,255,255,255", 0},
        {"kq_bitmap_getkqtcsize,0,0", 0},   {"kq_bitmap_convertfromdct,0,0,0", 0},
        {"kq_bitmap_getvqnbblock,0", 0},    {"kq_bitmap_getvqcolor,0,0,0,0,v,v,v,v", 0},
        {"kq_bitmap_savegif,0,string::\"a.gif\"", -1}, {"kq_bitmap_savetga,0,string::\"a.tga\"", -1},
        {"kq_bitmap_limitcolor,0,16", 0},   {"kq_bitmap_dither,0,0", 0},
        {"kq_bitmap_getnbcolor,0", 0},      {"kq_bitmap_smooth,0", -1},
        {"kq_bitmap_smoothmore,0", -1},     {"kq_bitmap_heighttonormalmap,0", -1},
        {"kq_bitmap_normaltoheightmap,0", -1}, {"kq_bitmap_shift,0,1,1", 0},
        {"kq_bitmap_hflip,0", 0},           {"kq_bitmap_vflip,0", 0},
        {"kq_bitmap_rotateleft,0", 0},      {"kq_bitmap_rotateright,0", 0},
    };
    for (const Case& c : cases) {
        // The result starts as 7, which no row expects, so a script that stops before it stores
        // $d0 cannot pass by accident.
        kq_tgel* gel = load(std::string("class main\ndim v,int\ndim result,int\nlabel start\n  mov result,7\n"
                                        "  callcfunction ")
                                .append(c.call)
                                .append("\n  mov result,$d0\n  ret\n"));
        EXPECT_NE(kq_printed([&] { run(gel); }).find("Error C file:\"kq_bitmap\""), std::string::npos) << c.call;
        EXPECT_EQ(intof("main::result"), c.result) << c.call;
        // The next row loads another class named main, so this one is released first.
        kq_zad_freeall();
    }
    // Freeing and saveall accept a null picture without a report, unlike the calls in the table.
    kq_tgel* gel = load("class main\nlabel start\n  callcfunction kq_bitmap_free,0\n"
                        "  callcfunction kq_bitmap_saveall,0,string::\"a.qlx\"\n  ret\n");
    EXPECT_EQ(kq_printed([&] { run(gel); }), "");
}

TEST_F(KqBitmapScript, ScriptPicturesAndTheirOutArguments)
{
    // The picture is created in the first label and its pointer stays in p for the labels after
    // it, so start has to run first and free last.
    kq_tgel* gel = load(R"(class main
dim p,void
dim a,int
dim r,int
dim g,int
dim b,int
dim q,int
label start
  callcfunction kq_bitmap_create,string::"pics/tile.qlx",2,2,32
  mov p,$a0
  callcfunction kq_bitmap_setrawpixel,p,1,1,0x04030201
  callcfunction kq_bitmap_getpixel,p,5,5,a,r,g,b
  callcfunction kq_bitmap_setquantization,99
  callcfunction kq_bitmap_getquantization
  mov q,$d0
  ret
label palette
  callcfunction kq_bitmap_getpalette,p,0x49,a,r,g,b
  ret
label outside
  mov a,11
  callcfunction kq_bitmap_getpalette,p,256,a,r,g,b
  ret
label free
  callcfunction kq_bitmap_free,p
  ret
)");
    run(gel);
    auto* picture = reinterpret_cast<kq_tbitmap*>(voidof("main::p"));
    ASSERT_NE(picture, nullptr);
    // The picture's name loses both the directory and the extension: pics/tile.qlx becomes tile.
    EXPECT_STREQ(picture->name, "tile");
    const std::vector<int32_t> argb = {intof("main::a"), intof("main::r"), intof("main::g"), intof("main::b")};
    // Position 5,5 wraps to 1,1 in a 2 x 2 picture, the pixel that was just set. The raw value
    // 0x04030201 is stored low byte first, which gives alpha 1, red 2, green 3 and blue 4.
    EXPECT_EQ(argb, (std::vector<int32_t>{1, 2, 3, 4}));
    // The quantization is limited to 64, so 99 is not kept.
    EXPECT_EQ(intof("main::q"), 64);
    run(gel, "palette");
    // The three channels are packed into one number to compare them at once. Index 0x49 is 010 01
    // 001 in bits: red 2 of 7 gives 72, green 1 of 3 gives 85 and blue 1 of 7 gives 36. A 32-bit
    // picture has this palette as well.
    EXPECT_EQ(intof("main::r") * 65536 + intof("main::g") * 256 + intof("main::b"), 72 * 65536 + 85 * 256 + 36);
    run(gel, "outside");
    // Index 256 is past the palette, so the out argument keeps the 11 stored before the call.
    EXPECT_EQ(intof("main::a"), 11);
    run(gel, "free");
}

TEST_F(KqBitmapScript, TextureCachesAreWrittenAndReadFromAScript)
{
    kq_tgel* gel = load(R"(class main
dim p,void
dim q,void
label start
  callcfunction kq_bitmap_create,string::"tile",8,8,24
  mov p,$a0
  callcfunction kq_bitmap_setrawpixel,p,3,4,0x123456
  callcfunction kq_bitmap_savetxc,p,string::"tile.txc"
  callcfunction kq_bitmap_loadtxc,string::"tile.txc"
  mov q,$a0
  ret
)");
    // The script saves to this name and loads from it, so the memory file is set up before the run
    // and removed at the end.
    kq_filememory_directcreate("tile.txc");
    run(gel);
    auto* saved = reinterpret_cast<kq_tbitmap*>(voidof("main::p"));
    auto* loaded = reinterpret_cast<kq_tbitmap*>(voidof("main::q"));
    ASSERT_NE(loaded, nullptr);
    // A 24-bit pixel has three bytes, so the top byte of the raw value is left out of the
    // comparison.
    EXPECT_EQ(kq_bitmap_getrawpixel(loaded, 3, 4) & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(std::vector<uint8_t>(loaded->picture, loaded->picture + loaded->size),
              std::vector<uint8_t>(saved->picture, saved->picture + saved->size));
    // The script only holds the pointers, and both pictures belong to the test once it has run.
    kq_bitmap_free(loaded);
    kq_bitmap_free(saved);
    kq_filememory_uninstall("tile.txc");
}

TEST_F(KqBitmapScript, PixelValueFunctions)
{
    struct Case {
        const char* name;
        std::vector<int> in;
        int outs;  // written-back arguments; none: the result is checked
        std::vector<int> expected;
    };
    // Channels r 0xC3, g 0x5A, b 0x96, a 0x9F; words 0xB5E7 (given with a bit above the low 16);
    // y 0x7E, u 0x4B, v 0xD2; index 0xB6.
    const int w = 0x1B5E7;
    // Worked rows: in 24to16, 0xC3 >> 3 is 24, 0x5A >> 2 is 22 and 0x96 >> 3 is 18, packed as 5, 6
    // and 5 bits into 0xC2D2. The cpu form of the same call has the two bytes swapped, 0xD2C2. In
    // 24to8 the channels keep 3, 3 and 2 bits: 110, 010 and 10 make 0xCA. Going back fills the
    // lost low bits with zeros, as 0xB6 shows with 0xA0, 0xA0, 0x80.
    const Case cases[] = {
        {"kq_bitmap_pixelconvert24to8", {0xC3, 0x5A, 0x96}, 0, {0xCA}},
        {"kq_bitmap_pixelconvert8to24", {0xB6}, 3, {0xA0, 0xA0, 0x80}},
        {"kq_bitmap_pixelconvert24to16", {0xC3, 0x5A, 0x96}, 0, {0xC2D2}},
        {"kq_bitmap_pixelconvert16to24", {w}, 3, {0xB0, 0xBC, 0x38}},
        {"kq_bitmap_pixelconvert24to15", {0xC3, 0x5A, 0x96}, 0, {0xE172}},
        {"kq_bitmap_pixelconvert15to24", {w}, 3, {0x68, 0x78, 0x38}},
        {"kq_bitmap_pixelconvert16to15", {w}, 0, {0xDAE7}},
        {"kq_bitmap_pixelconvert15to16", {w}, 0, {0x6BC7}},
        {"kq_bitmap_pixelconvert32to16", {0x9F, 0xC3, 0x5A, 0x96}, 0, {0x9C59}},
        {"kq_bitmap_pixelconvert16to32", {w}, 4, {0xB0, 0x50, 0xE0, 0x70}},
        {"kq_bitmap_pixelconvert32to15", {0x9F, 0xC3, 0x5A, 0x96}, 0, {0xE172}},
        {"kq_bitmap_pixelconvert15to32", {w}, 4, {0x80, 0x68, 0x78, 0x38}},
        {"kq_bitmap_pixelconvertrgbtoyuv", {0xC3, 0x5A, 0x96}, 3, {126, 139, 170}},
        {"kq_bitmap_pixelconvertrgbtoyuv", {255, 255, 255}, 3, {235, 128, 128}},
        {"kq_bitmap_pixelconvertyuvtorgb", {0x7E, 0x4B, 0xD2}, 3, {255, 82, 21}},
        {"kq_bitmap_pixelconvertyuvtorgb", {235, 128, 128}, 3, {255, 255, 255}},
        {"kq_bitmap_pixelconvertyuv24to8", {0x7E, 0x4B, 0xD2}, 0, {0x77}},
        {"kq_bitmap_pixelconvertyuv8to24", {0xB6}, 3, {0xB0, 0x40, 0x80}},
        {"kq_bitmap_pixelconvertyuv24to16", {0x7E, 0x4B, 0xD2}, 0, {0x7E4D}},
        {"kq_bitmap_pixelconvertyuv16to24", {w}, 3, {0xB0, 0xE0, 0x70}},
        {"kq_bitmap_pixelconvert24to16cpu", {0xC3, 0x5A, 0x96}, 0, {0xD2C2}},
        {"kq_bitmap_pixelconvert16to24cpu", {w}, 3, {0xE0, 0xF4, 0xA8}},
        {"kq_bitmap_pixelconvert24to15cpu", {0xC3, 0x5A, 0x96}, 0, {0x72E1}},
        {"kq_bitmap_pixelconvert15to24cpu", {w}, 3, {0xC8, 0xE8, 0xA8}},
        {"kq_bitmap_pixelconvert32to16cpu", {0x9F, 0xC3, 0x5A, 0x96}, 0, {0x599C}},
        {"kq_bitmap_pixelconvert16to32cpu", {w}, 4, {0xE0, 0x70, 0xB0, 0x50}},
        {"kq_bitmap_pixelconvert32to15cpu", {0x9F, 0xC3, 0x5A, 0x96}, 0, {0x72E1}},
        {"kq_bitmap_pixelconvert15to32cpu", {w}, 4, {0x80, 0xC8, 0xE8, 0xA8}},
        {"kq_bitmap_pixelconvertyuv24to16cpu", {0x7E, 0x4B, 0xD2}, 0, {0x4D7E}},
        {"kq_bitmap_pixelconvertyuv16to24cpu", {w}, 3, {0xE7, 0xB0, 0x50}},
    };
    for (const Case& c : cases) {
        // Builds one call per row, the inputs as decimal numbers and then the out variables. The
        // row for 8to24 becomes kq_bitmap_pixelconvert8to24,182,o0,o1,o2.
        std::string call = std::string("  callcfunction ") + c.name;
        for (int value : c.in) call += "," + std::to_string(value);
        for (int i = 0; i < c.outs; ++i) call += ",o" + std::to_string(i);
        // All four out variables are declared for each row, since no conversion writes back more
        // than four values.
        run(load("class main\ndim o0,int\ndim o1,int\ndim o2,int\ndim o3,int\ndim result,int\nlabel start\n" + call +
                 "\n  mov result,$d0\n  ret\n"));
        std::vector<int> got;
        // With no out arguments the answer is the value from $d0; otherwise $d0 is not checked.
        if (c.outs == 0) got.push_back(intof("main::result"));
        for (int i = 0; i < c.outs; ++i) got.push_back(intof(("main::o" + std::to_string(i)).c_str()));
        EXPECT_EQ(got, c.expected) << c.name;
        kq_zad_freeall();
    }
}

TEST_F(KqBitmapScript, ADeleterFromAScriptMustBeARegisteredFunction)
{
    // Registration is by address under a name of its own, and this is what later makes the
    // function acceptable as a deleter.
    kq_plugin_callbackinsert("test_deleter", registereddeleter);
    kq_tbitmap* picture = kq_bitmap_create("", 1, 1, 8);
    kq_tgel* gel = load(R"(class main
dim p,void
dim f,void
label start
  callcfunction kq_bitmap_setparentclass,p,p,f
  ret
)");
    // The addresses are put into the script's variables from here, because the listing has no way
    // to name a native function or an existing picture.
    kq_zadasm_variable("main::p")->value.p = reinterpret_cast<kq_ptrint>(picture);
    kq_zadasm_variable("main::f")->value.p = reinterpret_cast<kq_ptrint>(&countdelete);
    run(gel);
    // The unregistered function makes the whole call fail, so the parent is not set either.
    EXPECT_EQ(kq_bitmap_getparentclass(picture), nullptr);
    kq_zadasm_variable("main::f")->value.p = reinterpret_cast<kq_ptrint>(&registereddeleter);
    run(gel);
    // The picture serves as its own parent, which is enough to see that both the parent and the
    // deleter were stored.
    EXPECT_EQ(kq_bitmap_getparentclass(picture), picture);
    EXPECT_EQ(reinterpret_cast<void*>(picture->deleteclass), reinterpret_cast<void*>(&registereddeleter));
    // Parent and deleter are cleared before the picture is freed, so that freeing it does not
    // involve the parent it was given, which is the picture itself.
    kq_bitmap_setparentclass(picture, nullptr, nullptr);
    kq_bitmap_free(picture);
    EXPECT_EQ(deletes, 0);
}

TEST_F(KqBitmapScript, ExtensionsAreRegisteredFromNativeFunctionsOnly)
{
    // Both functions are first registered under ordinary names. The script calls accept only
    // addresses that the registry already holds, and they then add a second entry under the
    // extension name.
    kq_plugin_callbackinsert("my_loader", nativeloader);
    kq_plugin_callbackinsert("my_saver", nativesaver);
    kq_tgel* gel = load(R"(class main
dim f,void
label insertload
  callcfunction kq_bitmap_insertloadextension,f
  ret
label insertsave
  callcfunction kq_bitmap_insertsaveextension,f
  ret
label deleteload
  callcfunction kq_bitmap_deleteloadextension,f
  ret
label deletesave
  callcfunction kq_bitmap_deletesaveextension,f
  ret
)");
    // Stores the function's address in f and runs one label, so the same four labels serve
    // accepted, refused and mismatched functions.
    auto call = [&](const char* label, const void* function) {
        kq_zadasm_variable("main::f")->value.p = reinterpret_cast<kq_ptrint>(function);
        run(gel, label);
    };
    // An address that the registry does not hold adds no entry at all.
    call("insertload", reinterpret_cast<const void*>(&countdelete));
    EXPECT_TRUE(registeredunder("kq_bitmap_extensionload").empty());
    call("insertload", reinterpret_cast<const void*>(&nativeloader));
    call("insertsave", reinterpret_cast<const void*>(&nativesaver));
    EXPECT_EQ(registeredunder("kq_bitmap_extensionload"), std::vector<void*>{reinterpret_cast<void*>(&nativeloader)});
    EXPECT_EQ(registeredunder("kq_bitmap_extensionsave"), std::vector<void*>{reinterpret_cast<void*>(&nativesaver)});
    // Deleting needs the name and the function to match.
    call("deleteload", reinterpret_cast<const void*>(&nativesaver));
    // The saver is registered, but not under the load name, so the loader's entry stays.
    EXPECT_EQ(registeredunder("kq_bitmap_extensionload").size(), 1u);
    call("deleteload", reinterpret_cast<const void*>(&nativeloader));
    call("deletesave", reinterpret_cast<const void*>(&nativesaver));
    EXPECT_TRUE(registeredunder("kq_bitmap_extensionload").empty());
    EXPECT_TRUE(registeredunder("kq_bitmap_extensionsave").empty());
    // Deleting an extension removes the entry under the extension name only, and the function
    // remains known under its own name.
    EXPECT_EQ(registeredunder("my_loader").size(), 1u);
}

TEST_F(KqBitmapScript, ScriptsDrawIntoPicturesAndTheBlocksReportANullSource)
{
    kq_tbitmap* picture = kq_bitmap_create("", 4, 4, 32);
    kq_tgel* gel = load(R"(class main
dim p,void
dim result,int
label start
  callcfunction kq_bitmap_drawbox,p,1,1,2,2,255,10,20,30,0,255,255,255,255
  callcfunction kq_bitmap_drawline,p,0.5,2.5,3.5,2.5,255,40,50,60,0,255,255,255,255
  callcfunction kq_bitmap_drawpixel,p,0,0,255,70,80,90,0,255,255,255,255
  mov result,$d0
  ret
label nullsources
  callcfunction kq_bitmap_drawbitmapzoom,p,0,0,4,4,0,0,2,2,0,0,255,255,255,255
  callcfunction kq_bitmap_drawbitmapline,p,0.5,0.5,3.5,3.5,0,0,255,255,255,255
  callcfunction kq_bitmap_drawbitmap,p,0,0,0,0,255,255,255,255
  callcfunction kq_bitmap_drawbitmapblock,p,0,0,0,0,4,4,0,0,255,255,255,255
  ret
)");
    kq_zadasm_variable("main::p")->value.p = reinterpret_cast<kq_ptrint>(picture);
    // With a valid picture the drawing calls print nothing, and drawpixel, the last of them,
    // answers 0 where a null picture gives -1.
    EXPECT_EQ(kq_printed([&] { run(gel); }), "");
    EXPECT_EQ(intof("main::result"), 0);
    int32_t a, r, g, b;
    // Each pixel read back belongs to one shape only. Pixel 2,1 lies in the box and above the
    // line. The line starts at 0.5,2.5, the centre of pixel 0,2, which is left of the box.
    kq_bitmap_getpixel(picture, 2, 1, &a, &r, &g, &b);
    EXPECT_EQ(std::vector<int32_t>({a, r, g, b}), std::vector<int32_t>({255, 10, 20, 30}));
    kq_bitmap_getpixel(picture, 0, 2, &a, &r, &g, &b);
    EXPECT_EQ(std::vector<int32_t>({a, r, g, b}), std::vector<int32_t>({255, 40, 50, 60}));
    kq_bitmap_getpixel(picture, 0, 0, &a, &r, &g, &b);
    EXPECT_EQ(std::vector<int32_t>({a, r, g, b}), std::vector<int32_t>({255, 70, 80, 90}));
    // The zoom and the brush take a null source silently; the two block blits report it.
    const std::string printed = kq_printed([&] { run(gel, "nullsources"); });
    // Counts how often the report occurs by restarting the search one character after each match;
    // testing for its presence alone would not tell one report from four.
    size_t reports = 0;
    for (size_t at = printed.find("Error C file:\"kq_bitmap\""); at != std::string::npos;
         at = printed.find("Error C file:\"kq_bitmap\"", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapScript, TheDctWorkBlockAndBlockTablesFromScripts)
{
    kq_tgel* gel = load(R"(class main
dim t,void
dim n,int
dim a,int
dim r,int
dim g,int
dim b,int
dim inside,int
dim outside,int
label start
  callcfunction kq_bitmap_writedctblock,3,5,-77
  callcfunction kq_bitmap_writedctblock,-1,3,5
  callcfunction kq_bitmap_writedctblock,8,0,5
  callcfunction kq_bitmap_readdctblock,3,5
  mov inside,$d0
  callcfunction kq_bitmap_readdctblock,8,0
  mov outside,$d0
  callcfunction kq_bitmap_newvqtable,4
  mov t,$a0
  callcfunction kq_bitmap_addvqblock,t,3
  callcfunction kq_bitmap_getvqnbblock,t
  mov n,$d0
  callcfunction kq_bitmap_setvqcolor,t,2,3,3,300,1,2,3
  callcfunction kq_bitmap_getvqcolor,t,2,3,3,a,r,g,b
  callcfunction kq_bitmap_freevqtable,t
  ret
)");
    // The work block is global and may hold values from earlier work, so it is cleared to make the
    // count of zeros below meaningful.
    std::fill(std::begin(ptr_tglobalbitmap.dctblock), std::end(ptr_tglobalbitmap.dctblock), 0);
    run(gel);
    EXPECT_EQ(intof("main::inside"), -77);
    // Reading outside the 8 x 8 block gives 0.
    EXPECT_EQ(intof("main::outside"), 0);
    EXPECT_EQ(ptr_tglobalbitmap.dctblock[3 + 8 * 5], -77);
    // Only the valid write may leave a trace. Without a range check, position -1,3 would land on
    // element 23 and 8,0 on element 8, both inside the array, and fewer than 63 zeros would
    // remain.
    EXPECT_EQ(std::count(std::begin(ptr_tglobalbitmap.dctblock), std::end(ptr_tglobalbitmap.dctblock), 0), 63);
    EXPECT_EQ(intof("main::n"), 3);
    const std::vector<int32_t> argb = {intof("main::a"), intof("main::r"), intof("main::g"), intof("main::b")};
    // Colour channels are stored as bytes, so 300 comes back as 44.
    EXPECT_EQ(argb, (std::vector<int32_t>{300 & 255, 1, 2, 3}));
}

TEST_F(KqBitmapScript, EffectsAndDitheringFromAScript)
{
    kq_tgel* gel = load(R"(class main
dim p,void
dim n,int
label start
  callcfunction kq_bitmap_create,string::"",3,1,32
  mov p,$a0
  callcfunction kq_bitmap_setrawpixel,p,0,0,0x000000FF
  callcfunction kq_bitmap_vflip,p
  callcfunction kq_bitmap_getnbcolor,p
  mov n,$d0
  ret
label dither
  callcfunction kq_bitmap_dither,p,0
  ret
label free
  callcfunction kq_bitmap_free,p
  ret
)");
    run(gel);
    auto* picture = reinterpret_cast<kq_tbitmap*>(voidof("main::p"));
    ASSERT_NE(picture, nullptr);
    // On this single row the flip mirrors left and right, so the pixel set at x = 0 is found at x
    // = 2.
    EXPECT_EQ(kq_bitmap_getrawpixel(picture, 2, 0), 0xFFu);
    // The raw value 0xFF sets the alpha byte alone. The pixels differ only in alpha, opaque black
    // against clear black, and still count as two colours.
    EXPECT_EQ(intof("main::n"), 2);
    EXPECT_NE(kq_printed([&] { run(gel, "dither"); }).find("Error C file:\"kq_bitmap\""), std::string::npos)
        << "a null reference is reported";
    run(gel, "free");
}
