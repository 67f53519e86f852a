// Render modes: the lookups between names and modes, the drawing flags, and the script names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/kq_rendermode.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_test_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

TEST(RenderMode, NamesAreLookedUpIgnoringCase)
{
    struct Case {
        const char* name;
        int longindex, shortindex;
    };
    const Case cases[] = {
        {"FLAT", 2, -1}, {"Flat", 2, -1}, {"flat", 2, -1}, {"GMH", -1, 25}, {"gourmapalpha", 25, -1},
        {"flattran", -1, -1}, {"", -1, -1}, {"m", -1, 12}, {"NL", -1, 0}, {"wire", 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kq_baseed_getrendernameindex(c.name), c.longindex) << c.name;
        EXPECT_EQ(kq_baseed_getrendershortnameindex(c.name), c.shortindex) << c.name;
    }
    EXPECT_EQ(kq_baseed_getrendernameindex(nullptr), -1);
    EXPECT_EQ(kq_baseed_getrendershortnameindex(nullptr), -1);
    char name[] = "gmt";
    EXPECT_EQ(kq_baseed::getrendershortnameindex(name), 20);
}

TEST(RenderMode, EveryNameRoundTripsAndOthersAreEmpty)
{
    char name[512];
    for (int render = 0; render < KQ_RENDER_NBMODE; ++render) {
        kq_baseed_getindexedrendername(render, name);
        EXPECT_EQ(kq_baseed_getrendernameindex(name), render) << name;
        kq_baseed_getindexedrendershortname(render, name);
        EXPECT_EQ(kq_baseed_getrendershortnameindex(name), render) << name;
    }
    kq_baseed_getindexedrendername(25, name);
    EXPECT_STREQ(name, "gourmapalpha");
    for (int render : {26, -1, 1000}) {
        std::string("stale").copy(name, 6);
        kq_baseed_getindexedrendername(render, name);
        EXPECT_STREQ(name, "") << render;
        std::string("stale").copy(name, 6);
        kq_baseed_getindexedrendershortname(render, name);
        EXPECT_STREQ(name, "") << render;
    }
}

TEST(RenderMode, ExactlyTheSixOpaqueModesAreDrawnUnsorted)
{
    std::vector<int> opaque;
    for (int render = 0; render < KQ_RENDER_NBMODE; ++render) {
        if (kq_render_flag[render] == 0)
            opaque.push_back(render);
        else
            EXPECT_EQ(kq_render_flag[render], KQ_RENDER_BLENDED) << render;
    }
    EXPECT_EQ(opaque, (std::vector<int>{2, 7, 12, 17, 19, 24}));
}

class RenderModeScript : public KqModuleTest {
protected:
    void SetUp() override
    {
        usedriver(4u << 20);
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }
};

int registermodes(kq_tgel* program)
{
    kq_rendermode_registerbindings(program);
    return 0;
}

TEST_F(RenderModeScript, NamesAreBoundAndWriteIntoTheScriptsText)
{
    const std::vector<KqScriptName> names = {
        {"kq_baseed_getrendershortnameindex", KQ_GEL_INT},
        {"kq_baseed_getindexedrendershortname", KQ_GEL_INT},
        {"kq_baseed_selectshortnamedrender", KQ_GEL_INT},
        {"kq_baseed_getrendernameindex", KQ_GEL_INT},
        {"kq_baseed_getindexedrendername", KQ_GEL_INT},
        {"kq_baseed_selectnamedrender", KQ_GEL_INT},
    };
    EXPECT_EQ(kq_unboundnames(registermodes, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(registermodes), kq_namesof(names));

    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim text,void
dim index,int
dim written,int
label start
  callcfunction kq_baseed_getindexedrendershortname,21,text
  mov written,$d0
  callcfunction kq_baseed_getrendernameindex,string::"MapAlpha"
  mov index,$d0
  ret
)",
                                      registermodes);
    char text[512] = "stale";
    kq_zadasm_variable("main::text")->value.p = reinterpret_cast<kq_ptrint>(text);
    kq_zadasm_variable("main::written")->value.i = 7;
    kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, "start"), 0, 0.0f, 0); });
    EXPECT_STREQ(text, "gma");
    EXPECT_EQ(kq_zadasm_variable("main::written")->value.i, 0);
    EXPECT_EQ(kq_zadasm_variable("main::index")->value.i, 18);
}

} // namespace
