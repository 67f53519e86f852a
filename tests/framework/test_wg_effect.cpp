/*
 * Checks how WGEffectManager reads particle descriptions, turns them into bursts of particles and
 * runs effect objects. Tests write effect files to the fixture's disc, have LoadNewParticle or
 * LoadParticlesFromFile read them, and compare the resulting Particle fields. For emission,
 * addemitter puts a SpawningParticle on the manager's list, Update advances it, and the shared
 * parameter block shows what the last burst used. Files have to be written before their first
 * load, since a description is kept under its name and not read again.
 */
#include "framework/wg_effectmanager.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_field.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_particle.h"
#include "engine/render/kq_rendermode.h"
#include "tests/framework/kq_entity_fixture.h"

namespace {

using EffectKeys = std::vector<std::pair<const char*, const char*>>;

// An effect file as the field writer makes it.
std::string effect_filebytes(const EffectKeys& keys)
{
    kq_tfield* field = kq_field_new();
    for (const auto& [key, value] : keys) kq_field_insertkey(field, key, value, "");
    // The field is saved to a file held in memory under a fixed name. Its bytes are copied out
    // before the file is uninstalled, which leaves the name free for the next call.
    kq_filememory_directcreate("fx.fld");
    kq_field_save(field, "fx.fld");
    std::string bytes = kq_memoryfilebytes("fx.fld");
    kq_filememory_uninstall("fx.fld");
    kq_field_free(field);
    return bytes;
}

class EffectTest : public KqEntityTest {
protected:
    WGEffectManager* effects = nullptr;

    void SetUp() override
    {
        KqEntityTest::SetUp();
        game->Install();
        // Fetched after Install, so the tests work with the manager as the installed game left it.
        effects = WGEffectManager::getsingleton();
    }

    void writeeffect(const std::string& name, const EffectKeys& keys) const
    {
        disc.write("Fx/" + name + ".fld", effect_filebytes(keys));
    }

    // An emitter added to the manager's list, as only a caller of the manager adds one.
    SpawningParticle* addemitter(Particle* d, float life, int endless, kq_vector3d at, kq_vector3d* follow = nullptr)
    {
        auto* emitter = new SpawningParticle();
        emitter->pParticle = d;
        emitter->fLife = life;
        emitter->bEndless = endless;
        // Holds the caller's pointer, so the followed vector has to outlive the emitter's time on
        // the list.
        emitter->pFollow = follow;
        emitter->vPosition = at;
        // Nothing here deletes the emitter. Update takes it off the list once its life is over,
        // and FlushSpawnParticles clears the list at once.
        effects->m_pSpawningParticles->append(emitter);
        return emitter;
    }

    // In the emitter test this count adds up over the bursts, since nothing there retires a
    // particle.
    int particles() const { return kq_xarray_getnbcell(kq_particle_getxarray(game->m_pBase)); }
};

TEST_F(EffectTest, DescriptionsReadEveryKeyOfTheEffectFile)
{
    writeeffect("Spark", {{"emiterperiod", "100"}, {"emiterpause", "7"}, {"collision", "2"}, {"gravity", "3"},
                          {"randomscale", "1"}, {"lockangz", "-1"}, {"maxspeed", "0.5"}, {"material", "Spark"},
                          {"render", "add"}, {"sizemap", "64"}, {"size", "12"}, {"rotation", "1,2,3"},
                          {"emiterlife", "1000"}, {"emitersize", "4,5,6"}, {"vector", "0,-2,0"},
                          {"globalcolor", "9,10,20,30"}, {"startcolortime", "50,60"}, {"startcolor", "255,1,2,3"},
                          {"endcolor", "0,4,5,6"}, {"startscale", "100"}, {"endscale", "200"},
                          {"gravityspeed", "3.5"}, {"gravityfactor", "500"}, {"gravityground", "1,2,-40"},
                          {"nbparticle", "2"}});
    const Particle* d = effects->LoadNewParticle("Spark");
    EXPECT_STREQ(d->sName.buffer, "Spark");
    EXPECT_EQ(d->fEmiterPeriod, 100.0f);
    EXPECT_EQ(d->fEmiterPause, 7.0f);
    // The flag keys are not read alike: gravity 3 and lockangz -1 set their flags, while collision
    // sets its flag for 1 but not for 2, -1 or 0.
    EXPECT_EQ(d->iFlags, WGPARTICLE_GRAVITY | WGPARTICLE_RANDOMSCALE | WGPARTICLE_LOCKANGZ) << "collision 2 is clear";
    EXPECT_EQ(d->iLifeCount, 5000) << "no lifecount";
    EXPECT_EQ(d->fMaxSpeed, 0.5f);
    EXPECT_STREQ(d->sMaterialName.buffer, "Spark");
    EXPECT_EQ(d->iRender, kq_baseed_getrendershortnameindex("add"));
    EXPECT_EQ(d->fSizeMap, 64.0f);
    EXPECT_EQ(d->fSize, 12.0f);
    EXPECT_EQ((std::vector<float>(d->fRotation, d->fRotation + 3)), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(d->fEmiterLife, 1000.0f);
    EXPECT_EQ((std::vector<float>(d->fEmiterSize, d->fEmiterSize + 3)), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ((std::vector<float>(d->fVector, d->fVector + 3)), (std::vector<float>{0, -2, 0}));
    // The key has four fields and the first is skipped: 9,10,20,30 gives 10, 20, 30.
    EXPECT_EQ((std::vector<int>(d->iGlobalColor, d->iGlobalColor + 3)), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ((std::vector<int>(d->iStartColorTime, d->iStartColorTime + 2)), (std::vector<int>{50, 60}));
    EXPECT_EQ((std::vector<float>(d->fStartColor, d->fStartColor + 4)), (std::vector<float>{255, 1, 2, 3}));
    EXPECT_EQ((std::vector<float>(d->fEndColor, d->fEndColor + 4)), (std::vector<float>{0, 4, 5, 6}));
    EXPECT_EQ(d->fStartScale, 100.0f);
    EXPECT_EQ(d->fEndScale, 200.0f);
    EXPECT_EQ(d->fGravitySpeed, 3.5f);
    // The factor is given in thousandths, 500 becoming 0.5, and is normally the second field, as
    // in the 0,250 of the emitter test.
    EXPECT_EQ(d->fGravityFactor, 0.5f) << "a single value stands for the missing second field";
    // Only the third field of gravityground is checked: 1,2,-40 gives -40.
    EXPECT_EQ(d->fGravityGround, -40.0f);
    EXPECT_EQ(d->iNbParticle, 2);

    // Loaded once: the same description, even with its file gone.
    disc.write("Fx/Spark.fld", "");
    EXPECT_EQ(effects->LoadNewParticle("Spark"), d);
    EXPECT_NE(effects->LoadNewParticle("spark"), d) << "names match with their case";
}

TEST_F(EffectTest, FlagKeysAndMissingOrDamagedFilesGiveDefaults)
{
    const struct {
        const char* collision;
        int flags;
    } cases[] = {{"1", WGPARTICLE_COLLISION}, {"2", 0}, {"-1", 0}, {"0", 0}};
    // Numbers the effects so that each case gets a name of its own, F0 to F3 and then D4 to D7. A
    // repeated name would return the description already loaded.
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "F" + std::to_string(n++);
        writeeffect(name, {{"collision", c.collision}, {"lifecount", "300"}});
        const Particle* d = effects->LoadNewParticle(name.c_str());
        EXPECT_EQ(d->iFlags, c.flags) << c.collision;
        EXPECT_EQ(d->iLifeCount, 300);
    }
    const std::string good = effect_filebytes({{"lifecount", "300"}, {"material", "Spark"}});
    const std::string damaged[] = {good.substr(0, good.size() / 2), good.substr(0, 6), std::string("FIEL\xff\xff\xff\x7f", 8),
                                   std::string(64, '\xee')};
    for (const std::string& bytes : damaged) {
        const std::string name = "D" + std::to_string(n++);
        disc.write("Fx/" + name + ".fld", bytes);
        const Particle* d = effects->LoadNewParticle(name.c_str());
        ASSERT_NE(d, nullptr);
        // Where the bytes break off decides whether lifecount is still read, so both the stored
        // 300 and the default 5000 pass; any other value would mean that damaged data got through.
        EXPECT_TRUE(d->iLifeCount == 5000 || d->iLifeCount == 300) << name;
    }
    // A file that does not exist still yields a description, filled with defaults, and not a null
    // pointer.
    const Particle* missing = effects->LoadNewParticle("Missing");
    EXPECT_EQ(missing->iLifeCount, 5000);
    EXPECT_EQ(missing->iFlags, 0);
    EXPECT_STREQ(missing->sMaterialName.buffer, "");
}

TEST_F(EffectTest, TheParticleListLoadsEachEffectAndItsBitmap)
{
    writeeffect("Spark", {{"material", "Spark"}});
    writeeffect("Smoke", {{"material", "0"}});
    // A count beyond the keys present is cut to them.
    write("config/G/Particles.cfg", kq_fieldtext({{"PARTICLES_COUNT", "100000"}, {"1", "Spark"}, {"2", "Smoke"}}));
    effects->LoadParticlesFromFile("config/G/Particles.cfg", game->m_pBase);
    EXPECT_EQ(effects->m_pParticles->getnbcell(), 2);
    EXPECT_NE(kq_base_getnamedbitmap(game->m_pBase, "Spark"), nullptr);
    EXPECT_EQ(kq_base_getnamedbitmap(game->m_pBase, "0"), nullptr) << "material 0 loads no bitmap";
    // An empty file name leaves the list as it was, with its two effects.
    effects->LoadParticlesFromFile("", game->m_pBase);
    EXPECT_EQ(effects->m_pParticles->getnbcell(), 2);
}

// The list loads the numbered keys it holds: the numbers between them make no unnamed effect and
// lay no picture without a name in the level.
TEST_F(EffectTest, TheParticleListLoadsItsNumberedKeysAlone)
{
    writeeffect("Smoke", {{"material", "0"}});
    write("config/G/Particles.cfg", kq_fieldtext({{"PARTICLES_COUNT", "4"}, {"4", "Smoke"}}));
    // Counted just before the load, because the level may already hold bitmaps. Material 0 adds
    // none, so the number has to stay the same.
    const int pictures = kq_base_getnbbitmap(game->m_pBase);
    effects->LoadParticlesFromFile("config/G/Particles.cfg", game->m_pBase);
    // ASSERT, because the next line dereferences cell 0.
    ASSERT_EQ(effects->m_pParticles->getnbcell(), 1);
    EXPECT_STREQ((*effects->m_pParticles->getcell(0))->sName.buffer, "Smoke");
    EXPECT_EQ(kq_base_getnbbitmap(game->m_pBase), pictures);
}

TEST_F(EffectTest, AnEmitterBurstsAtItsPeriodForItsLife)
{
    writeeffect("Spark", {{"emiterperiod", "100"}, {"nbparticle", "2"}, {"lifecount", "800"}, {"maxspeed", "0.25"},
                          {"gravity", "1"}, {"sizemap", "64"}, {"size", "12"}, {"emitersize", "4,5,6"},
                          {"vector", "0,-1,0"}, {"rotation", "1,2,3"}, {"globalcolor", "0,10,20,30"},
                          {"startcolor", "200,1,2,3"}, {"endcolor", "0,4,5,6"}, {"startscale", "100"},
                          {"endscale", "180"}, {"gravityspeed", "3.5"}, {"gravityfactor", "0,250"},
                          {"gravityground", "0,0,-40"}, {"material", "Orvalis_Plancher"}});
    Particle* d = effects->LoadNewParticle("Spark");
    kq_vector3d followed(1000.0f, 0.0f, 0.0f);
    addemitter(d, 1000.0f, 0, kq_vector3d(1.0f, 2.0f, 3.0f), &followed);

    // At 10 ms a frame the period of 100 is ten frames and the life of 1000 a hundred, which gives
    // ten bursts of two particles.
    kq_sys_forcetimer(10.0f);
    int frames = 0;
    while (effects->m_pSpawningParticles->getnbcell() > 0 && frames < 500) {
        effects->Update();
        ++frames;
    }
    EXPECT_EQ(particles(), 10 * 2) << "ten bursts of two";
    EXPECT_EQ(frames, 101) << "a hundred frames of life, removed at the next";

    // The emission parameters of the last burst, each setter after the life it depends on.
    const kq_tparticleparam& p = *ptr_tparticleparam;
    EXPECT_NE(d->pMaterial, nullptr);
    EXPECT_EQ(p.material, game->GetMaterialIndex("Orvalis_Plancher"));
    EXPECT_EQ(p.model, nullptr);
    EXPECT_EQ(p.render, d->iRender);
    EXPECT_EQ(p.mapsize, 64.0f);
    EXPECT_EQ(p.size, 12.0f);
    EXPECT_EQ(p.flags, uint32_t{WGPARTICLE_GRAVITY});
    EXPECT_EQ(p.life, 800);
    EXPECT_EQ(p.maxspeed, 0.25f);
    // The emitter's own position is an offset from the followed vector: 1000 + 1, 0 + 2, 0 + 3.
    EXPECT_EQ((std::vector<float>{p.posx, p.posy, p.posz}), (std::vector<float>{1001, 2, 3}));
    EXPECT_EQ(p.sector, 0);
    EXPECT_EQ((std::vector<float>{p.emitersizex, p.emitersizey, p.emitersizez}), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ((std::vector<float>{p.vectorx, p.vectory, p.vectorz}), (std::vector<float>{0, -1, 0}));
    EXPECT_EQ((std::vector<float>{p.rotationx, p.rotationy, p.rotationz}), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ((std::vector<int>{p.globalr, p.globalg, p.globalb}), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(p.alpha, 200.0f);
    // The first field of startcolor and endcolor is the alpha. It goes from 200 to 0 over a life
    // of 800, a step of -0.25; the scale goes from 100 to 180, a step of 0.1.
    EXPECT_FLOAT_EQ(p.alphastep, -200.0f / 800.0f);
    EXPECT_FLOAT_EQ(p.scalestep, 80.0f / 800.0f);
    EXPECT_EQ((std::vector<float>{p.launchspeed, p.gravity, p.floor}), (std::vector<float>{3.5f, 0.25f, -40.0f}));

    // An endless emitter bursts until flushed.
    addemitter(d, 0.0f, 1, kq_vector3d());
    for (int f = 0; f < 300; ++f) effects->Update();
    EXPECT_EQ(effects->m_pSpawningParticles->getnbcell(), 1);
    // 300 frames of 10 ms hold about 30 periods of 100. The check asks for more than 25 bursts of
    // two on top of the 20 particles already there, which leaves room for when the first burst
    // falls.
    EXPECT_GT(particles(), 20 + 2 * 25);
    effects->FlushSpawnParticles();
    EXPECT_EQ(effects->m_pSpawningParticles->getnbcell(), 0);
}

// Writes its id to a shared log when rendered and the negated id when destroyed, so one sequence
// shows both the order of the calls and that each object was deleted. The log is borrowed and has
// to outlive the effect.
class CountedEffect : public WGEffect {
public:
    std::vector<int>* log;
    int id;
    CountedEffect(std::vector<int>* l, int i) : log(l), id(i) {}
    ~CountedEffect() override { log->push_back(-id); }
    void Render() override { log->push_back(id); }
};

TEST_F(EffectTest, EffectObjectsRenderInOrderAndGoTogether)
{
    std::vector<int> log;
    // Fills the manager's array and count directly. DeleteAllEffects later deletes the objects, so
    // the test must not do so itself.
    for (int i = 1; i <= 3; ++i) effects->m_pEffects[effects->m_iNbEffects++] = new CountedEffect(&log, i);
    effects->Render();
    effects->DeleteAllEffects();
    // All three render before any is destroyed, and both passes run in the order of insertion.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, -1, -2, -3}));
    EXPECT_EQ(effects->m_iNbEffects, 0);
}

} // namespace
