// Which way a body faces: a figure modelled facing +z, at angle 0, seen by a camera at angle 0
// standing in front of it (the game's bodies face -z and its cameras turn half a turn), shows its
// right hand (red) on the left of the picture and its nose (yellow); turned half a turn it shows its
// back with the right hand on the right; mirrored by a custom matrix of negative scale (the
// workout's reflections) it shows its face the right way out with the right hand on the right.
// Golden frames of the three, and the markers' sides checked in the pictures.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/kq_math.h"
#include "tests/engine/level/kq_baserun_fixture.h"

namespace {

constexpr std::array<uint8_t, 3> red{230, 20, 20}, yellow{240, 220, 30}, blue{30, 60, 220}, legs{60, 60, 90};

class KqBaseFacing : public KqBaseRunTest {
protected:
    kq_tactor* actor = nullptr;

    // A standing figure 150 units tall, feet at the origin (up is -y), front towards +z, right hand +x.
    static kq_tscn3d* figure()
    {
        return boxscene({
            {"Torso", {120, 130, 140}, {0, -70, 0}, {25, 40, 12}},
            {"Head", {200, 170, 150}, {0, -128, 0}, {15, 15, 12}},
            {"Nose", yellow, {0, -128, 15}, {5, 5, 4}},
            {":RightHand", red, {36, -70, 0}, {8, 8, 8}},
            {":LeftHand", blue, {-36, -70, 0}, {8, 8, 8}},
            {"Legs", legs, {0, -15, 0}, {18, 15, 10}},
        });
    }

    void SetUp() override
    {
        KqBaseRunTest::SetUp();
        addlight("sun", KQ_LIGHT_FLAG_WORLD | KQ_LIGHT_FLAG_ACTOR, 0, -400, 400);
        const int model = addmodel("trainee", figure());
        const int n = placeactor("anna", model, 0, 0, 0);
        install();
        actor = &level->actor[n];
        // A camera in front of the figure on +z, at angle 0.
        kq_base_setcamerapos(level, 0, -75, 110);
        frame();
    }

    static bool near(const uint8_t* p, std::array<uint8_t, 3> rgb)
    {
        return std::abs(p[0] - rgb[0]) + std::abs(p[1] - rgb[1]) + std::abs(p[2] - rgb[2]) <= 60;
    }

    // The mean x of the pixels near that colour, -1 when none.
    static float column(const KqPicture& picture, std::array<uint8_t, 3> rgb)
    {
        float sum = 0;
        int count = 0;
        for (uint32_t y = 0; y < picture.height; ++y)
            for (uint32_t x = 0; x < picture.width; ++x)
                if (near(picture.at(x, y), rgb)) sum += float(x), ++count;
        return count > 0 ? sum / float(count) : -1.0f;
    }

    // The lowest row showing that colour: a body drawn inside out shows its far faces, which the
    // floor in front of them hides at the bottom.
    static int lowestrow(const KqPicture& picture, std::array<uint8_t, 3> rgb)
    {
        int lowest = -1;
        for (uint32_t y = 0; y < picture.height; ++y)
            for (uint32_t x = 0; x < picture.width; ++x)
                if (near(picture.at(x, y), rgb)) lowest = int(y);
        return lowest;
    }
};

TEST_F(KqBaseFacing, TheFrontTheBackAndTheMirroredBodyShowTheirMarkersOnTheirSides)
{
    const struct {
        const char* golden;
        int angle;
        bool mirrored, rightonleft, nose;
    } cases[] = {
        {"level/facing_front", 0, false, true, true},
        {"level/facing_back", 4096, false, false, false},
        {"level/facing_mirrored", 0, true, false, true},
    };
    int feet = -1;
    for (const auto& c : cases) {
        kq_actor_setang(actor, 0, c.angle, 0);
        kq_actor_deletecustommatrix(actor);
        if (c.mirrored) {
            kq_actor_insertcustommatrix(actor);
            kq_eng3d_matrixsetcell(kq_actor_getcustommatrix(actor), 0, -1.0f);
        }
        const KqPicture picture = drawnframe();
        EXPECT_TRUE(kq_matchesgolden(picture, c.golden));
        const float right = column(picture, red), left = column(picture, blue);
        ASSERT_GE(right, 0.0f) << c.golden;
        ASSERT_GE(left, 0.0f) << c.golden;
        EXPECT_EQ(right < left, c.rightonleft) << c.golden << ": right hand at " << right << ", left at " << left;
        EXPECT_EQ(column(picture, yellow) >= 0.0f, c.nose) << c.golden;
        if (feet < 0) feet = lowestrow(picture, legs);
        EXPECT_EQ(lowestrow(picture, legs), feet) << c.golden << ": the legs reach the floor, outside out";
    }
}

} // namespace
