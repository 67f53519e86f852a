// Feeds arbitrary bytes, as memory files, to the framework's effect-file reader and to the making
// of an entity from its configuration file and its body scene, in a mini game over an empty level.
// The input is split at its first zero byte: the configuration text before it, the bytes after it
// serve as the effect file and the body scene both.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with inputs made
// by the project's writers (a field file, a scene file).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/kq_field.h"
#include "engine/level/kq_base.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "framework/wg_effectmanager.h"
#include "framework/wg_entity.h"
#include "framework/wg_minigame.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzconfig[] = "entity.cfg";
constexpr char fuzzbody[] = "body.scn";
constexpr char fuzzeffect[] = "Fx/fuzz.fld";

class FuzzGame : public WGMiniGame {
public:
    FuzzGame() : WGMiniGame(SOLO)
    {
        m_pBase = kq_base_new();
        kq_base_insertworld3d(m_pBase, kq_world3d_createemptyworld3d());
    }
};

std::vector<uint8_t> seedeffect()
{
    kq_tfield* field = kq_field_new();
    for (const auto& [key, value] : {std::pair{"emiterperiod", "100"}, {"collision", "1"}, {"lifecount", "800"},
                                     {"rotation", "1,2,3"}, {"globalcolor", "0,10,20,30"}, {"gravityfactor", "500"},
                                     {"material", "Spark"}, {"render", "add"}, {"nbparticle", "2"}})
        kq_field_insertkey(field, key, value, "");
    std::vector<uint8_t> bytes = kq_fuzz_saved("seed.fld", [field](const char* name) { kq_field_save(field, name); });
    kq_field_free(field);
    return bytes;
}

std::vector<uint8_t> seedbody()
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_insertobj3d(scene, "Body", 0, 0, 0);
    kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
    for (const auto& c : {std::pair{-40.0f, -160.0f}, {40.0f, -160.0f}, {40.0f, 0.0f}})
        kq_render_whitecorner(c.first, c.second, 0.0f);
    kq_render_abort();
    kq_scn3d_insertobj3dsimpleface(scene, 0, 0, 1, 0, 255, 255, 255, 255, KQ_RENDER_MAP, 1);
    for (int k = 0; k < 2; ++k) {
        const kq_teng3dquatern key{static_cast<float>(k), 0, 0, 0, 0, 0, 1};
        kq_obj3d_insertquaternanim(kq_scn3d_getindexedobj3d(scene, 0), k, &key);
    }
    kq_scn3d_updatenbmaxanim(scene);
    std::vector<uint8_t> bytes = kq_fuzz_saved("seed.scn", [scene](const char* name) { kq_scn3d_save(scene, name); });
    kq_scn3d_free(scene);
    return bytes;
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    const std::string config = "Name(\"Coach\",\"\")\nModel(\"body.scn\",\"\")\nCollisions(\"1\",\"\")\n";
    std::vector<uint8_t> input(config.begin(), config.end());
    input.push_back(0);
    std::vector<uint8_t> withbody = input;
    const std::vector<uint8_t> body = seedbody(), effect = seedeffect();
    withbody.insert(withbody.end(), body.begin(), body.end());
    input.insert(input.end(), effect.begin(), effect.end());
    kq_fuzz_writeseed(folder, "effect", input);
    kq_fuzz_writeseed(folder, "body", withbody);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    const uint8_t* split = std::find(data, data + size, uint8_t{0});
    const int configsize = static_cast<int>(split - data);
    const uint8_t* rest = split < data + size ? split + 1 : split;
    const int restsize = static_cast<int>(data + size - rest);
    kq_filememory_directinstall(fuzzconfig, data, configsize);
    kq_filememory_directinstall(fuzzbody, rest, restsize);
    kq_filememory_directinstall(fuzzeffect, rest, restsize);

    const Particle* d = WGEffectManager::getsingleton()->LoadNewParticle("fuzz");
    (void)d->sMaterialName.buffer[0];
    WGEffectManager::deletesingleton();

    auto* game = new FuzzGame();
    for (int index : {-1, 3}) {
        auto* entity = new WGEntity(fuzzconfig, nullptr, index);
        entity->InitActor();
        entity->PlayAnim("Body", nullptr);
        entity->UpdateAnim();
        delete entity;
    }
    delete game;
    kq_filememory_uninstall(fuzzeffect);
    kq_filememory_uninstall(fuzzbody);
    kq_filememory_uninstall(fuzzconfig);
    return 0;
}
