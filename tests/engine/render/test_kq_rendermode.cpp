// Render modes: the lookups between names and modes and the drawing flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/kq_rendermode.h"

namespace {

// A name has to match whole in one table, with -1 for no match: mode 25 is "gourmapalpha" in the
// long table and "GMH" in the short one, while "flattran" is in neither.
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
    // A writable array satisfies this form whether its parameter is char* or const char*.
    char name[] = "gmt";
    EXPECT_EQ(kq_baseed::getrendershortnameindex(name), 20);
}

TEST(RenderMode, EveryNameRoundTripsAndOthersAreEmpty)
{
    // The calls are given no buffer size, so the array must hold the longest name.
    char name[512];
    for (int render = 0; render < KQ_RENDER_NBMODE; ++render) {
        kq_baseed_getindexedrendername(render, name);
        // This also proves the names distinct, since two modes sharing one would both map to a
        // single index.
        EXPECT_EQ(kq_baseed_getrendernameindex(name), render) << name;
        kq_baseed_getindexedrendershortname(render, name);
        EXPECT_EQ(kq_baseed_getrendershortnameindex(name), render) << name;
    }
    kq_baseed_getindexedrendername(25, name);
    EXPECT_STREQ(name, "gourmapalpha");
    for (int render : {26, -1, 1000}) {
        // Leftover text makes sure the empty result comes from the call itself. Without the refill
        // below, the second call would start from the string the first had just emptied.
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

} // namespace
