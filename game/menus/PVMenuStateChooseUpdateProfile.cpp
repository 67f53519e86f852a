/*
 * Gives PVMenuStateQuestion its text and place, and answers through two overrides: Yes replaces
 * this state with the name entry, No with the history.
 */
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateChooseUpdateProfile.h"
#include "game/menus/PVMenuStateHistory.h"
#include "game/menus/PVMenuStateSetName.h"

namespace {

const tmenuquestion UPDATEPROFILE_QUESTION = {"MenuChooseUpdateProfile", "MAJPROF1", 17.0f, 225.0f,
                                              "PVMenuStateChooseUpdateProfile.h"};

} // namespace

PVMenuStateChooseUpdateProfile::PVMenuStateChooseUpdateProfile() : PVMenuStateQuestion(UPDATEPROFILE_QUESTION) {}

void PVMenuStateChooseUpdateProfile::OnYes() { menu_changestate(this, new PVMenuStateSetName()); }

// The history's Back then leads to the resume question.
void PVMenuStateChooseUpdateProfile::OnNo()
{
    // Set on the shared profile manager, because the history state is constructed without
    // arguments.
    PVProfileManager::getsingleton()->SetToHistorical(1);
    menu_changestate(this, new PVMenuStateHistory());
}
