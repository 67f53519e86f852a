/*
 * Supplies the parts the profile-wizard screens are put together from and runs their opening
 * animation. wizard_unfold adds the animators and starts the first two; wizard_cascade then starts
 * the others, finding them by the fixed IDs 2 to 5, which must be the four steps wizard_unfold
 * added after the Back slide. No state is kept here: the progress of the cascade lives in two
 * flags the caller owns and passes in again each frame.
 */
#include "game/menus/PVMenuWizard.h"

#include "engine/level/kq_actor.h"
#include "framework/wg_subtitle.h"
#include "game/PVCoach.h"

namespace {

constexpr float WIZARD_COLUMN_X = 13.0f;
constexpr float WIZARD_COLUMN_TOP = 93.1f;
constexpr float WIZARD_COLUMN_PITCH = 23.4f;
constexpr float WIZARD_OPTIMIZE_ANIM_FACTOR = 4.0f;

// The sound name field takes a char*, so the literal loses its const here; nothing may write
// through the result.
char* wizard_text(const char* text) { return const_cast<char*>(text); }

} // namespace

void wizard_createscreen(PVMenuScreen* screen, const char* name)
{
    PVMenuScreenDesc desc;
    desc.sName.copy(name);
    desc.bDefaultBackground = 1;
    screen->Create(&desc);
}

WGLabel* wizard_addtitle(PVMenuScreen* screen, const char* textId, const char* file)
{
    WGLabelDesc desc =
        menu_labeldesc({"SetNameTitleLabel", 16, 16, 0, 200, 150}, kq_vector2d(11.0f, 16.0f), textId, MENU_WHITE);
    desc.sFontName.copy("Font_BorisBlackBloxx");
    desc.fSymbolSpacing = -0.5f;
    desc.iMultiline = 1;
    desc.iShadow = 0;
    return menu_addwidget<WGLabel>(screen, &desc, "info bar label !", file, __LINE__);
}

WGButtonDesc wizard_smalldesc(const char* name, float x, float y, const char* textId, bool backSound,
                              const char* stillSprite)
{
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, {name, x, y, 0, 0, 0}, textId);
    // Without backSound the button keeps the clicked sound that menu_buttondesc gave it.
    if (backSound) desc.sClickedSoundName = wizard_text("MenuBack");
    desc.sActivatedSpriteName.copy(stillSprite);
    desc.sDisabledSpriteName.copy(stillSprite);
    return desc;
}

void wizard_slideleft(WGWidgetAnimator* animator, WGWidget* button)
{
    animator->InsertWidget(button, ANIM_TRANSLATE, MENU_RETURN_FROM, MENU_RETURN_TO, 1, 1);
}

void wizard_slideright(WGWidgetAnimator* animator, WGWidget* button)
{
    animator->InsertWidget(button, ANIM_TRANSLATE, MENU_VALIDATE_FROM, MENU_VALIDATE_TO, 1, 1);
}

void wizard_showhint(PVMenuScreen* screen, const char* textId)
{
    screen->ShowInfoBar(WGSubTitle::getsingleton()->GetUnicodeFromID(textId));
}

// Row 0 lies at 93.1 and row 4 at 93.1 + 4 * 23.4 = 186.7.
float wizard_columny(int row) { return WIZARD_COLUMN_TOP + WIZARD_COLUMN_PITCH * static_cast<float>(row); }

void wizard_unfold(PVMenuScreen* screen, WGButton* back, WGButton* const column[WIZARD_COLUMN_ROWS])
{
    WGWidgetAnimator* slide = menu_addanimator(screen, MENU_SLIDE_SPEED);
    wizard_slideleft(slide, back);
    WGWidgetAnimator* steps[WIZARD_COLUMN_ROWS - 1];
    // Step 0 carries rows 1 to 4 from 93.1 to 116.5, step 1 carries rows 2 to 4 on to 139.9, and
    // so on; row 4 takes part in all four steps and ends at 186.7.
    for (int step = 0; step < WIZARD_COLUMN_ROWS - 1; ++step) {
        steps[step] = menu_addanimator(screen, MENU_STEP_SPEED);
        const kq_vector2d from(WIZARD_COLUMN_X, wizard_columny(step));
        const kq_vector2d to(WIZARD_COLUMN_X, wizard_columny(step + 1));
        for (int row = step + 1; row < WIZARD_COLUMN_ROWS; ++row)
            steps[step]->InsertWidget(column[row], ANIM_TRANSLATE, from, to, 1, 1);
    }
    // The later steps move the same buttons from where the step before leaves them, so they must
    // wait for wizard_cascade.
    slide->Start();
    steps[0]->Start();
}

// Both flags must be 0 when the column starts to unfold. An animator that has not started yet is
// not running either, so the flags tell a finished step from one still waiting.
void wizard_cascade(PVMenuScreen* screen, int& step3Started, int& step4Started)
{
    if (screen->GetAnimatorByID(2)->IsAnimRunning() == 0) {
        screen->GetAnimatorByID(3)->Start();
        step3Started = 1;
    }
    if (screen->GetAnimatorByID(3)->IsAnimRunning() == 0 && step3Started == 1) {
        step4Started = 1;
        screen->GetAnimatorByID(4)->Start();
    }
    if (screen->GetAnimatorByID(4)->IsAnimRunning() == 0 && step3Started == 1 && step4Started == 1)
        screen->GetAnimatorByID(5)->Start();
}

void wizard_placeentity(WGEntity* entity)
{
    // This check lets wizard_showcoach pass on the menu's coach without testing it.
    if (entity == nullptr) return;
    entity->Init(kq_vector3d(0.0f, 0.0f, 0.0f), 0, 0, 0);
    if (entity->m_pActor != nullptr) kq_actor_setdisplayon(entity->m_pActor);
    entity->SetOptimizeAnimFactor(WIZARD_OPTIMIZE_ANIM_FACTOR);
}

void wizard_showcoach()
{
    if (PVMenu* menu = menu_running()) wizard_placeentity(menu->GetCoach());
    // The camera is set even when no menu is running.
    menu_setcamera(kq_vector3d(-0.6f, -175.6f, -221.4f), -205, 4200, 0);
}

void wizard_hidecoach()
{
    if (PVMenu* menu = menu_running()) menu_hideentity(menu->GetCoach());
}

PVFourCorneredMenuBox* wizard_addbox(PVMenuScreen* screen, const tmenuplace& place, const char* words, const char* file)
{
    WGWidgetDesc desc;
    menu_fillwidget(desc, place, MENU_WHITE);
    return menu_addwidget<PVFourCorneredMenuBox>(screen, &desc, words, file, __LINE__);
}
