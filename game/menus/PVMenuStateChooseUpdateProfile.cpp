#include "game/menus/PVMenuStateChooseUpdateProfile.h"

namespace {

const tmenuquestion UPDATEPROFILE_QUESTION = {"MenuChooseUpdateProfile", "MAJPROF1", 17.0f, 225.0f,
                                              "PVMenuStateChooseUpdateProfile.h"};

} // namespace

PVMenuStateChooseUpdateProfile::PVMenuStateChooseUpdateProfile() : PVMenuStateQuestion(UPDATEPROFILE_QUESTION) {}

// The name entry leads on from here once it is built.
void PVMenuStateChooseUpdateProfile::OnYes() {}

// The history leads on from here once it is built.
void PVMenuStateChooseUpdateProfile::OnNo() {}
