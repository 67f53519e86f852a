/*
 * Swaps mini games: CreateMiniGame replaces the current one by the kind stored in m_eMiniGame and
 * then sets the cursor up again, while AfterGameUninstall clears out the sounds. The application
 * owns the current mini game through g_pMiniGame.
 */
#include "game/PVApplication.h"

#include "engine/kernel/kq_driver.h"
#include "engine/sound/kq_sound.h"
#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "game/PVEncyclopedia.h"
#include "game/PVMenu.h"
#include "game/PVWorkout.h"

namespace {

constexpr int APPLICATION_EXT_REMOTESINUSE = 61;
constexpr int APPLICATION_CURSORPLAYER = 0;
const kq_vector2d APPLICATION_CURSORSIZE(15.125f, 20.0f);

} // namespace

PVApplication::PVApplication()
{
    setsingleton(this);
    // The game's levels are world files, not level bases.
    LoadAllFromBase(0);
}

PVApplication::~PVApplication()
{
    delete g_pMiniGame;
    // Another application may have become the singleton since; it is then left in place.
    if (peeksingleton() == this) setsingleton(nullptr);
}

void PVApplication::CreateMiniGame()
{
    // The old mini game is destroyed before the new one is built, so the two are not alive
    // together.
    delete g_pMiniGame;
    switch (m_eMiniGame) {
    case MINIGAME_MENU: g_pMiniGame = new PVMenu(SOLO); break;
    case MINIGAME_WORKOUT: g_pMiniGame = new PVWorkout(SOLO); break;
    case MINIGAME_ENCYCLOPEDIA: g_pMiniGame = new PVEncyclopedia(SOLO); break;
    case NB_MINIGAME: break;
    }
    WGCursor* cursor = WGCursor::getsingleton();
    cursor->SetIsLinkedWithInput(0);
    cursor->m_bSizeAnimation[APPLICATION_CURSORPLAYER] = 0;
    cursor->SetDimension(APPLICATION_CURSORSIZE, APPLICATION_CURSORPLAYER);
    kq_driver_extsetint(APPLICATION_EXT_REMOTESINUSE, 1);
}

void PVApplication::AfterGameUninstall()
{
    WGApp::AfterGameUninstall();
    // Voices stop before the sounds they may be playing leave the cache.
    kq_sound::stopall();
    kq_sound::uncacheall();
}
