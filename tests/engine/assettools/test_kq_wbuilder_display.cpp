// The world builder's content in the level: materials, models with their cylinders, grid and
// instance actors, their removal, and the removal of generated sectors.
#include <gtest/gtest.h>

#include "engine/editor/kq_baseed.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/assettools/kq_wbuilder_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

class KqWbuilderDisplay : public KqWbuilderTest {
protected:
    void SetUp() override
    {
        KqWbuilderTest::SetUp();
        // The editor is installed because showing and hiding the builder's content switches the
        // edit mode, which several tests read back.
        use([] { kq_baseed_install(); }, [] { kq_baseed_uninstall(); });
    }

    // The names come in the level's order, its own models before the bank's, which the checks on
    // model indexes depend on.
    std::vector<std::string> modelnames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < kq_base_getnbmodel(level); ++i) names.emplace_back(kq_base_getindexedmodel(level, i)->name);
        return names;
    }
};

TEST_F(KqWbuilderDisplay, GridSlotBecomesAnActorAtItsCell)
{
    newgrid(2, 2, 256);
    addmodel("crate");
    kq_twbuildercell& c = cell(1, 0);
    c.modelindex[0] = 0;
    c.offsetx[0] = 10, c.offsetz[0] = 20, c.angley[0] = 1024;
    c.floorlevel = 8;
    addinstance("loose", 0, 5, 6, 7);
    kq_wbuilder_installdisplay(level);
    EXPECT_EQ(kq_baseed_geteditmode(), KQ_BASEED_EDITVIEW);
    // Grid actors are inserted before the instances and share the name "wbuilder"; an instance
    // keeps its own name.
    EXPECT_EQ(actornames(), (std::vector<std::string>{"wbuilder", "loose"}));
    const kq_tactor* actor = kq_base_getindexedactor(level, 0);
    // Column 1 of 256-unit cells plus the slot's offset of 10.
    EXPECT_EQ(actor->firstposx, 266.0f);
    // Floor level 8 lifts the model by one whole cell size, and up is negative y.
    EXPECT_EQ(actor->firstposy, -256.0f);
    // Row 0 adds nothing, so the offset is all that is left in z.
    EXPECT_EQ(actor->firstposz, 20.0f);
    EXPECT_EQ(actor->firstangy, 1024);
    // An instance stands at its own position; neither cell nor floor level is added.
    EXPECT_EQ(kq_base_getindexedactor(level, 1)->firstposz, 7.0f);
    // The instance remembers its actor's place in the level, here 1, behind the grid's actor.
    EXPECT_EQ(static_cast<kq_twbuilderinstance*>(kq_xarray_getcell(ptr_twbuilder.instance, 0, 0))->actorindex, 1);
    kq_wbuilder_uninstalldisplay(level);
    EXPECT_EQ(kq_baseed_geteditmode(), KQ_BASEED_EDITOFF);
}

// The level keeps exactly its own models and actors, even when the bank changed in between.
TEST_F(KqWbuilderDisplay, UninstallLeavesTheLevelsOwnContent)
{
    addmodels({"own0", "own1"});
    addactor("hero", 1);
    newgrid(1, 1);
    addmodel("a");
    addmodel("b");
    cell(0, 0).modelindex[1] = 1;
    kq_wbuilder_installdisplay(level);
    EXPECT_EQ(modelnames(), (std::vector<std::string>{"own0", "own1", "a", "b"}));
    // The bank's models are added behind the level's two, so bank index 1 becomes level model 3,
    // while the hero keeps model 1.
    EXPECT_EQ(actormodels(), (std::vector<int>{1, 3}));
    // The bank now holds one model while the level still shows two. An uninstall that counted the
    // bank would leave one of them behind in the level.
    kq_wbuilder_removemodel(0);
    kq_wbuilder_uninstalldisplay(level);
    EXPECT_EQ(modelnames(), (std::vector<std::string>{"own0", "own1"}));
    EXPECT_EQ(actornames(), std::vector<std::string>{"hero"});
}

TEST_F(KqWbuilderDisplay, DisabledBuilderChangesNothing)
{
    newgrid(1, 1);
    addmodel("a");
    cell(0, 0).modelindex[0] = 0;
    ptr_twbuilder.flags = 0;
    // A mode that neither installing (view) nor uninstalling (off) would set, so a change made by
    // either one shows.
    kq_baseed_seteditmode(KQ_BASEED_EDITTEST);
    kq_wbuilder_installdisplay(level);
    EXPECT_EQ(kq_base_getnbmodel(level), 0);
    kq_wbuilder_uninstalldisplay(level);
    EXPECT_EQ(kq_baseed_geteditmode(), KQ_BASEED_EDITTEST);
}

// A sphere centred near y = 0 (within half the radius) gets a mirrored cylinder of one radius.
TEST_F(KqWbuilderDisplay, BankModelsGetTheirCollisionCylinders)
{
    newgrid(1, 1);
    // Measures the centre and radius of the same quad that both bank models use, so that the
    // offsets can be given in terms of its radius.
    kq_tscn3d* probe = quadscene("probe", {{"o", 0, 0, 0}});
    float x, y, z, r;
    kq_scn3d_calculatesphere(probe, &x, &y, &z, &r);
    kq_scn3d_free(probe);
    // Taking y away puts the sphere's centre exactly at -0.6 r and 0.49 r, one just outside the
    // limit of half a radius and one just inside it.
    const float offsets[] = {-0.6f * r - y, 0.49f * r - y};
    for (float offset : offsets) {
        // Adds the slot by hand because these scenes need a vertical offset. The slot is made at
        // the end of the bank, then filled.
        kq_array_insertcelldebug(&ptr_twbuilder.nbmodel, reinterpret_cast<void**>(&ptr_twbuilder.model),
                                 sizeof(kq_tscn3d*), ptr_twbuilder.nbmodel, "test", __LINE__);
        ptr_twbuilder.model[ptr_twbuilder.nbmodel - 1] = quadscene("m", {{"o", 0, 0, 0}}, offset);
    }
    kq_wbuilder_installdisplay(level);
    float height, radius;
    kq_tmodel* low = kq_base_getindexedmodel(level, 0);
    kq_model_getcolcylinder(low, &height, &radius);
    EXPECT_EQ(kq_model_getflagmirrorcolcylinder(low), 0);
    // Without the mirror the cylinder spans the whole sphere, 2 r; the mirrored one below needs
    // half that height.
    EXPECT_FLOAT_EQ(height, 2 * r);
    EXPECT_FLOAT_EQ(radius, r);
    kq_tmodel* centred = kq_base_getindexedmodel(level, 1);
    kq_model_getcolcylinder(centred, &height, &radius);
    EXPECT_NE(kq_model_getflagmirrorcolcylinder(centred), 0);
    EXPECT_FLOAT_EQ(height, r);
    kq_wbuilder_uninstalldisplay(level);
}

// Two bank pictures of one name share one world material; an empty slot gives none.
TEST_F(KqWbuilderDisplay, SameNamedPicturesShareAMaterial)
{
    newgrid(2, 1);
    addpicture("other");
    addpicture("brick");
    addpicture("brick");
    addpicture("gap");
    kq_bitmap_free(ptr_twbuilder.bitmap[3]);
    // The slot is set to null after the free, so the bank keeps its count of four with no picture
    // in the last place.
    ptr_twbuilder.bitmap[3] = nullptr;
    cell(0, 0).floortexture = 1;
    cell(1, 0).ceilingwalltexture = 2;
    cell(1, 0).floorwalltexture = 3;
    const int before = kq_world3d_getnbmaterial3d(kq_base_getworld3d(level));
    kq_wbuilder_installdisplay(level);
    // Four slots give two new materials: one for "other", one for both "brick" pictures, and none
    // for the emptied slot.
    EXPECT_EQ(kq_world3d_getnbmaterial3d(kq_base_getworld3d(level)), before + 2);
    EXPECT_EQ(cell(0, 0).floormaterial, cell(1, 0).ceilingwallmaterial);
    EXPECT_NE(cell(0, 0).floormaterial, cell(0, 0).ceilingmaterial);
    // A side that names the empty slot gets material 0.
    EXPECT_EQ(cell(1, 0).floorwallmaterial, 0);
    kq_wbuilder_uninstalldisplay(level);
}

TEST_F(KqWbuilderDisplay, UngenerateRemovesGeneratedSectors)
{
    // Two names carry the generated prefix, one of them in mixed case, and both must go.
    // "sector_other" shares just the first word and must stay.
    kq_tscn3d* built = quadscene("level", {{"sector_wbuilder_3", 0, 0, 0}, {"piece", 1, 0, 0},
                                           {"Sector_WBuilder_12", 2, 0, 0}, {"sector_other", 3, 0, 0}});
    // Links "piece" to the first sector: it has no generated name of its own, yet it must go along
    // with the sector it hangs from.
    kq_scn3d_linkobj3d(built, 1, 0);
    kq_base_insertworld3d(level, kq_world3d_build("level", built));
    newgrid(1, 1);
    kq_printed([this] { kq_wbuilder_ungenerate(level); });
    // The world is turned back into a scene to read its objects. That scene belongs to the test,
    // which copies the names before freeing it.
    kq_tscn3d* after = kq_world3d_converttoscn3d(kq_base_getworld3d(level));
    ASSERT_NE(after, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < kq_scn3d_getnbobj3d(after); ++i) names.emplace_back(kq_obj3d_getname(kq_scn3d_getindexedobj3d(after, i)));
    kq_scn3d_free(after);
    EXPECT_EQ(names, std::vector<std::string>{"sector_other"});
}

} // namespace
