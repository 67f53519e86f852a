/*
 * Builds the props out of boxes, lathes, a torus and flat faces, with one function for a kind and
 * a table that maps the kind's name to that function and its number of materials. A caller asks
 * for the number first, gathers that many material indices in order, then calls the build, because
 * the builders index the list directly. Box heights are negative since up is -y, but lathe heights
 * count upwards from the base.
 */
#include "tools/datagen/world/datagen_props.h"

#include <cmath>
#include <map>

namespace {

using tmats = std::vector<int>;

void sofa(datagen_tworldmesh& m, const tmats& k)
{
    m.box(k[0], {0, -22, 0}, {90, 10, 40});      // seat
    m.box(k[0], {0, -55, 32}, {90, 25, 10});     // back
    m.box(k[0], {-82, -38, 0}, {10, 16, 40});    // arms
    m.box(k[0], {82, -38, 0}, {10, 16, 40});
    // The legs span y -12 to 0, meeting the underside of the seat, which spans -32 to -12.
    for (float x : {-80.0f, 80.0f})
        for (float z : {-32.0f, 32.0f}) m.box(k[1], {x, -6, z}, {4, 6, 4});
}

void plant(datagen_tworldmesh& m, const tmats& k)
{
    // A radius of 0 at a repeated height closes the end with a flat disc, here at 0 and at 40.
    m.lathe(k[0], {0, 0, 0}, {0, 0, 40, 40}, {0, 16, 20, 0}, 12);
    for (int i = 0; i < 5; ++i) {
        // 1.2566 is a fifth of a turn in radians, so five leaves stand evenly on a circle of
        // radius 14; their heights run 110, 118, 126, 110, 118.
        const float a = 1.2566f * static_cast<float>(i), x = 14 * std::sin(a), z = 14 * std::cos(a);
        m.lathe(k[1], {x, 0, z}, {40, 70, 110 + 8.0f * static_cast<float>(i % 3)}, {6, 16, 0}, 7);
    }
}

void window(datagen_tworldmesh& m, const tmats& k)
{
    m.face(k[1], {{-70, -60, 2}, {70, -60, 2}, {70, -220, 2}, {-70, -220, 2}});
    m.box(k[0], {0, -56, 0}, {78, 4, 6});
    m.box(k[0], {0, -224, 0}, {78, 4, 6});
    m.box(k[0], {-74, -140, 0}, {4, 80, 6});
    m.box(k[0], {74, -140, 0}, {4, 80, 6});
    m.box(k[0], {0, -140, 0}, {3, 80, 4});
}

void lamp(datagen_tworldmesh& m, const tmats& k)
{
    m.lathe(k[0], {0, 0, 0}, {0, 0, 4, 150, 150}, {0, 18, 3, 3, 0}, 10);
    m.lathe(k[1], {0, 0, 0}, {140, 140, 185, 185}, {0, 28, 16, 0}, 12);
}

void palm(datagen_tworldmesh& m, const tmats& k)
{
    // A leaning trunk of stacked rings, then fronds drooping from its top.
    const int rings = 6;
    // Rings start 60 apart but are 62 high, so they overlap by 2, and a ring begins with the
    // radius the one below ended on. After six, the height is 360 and the lean 48, which is where
    // top lies; if the count changes, top must follow.
    for (int i = 0; i < rings; ++i) {
        const float h0 = 60.0f * static_cast<float>(i), lean = 8.0f * static_cast<float>(i);
        m.lathe(k[0], {lean, -h0, 0}, {0, 62}, {14 - 1.0f * static_cast<float>(i), 13 - 1.0f * static_cast<float>(i)}, 8);
    }
    const datagen_tvec3 top{48, -360, 0};
    for (int i = 0; i < 7; ++i) {
        const float a = 0.8976f * static_cast<float>(i), dx = std::sin(a), dz = std::cos(a);
        const datagen_tvec3 mid = top + datagen_tvec3{dx * 70, -10, dz * 70}, tip = top + datagen_tvec3{dx * 130, 50, dz * 130};
        const datagen_tvec3 side{-dz * 18, 0, dx * 18};
        // The same four corners in both orders, so the frond has a face towards either side.
        m.face(k[1], {top, mid + side, tip, mid - side});
        m.face(k[1], {top, mid - side, tip, mid + side});
    }
}

void deckchair(datagen_tworldmesh& m, const tmats& k)
{
    m.box(k[0], {-30, -20, 0}, {3, 20, 60});
    m.box(k[0], {30, -20, 0}, {3, 20, 60});
    m.face(k[1], {{-28, -35, -55}, {28, -35, -55}, {28, -30, 20}, {-28, -30, 20}});
    m.face(k[1], {{-28, -30, 20}, {28, -30, 20}, {28, -95, 55}, {-28, -95, 55}});
}

void mound(datagen_tworldmesh& m, const tmats& k)
{
    m.lathe(k[0], {0, 0, 0}, {0, 20, 45, 55}, {300, 220, 110, 0}, 16);
}

void flag(datagen_tworldmesh& m, const tmats& k)
{
    m.lathe(k[0], {0, 0, 0}, {0, 260}, {2.5f, 2.5f}, 6);
    const std::vector<datagen_tvec3> cloth = {{0, -255, 0}, {60, -240, 0}, {0, -220, 0}};
    m.face(k[1], cloth);
    m.face(k[1], {cloth[2], cloth[1], cloth[0]});
}

void tree(datagen_tworldmesh& m, const tmats& k)
{
    m.lathe(k[0], {0, 0, 0}, {0, 90}, {12, 9}, 8);
    // Underside, tip and radius. The upper cones start below the tip of the one before: 150 under
    // 220, 210 under 270.
    const float cones[3][3] = {{80, 220, 90}, {150, 270, 70}, {210, 320, 48}};
    for (const auto& c : cones) m.lathe(k[1], {0, 0, 0}, {c[0], c[0], c[1]}, {0, c[2], 0}, 10);
}

void railing(datagen_tworldmesh& m, const tmats& k)
{
    for (int i = -4; i <= 4; ++i) m.box(k[0], {50.0f * static_cast<float>(i), -50, 0}, {3, 50, 3});
    m.box(k[0], {0, -100, 0}, {205, 4, 5});
    m.box(k[0], {0, -55, 0}, {205, 2, 3});
}

void mast(datagen_tworldmesh& m, const tmats& k)
{
    m.lathe(k[0], {0, 0, 0}, {0, 700}, {14, 9}, 10);
    m.box(k[0], {0, -560, 0}, {160, 5, 5});
    m.face(k[1], {{-150, -555, 8}, {150, -555, 8}, {130, -250, 30}, {-130, -250, 30}});
    m.face(k[1], {{-130, -250, 30}, {130, -250, 30}, {150, -555, 8}, {-150, -555, 8}});
}

void lifebuoy(datagen_tworldmesh& m, const tmats& k)
{
    // Hung flat on its hook so that it reads as a ring from the raised cameras.
    m.torus(k[0], {0, -120, 0}, 30, 9, 16, 8);
    m.box(k[1], {0, -165, 0}, {3, 15, 3});
}

struct tkind {
    int materials;
    void (*build)(datagen_tworldmesh&, const tmats&);
};

const std::map<std::string, tkind> KINDS = {
    {"sofa", {2, sofa}},     {"plant", {2, plant}},   {"window", {2, window}},     {"lamp", {2, lamp}},
    {"palm", {2, palm}},     {"deckchair", {2, deckchair}}, {"mound", {1, mound}}, {"flag", {2, flag}},
    {"tree", {2, tree}},     {"railing", {1, railing}}, {"mast", {2, mast}},       {"lifebuoy", {2, lifebuoy}},
};

} // namespace

int datagen_prop_materials(const std::string& kind)
{
    auto found = KINDS.find(kind);
    return found == KINDS.end() ? 0 : found->second.materials;
}

void datagen_prop_build(datagen_tworldmesh& mesh, const std::string& kind, const std::vector<int>& materials)
{
    // at throws for an unknown kind, so callers first test datagen_prop_materials for 0.
    KINDS.at(kind).build(mesh, materials);
}
