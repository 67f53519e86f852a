// The bodies: the staged model files loaded as the game loads them, their levels, names and rig
// against each other, the faces' winding and normals, the floor and the heights, animation shared
// between two bodies of a sex, the dumbbell in the hand, a kit change on a rendered trainee, the
// contact sheets against goldens, and the validator's view of the entities' models.
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_math.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_eng3dgolden.h"
#include "tests/support/kq_golden.h"
#include "tools/datagen/body/datagen_bodies.h"
#include "tools/datagen/body/datagen_recipe.h"
#include "tools/datagen/body/datagen_bodysheet.h"
#include "tools/datagen/pack/datagen_pack.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/kq_hostfile.h"

namespace {

// Finest level first. The load test accepts a tenth either way, so 2400 admits 2160 to 2640
// triangles and 600 admits 540 to 660.
const int TRIANGLETARGET[DATAGEN_NBLOD] = {2400, 1200, 600};

// Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. After
// a failed read the caller goes on with whatever art holds, so callers that index into it check
// its size first.
datagen_tbodyart realbodyart()
{
    datagen_tbodyart art;
    std::string error;
    EXPECT_TRUE(datagen_bodies_read(KQ_DATA_DIR, art, error)) << error;
    return art;
}

// Reads from the build's stage directory, so the models must have been staged before these tests
// run.
std::string stagedmodel(const std::string& name)
{
    std::string bytes;
    EXPECT_TRUE(kq_hostfile_read(KQ_DATA_OUT "/stage/" + datagen_bodies_modelmember(name), bytes)) << name;
    return bytes;
}

int triangles(kq_tscn3d* scene)
{
    int count = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) count += kq_obj3d_getnbtriangle(&scene->obj3d[i]);
    return count;
}

// Keeps the scene's own order, so comparing two of these lists checks the order of the objects as
// well as their names.
std::vector<std::string> objectnames(const kq_tscn3d* scene)
{
    std::vector<std::string> names;
    for (int i = 0; i < scene->nbobj3d; ++i) names.emplace_back(scene->obj3d[i].name);
    return names;
}

datagen_tvec3 corner(kq_tobj3d* o, int face, int k)
{
    datagen_tvec3 p;
    kq_obj3d_getpointface(o, face, k, &p.x, &p.y, &p.z);
    return p;
}

// The real file reads; each broken line is refused with its line and reason.
TEST(DatagenBodyArt, TheSourceReadsAndBrokenLinesAreRefused)
{
    const datagen_tbodyart art = realbodyart();
    ASSERT_EQ(art.looks.size(), 7u);
    EXPECT_EQ(art.looks[0].stem, "Coach");
    EXPECT_EQ(art.looks[0].kit, -1) << "the coach wears her own colours";
    EXPECT_EQ(art.looks[1].clothes, "Female_Clothes01");
    EXPECT_TRUE(art.looks[0].hair->ponytail);
    // Kit lines for both sexes in order, 0 to 6 each, which is the full set the reader insists on.
    // The broken cases below reuse them so that only the one intended fault is present.
    std::string kits;
    for (const char* sex : {"female", "male"})
        for (int k = 0; k < DATAGEN_NBKIT; ++k) kits += std::string("kit ") + sex + " " + std::to_string(k) + " top=white bottom=blue accent=green\n";
    // Has no newline, so that a case can append a key to it. The cases also cut it at " names=", "
    // kit=" and "legs=", so the order of these keys matters: cutting at " kit=" drops the names
    // too, and that case puts both back.
    const std::string look = "look A female bob skin=white hair=blue eyes=blue lips=blue shoes=white skinpicture=S hairpicture=H "
                             "shoespicture=F clothes=C sleeve=0 legs=0.5 kit=1 names=A,A_Mirror";
    const std::string dumbbell = "dumbbell bar=white plate=green names=D\n";
    datagen_tbodyart read;
    std::string error;
    ASSERT_TRUE(datagen_bodyart_read(look + "\n" + kits + dumbbell, read, error)) << error;
    EXPECT_EQ(read.looks[0].names, (std::vector<std::string>{"A", "A_Mirror"}));
    // 0.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(read.looks[0].garment.legs, 0.5f);
    // Messages about a line carry its number; those about the text as a whole, such as missing
    // kits, do not. Two cases use legs=2 for different reasons: appended, it repeats the legs=0.5
    // already there and is refused as not new; put in place of legs=0.5, it reaches the range
    // check.
    const struct {
        std::string text, error;
    } broken[] = {
        {look + " extra=1\n" + kits + dumbbell, "line 1: unknown key extra"},
        {"look A female mohawk\n" + kits + dumbbell, "line 1: unknown hair style mohawk"},
        {"look A other bob\n" + kits + dumbbell, "line 1: look <stem> <female|male> <hairstyle> key=value..."},
        {look.substr(0, look.find(" names=")) + "\n" + kits + dumbbell, "line 1: names is missing"},
        {look.substr(0, look.find(" kit=")) + " kit=7 names=A\n" + kits + dumbbell, "line 1: kit must be 0..6"},
        {look + " legs=2\n" + kits + dumbbell, "line 1: \"legs=2\" is not a new key=value"},
        {look.substr(0, look.find("legs=")) + "legs=2" + look.substr(look.find(" kit=")) + "\n" + kits + dumbbell, "line 1: legs must lie in 0..1"},
        {look + "\nkit female 1 top=white bottom=blue accent=green\n" + dumbbell, "line 2: kits of a sex come in order from 0"},
        {look + "\n" + dumbbell, "each sex needs kits 0..6"},
        {look + "\n" + kits, "no look, or no dumbbell"},
        {"hat A\n", "line 1: unknown record hat"},
    };
    for (const auto& c : broken) {
        // Cleared for each case, so a message left by the previous one cannot satisfy the
        // comparison.
        error.clear();
        EXPECT_FALSE(datagen_bodyart_read(c.text, read, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// Gives each test an empty level to load models into. The models stay in that level after load
// returns, which lets a test fetch them again by name, and they are there until the level is
// freed.
class DatagenBodiesTest : public KqEng3dGoldenTest {
protected:
    kq_tbase* level = nullptr;
    // gtest builds a new fixture object for each test, so the art is read afresh each time, before
    // SetUp runs.
    datagen_tbodyart art = realbodyart();

    void SetUp() override
    {
        KqEng3dGoldenTest::SetUp();
        usetexturelimit();
        // Each call pairs a step with the one that undoes it. The file layer comes first because
        // loading a model into the level goes through it.
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
        use([this] { level = kq_base_new(); }, [this] { kq_base_free(level); });
    }

    // The model file as the game reads it: installed as a memory file, loaded into the level.
    kq_tmodel* load(const std::string& name)
    {
        const std::string bytes = stagedmodel(name), member = datagen_bodies_modelmember(name);
        kq_filememory_directinstall(member.c_str(), bytes.data(), static_cast<int>(bytes.size()));
        kq_tmodel* model = kq_model_load(level, member.c_str());
        // The memory file is needed only while the model loads. Removing it at once means the next
        // load of the same name installs its own bytes.
        kq_filememory_uninstall(member.c_str());
        return model;
    }

    const datagen_tlook& look(const std::string& stem) const
    {
        return *std::find_if(art.looks.begin(), art.looks.end(), [&](const datagen_tlook& l) { return l.stem == stem; });
    }

    // Level 0 is the most detailed. The tests check the result for null where a missing level is
    // what they are looking for.
    static kq_tscn3d* scene(kq_tmodel* model, int lod) { return kq_skin_getscn3d(kq_model_getskin(model), lod); }
};

TEST_F(DatagenBodiesTest, EveryModelLoadsWithThreeLevelsOfTheSameNamedObjects)
{
    // A body must hold every segment, in the order of this table, at all levels; a dumbbell holds
    // a single object.
    const std::vector<std::string> segments(DATAGEN_SEGMENTNAMES.begin(), DATAGEN_SEGMENTNAMES.end());
    std::vector<std::pair<std::string, std::vector<std::string>>> models;
    for (const datagen_tlook& l : art.looks)
        for (const std::string& name : l.names) models.push_back({name, segments});
    for (const std::string& name : art.dumbbellnames) models.push_back({name, {DATAGEN_DUMBBELLOBJECT}});
    // Every name of every look plus the dumbbells' names. This changes whenever a name is added to
    // or dropped from the source file.
    ASSERT_EQ(models.size(), 16u);
    for (const auto& [name, objects] : models) {
        kq_tmodel* model = load(name);
        ASSERT_NE(model, nullptr) << name;
        // The name stored inside the file must equal the one it is staged under; the validator
        // holds the entities' models to the same rule.
        EXPECT_STREQ(kq_model_getname(model), name.c_str());
        for (int lod = 0; lod < DATAGEN_NBLOD; ++lod) {
            ASSERT_NE(scene(model, lod), nullptr) << name << " level " << lod;
            EXPECT_EQ(objectnames(scene(model, lod)), objects) << name << " level " << lod;
            // One object means a dumbbell, for which the triangle targets are not meant.
            if (objects.size() == 1) continue;
            const int count = triangles(scene(model, lod));
            EXPECT_NEAR(count, TRIANGLETARGET[lod], TRIANGLETARGET[lod] / 10) << name << " level " << lod;
        }
    }
}

TEST_F(DatagenBodiesTest, TheBodiesOfASexShareOneRig)
{
    // The first body met of each sex, the reference for the later ones. The scenes stay usable
    // through the loop because their models remain in the level.
    std::map<datagen_tsex, kq_tscn3d*> first;
    for (const datagen_tlook& l : art.looks) {
        kq_tscn3d* body = scene(load(l.names[0]), 0);
        ASSERT_NE(body, nullptr) << l.stem;
        const datagen_trig rig = datagen_rig_make(l.sex);
        // The coach has no animation of her own; the trainees have their idle.
        const int keys = l.kit >= 0 ? static_cast<int>(datagen_recipe_sample(datagen_recipe_standwait(), rig).size()) : 0;
        for (int s = 0; s < DATAGEN_NBSEGMENT; ++s) {
            kq_tobj3d* o = kq_scn3d_getnamedobj3d(body, DATAGEN_SEGMENTNAMES[s]);
            ASSERT_NE(o, nullptr) << l.stem << " " << DATAGEN_SEGMENTNAMES[s];
            // Positions are compared exactly, without a tolerance, so the model file has to carry
            // the rig's pivots without rounding them.
            EXPECT_EQ(o->posx, rig.pivot[s].x) << l.stem << " " << o->name;
            EXPECT_EQ(o->posy, rig.pivot[s].y) << l.stem << " " << o->name;
            EXPECT_EQ(o->posz, rig.pivot[s].z) << l.stem << " " << o->name;
            EXPECT_EQ(o->nbquatern, keys) << "the rest pose is the pivots: " << l.stem << " " << o->name;
            EXPECT_EQ(o->parent, -1) << "keys are absolute: " << l.stem << " " << o->name;
        }
        // emplace leaves an existing entry alone and returns it, so from the second body of a sex
        // onwards added is false and earlier is the first body.
        auto [earlier, added] = first.emplace(l.sex, body);
        if (!added) {
            EXPECT_EQ(objectnames(body), objectnames(earlier->second)) << l.stem;
        }
    }
    // Fails if the art no longer has looks of both sexes, in which case the comparison above would
    // have covered less than it seems to.
    EXPECT_EQ(first.size(), 2u);
    const datagen_trig female = datagen_rig_make(DATAGEN_FEMALE), male = datagen_rig_make(DATAGEN_MALE);
    EXPECT_LT(female.pivot[DATAGEN_LEFTUPPERARM].x, male.pivot[DATAGEN_LEFTUPPERARM].x) << "her shoulders are narrower";
    EXPECT_GT(female.pivot[DATAGEN_LEFTHAND].x, 0.0f) << "the left side is +x";
}

// Per object, its shapes are the sets of faces joined by shared points; every face turns away from
// its shape's middle, its winding (the engine's culling order) agrees with its vertex normals.
TEST_F(DatagenBodiesTest, FacesTurnOutwardAndBodiesStandOnTheFloorAtTheirHeight)
{
    for (const datagen_tlook& l : art.looks) {
        kq_tmodel* model = load(l.names[0]);
        const float height = datagen_rig_proportions(l.sex).height;
        for (int lod = 0; lod < DATAGEN_NBLOD; ++lod) {
            kq_tscn3d* s = scene(model, lod);
            // Index of the hair's material, used below to keep hair out of the height: it may rise
            // above the top of the head.
            const int hair = kq_scn3d_getmaterial3dindex(s, kq_scn3d_getnamedmaterial3d(s, l.hairpicture.c_str()));
            // Up is -y, so the lowest point has the largest y and the top has the smallest. Both
            // start far beyond any body at the opposite end, so the first corner replaces them.
            float lowest = -1e9f, top = 1e9f;
            int wrong = 0;
            for (int i = 0; i < s->nbobj3d; ++i) {
                kq_tobj3d* o = &s->obj3d[i];
                // A union-find forest over the object's points: group[p] is the parent of p, and a
                // point that is its own parent stands for its whole shape.
                std::vector<int> group(static_cast<size_t>(o->nbpoint));
                std::iota(group.begin(), group.end(), 0);
                // Follows parents up to the representative point, shortening the path on the way
                // so that later lookups take fewer steps.
                auto root = [&](int p) {
                    while (group[p] != p) p = group[p] = group[group[p]];
                    return p;
                };
                // Joins corners 1 and 2 of each face to corner 0. With faces (0,1,2) and (2,3,4),
                // the first puts 1 and 2 under 0; the second finds 2 under 0 and adds 3 and 4, so
                // all five points form one shape.
                for (int f = 0; f < o->nbface; ++f)
                    for (int k = 1; k < 3; ++k) group[root(kq_obj3d_getpointfaceindex(o, f, k))] = root(kq_obj3d_getpointfaceindex(o, f, 0));
                // Sum and number of the points of each shape, keyed by its representative. Their
                // quotient is the shape's middle, taken as the plain average of its points.
                std::map<int, std::pair<datagen_tvec3, int>> middles;
                for (int p = 0; p < o->nbpoint; ++p) {
                    auto& [sum, count] = middles[root(p)];
                    sum = sum + datagen_tvec3{o->pointsrc[p].x, o->pointsrc[p].y, o->pointsrc[p].z};
                    ++count;
                }
                for (int f = 0; f < o->nbface; ++f) {
                    const datagen_tvec3 a = corner(o, f, 0), b = corner(o, f, 1), c = corner(o, f, 2);
                    // The cross product of two successive edges gives the side the winding faces.
                    // For a=(0,0,0), b=(1,0,0), c=(0,1,0) the edges are (1,0,0) and (-1,1,0) and
                    // the result is (0,0,1). Reversing the corners would flip its sign.
                    const datagen_tvec3 winding = datagen_cross(b - a, c - b), centre = (a + b + c) * (1.0f / 3);
                    const auto& [sum, count] = middles[root(kq_obj3d_getpointfaceindex(o, f, 0))];
                    // pointsrc is relative to the object while the corners include its position,
                    // so the position is added before the two are compared.
                    const datagen_tvec3 middle = sum * (1.0f / static_cast<float>(count)) + datagen_tvec3{o->posx, o->posy, o->posz};
                    datagen_tvec3 normal;
                    kq_obj3d_getnormalface(o, f, &normal.x, &normal.y, &normal.z);
                    // Zero counts as wrong too, so a face collapsed to a line or a point is
                    // caught. The first half relies on each shape bulging around its middle; a
                    // deeply hollow shape would fail it even with correct winding.
                    if (datagen_dot(winding, centre - middle) <= 0 || datagen_dot(winding, normal) <= 0) ++wrong;
                    for (const datagen_tvec3& p : {a, b, c}) {
                        lowest = std::max(lowest, p.y);
                        if (kq_obj3d_getfacematerial(o, f, 0) != hair) top = std::min(top, p.y);
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << l.stem << " level " << lod;
            EXPECT_NEAR(lowest, 0.0f, 0.5f) << l.stem << " level " << lod << ": the soles on the floor (up is -y)";
            // Only the full-detail level is held to the height. For a height of 168 the top must
            // lie between y = -169 and y = -167.
            if (lod == 0) {
                EXPECT_NEAR(-top, height, 1.0f) << l.stem;
            }
        }
    }
}

// The trainees start with their idle as animation 0; the menu's clone from the European woman
// replaces the others' animations with hers, keys shared.
TEST_F(DatagenBodiesTest, ACloneAnimatesBothBodiesAlike)
{
    for (const datagen_tlook& l : art.looks)
        if (l.kit >= 0) {
            kq_tmodel* trainee = load(l.names[0]);
            ASSERT_NE(trainee, nullptr) << l.stem;
            ASSERT_EQ(kq_skin_getnbanim(kq_model_getskin(trainee)), 1) << l.stem;
            EXPECT_STREQ(kq_skin_getanimname(kq_model_getskin(trainee), 0), DATAGEN_STANDWAIT) << l.stem;
        }
    // Fetched from the level the loop above filled, so no second copy is loaded.
    kq_tmodel* european = kq_base_getnamedmodel(level, "TraineeEuropeanWoman");
    kq_tmodel* asian = kq_base_getnamedmodel(level, "TraineeAsianWoman");
    // Number of keys before anything is added. The new animation's two keys come after these,
    // which is why the totals below are idle + 2.
    const int idle = kq_scn3d_getnamedobj3d(scene(european, 0), ":Hips")->nbquatern;
    // Two keys per segment: the pivot, then the pivot moved and turned.
    kq_tscn3d* animation = kq_scn3d_new();
    const datagen_trig rig = datagen_rig_make(DATAGEN_FEMALE);
    for (int s = 0; s < DATAGEN_NBSEGMENT; ++s) {
        kq_scn3d_insertobj3d(animation, DATAGEN_SEGMENTNAMES[s], 0, 0, 0);
        for (int k = 0; k < 2; ++k) {
            // Key 0 is the bare pivot. Key 1 moves by 5 in x and by the segment's own index in z,
            // so segment 3 shifts by (5, 0, -3). As the offset differs per segment, keys cloned
            // onto the wrong segment would show.
            const kq_teng3dquatern key{rig.pivot[s].x + 5.0f * k, rig.pivot[s].y, rig.pivot[s].z - s * k, 0, 0.3f * k, 0, 1};
            kq_obj3d_insertquaternanim(&animation->obj3d[s], k, &key);
        }
    }
    kq_scn3d_updatenbmaxanim(animation);
    kq_model_insertanim(european, animation, "Female_Stand_Wait");
    kq_model_cloneanim(european, asian);
    // Two, not three: the clone drops the idle the Asian woman was loaded with and brings over
    // both of the European woman's animations.
    ASSERT_EQ(kq_skin_getnbanim(kq_model_getskin(asian)), 2);
    EXPECT_STREQ(kq_skin_getanimname(kq_model_getskin(asian), 0), DATAGEN_STANDWAIT);
    EXPECT_STREQ(kq_skin_getanimname(kq_model_getskin(asian), 1), "Female_Stand_Wait");
    kq_tscn3d* from = scene(european, 0);
    kq_tscn3d* to = scene(asian, 0);
    for (const char* name : DATAGEN_SEGMENTNAMES) {
        kq_tobj3d* a = kq_scn3d_getnamedobj3d(from, name);
        kq_tobj3d* b = kq_scn3d_getnamedobj3d(to, name);
        ASSERT_EQ(a->nbquatern, idle + 2) << name;
        ASSERT_EQ(b->nbquatern, idle + 2) << name;
        for (int k = 0; k < idle + 2; ++k) {
            kq_teng3dquatern ka{}, kb{};
            kq_obj3d_getindexedquaternanim(a, k, &ka);
            kq_obj3d_getindexedquaternanim(b, k, &kb);
            // All seven numbers of a key are compared at once and exactly, since a clone has no
            // reason to alter them; on failure gtest prints both lists.
            EXPECT_EQ(std::vector<float>({ka.px, ka.py, ka.pz, ka.qx, ka.qy, ka.qz, ka.qw}),
                      std::vector<float>({kb.px, kb.py, kb.pz, kb.qx, kb.qy, kb.qz, kb.qw}))
                << name << " key " << k;
        }
    }
}

TEST_F(DatagenBodiesTest, TheDumbbellsGripSitsInsideTheClosedHand)
{
    kq_tobj3d* bell = &scene(load("Haltere"), 0)->obj3d[0];
    // Filled as least and greatest x, then y, then z.
    float box[6];
    kq_obj3d_calculatebox(bell, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    // Least and greatest add up to zero only when the box is centred on the origin along that
    // axis: -4 and 4 pass, -4 and 5 do not.
    EXPECT_NEAR(box[0] + box[1], 0.0f, 0.01f);
    EXPECT_NEAR(box[2] + box[3], 0.0f, 0.01f);
    EXPECT_NEAR(box[4] + box[5], 0.0f, 0.01f) << "the grip is the origin";
    // The bar runs along z, so the dumbbell's extent there is the bar's full length.
    EXPECT_NEAR(box[5] - box[4], DATAGEN_BARLENGTH, 0.01f);
    kq_tmodel* coach = load("Coach");
    for (const char* hand : {":LeftHand", ":RightHand"}) {
        kq_tobj3d* o = kq_scn3d_getnamedobj3d(scene(coach, 0), hand);
        ASSERT_NE(o, nullptr);
        float fist[6];
        kq_obj3d_calculatebox(o, &fist[0], &fist[1], &fist[2], &fist[3], &fist[4], &fist[5]);
        // The bar (radius 1.3 along z through the pivot) passes through the fist, between the plates.
        EXPECT_LT(fist[0] + 2.0f, o->posx) << hand;
        // The fist must reach at least 2 units past the pivot on both sides in x and in y, which
        // leaves some of the hand around a bar of radius 1.3.
        EXPECT_GT(fist[1] - 2.0f, o->posx) << hand;
        EXPECT_LT(fist[2] + 2.0f, o->posy) << hand;
        EXPECT_GT(fist[3] - 2.0f, o->posy) << hand;
        // Along the bar the limit works the other way: the fist must end within 6 units of the
        // pivot on either side, so that the plates do not cut into it.
        EXPECT_LT(fist[5] - o->posz, 6.0f) << hand;
        EXPECT_GT(fist[4] - o->posz, -6.0f) << hand;
    }
}

// Draws a body's sheet: front and side, levels 0 and 1, with the dumbbells at the rest grips of
// its hands when given.
class DatagenBodySheetTest : public DatagenBodiesTest {
protected:
    // Size of one view. A sheet is four cells side by side, 640 by 224 pixels.
    static constexpr int CELLX = 160, CELLY = 224;

    // Whoever calls this has to uninstall the scenes again once the picture has been read.
    static void lightandinstall(const std::vector<kq_tscn3d*>& scenes)
    {
        for (kq_tscn3d* s : scenes) {
            datagen_bodysheet_light(s);
            kq_scn3d_install(s);
        }
    }

    KqPicture sheet(const std::string& name, float height, bool dumbbells)
    {
        kq_tmodel* body = load(name);
        std::vector<kq_tscn3d*> extras;
        if (dumbbells) {
            const char* hands[] = {":LeftHand", ":RightHand"};
            for (int h = 0; h < 2; ++h) {
                kq_tmodel* bell = load(art.dumbbellnames[h]);
                // Looked up again after the dumbbell's load instead of being carried across it, so
                // nothing here depends on the level keeping its models in place as it grows.
                body = kq_base_getnamedmodel(level, name.c_str());
                kq_tobj3d* grip = kq_scn3d_getnamedobj3d(scene(body, 0), hands[h]);
                kq_tobj3d* bar = &scene(bell, 0)->obj3d[0];
                // The dumbbell's origin is the middle of its grip, so giving it the hand's pivot
                // as its position puts the bar in the fist.
                bar->posx = grip->posx, bar->posy = grip->posy, bar->posz = grip->posz;
                extras.push_back(scene(bell, 0));
            }
        }
        std::vector<kq_tscn3d*> all = {scene(body, 0), scene(body, 1)};
        // The sheets show the rest pose, not a trainee's idle.
        for (kq_tscn3d* s : {all[0], all[1]}) kq_scn3d_freeanim(s);
        // The dumbbells are lit, installed and later uninstalled along with the body's two levels,
        // and drawn with each of them.
        all.insert(all.end(), extras.begin(), extras.end());
        lightandinstall(all);
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
        // Cells run from left to right: level 0 front at x = 0, level 0 side at 160, level 1 front
        // at 320 and level 1 side at 480.
        int cell = 0;
        for (int lod = 0; lod < 2; ++lod)
            for (datagen_tsheetview view : {DATAGEN_FRONT, DATAGEN_SIDE})
                datagen_bodysheet_draw(scene(body, lod), height, view, {CELLX * cell++, 0, CELLX, CELLY}, extras.data(), static_cast<int>(extras.size()));
        // The picture is copied out of the frame buffer before the scenes are uninstalled.
        const KqPicture picture = kq_efbpicture(0, 0, 4 * CELLX, CELLY);
        for (kq_tscn3d* s : all) kq_scn3d_uninstall(s);
        return picture;
    }
};

TEST_F(DatagenBodySheetTest, TheContactSheetsMatchTheirGoldens)
{
    // Every sheet goes to the build tree for a look; the coach's and the European man's are goldens.
    std::filesystem::create_directories(KQ_DATA_OUT "/contact");
    for (const datagen_tlook& l : art.looks) {
        const KqPicture picture = sheet(l.names[0], datagen_rig_proportions(l.sex).height, l.stem == "Coach");
        // Written before the comparison, so the sheet is there to look at when the golden does not
        // match.
        EXPECT_TRUE(kq_writepng(KQ_DATA_OUT "/contact/body_" + l.stem + ".png", picture));
        if (l.stem == "Coach" || l.stem == "Male_European") {
            EXPECT_TRUE(kq_matchesgolden(picture, "datagen/body_" + l.stem)) << l.stem;
        }
    }
}

// The clothes pixels are those a magenta clothes picture changes; kit 3 may change only those.
TEST_F(DatagenBodySheetTest, AKitPictureChangesOnlyTheClothes)
{
    // Puts every kit picture in place as a memory file, so that the bitmap loads below find them
    // by member name. The last loop of the test removes them.
    for (datagen_tsex sex : {DATAGEN_FEMALE, DATAGEN_MALE})
        for (int k = 0; k < DATAGEN_NBKIT; ++k) {
            const std::string member = datagen_bodyart_kitmember(sex, k);
            std::string bytes;
            ASSERT_TRUE(kq_hostfile_read(KQ_DATA_OUT "/stage/" + member, bytes)) << member;
            kq_filememory_directinstall(member.c_str(), bytes.data(), static_cast<int>(bytes.size()));
        }
    kq_tscn3d* body = scene(load("TraineeEuropeanWoman"), 0);
    lightandinstall({body});
    kq_tmaterial3d* clothes = kq_scn3d_getnamedmaterial3d(body, "Female_Clothes01");
    ASSERT_NE(clothes, nullptr);
    // Renders one front view, first dressing the body in kit if one is given, and frees that
    // bitmap. Null leaves the material as it was. A kit 3 that failed to load would therefore draw
    // an unchanged frame, and the check on the number of changed pixels would fail.
    auto frame = [&](kq_tbitmap* kit) {
        if (kit != nullptr) {
            kq_bitmap_converttoargb16(kit);
            kq_eng3d_updatematerial(clothes, kit, kq_bitmap_getsizex(kit), kq_bitmap_getsizey(kit));
            kq_bitmap_free(kit);
        }
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
        datagen_bodysheet_draw(body, 168, DATAGEN_FRONT, {0, 0, CELLX, CELLY});
        return kq_efbpicture(0, 0, CELLX, CELLY);
    };
    const KqPicture before = frame(nullptr);
    const KqPicture kit3 = frame(kq_bitmap_load("bitmaps/Female_Clothes03.qlx"));
    // A single flat colour is enough, as only where it shows matters. 8 by 8 pixels at 24 bits are
    // 64 groups of three bytes, and magenta reads the same in RGB and BGR order.
    kq_tbitmap* magenta = kq_bitmap_create("magenta", 8, 8, 24);
    for (int p = 0; p < 64; ++p) std::copy_n(std::array<uint8_t, 3>{255, 0, 255}.data(), 3, kq_bitmap_getpicture(magenta) + 3 * p);
    const KqPicture marked = frame(magenta);
    kq_scn3d_uninstall(body);
    int changed = 0, outside = 0, clothespixels = 0;
    // The magenta frame serves as a mask: a pixel is cloth if it differs there from the first
    // frame. A pixel that kit 3 changes outside that mask means the picture reached skin, hair or
    // background. Only the three colour bytes are compared.
    for (uint32_t y = 0; y < CELLY; ++y)
        for (uint32_t x = 0; x < CELLX; ++x) {
            const bool cloth = !std::equal(before.at(x, y), before.at(x, y) + 3, marked.at(x, y));
            const bool change = !std::equal(before.at(x, y), before.at(x, y) + 3, kit3.at(x, y));
            clothespixels += cloth, changed += change, outside += change && !cloth;
        }
    EXPECT_GT(clothespixels, 300) << "the top and the shorts show";
    // Half is enough because the kit may match the old colours in places: with 1000 clothes
    // pixels, at least 501 must change.
    EXPECT_GT(changed, clothespixels / 2) << "kit 3 dresses her";
    EXPECT_EQ(outside, 0);
    // Every kit must load as a bitmap, not just the one drawn above; each memory file is removed
    // only after its picture has been tried.
    for (datagen_tsex sex : {DATAGEN_FEMALE, DATAGEN_MALE})
        for (int k = 0; k < DATAGEN_NBKIT; ++k) {
            const std::string member = datagen_bodyart_kitmember(sex, k);
            kq_tbitmap* kit = kq_bitmap_load(member.c_str());
            EXPECT_NE(kit, nullptr) << member;
            kq_bitmap_free(kit);
            kq_filememory_uninstall(member.c_str());
        }
}

// The validator on the real pack, then with a model file standing in for another (memory files
// come before the pack) and with a damaged one.
TEST_F(DatagenBodiesTest, TheValidatorFindsEachEntitysModelByItsName)
{
    kq_filevirtual_install();
    std::string error;
    kq_tfilevirtual* mounted = datagen_validate_mount(KQ_DATA_OUT "/Pelvora.dat", error);
    ASSERT_NE(mounted, nullptr) << error;
    datagen_tvalidation validation;
    validation.data = KQ_DATA_DIR;
    std::vector<std::string> errors;
    datagen_bodies_validate(validation, errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    // A sound model under the wrong name: the mirror's bytes are served as the coach's file, so it
    // loads but reports Coach_Mirror.
    const std::string mirror = stagedmodel("Coach_Mirror"), member = datagen_bodies_modelmember("Coach");
    // Only the first 40 bytes, so that the file is found but cannot be loaded.
    const std::string damaged = mirror.substr(0, 40);
    kq_filememory_directinstall(member.c_str(), mirror.data(), static_cast<int>(mirror.size()));
    // The validator appends to errors, which is not cleared between runs: none from the pack,
    // three from the misnamed model and three from the damaged one make the six below.
    datagen_bodies_validate(validation, errors);
    kq_filememory_uninstall(member.c_str());
    kq_filememory_directinstall(member.c_str(), damaged.data(), static_cast<int>(damaged.size()));
    datagen_bodies_validate(validation, errors);
    kq_filememory_uninstall(member.c_str());
    // Taken down in the reverse order of setup: the mounted pack, then the memory file under the
    // pack's name, then the virtual file layer.
    kq_filevirtual_delete(mounted);
    kq_filememory_uninstall(DATAGEN_PACK_NAME);
    kq_filevirtual_uninstall();
    // Three entities name the coach's file: the menu's, the encyclopedia's and the workout's.
    ASSERT_EQ(errors.size(), 6u);
    // Indices 0 to 2 come from the misnamed model and 3 to 5 from the damaged one, so 0 and 3 are
    // the same entity in the two runs.
    EXPECT_EQ(errors[0], "config/Menu/Coach.cfg: models/Coach_wii.mdl holds the model Coach_Mirror, not Coach");
    EXPECT_EQ(errors[3], "config/Menu/Coach.cfg: models/Coach_wii.mdl does not load");
}

} // namespace
