/*
 * Hands the base question class one constant descriptor and answers it by passing menu_changestate
 * a newly made state: PVMenuStateChooseWorkout for yes, PVMenuStateBeginChoice for no.
 */
#include "game/menus/PVMenuStateBeginSession.h"

#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateChooseWorkout.h"

namespace {

const tmenuquestion BEGINSESSION_QUESTION = {"MenuBeginSession", "BEGSESS0", 12.0f, 230.0f,
                                             "PVMenuStateBeginSession.h"};

} // namespace

PVMenuStateBeginSession::PVMenuStateBeginSession() : PVMenuStateQuestion(BEGINSESSION_QUESTION) {}

void PVMenuStateBeginSession::OnYes() { menu_changestate(this, new PVMenuStateChooseWorkout()); }

void PVMenuStateBeginSession::OnNo() { menu_changestate(this, new PVMenuStateBeginChoice()); }
