/*
 * Builds and tears down the scene in which the exercises are demonstrated: the coach, two
 * dumbbells and one light. Load creates the entities, gives the coach her model and a fallback
 * animation, and adds the light; Install then sets up the actors and links the dumbbells to the
 * hands, so it depends on what Load made. Start leaves a pointer to player 0 alone and hands over
 * to the browsing state, which Update drives through the state machine. Uninstall and the
 * destructor go through the same release routine.
 */
#include "game/PVEncyclopedia.h"

#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_scn3d.h"
#include "framework/wg_cursor.h"
#include "framework/wg_loadingscreen.h"
#include "framework/wg_subtitle.h"
#include "game/PVCoach.h"
#include "game/PVEncyclopediaStateRun.h"
#include "game/PVLoadingLight.h"
#include "game/PVWeight.h"

namespace {

constexpr const char* ENCYCLOPEDIA_CONFIG = "config/Encyclopedia/Encyclopedia.cfg";
constexpr const char* ENCYCLOPEDIA_LIGHT = "MenuLight";
constexpr float ENCYCLOPEDIA_LIGHT_RADIUS = 100000.0f;
constexpr float ENCYCLOPEDIA_LOD_DISTANCE = 65536.0f;

} // namespace

PVEncyclopedia::PVEncyclopedia(ePlayerConf conf) : WGMiniGame(conf) { m_sConfigFileName.copy(ENCYCLOPEDIA_CONFIG); }

PVEncyclopedia::~PVEncyclopedia()
{
    // The bitmap is not among the entities: Uninstall leaves it, and it is freed here alone.
    if (m_pLoadingLight != nullptr) kq_bitmap_free(m_pLoadingLight);
    // An encyclopedia ended before its Uninstall still gives its entities back.
    ReleaseEntities();
}

void PVEncyclopedia::LoadLoadingScreenData() { PVLoadingLight::Load(m_pLoadingLight, m_fLoadingTime); }

void PVEncyclopedia::DrawLoadingScreenData() { PVLoadingLight::Draw(m_pLoadingLight, m_fLoadingTime); }

void PVEncyclopedia::Load()
{
    WGLoadingScreen::getsingleton()->AddText(WGSubTitle::getsingleton()->GetUnicodeFromID("GUI_LOAD"), -439.0f, 371.0f,
                                             1000, 0);
    WGMiniGame::Load();
    CreateEntities();
    m_pCoach->InitModel();
    // Inserted under the name that the browsing state plays when a cycle fails to load, so it has
    // to be there before the first exercise is shown.
    m_pCoach->InsertAnimation("animations/Female_STAND_RENFO_Debout.anm", STANDING_ANIMATION);
    CreateLight();
}

void PVEncyclopedia::CreateEntities()
{
    m_pCoach = PVCoach::Create("config/Encyclopedia/Coach.cfg", nullptr, -1);
    m_pLeftWeight = PVWeight::Create("config/Encyclopedia/HaltereLeft.cfg", nullptr, -1);
    m_pRightWeight = PVWeight::Create("config/Encyclopedia/HaltereRight.cfg", nullptr, -1);
}

void PVEncyclopedia::CreateLight()
{
    kq_base_insertlight(m_pBase, ENCYCLOPEDIA_LIGHT);
    // The light is fetched back by the name it was inserted under; if it is not found, the scene
    // goes on without these settings.
    kq_tlight* light = kq_base_getnamedlight(m_pBase, ENCYCLOPEDIA_LIGHT);
    if (light == nullptr) return;
    kq_light_enable(light);
    kq_light_setactor(light);
    kq_light_setradius(light, ENCYCLOPEDIA_LIGHT_RADIUS);
    kq_light_setfirstpos(light, -585.9f, -771.3f, -1668.4f);
    kq_light_setcolor(light, 230, 200, 180);
}

int PVEncyclopedia::Install()
{
    WGMiniGame::Install();
    kq_base_setdistancelod1(m_pBase, ENCYCLOPEDIA_LOD_DISTANCE);
    kq_base_setdistancelod2(m_pBase, ENCYCLOPEDIA_LOD_DISTANCE);
    m_pCoach->InitActor();
    m_pLeftWeight->InitActor();
    m_pRightWeight->InitActor();
    m_pCoach->SetOptimizeAnimFactor(s_fOptimizeEncyclopediaAnimFactor);
    // Linking comes after the InitActor calls because LinkWeight does nothing while either actor
    // is null.
    LinkWeight(m_pLeftWeight, ":LeftHand");
    LinkWeight(m_pRightWeight, ":RightHand");
    return 1;
}

// A coach model without that hand leaves the dumbbell where it stands.
void PVEncyclopedia::LinkWeight(PVWeight* weight, const char* hand)
{
    kq_tactor* coach = m_pCoach->m_pActor;
    if (coach == nullptr || weight->m_pActor == nullptr) return;
    kq_tscn3d* scene = kq_skin_getscn3d(kq_actor_getskin(coach), 0);
    kq_tobj3d* object = scene != nullptr ? kq_scn3d_getnamedobj3d(scene, hand) : nullptr;
    if (object != nullptr) kq_actor_link(weight->m_pActor, coach, object, object, object);
}

void PVEncyclopedia::Start()
{
    WGMiniGame::Start();
    WGCursor* cursor = WGCursor::getsingleton();
    cursor->SetVisible(1, 0, 1);
    for (int player = 1; player < WGCursor::NBPLAYER; ++player) cursor->SetVisible(0, player, 0);
    ChangeState(new PVEncyclopediaStateRun());
}

// No button ends the program from the encyclopedia: the console's power button does.
void PVEncyclopedia::Update()
{
    WGMiniGame::Update();
    PVStateMachine::Update();
}

void PVEncyclopedia::Uninstall()
{
    WGMiniGame::Uninstall();
    ReleaseEntities();
}

void PVEncyclopedia::ReleaseEntities()
{
    // Each pointer is nulled once released, so when the destructor runs after Uninstall it passes
    // null here, not an entity already deleted.
    PVCoach::Release(m_pCoach);
    m_pCoach = nullptr;
    PVWeight::Release(m_pRightWeight);
    m_pRightWeight = nullptr;
    PVWeight::Release(m_pLeftWeight);
    m_pLeftWeight = nullptr;
}
