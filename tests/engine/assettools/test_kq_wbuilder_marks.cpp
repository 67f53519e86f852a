// The builder's light markers in the editor's view: drawn only while the builder is enabled.
#include <gtest/gtest.h>

#include "engine/assettools/kq_wbuilder.h"
#include "tests/engine/assettools/kq_quill_fixture.h"
#include "tests/engine/editor/kq_baseed_view_fixture.h"

namespace {

class KqWbuilderMarks : public KqBaseedViewTest {
protected:
    void SetUp() override
    {
        KqBaseedViewTest::SetUp();
        quill_dialogs = {};
        kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_winbox_modifycb", quill_modifyhook);
        use([] {}, [hook] { kq_plugin_callbackdelete(hook); });
        use(kq_wbuilder_install, kq_wbuilder_free);
    }

    // Counts the pixels over the whole screen that equal the marker colour exactly, once converted
    // to the screen's 16-bit format; a blended or shaded pixel is not counted.
    static int marked()
    {
        const uint16_t mark = static_cast<uint16_t>(kq_bitmap_pixelconvert24to16(128, 128, 0));
        int count = 0;
        for (int i = 0; i < width * height; ++i) count += kq_screen_getbuffer()[i] == mark;
        return count;
    }
};

TEST_F(KqWbuilderMarks, LightsAreMarkedOnlyWhileTheBuilderIsEnabled)
{
    useengine();
    // Answers for the value editors, set before the call that asks for them: a grid of one cell,
    // 256 units wide.
    quill_dialogs.values = {1, 1, 256};
    kq_wbuilder_new();
    kq_array_insertcelldebug(&ptr_twbuilder.nblight, reinterpret_cast<void**>(&ptr_twbuilder.light), sizeof(kq_tlight),
                             0, "test", __LINE__);
    kq_tlight& light = ptr_twbuilder.light[0];
    kq_str_copy(light.name, "lamp");
    // Negative y is up, so the light hangs 100 units above height 0.
    light.posy = -100;
    light.radius = 200;
    drawview(level);
    EXPECT_GT(marked(), 0);
    // Clears the enabled bit but leaves the light in its array, so a count of zero comes from the
    // flag; the count above zero before it proves the marker was in view.
    ptr_twbuilder.flags = 0;
    drawview(level);
    EXPECT_EQ(marked(), 0);
}

} // namespace
