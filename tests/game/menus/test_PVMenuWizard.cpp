/*
 * Walks the profile wizard from its yes/no questions through avatar, sports habit, suggested goal,
 * goal choice and summary to the save screen. The tests set up the current profile, enter a
 * screen, run frames, press widgets, then compare the screen that follows with the values now in
 * the profile; the avatar tests also follow the camera, held by a mini game. Animations take
 * frames, so a press normally comes after settling. Tables that enter several screens go through
 * an empty state between rows, so that a row starts from a new screen.
 */
#include <cstdio>
#include <string>

#include "framework/wg_minigame.h"
#include "game/PVIDGeterLOL.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateBeginSession.h"
#include "game/menus/PVMenuStateChooseAvatar.h"
#include "game/menus/PVMenuStateChooseGoal.h"
#include "game/menus/PVMenuStateChooseUpdateProfile.h"
#include "game/menus/PVMenuStateHistory.h"
#include "game/menus/PVMenuStateMemory.h"
#include "game/menus/PVMenuStateSetName.h"
#include "game/menus/PVMenuStateSports.h"
#include "game/menus/PVMenuStateSuggestion.h"
#include "game/menus/PVMenuStateSummaryProfile.h"
#include "tests/game/menus/kq_menus_fixture.h"

namespace {

class MenuWizardTest : public KqMenuStateTest {
protected:
    WGMiniGame* game = nullptr;

    void SetUp() override
    {
        KqMenuStateTest::SetUp();
        loadmenusprites();
        // The menu's camera: a mini game without a level. Its end deletes every screen, so the
        // screen states go first.
        use([this] { game = new WGMiniGame(SOLO); },
            [this] {
                // One change is not enough: the machine keeps the state it leaves as its previous
                // one, so the first change moves the last wizard screen there and the second lets
                // it go, before the game is deleted.
                enter<KqNoScreenState>();
                enter<KqNoScreenState>();
                delete game;
            });
        profiles()->Init();
        profiles()->SetCurrentProfile(0);
    }

    // Looks the profile up on every call, so after SetCurrentProfile(2) the same expression means
    // slot 2; a pointer kept from before would still name the old slot.
    static PVProfile* profile() { return profiles()->GetCurrentProfile(); }
    // Presses the widget, settled first.
    void settleandpress(WGWidget* widget)
    {
        settle();
        pressat(widget);
    }
    // The floats are compared exactly, so a glide that has nearly arrived reads as false and the
    // frame that puts the camera on its target reads as true.
    bool camerais(kq_vector3d position) const
    {
        return game->m_vCamPos.x == position.x && game->m_vCamPos.y == position.y && game->m_vCamPos.z == position.z;
    }
};

// ---- The two questions

struct QuestionCase {
    bool resume;
    const char* screen;
    const char* textId;
    float x, width;
};

class MenuQuestionTest : public MenuWizardTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(MenuQuestionTest, ShowsItsQuestionAndSlidesYesAndNoIn)
{
    const QuestionCase& c = GetParam();
    PVMenuStateQuestion* question = c.resume ? static_cast<PVMenuStateQuestion*>(enter<PVMenuStateBeginSession>())
                                             : enter<PVMenuStateChooseUpdateProfile>();
    EXPECT_STREQ(question->m_sName.getstrbuffer(), c.screen);
    EXPECT_STREQ(question->m_pMainTextLabel->m_sID, c.textId);
    EXPECT_FLOAT_EQ(question->m_pMainTextLabel->GetX(), c.x);
    EXPECT_FLOAT_EQ(question->m_pMainTextLabel->GetY(), 165.0f);
    EXPECT_FLOAT_EQ(question->m_pMainTextLabel->GetWidth(), c.width);
    EXPECT_EQ(game->m_iCamOrientY, 4200);
    settle();
    EXPECT_FLOAT_EQ(question->m_pReturnButton->GetX(), 15.4f);
    EXPECT_FLOAT_EQ(question->m_pValidateButton->GetX(), 185.0f);
    EXPECT_STREQ(question->m_pReturnButton->GetLabelWidget()->m_sID, "GENERIC8");
    EXPECT_STREQ(question->m_pValidateButton->GetLabelWidget()->m_sID, "GENERIC7");
}

INSTANTIATE_TEST_SUITE_P(Twins, MenuQuestionTest,
                         ::testing::Values(QuestionCase{true, "MenuBeginSession", "BEGSESS0", 12, 230},
                                           QuestionCase{false, "MenuChooseUpdateProfile", "MAJPROF1", 17, 225}));

TEST_F(MenuWizardTest, ResumeNoShowsTheMainMenuWithoutSaving)
{
    auto* question = enter<PVMenuStateBeginSession>();
    settleandpress(question->m_pReturnButton);
    EXPECT_NE(current<PVMenuStateBeginChoice>(), nullptr);
}

// Yes restarts the wizard at the name entry; No shows the history, flagged so that its Back asks
// the resume question.
TEST_F(MenuWizardTest, UpdateYesEntersTheNameAndNoShowsTheHistory)
{
    auto* update = enter<PVMenuStateChooseUpdateProfile>();
    settleandpress(update->m_pValidateButton);
    EXPECT_NE(current<PVMenuStateSetName>(), nullptr);
    update = enter<PVMenuStateChooseUpdateProfile>();
    settleandpress(update->m_pReturnButton);
    EXPECT_NE(current<PVMenuStateHistory>(), nullptr);
    EXPECT_EQ(PVProfileManager::getsingleton()->GetToHistorical(), 1);
}

// ---- Avatar

TEST_F(MenuWizardTest, ANewProfileShowsTheEuropeanWomanInKitOneWithoutAGlide)
{
    auto* avatar = enter<PVMenuStateChooseAvatar>();
    EXPECT_EQ(avatar->m_pWhiteSkinButton->m_iState, E_CHECKED);
    EXPECT_EQ(avatar->m_pWhiteSkinButton->GetColor().m_iGreen, s_MenuFontColorGreen.m_iGreen);
    EXPECT_EQ(avatar->m_pBlackSkinButton->m_iState, E_UNCHECKED);
    EXPECT_EQ(avatar->m_pYellowSkinButton->m_iState, E_UNCHECKED);
    // Buttons and images are indexed from 0 while the kit number starts at 1, so kit 1 is index 0
    // here and pressing index 3 in the next test selects kit 4.
    for (int kit = 0; kit < PVMenuStateChooseAvatar::KITS; ++kit) {
        EXPECT_EQ(avatar->m_pKitButtons[kit]->m_iState, kit == 0 ? E_CHECKED : E_UNCHECKED) << kit;
        EXPECT_EQ(avatar->m_pKitImages[kit]->GetColor().m_iRed, kit == 0 ? s_MenuFontColorGreen.m_iRed : 255) << kit;
        EXPECT_STREQ(avatar->m_pKitImages[kit]->m_pSprite->GetName(), "AvatarModelFemale0");
    }
    EXPECT_STREQ(avatar->m_pKitButtons[1]->m_sCheckedSpriteName.getstrbuffer(), "AvatarModelFemale6");
    EXPECT_EQ(avatar->m_pFemaleSexImage->IsVisible(), 1);
    EXPECT_EQ(avatar->m_pMaleSexImage->IsVisible(), 0);
    step();
    EXPECT_EQ(avatar->m_bCameraMoving, 0);
    EXPECT_TRUE(camerais(kq_vector3d(464.05f, -56.39f, -922.94f)));
    EXPECT_EQ(game->m_iCamOrientY, 4930);
    EXPECT_NE(manager()->GetIsGUIInputEnabled(), 0); // from the first frame on
}

// A skin glides 67 frames to the close-up of the avatar's sex, and the next frame puts the camera on
// it; a second skin there changes the model without a glide; a kit glides back. Every button takes
// clicks throughout.
TEST_F(MenuWizardTest, SkinsGlideToTheCloseUpAndKitsBackToTheFullFigure)
{
    profile()->SetAvatarSex(SEX_MALE);
    auto* avatar = enter<PVMenuStateChooseAvatar>();
    step();
    pressat(avatar->m_pBlackSkinButton);
    EXPECT_EQ(avatar->m_eSkin, SKIN_AFRICAN);
    EXPECT_EQ(avatar->m_pBlackSkinButton->m_iState, E_CHECKED);
    EXPECT_EQ(avatar->m_pWhiteSkinButton->m_iState, E_UNCHECKED);
    // Frame 67 is still short of the target and frame 68 lands on it, so checking both sides pins
    // the length exactly; the other glides are given 68 frames for the same reason.
    step(67);
    EXPECT_FALSE(camerais(PVMenuStateChooseAvatar::CLOSE_UP_MALE.position));
    EXPECT_NE(manager()->GetIsGUIInputEnabled(), 0);
    step();
    EXPECT_TRUE(camerais(PVMenuStateChooseAvatar::CLOSE_UP_MALE.position));
    EXPECT_EQ(game->m_iCamOrientX, 80);
    EXPECT_EQ(game->m_iCamOrientY, 4930);
    EXPECT_NE(manager()->GetIsGUIInputEnabled(), 0);

    // The camera already stands at the male close-up, so there is nowhere to glide: the skin
    // changes and the moving flag is still clear after a frame.
    pressat(avatar->m_pYellowSkinButton);
    step();
    EXPECT_EQ(avatar->m_eSkin, SKIN_ASIAN);
    EXPECT_EQ(avatar->m_bCameraMoving, 0);
    EXPECT_NE(manager()->GetIsGUIInputEnabled(), 0);

    pressat(avatar->m_pKitButtons[3]);
    EXPECT_EQ(avatar->m_iKit, 4);
    EXPECT_EQ(avatar->m_pKitButtons[3]->m_iState, E_CHECKED);
    EXPECT_EQ(avatar->m_pKitButtons[0]->m_iState, E_UNCHECKED);
    step(68);
    EXPECT_TRUE(camerais(PVMenuStateChooseAvatar::FULL_FIGURE.position));
    EXPECT_EQ(game->m_iCamOrientY, 4930);
}

// A second click 0.4 s after a skin acts, the camera still gliding to the close-up: the choice is
// taken and the camera turns to the second's view; Validate leaves with the skin stored.
TEST_F(MenuWizardTest, AClickDuringAGlideActs)
{
    // The enumerators double as indexes into the second[] array below, so the two must keep the
    // same order: KIT6 picks the button of kit 6, SKIN the yellow skin and VALIDATE the validate
    // button.
    enum eSecond { KIT6, SKIN, VALIDATE };
    const struct {
        eSex sex;
        eSecond second;
    } cases[] = {{SEX_FEMALE, KIT6}, {SEX_MALE, KIT6}, {SEX_MALE, SKIN}, {SEX_FEMALE, VALIDATE}};
    for (const auto& c : cases) {
        const std::string which = std::to_string(c.sex) + " " + std::to_string(c.second);
        profile()->SetAvatarSex(c.sex);
        auto* avatar = enter<PVMenuStateChooseAvatar>();
        step();
        pressat(avatar->m_pBlackSkinButton);
        // Stops well inside the 68-frame glide: 20 frames are 0.4 s at 50 frames a second, leaving
        // 48 still to go when the second widget is pressed.
        step(20);
        WGWidget* second[] = {avatar->m_pKitButtons[5], avatar->m_pYellowSkinButton, avatar->m_pValidateButton};
        pressat(second[c.second]);
        if (c.second == VALIDATE) {
            ASSERT_NE(current<PVMenuStateSports>(), nullptr) << which;
            EXPECT_EQ(profile()->GetAvatarSkin(), SKIN_AFRICAN) << which;
            enter<KqNoScreenState>();
            continue;
        }
        EXPECT_EQ(avatar->m_iKit, c.second == KIT6 ? 6 : 1) << which;
        EXPECT_EQ(avatar->m_eSkin, c.second == SKIN ? SKIN_ASIAN : SKIN_AFRICAN) << which;
        // Counted from the second press, 68 frames are enough for either outcome: a kit turns the
        // camera back to the full figure from where it was, and a second skin lets it finish on
        // the same close-up.
        step(68);
        const PVMenuStateChooseAvatar::tcamera& closeUp =
            c.sex == SEX_MALE ? PVMenuStateChooseAvatar::CLOSE_UP_MALE : PVMenuStateChooseAvatar::CLOSE_UP_FEMALE;
        EXPECT_TRUE(camerais(c.second == SKIN ? closeUp.position : PVMenuStateChooseAvatar::FULL_FIGURE.position)) << which;
        enter<KqNoScreenState>();
    }
}

TEST_F(MenuWizardTest, ValidateWritesKitSexAndSkinTogether)
{
    profile()->SetAvatarSex(SEX_MALE);
    auto* avatar = enter<PVMenuStateChooseAvatar>();
    step();
    pressat(avatar->m_pKitButtons[2]);
    step(68);
    pressat(avatar->m_pBlackSkinButton);
    step(68);
    EXPECT_EQ(profile()->GetAvatarKit(), 1); // nothing written before Validate
    EXPECT_EQ(profile()->GetAvatarSkin(), SKIN_EUROPEAN);
    pressat(avatar->m_pValidateButton);
    ASSERT_NE(current<PVMenuStateSports>(), nullptr);
    EXPECT_EQ(profile()->GetAvatarKit(), 3);
    EXPECT_EQ(profile()->GetAvatarSex(), SEX_MALE);
    EXPECT_EQ(profile()->GetAvatarSkin(), SKIN_AFRICAN);
}

// A kit past the six, damaged in memory, checks no box and Validate stores no kit rather than
// ending the run.
TEST_F(MenuWizardTest, AKitPastTheSixEntersAsNoKit)
{
    // Written straight into the field, so no setter comes between the test and the 9. Entering
    // turns it into 0, the value for no kit, and Validate then stores that 0 in place of the 9.
    profile()->m_iAvatarKit = 9;
    auto* avatar = enter<PVMenuStateChooseAvatar>();
    EXPECT_EQ(avatar->m_iKit, 0);
    for (WGCheckBoxV2* box : avatar->m_pKitButtons) EXPECT_EQ(box->m_iState, E_UNCHECKED);
    step();
    pressat(avatar->m_pValidateButton);
    ASSERT_NE(current<PVMenuStateSports>(), nullptr);
    EXPECT_EQ(profile()->GetAvatarKit(), 0);
}

TEST_F(MenuWizardTest, AnAvatarSexOrSkinOutsideTheTablesThrowsOnEntering)
{
    // Each row spoils one value and leaves the other in range, so the message tells which check
    // fired: sex 2 with skin 0, then sex 0 with skin 3.
    struct {
        int sex, skin;
        const char* message;
    } rows[] = {{2, 0, "Invalid sex used in 'SelectSex()'"}, {0, 3, "Invalid skin color used in 'SelectSkinColor()'"}};
    for (const auto& row : rows) {
        profile()->m_eAvatarSex = static_cast<eSex>(row.sex);
        profile()->m_eAvatarSkin = static_cast<eSkin>(row.skin);
        try {
            enter<PVMenuStateChooseAvatar>();
            ADD_FAILURE() << row.message;
        }
        catch (const PVException& e) {
            EXPECT_STREQ(e.m_sMessage, row.message);
        }
        enter<KqNoScreenState>();
    }
}

// ---- Sports habit

TEST_F(MenuWizardTest, EachAnswerStoresItsOwnValueFromTheUnfoldedColumn)
{
    // The rows are 23.4 apart from 93.1 down: the third is 93.1 + 2 x 23.4 = 139.9. The goal
    // screen uses the same spacing, written there as a formula.
    const float ys[PVMenuStateSports::ANSWERS] = {93.1f, 116.5f, 139.9f, 163.3f, 186.7f};
    for (int answer = 1; answer <= PVMenuStateSports::ANSWERS; ++answer) {
        // Clears the answer left by the previous turn, so the value read after the press must come
        // from this button. Button 0 stores 1, button 1 stores 2 and so on.
        profile()->SetAnswer(0, 0);
        auto* sports = enter<PVMenuStateSports>();
        settle();
        step(40);
        for (int row = 0; row < PVMenuStateSports::ANSWERS; ++row)
            EXPECT_NEAR(sports->m_pSportsButtons[row]->GetY(), ys[row], 1e-4f) << row;
        pressat(sports->m_pSportsButtons[answer - 1]);
        EXPECT_EQ(profile()->m_pAnswers[0], answer);
        EXPECT_NE(current<PVMenuStateSuggestion>(), nullptr);
        enter<KqNoScreenState>();
    }
}

TEST_F(MenuWizardTest, SportsBackWritesNothing)
{
    profile()->SetAnswer(0, 3);
    auto* sports = enter<PVMenuStateSports>();
    settleandpress(sports->m_pReturnButton);
    EXPECT_NE(current<PVMenuStateChooseAvatar>(), nullptr);
    EXPECT_EQ(profile()->m_pAnswers[0], 3);
}

// ---- Suggestion and goal choice

TEST_F(MenuWizardTest, TheSuggestionFollowsTheFitnessLevel)
{
    struct {
        uint8_t answer;
        uint32_t age;
        const char* goal;
    } rows[] = {{5, 30, "GOALTYP2"}, {3, 50, "GOALTYP2"}, {1, 70, "GOALTYP5"}};
    // Height and weight stay the same for the three rows, so the answer and the age are what move
    // the result: 5 at age 30 and 3 at 50 lead to the same goal, 1 at 70 to another.
    profile()->SetHeight(1.70f);
    profile()->SetWeight(65);
    for (const auto& row : rows) {
        profile()->SetAnswer(0, row.answer);
        profile()->SetAge(row.age);
        profile()->SetGoalType(GOAL_DEVELOP_MUSCLES); // picked by hand before
        auto* suggestion = enter<PVMenuStateSuggestion>();
        EXPECT_STREQ(suggestion->m_pSuggestionLabel->m_sID, row.goal) << int(row.answer);
        EXPECT_STREQ(PVIDGeterLOL::getsingleton()->GetIDFromGoal(profile()->GetGoalType()), row.goal);
        enter<KqNoScreenState>();
    }
}

TEST_F(MenuWizardTest, ModifyThenBackFromTheGoalChoiceRecomputesTheSuggestion)
{
    profile()->SetHeight(1.70f);
    profile()->SetWeight(65);
    auto* suggestion = enter<PVMenuStateSuggestion>();
    // Entering the suggestion has already written its goal into the profile, so this must be read
    // after enter and before the goal is overwritten with GOAL_TONE_UP, which plays the part of a
    // choice made on the next screen.
    const eGoalType recommended = profile()->GetGoalType();
    settleandpress(suggestion->m_pModifyButton);
    auto* choice = current<PVMenuStateChooseGoal>();
    ASSERT_NE(choice, nullptr);
    profile()->SetGoalType(GOAL_TONE_UP);
    settleandpress(choice->m_pReturnButton);
    ASSERT_NE(current<PVMenuStateSuggestion>(), nullptr);
    EXPECT_EQ(profile()->GetGoalType(), recommended);
}

TEST_F(MenuWizardTest, EachGoalButtonWritesTheGoalOfItsText)
{
    for (int goal = GOAL_LOOSE_WEIGHT; goal <= GOAL_RELAX; ++goal) {
        // Starts from a goal other than the one about to be pressed, GOAL_RELAX for the turns
        // before the last and GOAL_LOOSE_WEIGHT for the last; otherwise a button that wrote
        // nothing could pass.
        profile()->SetGoalType(goal == GOAL_RELAX ? GOAL_LOOSE_WEIGHT : GOAL_RELAX);
        auto* choice = enter<PVMenuStateChooseGoal>();
        settle();
        step(40);
        // The enum value is the button's index, its row and the source of its text at once, so the
        // goals have to stay consecutive and in the order of the array; goal 1 lies at 93.1 + 23.4
        // = 116.5.
        WGButton* button = choice->m_pGoalButtons[goal];
        EXPECT_NEAR(button->GetY(), 93.1f + 23.4f * goal, 1e-4f);
        EXPECT_STREQ(button->GetLabelWidget()->m_sID,
                     PVIDGeterLOL::getsingleton()->GetIDFromGoal(static_cast<eGoalType>(goal)));
        pressat(button);
        EXPECT_EQ(profile()->GetGoalType(), goal);
        EXPECT_NE(current<PVMenuStateSummaryProfile>(), nullptr);
        enter<KqNoScreenState>();
    }
}

// ---- Summary

std::string wizardtest_size(float metres)
{
    // FormatSize writes 16-bit units ended by a zero into a buffer of TEXT_UNITS. The digits,
    // comma, space and letters expected here fit one char each, so narrowing unit by unit gives a
    // plain string to compare.
    uint16_t text[PVMenuStateSummaryProfile::TEXT_UNITS];
    PVMenuStateSummaryProfile::FormatSize(metres, text);
    std::string ascii;
    for (int i = 0; text[i] != 0; ++i) ascii += static_cast<char>(text[i]);
    return ascii;
}

TEST(MenuSummarySize, ShowsCentimetresBelowOneMetreAndMetresWithACommaAbove)
{
    // The values aim at the 1.00 border and at rounding: 2.05f is stored slightly below 2.05, so
    // cutting off the exact product with 100 would give 204 instead of 205.
    const struct {
        float metres;
        const char* text;
    } rows[] = {{0.99f, "99 cm"},  {1.00f, "1,00 m"}, {2.40f, "2,40 m"}, {1.75f, "1,75 m"},
                {2.05f, "2,05 m"}, {0.92f, "92 cm"},  {1.05f, "1,05 m"}, {0.80f, "80 cm"}};
    for (const auto& row : rows) EXPECT_EQ(wizardtest_size(row.metres), row.text) << row.metres;
}

// Every height the slider can enter shows as entered.
TEST(MenuSummarySize, EveryWholeCentimetreFromEightyToTwoHundredFortyShowsAsEntered)
{
    // Works from whole centimetres and derives the float, so the expected text has no rounding of
    // its own: 105 gives 105 / 100 = 1 and 105 % 100 = 5, padded to "1,05 m", while 99 gives "99
    // cm".
    for (int c = 80; c <= 240; ++c) {
        char expected[16];
        if (c < 100)
            std::snprintf(expected, sizeof expected, "%d cm", c);
        else
            std::snprintf(expected, sizeof expected, "%d,%02d m", c / 100, c % 100);
        EXPECT_EQ(wizardtest_size(static_cast<float>(c) / 100.0f), expected) << c;
    }
}

TEST_F(MenuWizardTest, ModifyLeadsBackToTheGoalChoiceOnlyFromIt)
{
    auto* choice = enter<PVMenuStateChooseGoal>();
    settle();
    step(40);
    pressat(choice->m_pGoalButtons[1]);
    auto* summary = current<PVMenuStateSummaryProfile>();
    ASSERT_NE(summary, nullptr);
    settleandpress(summary->m_pModifyButton);
    EXPECT_NE(current<PVMenuStateChooseGoal>(), nullptr);
}

TEST_F(MenuWizardTest, ValuesOutsideTheTablesShowTheBlank)
{
    // The casts put numbers into the fields that name no table entry. The summary has to fall back
    // to the blank text GENERIC0 for sex and goal, and to enter without throwing for skin 7.
    profile()->m_eSex = static_cast<eSex>(5);
    profile()->m_eGoalType = static_cast<eGoalType>(9);
    profile()->m_eAvatarSkin = static_cast<eSkin>(7);
    auto* summary = enter<PVMenuStateSummaryProfile>();
    EXPECT_STREQ(summary->m_pGenderField->m_sID, "GENERIC0");
    EXPECT_STREQ(summary->m_pObjectiveField->m_sID, "GENERIC0");
}

TEST_F(MenuWizardTest, SummaryShowsTheValuesRightOfTheirCaptions)
{
    profile()->SetAge(30);
    profile()->SetWeight(80);
    profile()->SetHeight(1.8f);
    profile()->SetGoalType(GOAL_TONE_UP);
    auto* summary = enter<PVMenuStateSummaryProfile>();
    // The texts are 16-bit units, viewed as char16_t so that they can be compared with u""
    // literals; the string constructor stops at the terminating zero, which the buffers must
    // therefore contain.
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(summary->m_sAgeText)), u"30");
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(summary->m_sWeightText)), u"80");
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(summary->m_sSizeText)), u"1,80 m");
    EXPECT_STREQ(summary->m_pObjectiveField->m_sID, "GOALTYP3");
    // No font is loaded here: the captions measure 0 and only the gaps remain.
    const struct {
        WGLabel* caption;
        WGLabel* field;
        float gap;
    } rows[] = {{summary->m_pNameLabel, summary->m_pNameField, 0},
                {summary->m_pGenderLabel, summary->m_pGenderField, 3},
                {summary->m_pAgeLabel, summary->m_pAgeField, 3},
                {summary->m_pSizeLabel, summary->m_pSizeField, 3},
                {summary->m_pWeightLabel, summary->m_pWeightField, 3},
                {summary->m_pObjectiveLabel, summary->m_pObjectiveField, 14}};
    for (const auto& row : rows) {
        EXPECT_FLOAT_EQ(row.field->GetX(), row.caption->GetX() + row.gap) << row.caption->m_sID;
        EXPECT_FLOAT_EQ(row.field->GetY(), row.caption->GetY()) << row.caption->m_sID;
    }
    EXPECT_EQ(game->m_iCamOrientX, -130);
}

// Create marks a new profile used and saves towards the resume question; Back on a profile in use
// saves towards its data menu and leaves it used; every profile remembers the current one.
TEST_F(MenuWizardTest, TheRightHandButtonSavesByWhetherTheProfileIsInUse)
{
    for (uint8_t used : {uint8_t{0}, uint8_t{1}}) {
        // The flag is set on the profile current so far and again once slot 2 is current, since
        // profile() then means that slot. 2 is also the number that must turn up in every slot
        // after the save.
        profile()->SetIsUsed(used);
        profiles()->SetCurrentProfile(2);
        profile()->SetIsUsed(used);
        auto* summary = enter<PVMenuStateSummaryProfile>();
        EXPECT_STREQ(summary->m_pCreateButton->GetLabelWidget()->m_sID, used ? "GENERIC1" : "GENERIC9");
        settleandpress(summary->m_pCreateButton);
        auto* memory = current<PVMenuStateMemory>();
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(memory->m_iMustSave, 1);
        EXPECT_EQ(memory->m_eLoadSaveType, used ? LOADSAVE_MODIFY_PROFILE_THEN_GO_TO_PROFILE_MANAGER
                                                : LOADSAVE_MODIFY_PROFILE_THEN_BEGIN_SESSION);
        EXPECT_EQ(profile()->GetIsUsed(), 1);
        for (uint8_t slot = 0; slot < PVPROFILE_SLOTS; ++slot)
            EXPECT_EQ(profiles()->GetProfile(slot)->GetPreviousProfileID(), 2);
        enter<KqNoScreenState>();
        profiles()->Init();
    }
}

} // namespace
