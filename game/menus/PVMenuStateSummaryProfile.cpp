/*
 * Shows the current profile's data beside the avatar's trainee and starts the saving of that
 * profile. CreateLogos places the captions first and then the values, because AddField measures a
 * caption to find where its value begins; numbers are formatted into buffers held by the state.
 * InitState starts the slides and fades, then has ChooseModel fetch the trainee before placing it.
 * Whether the profile is already in use decides the button caption, the hint and, in SaveProfile,
 * what follows the save.
 */
#include "game/menus/PVMenuStateSetName.h"
#include "game/menus/PVMenuStateSummaryProfile.h"

#include <cmath>
#include <cstdio>

#include "framework/wg_font.h"
#include "game/PVIDGeterLOL.h"
#include "game/PVProfileManager.h"
#include "game/PVTrainee.h"
#include "game/menus/PVMenuStateChooseGoal.h"
#include "game/menus/PVMenuStateMemory.h"
#include "game/menus/PVMenuWizard.h"

namespace {

constexpr const char* SUMMARY_FILE = "PVMenuStateSummaryProfile.h";
constexpr float SUMMARY_CAPTION_X = 19.4f;
const kq_vector2d SUMMARY_ROW_FONT(11.0f, 14.0f);
const kq_vector2d SUMMARY_GOAL_FONT(13.5f, 17.0f);

// Only the exact value 1 counts as in use, and SaveProfile makes the same comparison. Keep the two
// alike, or the button's caption will no longer match what pressing it does.
bool summary_inuse() { return PVProfileManager::getsingleton()->GetCurrentProfile()->GetIsUsed() == 1; }

// The sex as a text id; a value of neither sex shows the blank.
const char* summary_sexid(eSex sex)
{
    if (sex == SEX_MALE) return "SEXE1";
    if (sex == SEX_FEMALE) return "SEXE2";
    return "GENERIC0";
}

// Copies at most TEXT_UNITS - 1 characters and then ends the text, so with 16 units a longer text
// is cut to 15. Each char becomes one 16-bit unit, which is right for the plain ASCII that
// snprintf gives here.
void summary_widen(const char* ascii, uint16_t (&text)[PVMenuStateSummaryProfile::TEXT_UNITS])
{
    int i = 0;
    for (; ascii[i] != '\0' && i < PVMenuStateSummaryProfile::TEXT_UNITS - 1; ++i)
        text[i] = static_cast<uint16_t>(ascii[i]);
    text[i] = 0;
}

// The 32-byte buffer holds any long long, which needs at most 20 characters with its sign, plus
// the end mark. Cutting to 15 characters happens only in summary_widen.
void summary_number(long long value, uint16_t (&text)[PVMenuStateSummaryProfile::TEXT_UNITS])
{
    char ascii[2 * PVMenuStateSummaryProfile::TEXT_UNITS];
    std::snprintf(ascii, sizeof ascii, "%lld", value);
    summary_widen(ascii, text);
}

WGLabel* summary_addlabel(PVMenuStateSummaryProfile* state, const tmenuplace& place, kq_vector2d fontSize,
                          const char* textId, Color color, bool multiline, const char* words)
{
    WGLabelDesc desc = menu_labeldesc(place, fontSize, textId, color);
    desc.iMultiline = multiline ? 1 : 0;
    desc.iShadow = 0;
    return menu_addwidget<WGLabel>(state, &desc, words, SUMMARY_FILE, __LINE__);
}

// Works only for a pointer that was a PVMenuStateSummaryProfile* when it became void*, which is
// what CreateButtons passes as this.
PVMenuStateSummaryProfile* summary_state(void* state) { return static_cast<PVMenuStateSummaryProfile*>(state); }

} // namespace

// 1.75 gives 175, split into 1 and 75 for "1,75 m"; 0.92 gives 92 and stays "92 cm". The range is
// tested before the conversion because turning a NaN or a float too large for long long into an
// integer is undefined. Such heights become "0 cm", and the largest accepted one still fits into
// 15 characters.
void PVMenuStateSummaryProfile::FormatSize(float metres, uint16_t (&text)[TEXT_UNITS])
{
    // Rounded to the nearest centimetre: the float of 1.05 m times 100 lies just below 105.
    const float centimetres = std::round(metres * 100.0f);
    // A damaged record's height stays within the text.
    const long long c =
        std::isfinite(centimetres) && std::fabs(centimetres) < 1e9f ? static_cast<long long>(centimetres) : 0;
    char ascii[2 * TEXT_UNITS];
    // Negative values also take this branch, so the division and remainder below only see 100 or
    // more. The %02lld there keeps the zero of 105 centimetres: "1,05 m", not "1,5 m".
    if (c < 100)
        std::snprintf(ascii, sizeof ascii, "%lld cm", c);
    else
        std::snprintf(ascii, sizeof ascii, "%lld,%02lld m", c / 100, c % 100);
    summary_widen(ascii, text);
}

void PVMenuStateSummaryProfile::CreateButtons()
{
    WGButtonDesc modify =
        wizard_smalldesc("ModifyButton", -56.0f, WIZARD_BOTTOM_Y, "GENERIC3", false, "SmallButtonFocused");
    m_pModifyButton =
        menu_addbutton(this, &modify, OnModifyButtonCallBack, this, "modify button", SUMMARY_FILE, __LINE__);
    // Only the caption depends on the profile. The callback is the same in both cases, and
    // SaveProfile tests the flag again when the button is pressed.
    WGButtonDesc create = wizard_smalldesc("CreateButton", 256.0f, WIZARD_BOTTOM_Y,
                                           summary_inuse() ? "GENERIC1" : "GENERIC9", false, "SmallButtonFocused");
    m_pCreateButton =
        menu_addbutton(this, &create, OnCreateButtonCallBack, this, "demo button", SUMMARY_FILE, __LINE__);
}

// Measures the caption with its own font, text and symbol spacing, so values follow captions of
// differing length. A caption at x 19.4 whose text measures 40 puts the value, with a gap of 3, at
// 62.4. The caption must already exist. Callers give either textId or text and pass null for the
// other.
WGLabel* PVMenuStateSummaryProfile::AddField(const char* name, WGLabel* caption, float gap, float width, float height,
                                             const char* textId, uint16_t* text, const char* words)
{
    const float captionWidth = WGFont::getsingleton()->GetUnicodeTextPixelSize(
        caption->m_iCurrentFontIndex, caption->GetText(), caption->m_fSymbolSpacing);
    const tmenuplace place = {name, caption->GetX() + captionWidth + gap, caption->GetY(), 0, width, height};
    WGLabelDesc desc = menu_labeldesc(place, caption->GetCurrentCharSize(), textId, s_MenuFontColorGreen);
    desc.sLabel = text;
    desc.iShadow = 0;
    return menu_addwidget<WGLabel>(this, &desc, words, SUMMARY_FILE, __LINE__);
}

void PVMenuStateSummaryProfile::CreateLogos()
{
    m_pTitleLabel = wizard_addtitle(this, "RESUME1", SUMMARY_FILE);
    m_pProfileBackGround =
        wizard_addbox(this, {"BackGround", 12.2f, 85.6f, 3, 135.5f, 87.8f}, "info bar label !", SUMMARY_FILE);
    m_pGoalBackGround =
        wizard_addbox(this, {"BackGround", 12.2f, 178.2f, 3, 232.7f, 33.4f}, "info bar label !", SUMMARY_FILE);
    const Color blue = s_MenuFontColorBlue;
    m_pNameLabel = summary_addlabel(this, {"NameLabel", SUMMARY_CAPTION_X, 90, 0, 35, 10}, SUMMARY_ROW_FONT, "PROFIL1",
                                    blue, true, "info bar label !");
    m_pGenderLabel = summary_addlabel(this, {"GenderLabel", SUMMARY_CAPTION_X, 105.5f, 0, 35, 10}, SUMMARY_ROW_FONT,
                                      "PROFIL2", blue, true, "info bar label !");
    m_pAgeLabel = summary_addlabel(this, {"AgeLabel", SUMMARY_CAPTION_X, 121, 0, 35, 10}, SUMMARY_ROW_FONT, "PROFIL3",
                                   blue, true, "info bar label !");
    m_pSizeLabel = summary_addlabel(this, {"SizeLabel", SUMMARY_CAPTION_X, 136.5f, 0, 35, 10}, SUMMARY_ROW_FONT,
                                    "PROFIL4", blue, true, "info bar label !");
    m_pWeightLabel = summary_addlabel(this, {"WeightLabel", SUMMARY_CAPTION_X, 152, 0, 35, 10}, SUMMARY_ROW_FONT,
                                      "PROFIL5", blue, true, "info bar label !");
    m_pObjectiveLabel = summary_addlabel(this, {"ObjectiveLabel", SUMMARY_CAPTION_X, 186.8f, 0, 59, 10},
                                         SUMMARY_GOAL_FONT, "RESUME3", blue, true, "goal field label !");

    const PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
    // The three texts are formatted before their labels are added, into members rather than
    // locals, so the pointers given to the labels stay valid as long as this state lives.
    summary_number(profile->GetAge(), m_sAgeText);
    summary_number(profile->GetWeight(), m_sWeightText);
    FormatSize(profile->GetHeight(), m_sSizeText);
    // Both types are 16 bits wide, so the casts change only the pointer's type. No copy is made
    // here, so unlike the formatted texts the name is not cut to TEXT_UNITS.
    auto* name = reinterpret_cast<uint16_t*>(const_cast<char16_t*>(profile->GetName()));
    m_pNameField = AddField("NameField", m_pNameLabel, 0, 30, 10, nullptr, name, "name field label !");
    m_pGenderField = AddField("GenderField", m_pGenderLabel, 3, 30, 10, summary_sexid(profile->GetSex()), nullptr,
                              "gender field label !");
    m_pAgeField = AddField("AgeField", m_pAgeLabel, 3, 30, 10, nullptr, m_sAgeText, "age field label !");
    m_pSizeField = AddField("SizeField", m_pSizeLabel, 3, 30, 10, nullptr, m_sSizeText, "size field label !");
    m_pWeightField = AddField("WeightField", m_pWeightLabel, 3, 30, 10, nullptr, m_sWeightText, "weight field label !");
    m_pObjectiveField =
        AddField("ObjectiveField", m_pObjectiveLabel, 14, 100, 150,
                 PVIDGeterLOL::getsingleton()->GetIDFromGoal(profile->GetGoalType()), nullptr, "goal field label !");
}

// The widget pointers are used straight after wizard_createscreen, so no slide or fade may be set
// up before it.
void PVMenuStateSummaryProfile::InitState()
{
    wizard_createscreen(this, "MenuSummaryProfileScreen");
    WGWidgetAnimator* slide = menu_addanimator(this, MENU_SLIDE_SPEED);
    wizard_slideleft(slide, m_pModifyButton);
    wizard_slideright(slide, m_pCreateButton);
    for (WGLabel* label : {m_pNameField, m_pGenderLabel, m_pAgeField, m_pSizeField, m_pObjectiveField})
        slide->InsertWidget(label, ANIM_FADE, 0, 255);
    slide->Start();
    wizard_showhint(this, summary_inuse() ? "RESUME5" : "RESUME2");
    // Sets m_pTrainee, which the next line places, so the two cannot be swapped.
    ChooseModel();
    wizard_placeentity(m_pTrainee);
    const PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
    // The camera follows the avatar's sex, not the profile's own sex, which is what the gender
    // field shows. ChooseModel makes the same choice, so model and camera agree.
    menu_setcamera(kq_vector3d(-0.6f, -175.6f, -221.4f), profile->GetAvatarSex() == SEX_MALE ? -15 : -130, 4260, 0);
    m_pObjectiveField->SetTextFromID(PVIDGeterLOL::getsingleton()->GetIDFromGoal(profile->GetGoalType()), 1, 0, -1.0f);
    // Widens the field from the width it has after the text is set: 100 would become 105. Called
    // before SetTextFromID, it would work from the width of that moment.
    m_pObjectiveField->SetWidth(m_pObjectiveField->GetWidth() + 5.0f);
}

// Without a running menu it returns early and m_pTrainee keeps its value, null in a new state.
// Model, animation and kit all come from the avatar's settings; an avatar sex other than SEX_MALE
// gets the female animation.
void PVMenuStateSummaryProfile::ChooseModel()
{
    PVMenu* menu = menu_running();
    if (menu == nullptr) return;
    const PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
    m_pTrainee = menu->GetTrainee(menu_traineetype(profile->GetAvatarSex(), profile->GetAvatarSkin()));
    m_pTrainee->PlayAnim(profile->GetAvatarSex() == SEX_MALE ? "Male_Stand_Wait" : "Female_Stand_Wait", nullptr);
    m_pTrainee->SetKit(profile->GetAvatarKit());
}

// The trainee is borrowed from the menu, so leaving hides it and does not delete it.
void PVMenuStateSummaryProfile::EndState() { menu_hideentity(m_pTrainee); }

int PVMenuStateSummaryProfile::OnModifyButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                      void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVMenuStateSummaryProfile* summary = summary_state(state);
    // The class of the previous state decides where Modify leads: back to the goal choice if the
    // player came from there, otherwise to the name screen. A null previous state also fails the
    // cast and leads to the name screen, but a non-null one must still be alive, since
    // dynamic_cast reads the object's type.
    if (dynamic_cast<PVMenuStateChooseGoal*>(summary->m_pStateMachine->m_pPreviousState) != nullptr)
        menu_changestate(summary, new PVMenuStateChooseGoal());
    else
        menu_changestate(summary, new PVMenuStateSetName());
    return 1;
}

int PVMenuStateSummaryProfile::OnCreateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                      void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A) summary_state(state)->SaveProfile();
    return 1;
}

void PVMenuStateSummaryProfile::SaveProfile()
{
    PVProfileManager* profiles = PVProfileManager::getsingleton();
    PVProfile* current = profiles->GetCurrentProfile();
    // Writes the ID into every slot, including the current profile's own and those not in use.
    for (uint8_t slot = 0; slot < PVPROFILE_SLOTS; ++slot)
        profiles->GetProfile(slot)->SetPreviousProfileID(current->GetID());
    // Must be read before the flag is set. Afterwards a new profile would look like one already in
    // use and get the save type that returns to the profile manager.
    const bool isNew = current->GetIsUsed() != 1;
    if (isNew) current->SetIsUsed(1);
    auto* memory = new PVMenuStateMemory();
    // Both fields are filled in before menu_changestate hands the state over, so it starts already
    // knowing what to save and where to go next.
    memory->m_iMustSave = 1;
    memory->m_eLoadSaveType =
        isNew ? LOADSAVE_MODIFY_PROFILE_THEN_BEGIN_SESSION : LOADSAVE_MODIFY_PROFILE_THEN_GO_TO_PROFILE_MANAGER;
    menu_changestate(this, memory);
}
