// Fixture of the data generator's tests: the engine's file layer started as the tools start it,
// with the pack layer, and the generator's sources and build outputs at hand.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/files/kq_filevirtual.h"
#include "tests/support/kq_file_fixture.h"
#include "tools/datagen/body/datagen_bodyart.h"
#include "tools/datagen/text/datagen_tables.h"
#include "tools/datagen/world/datagen_rooms.h"
#include "tools/datagen/world/datagen_thumbnails.h"

class DatagenTest : public KqFileTest {
protected:
    void SetUp() override
    {
        KqFileTest::SetUp();
        use([] { kq_filevirtual_install(); }, [] { kq_filevirtual_uninstall(); });
    }

    // The real tables of data/content, as the tables stage reads them.
    static datagen_ttables realtables()
    {
        datagen_ttables tables;
        std::string error;
        EXPECT_TRUE(datagen_tables_readcontent(KQ_DATA_DIR "/content", tables, error)) << error;
        return tables;
    }
};

// How far apart two colours are in hue: shading changes their brightness, not their hue.
inline float datagen_huedistance(tkqcolor a, tkqcolor b)
{
    auto hue = [](tkqcolor c) {
        const float sum = c.r + c.g + c.b + 1.0f;
        return std::array<float, 3>{c.r / sum, c.g / sum, c.b / sum};
    };
    const std::array<float, 3> x = hue(a), y = hue(b);
    return std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
}

// The kit (1 to 6) whose top colour is nearest in hue to most of the pixels.
inline int datagen_nearestkit(const std::vector<tkqcolor>& pixels, const std::vector<datagen_tkit>& kits)
{
    std::array<int, DATAGEN_NBKIT> votes{};
    for (tkqcolor c : pixels) {
        int best = 1;
        auto distance = [&](int k) { return datagen_huedistance(c, kits[static_cast<size_t>(k)].top); };
        for (int k = 2; k < DATAGEN_NBKIT; ++k)
            if (distance(k) < distance(best)) best = k;
        ++votes[static_cast<size_t>(best)];
    }
    return static_cast<int>(std::max_element(votes.begin(), votes.end()) - votes.begin());
}

// Where a world point shows in a picture of width x height taken from the view, by the engine's
// projection: the vertical field of view spans the height, pixels are square and the view's axis
// goes through the middle. depth is the distance along the axis.
struct datagen_tscreenpoint {
    float x = 0, y = 0, depth = 0;
};
inline datagen_tscreenpoint datagen_project(const datagen_tview& view, datagen_tvec3 point, float width, float height)
{
    const float yaw = static_cast<float>(view.angley) * 6.2831853f / 8192.0f;
    const datagen_tvec3 ahead = datagen_camera_direction(view.anglex, view.angley);
    const datagen_tvec3 right{-std::cos(yaw), 0, -std::sin(yaw)}, down = datagen_cross(ahead, right);
    const datagen_tvec3 d = point - view.at;
    const float depth = datagen_dot(d, ahead), scale = height / (2.0f * std::tan(view.fov * 3.14159265f / 360.0f) * depth);
    return {width / 2 + datagen_dot(d, right) * scale, height / 2 + datagen_dot(d, down) * scale, depth};
}
