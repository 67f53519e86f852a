// The GUI tests' fixture: an application with its screen manager and cursor, a fixed frame time,
// the first player's buttons set by hand, a sprite set loaded from the disc, widgets made from
// descriptions, and the last quad a widget staged read back with the 3D engine's drawing held off.
#pragma once

#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/render/kq_render.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_input.h"
#include "framework/wg_screenmanager.h"
#include "framework/wg_spritesetmanager.h"
#include "framework/wg_timer.h"
#include "tests/framework/kq_framework_fixture.h"

// One staged corner: position and texture coordinates.
struct KqQuadCorner {
    float x, y, z, u, v;
};

// The sprite file of sprites "name x y w h" each, or "name x y w h left top right bottom" with a
// border, in one set of a 256-unit texture "Atlas".
inline std::string kq_spritesettext(const std::vector<std::string>& sprites)
{
    std::string text =
        kq_fieldtext({{"SpriteCount", std::to_string(sprites.size())}, {"TextureSize", "256"}, {"TextureName", "Atlas"}});
    for (size_t i = 0; i < sprites.size(); ++i) {
        const size_t space = sprites[i].find(' ');
        std::string numbers = sprites[i].substr(space + 1);
        for (char& c : numbers)
            if (c == ' ') c = ',';
        size_t fourth = 0;
        for (int k = 0; k < 4 && fourth != std::string::npos; ++k) fourth = numbers.find(',', fourth + (k > 0));
        const std::string n = std::to_string(i);
        text += kq_fieldtext({{("SpriteName" + n).c_str(), sprites[i].substr(0, space)},
                              {("Sprite" + n).c_str(), numbers.substr(0, fourth)}});
        if (fourth != std::string::npos) text += kq_fieldtext({{("SpriteBorder" + n).c_str(), numbers.substr(fourth + 1)}});
    }
    return text;
}

class KqGuiTest : public KqFrameworkTest {
protected:
    static constexpr float frame = 20.0f; // ms

    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        beforeapp();
        startapp();
        use([] { WGCursor::getsingleton(); }, [] { WGCursor::deletesingleton(); });
        use([] { kq_sys_forcetimer(frame); }, [] { kq_sys_forcetimer(0.0f); });
    }

    // Made before the application counts the heap's blocks.
    virtual void beforeapp() {}

    static WGScreenManager* manager() { return WGScreenManager::getsingleton(); }
    static WGCursor* cursor() { return WGCursor::getsingleton(); }

    // The first player's button, as the input's last step left it.
    static void press(WGInput::eButtons button, WGInput::eButtonState state)
    {
        WGInput::getsingleton()->m_iButtons[0][button - WGInput::FIRSTBUTTON] = state;
    }
    static void releaseall()
    {
        for (int b = WGInput::BUTTON_A; b <= WGInput::DS_STYLUS; ++b)
            press(static_cast<WGInput::eButtons>(b), WGInput::BUTTON_RELEASED);
    }
    static void pointat(float x, float y) { cursor()->m_vPosition[0] = kq_vector2d(x, y); }

    // The application's timers, one frame.
    void steptimers()
    {
        for (int i = 0; i < app->m_pTimers->getnbcell(); ++i) (*app->m_pTimers->getcell(i))->Update();
    }

    // Sprites "name x y w h" each, in one set of a 256-unit texture "Atlas".
    void loadsprites(const std::vector<std::string>& sprites)
    {
        write("sprites.cfg", kq_spritesettext(sprites));
        ASSERT_NE(WGSpriteSetManager::getsingleton()->LoadSpriteSet("sprites.cfg", nullptr), nullptr);
    }

    static WGWidgetDesc desc(const char* name, float x, float y, float w, float h, float z)
    {
        WGWidgetDesc d;
        d.sName.copy(name);
        d.vPosition = kq_vector3d(x, y, z);
        d.vDimension = kq_vector2d(w, h);
        return d;
    }

    // With drawing held off, a closed polygon stays staged: its corners and channel 0's shader.
    void holddrawing()
    {
        use([] { ptr_teng3d->flags &= ~KQ_ENG3D_FLAG_ENABLED; }, [] { ptr_teng3d->flags |= KQ_ENG3D_FLAG_ENABLED; });
    }
    static std::vector<KqQuadCorner> staged()
    {
        std::vector<KqQuadCorner> corners;
        for (int k = 0; k < ptr_teng3d->nbstagedvertex; ++k) {
            const kq_teng3dvertex& c = ptr_teng3d->clipbufferb[k];
            corners.push_back({c.x, c.y, c.z, c.u[0], c.v[0]});
        }
        return corners;
    }
    static void clearstaged() { ptr_teng3d->nbstagedvertex = 0; }
};
