// A builder made, saved and loaded again, built into a running level through the editor's view,
// drawn, and taken out again leaving the level as it was.
#include <gtest/gtest.h>

#include "engine/assettools/kq_wbuilder.h"
#include "engine/editor/kq_baseed.h"
#include "tests/engine/assettools/kq_quill_fixture.h"
#include "tests/engine/level/kq_baserun_fixture.h"
#include "tests/support/kq_file_fixture.h"

namespace {

class KqWbuilderLevel : public KqBaseRunTest {
protected:
    void SetUp() override
    {
        KqBaseRunTest::SetUp();
        quill_dialogs = {};
        kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_winbox_modifycb", quill_modifyhook);
        use([] {}, [hook] { kq_plugin_callbackdelete(hook); });
        use(kq_baseed_install, kq_baseed_uninstall);
        use(kq_wbuilder_install, kq_wbuilder_free);
    }

    // A 2 x 2 grid of 300-unit cells centred on the origin: a bank picture, a red box scene in
    // cells (0, 0) and (1, 1), a loose instance of it and a light.
    static void build()
    {
        quill_dialogs.values = {2, 2, 300};
        kq_wbuilder_new();
        kq_twbuilder& s = ptr_twbuilder;
        s.posx = s.posz = -300;
        kq_array_insertcelldebug(&s.nbbitmap, reinterpret_cast<void**>(&s.bitmap), sizeof(kq_tbitmap*), 0, "test",
                                 __LINE__);
        s.bitmap[0] = kq_bitmap_create("brick", 8, 8, 24);
        kq_array_insertcelldebug(&s.nbmodel, reinterpret_cast<void**>(&s.model), sizeof(kq_tscn3d*), 0, "test",
                                 __LINE__);
        s.model[0] = boxscene({{"Box", {220, 40, 40}, {150, -60, 150}, {60, 60, 60}}});
        kq_scn3d_setname(s.model[0], "box");
        s.cells[0].modelindex[0] = 0;
        s.cells[3].modelindex[0] = 0;
        s.cells[3].floorlevel = 2;
        auto* loose = static_cast<kq_twbuilderinstance*>(kq_xarray_insertcellenddebug(s.instance, "test", __LINE__));
        kq_str_copy(loose->name, "loose");
        loose->posx = 300, loose->posz = -300, loose->angley = 1024;
        kq_array_insertcelldebug(&s.nblight, reinterpret_cast<void**>(&s.light), sizeof(kq_tlight), 0, "test",
                                 __LINE__);
        kq_str_copy(s.light[0].name, "lamp");
    }

    std::string levelbytes()
    {
        kq_filememory_directcreate("l.wld");
        kq_base_save(level, "l.wld");
        std::string bytes = kq_memoryfilebytes("l.wld");
        kq_filememory_uninstall("l.wld");
        return bytes;
    }
};

TEST_F(KqWbuilderLevel, SavedBuilderIsDrawnInTheLevelAndLeavesItAsItWas)
{
    build();
    kq_filememory_directcreate("w.wbr");
    kq_wbuilder_save("w.wbr");
    kq_wbuilder_free();
    kq_wbuilder_load("w.wbr");
    kq_filememory_uninstall("w.wbr");
    ASSERT_EQ(ptr_twbuilder.nbmodel, 1);

    // The editor's camera above the grid's front edge, looking at its centre.
    int ax = 0, ay = 0;
    kq_base_setcameratarget(level, 0, -500, 550, 0, -60, 0, &ax, &ay, 0);
    ptr_tbaseed.cameraposx = 0, ptr_tbaseed.cameraposy = -500, ptr_tbaseed.cameraposz = 550;
    ptr_tbaseed.cameraangx = ax, ptr_tbaseed.cameraangy = ay;
    const std::string before = levelbytes();
    // A first view without the builder: the world finds what the camera sees while it draws a frame,
    // which the next frame uses.
    ptr_twbuilder.flags = 0;
    kq_baseed_installdisplay(level);
    drawnframe();
    kq_baseed_uninstalldisplay(level);
    ptr_twbuilder.flags = KQ_WBUILDER_ENABLED;
    kq_baseed_installdisplay(level);
    EXPECT_EQ(level->nbactor, 3);
    EXPECT_TRUE(kq_matchesgolden(drawnframe(), "assettools/wbuilder_level", 0));
    kq_baseed_uninstalldisplay(level);
    EXPECT_EQ(levelbytes(), before);
}

} // namespace
