/*
 * Tests the font functions as scripts see them, through the engine's assembly-like script
 * language. Each script is loaded with kq_font_ginstall, so that its callcfunction lines can reach
 * the C functions. A test stores C pointers in the script's variables, runs it, then checks those
 * variables, the printed output and the C structures. Results arrive in registers, $d0 for
 * integers, $f0 for floats and $a0 for pointers, and the script moves them into variables because
 * that is where the tests read them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image/kq_font.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zad_test.h"

namespace {

class FontScript : public KqZadTest {
protected:
    void SetUp() override
    {
        KqZadTest::SetUp();
        kq_bitmap_install();
        // The cleanup keeps asking for index 0, so the loop ends only because each freed font
        // leaves the list and the next one moves up. A test may therefore leave its fonts behind,
        // and they go before the module is uninstalled.
        use(kq_font_install, [] {
            while (kq_tfont* font = kq_font_getindexedfont(0)) kq_font_free(font);
            kq_font_uninstall();
        });
    }

    kq_tgel* load(const std::string& listing) { return kq_zadasm_loadwith(listing.c_str(), kq_font_ginstall); }

    // The numbers have to agree: a 16 x 16 picture holds four cells of 8 x 8, two to a row, which
    // stand for the characters 'A' to 'D'.
    static kq_tfont* newfont(const char* name)
    {
        return kq_font_new(name, kq_bitmap_create(name, 16, 16, 32), nullptr, nullptr, 'A', 4, 8, 8, 0.0f, 0.0f, 2,
                           KQ_FONT_FIXED2D);
    }
    // Call this after load and before run: the variable exists only once its listing is loaded,
    // and the script reads the pointer as it runs.
    static void setpointer(const char* variable, void* value)
    {
        kq_zadasm_variable(variable)->value.p = reinterpret_cast<kq_ptrint>(value);
    }
};

// Both the order and the result kinds matter here. The names are compared in sequence with the
// registration order, so a function added to kq_font_ginstall needs its row at the same position
// and the count in the test below raised.
const std::vector<KqScriptName> font_scriptnames = {
    {"kq_font_install", KQ_GEL_INT},
    {"kq_font_uninstall", KQ_GEL_INT},
    {"kq_font_new", KQ_GEL_VOID},
    {"kq_font_free", KQ_GEL_INT},
    {"kq_font_linkfont", KQ_GEL_INT},
    {"kq_font_getindexedfont", KQ_GEL_VOID},
    {"kq_font_getnextfont", KQ_GEL_VOID},
    {"kq_font_getnamedfont", KQ_GEL_VOID},
    {"kq_font_getparentclass", KQ_GEL_VOID},
    {"kq_font_setparentclass", KQ_GEL_INT},
    {"kq_font_gettype", KQ_GEL_INT},
    {"kq_font_getscreensizex", KQ_GEL_FLOAT},
    {"kq_font_getscreensizey", KQ_GEL_FLOAT},
    {"kq_font_setscreensize", KQ_GEL_INT},
    {"kq_font_pixeltoscreenx", KQ_GEL_FLOAT},
    {"kq_font_screentopixelx", KQ_GEL_FLOAT},
    {"kq_font_setspacesizex", KQ_GEL_INT},
    {"kq_font_setdepth", KQ_GEL_INT},
    {"kq_font_setitalicoffset", KQ_GEL_INT},
    {"kq_font_getsymbolspacing", KQ_GEL_FLOAT},
    {"kq_font_setsymbolspacing", KQ_GEL_INT},
    {"kq_font_disableeffecttable", KQ_GEL_INT},
    {"kq_font_strprint", KQ_GEL_INT},
    {"kq_font_unicodeprint", KQ_GEL_INT},
    {"kq_font_strprintwrap", KQ_GEL_INT},
    {"kq_font_unicodeprintwrap", KQ_GEL_INT},
    {"kq_font_strgettextsize", KQ_GEL_INT},
    {"kq_font_unicodegettextsize", KQ_GEL_INT},
    {"kq_font_strgetwrapnbline", KQ_GEL_INT},
    {"kq_font_unicodegetwrapnbline", KQ_GEL_INT},
    {"kq_font_ginstall", KQ_GEL_INT},
    {"kq_font_unlinkfont", KQ_GEL_INT},
    {"kq_font_getnblinkedfont", KQ_GEL_INT},
    {"kq_font_getlinkedfont", KQ_GEL_VOID},
    {"kq_font_getnbfont", KQ_GEL_INT},
    {"kq_font_getfontname", KQ_GEL_VOID},
    {"kq_font_setfontname", KQ_GEL_INT},
    {"kq_font_getbitmap", KQ_GEL_VOID},
    {"kq_font_setbitmap", KQ_GEL_INT},
    {"kq_font_getmaterial", KQ_GEL_INT},
    {"kq_font_getmaterialindex", KQ_GEL_INT},
    {"kq_font_setmaterial", KQ_GEL_INT},
    {"kq_font_gettarget", KQ_GEL_VOID},
    {"kq_font_settarget", KQ_GEL_INT},
    {"kq_font_getstartchar", KQ_GEL_INT},
    {"kq_font_getnbchar", KQ_GEL_INT},
    {"kq_font_getcharsizex", KQ_GEL_INT},
    {"kq_font_getcharsizey", KQ_GEL_INT},
    {"kq_font_getnbcharx", KQ_GEL_INT},
    {"kq_font_pixeltoscreeny", KQ_GEL_FLOAT},
    {"kq_font_screentopixely", KQ_GEL_FLOAT},
    {"kq_font_getproportionnalsizex", KQ_GEL_INT},
    {"kq_font_setproportionnalsizex", KQ_GEL_INT},
    {"kq_font_getspacesizex", KQ_GEL_INT},
    {"kq_font_getseparator", KQ_GEL_INT},
    {"kq_font_setseparator", KQ_GEL_INT},
    {"kq_font_getdepth", KQ_GEL_FLOAT},
    {"kq_font_getitalicoffset", KQ_GEL_FLOAT},
    {"kq_font_geteffecttablesize", KQ_GEL_INT},
    {"kq_font_seteffecttablesize", KQ_GEL_INT},
    {"kq_font_enableeffecttable", KQ_GEL_INT},
    {"kq_font_seteffecttablecell", KQ_GEL_INT},
};

TEST_F(FontScript, EveryNameIsRegisteredInOrderWithItsResultKind)
{
    EXPECT_EQ(kq_registeredorder(kq_font_ginstall).size(), 62u);
    // Only this check is given the kinds; the one after it compares bare names and their order.
    EXPECT_EQ(kq_unboundnames(kq_font_ginstall, font_scriptnames), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_font_ginstall), kq_namesof(font_scriptnames));
}

TEST_F(FontScript, ANullFontIsReportedAndAnswersZero)
{
    // Each entry is the tail of a callcfunction line, the function name followed by its arguments,
    // and is pasted into the script below.
    const char* calls[] = {
        "kq_font_free,0",           "kq_font_gettype,0",           "kq_font_getscreensizex,0",
        "kq_font_strgettextsize,0,string::\"A\"", "kq_font_getfontname,0", "kq_font_setbitmap,0,0",
        "kq_font_getstartchar,0",   "kq_font_getspacesizex,0",     "kq_font_getproportionnalsizex,0,65",
        "kq_font_unlinkfont,0,0",   "kq_font_getnblinkedfont,0",   "kq_font_settarget,0",
    };
    for (const char* call : calls) {
        // Both variables start at 7, so a zero afterwards shows that the script went on past the
        // failed call and copied the registers. The two registers are read after every call,
        // whatever kind of result the function has.
        kq_tgel* gel = load(std::string("class main\ndim result,int\ndim size,float\nlabel start\n"
                                        "  mov result,7\n  mov size,7.0\n  callcfunction ")
                                .append(call)
                                .append("\n  mov result,$d0\n  mov size,$f0\n  ret\n"));
        EXPECT_NE(kq_printed([&] { run(gel); }).find("Error C file:\"kq_font\""), std::string::npos) << call;
        EXPECT_EQ(intof("main::result"), 0) << call;
        EXPECT_EQ(floatof("main::size"), 0.0f) << call;
        // Every round loads a class called main again, so the previous one is released first.
        kq_zad_freeall();
    }
}

TEST_F(FontScript, ScriptsReadAndSetAFontsFields)
{
    kq_tfont* font = newfont("Title");
    kq_tgel* gel = load(R"(class main
dim f,void
dim name,void
dim first,int
dim cellx,int
dim space,int
dim separator,int
dim toscreen,float
dim text,int
label start
  callcfunction kq_font_setfontname,f,string::"Renamed"
  callcfunction kq_font_getfontname,f
  mov name,$a0
  callcfunction kq_font_getstartchar,f
  mov first,$d0
  callcfunction kq_font_getcharsizex,f
  mov cellx,$d0
  callcfunction kq_font_setproportionnalsizex,f,32,3
  callcfunction kq_font_getspacesizex,f
  mov space,$d0
  callcfunction kq_font_setseparator,f,124
  callcfunction kq_font_getseparator,f
  mov separator,$d0
  callcfunction kq_font_pixeltoscreeny,f,2.5
  mov toscreen,$f0
  callcfunction kq_font_strgettextsize,f,string::"A A"
  mov text,$d0
  ret
)");
    setpointer("main::f", font);
    // Empty output means that none of the calls reported an error.
    EXPECT_EQ(kq_printed([&] { run(gel); }), "");
    EXPECT_STREQ(reinterpret_cast<const char*>(voidof("main::name")), "Renamed");
    // The font was renamed to "Renamed", so finding it as "renamed" shows that the lookup ignores
    // case.
    EXPECT_EQ(kq_font_getnamedfont("renamed"), font);
    EXPECT_EQ(intof("main::first"), 'A');
    EXPECT_EQ(intof("main::cellx"), 8);
    EXPECT_EQ(intof("main::space"), 3);
    EXPECT_EQ(intof("main::separator"), '|');
    EXPECT_EQ(floatof("main::toscreen"), 2.5f);
    // The width is 8 for each A plus the 3 that the script set for character 32, the space: 8 + 3
    // + 8 = 19.
    EXPECT_EQ(intof("main::text"), 19);
}

TEST_F(FontScript, ANullTargetIsRefusedAndAPictureTargetKept)
{
    kq_tbitmap* picture = kq_bitmap_create("target", 4, 4, 32);
    kq_tgel* gel = load(R"(class main
dim p,void
dim target,void
label start
  callcfunction kq_font_settarget,p
  callcfunction kq_font_settarget,0
  callcfunction kq_font_gettarget
  mov target,$a0
  ret
)");
    setpointer("main::p", picture);
    EXPECT_NE(kq_printed([&] { run(gel); }).find("Error C file:\"kq_font\""), std::string::npos);
    EXPECT_EQ(voidof("main::target"), reinterpret_cast<kq_ptrint>(picture));
    // The target is cleared directly because kq_font_settarget refuses null. This has to come
    // before the picture is freed, or the global would keep a dangling pointer.
    ptr_tglobalfont.target = nullptr;
    kq_bitmap_free(picture);
}

// Two fonts given one picture by a script free it once.
TEST_F(FontScript, FontsSharingAPictureFreeItOnce)
{
    kq_tfont* first = newfont("first");
    kq_tfont* second = newfont("second");
    // Taken before the script runs, because the call replaces this pointer and the test still has
    // to free the picture.
    kq_tbitmap* own = second->picture;
    kq_tgel* gel = load(R"(class main
dim f,void
dim p,void
label start
  callcfunction kq_font_setbitmap,f,p
  ret
)");
    setpointer("main::f", second);
    setpointer("main::p", first->picture);
    run(gel);
    EXPECT_EQ(second->picture, first->picture);
    kq_bitmap_free(own);
    // The second font still points to the shared picture at this moment, so both frees have to
    // cope with a picture that two fonts hold.
    kq_font_free(first);
    kq_font_free(second);
    EXPECT_EQ(kq_font_getnbfont(), 0);
}

} // namespace
