#include "game/menus/PVMenuStateBeginSession.h"

#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateBeginChoice.h"

namespace {

const tmenuquestion BEGINSESSION_QUESTION = {"MenuBeginSession", "BEGSESS0", 12.0f, 230.0f,
                                             "PVMenuStateBeginSession.h"};

} // namespace

PVMenuStateBeginSession::PVMenuStateBeginSession() : PVMenuStateQuestion(BEGINSESSION_QUESTION) {}

// The workout choice leads on from here once it is built.
void PVMenuStateBeginSession::OnYes() {}

void PVMenuStateBeginSession::OnNo() { menu_changestate(this, new PVMenuStateBeginChoice()); }
