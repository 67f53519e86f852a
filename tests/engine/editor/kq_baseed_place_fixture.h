// Fixture of the actor and light editing tests: the editor's view of the running level's room
// (floor at y = 0 under x -2000..2000, z -2000..200), the dialogs answered by hooks (lists, files,
// requests, integer dialogs, the field editor), and property windows driven from the desk, one
// action every 20 frames.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <string>

#include "engine/editor/kq_baseed_place.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_model.h"
#include "engine/kernel/kq_profile.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "platform/vi.h"
#include "tests/engine/editor/kq_baseed_basic_fixture.h"
#include "tests/engine/editor/kq_baseed_view_fixture.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_inputscript.h"

struct KqPlacePoint {
    float x, y, z;
};

// What the integer dialogs answer, in turn (then they keep the value), and their titles.
inline std::deque<int> place_modified;
inline std::vector<std::string> place_modifytitles;
// The fields and titles the field editor was given; it hands back the one given, after the edit.
inline std::vector<kq_tfield*> place_fieldsgiven;
inline std::vector<std::string> place_fieldtitles;
inline std::function<void(kq_tfield*)> place_fieldedit;

inline int place_modifyhook(kq_tgelcontainer*, kq_tplugin*)
{
    place_modifytitles.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    if (!place_modified.empty()) {
        kq_plugin_callbacksetintparameter(1, place_modified.front());
        place_modified.pop_front();
    }
    return 0;
}

inline void* place_fieldhook(kq_tgelcontainer*, kq_tplugin*)
{
    auto* field = static_cast<kq_tfield*>(kq_plugin_callbackgetvoidparameter(0));
    place_fieldsgiven.push_back(field);
    place_fieldtitles.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1)));
    if (place_fieldedit) place_fieldedit(field);
    return field;
}

// The last frame presented, and the last one presented while the level ran (a live edit view).
inline KqPicture place_lastframe, place_liveframe;
inline kq_tbase* place_framelevel = nullptr;  // the level the frame hook watches

inline void place_keepframe()
{
    VIHostReadFrame(place_lastframe.rgb, &place_lastframe.width, &place_lastframe.height);
    if (kq_base_isinstalled(place_framelevel)) place_liveframe = place_lastframe;
}

class KqBaseedPlaceTest : public KqBasicFixture<KqBaseedViewTest> {
protected:
    int frame = 10;
    std::string desk;
    int pointerx = width / 2, pointery = height / 2;  // where the pointer rests

    void SetUp() override
    {
        KqBasicFixture<KqBaseedViewTest>::SetUp();
        use([] {}, KPADHostClearScript);
        setoption("kestrune_viewmode", "1");
        setoption("baseeditor_displaygrid", "0");
        place_modified.clear();
        place_modifytitles.clear();
        place_fieldsgiven.clear();
        place_fieldtitles.clear();
        place_fieldedit = nullptr;
        kq_plugin_callbackinsert("kq_winbox_modifycb", place_modifyhook);
        kq_plugin_callbackinsert("kq_winbox_fieldcb", place_fieldhook);
    }

    // A model of that name with a collision cylinder of that radius; its index.
    int cylindermodel(const char* name, float radius)
    {
        kq_base_insertmodel(level, name);
        const int n = kq_base_getnbmodel(level) - 1;
        kq_model_setcolcylinder(kq_base_getindexedmodel(level, n), 100.0f, radius);
        return n;
    }

    void camera(float x, float y, float z, int angx = 0, int angy = 0)
    {
        ptr_tbaseed.cameraposx = x, ptr_tbaseed.cameraposy = y, ptr_tbaseed.cameraposz = z;
        ptr_tbaseed.cameraangx = angx, ptr_tbaseed.cameraangy = angy, ptr_tbaseed.cameraangz = 0;
    }

    // Keeps the frames presented until the end of the test.
    void keepframes()
    {
        place_framelevel = level;
        kq_profile_disable();  // its overlay shows heap figures
        VIHostSetPresentHook(place_keepframe);
        use([] {}, [] { VIHostSetPresentHook(nullptr); });
    }

    // ---- The desk ---------------------------------------------------------------------------------

    // The next slot of 20 frames: the pointer rests where it is unless the lines move it.
    void next(const std::string& lines)
    {
        if (desk.empty())
            desk = "0-" + std::to_string(frame) + " desk pointer " + std::to_string(pointerx) + " " +
                   std::to_string(pointery) + "\n";
        desk += std::to_string(frame + 1) + "-" + std::to_string(frame + 20) + " desk pointer " +
                std::to_string(pointerx) + " " + std::to_string(pointery) + "\n" + lines;
        frame += 20;
    }
    static std::string at(int f, int x, int y)
    {
        return std::to_string(f) + " desk pointer " + std::to_string(x) + " " + std::to_string(y);
    }
    // A left press at screen pixel (x, y).
    void pressat(int x, int y)
    {
        next(at(frame + 19, x, y) + "\n" + at(frame + 20, x, y) + " buttons left\n");
        pointerx = x, pointery = y;
    }
    // Where a window of sizex x sizey units centred on the screen puts content pixel (x, y).
    static int centredx(int sizex, int x)
    {
        return ((width - 2 * sizex) >> 1) + kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]) + x;
    }
    static int centredy(int sizey, int y)
    {
        const int header = kq_bitmap_getsizey(ptr_twinbox.skin[KQ_WINBOX_WINBUTTON]);
        return ((height - 2 * sizey - header) >> 1) + header + y;
    }
    // A press just inside the control at (x, y) units of a centred window of sizex x sizey units.
    void control(int sizex, int sizey, int x, int y) { pressat(centredx(sizex, 2 * x + 6), centredy(sizey, 2 * y + 6)); }
    void closewindow(int sizex, int sizey)
    {
        const int border = kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]);
        const int header = kq_bitmap_getsizey(ptr_twinbox.skin[KQ_WINBOX_WINBUTTON]);
        pressat(centredx(sizex, 2 * sizex + border - 3), centredy(sizey, 5 - header));
    }
    // Keys typed into the input line just opened: the old text erased, the new one, Enter.
    void typed(const std::string& text, int erase)
    {
        std::string line = std::to_string(frame + 5) + " desk";
        if (erase > 0) line += " keys";
        for (int i = 0; i < erase; ++i) line += " 8";
        if (!text.empty()) line += " type \"" + text + "\"";
        next((erase > 0 || !text.empty() ? line + "\n" : "") +
             std::to_string(frame + 8 + erase + static_cast<int>(text.size())) + " desk keys 13\n");
    }
    void keys(const std::string& codes) { next(std::to_string(frame + 20) + " desk keys " + codes + "\n"); }
    // The pointer resting at (x, y) from the frame before the slot to its end, the middle button held
    // from its 10th frame while the pointer moves by dx, dy in one frame; it rests there after.
    void drag(int dx, int dy) { drag(pointerx, pointery, dx, dy); }
    void drag(int x, int y, int dx, int dy)
    {
        const int f = frame + 10;
        next(std::to_string(frame) + "-" + std::to_string(f - 1) + " desk pointer " + std::to_string(x) + " " +
             std::to_string(y) + "\n" + at(f, x, y) + " buttons middle\n" + at(f + 1, x, y) + " buttons middle\n" +
             at(f + 2, x + dx, y + dy) + " buttons middle\n" + std::to_string(f + 3) + "-" + std::to_string(f + 9) +
             " desk pointer " + std::to_string(x + dx) + " " + std::to_string(y + dy) + "\n");
        pointerx = x + dx, pointery = y + dy;
    }

    // Loads the session written so far and starts a new one.
    void play()
    {
        kq_test_script(desk);
        desk.clear();
        frame = 10;
        kq_keyboard_setlastkey(0);
    }
};
