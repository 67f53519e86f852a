// The encyclopedia end to end: a test application derived from the game's one makes the
// encyclopedia as the main menu's choice would, and the framework's frame loop runs it over the
// test room. The input script points remote 0 at the type button and presses A, then at the return
// button and presses A. A strength page (the first shoulder exercise, its description on page 1 of
// 2, the coach performing its cycle) and the cardio page (the first cardio exercise, which has no
// cycle: the coach stands) are compared with goldens; the return button leaves for the main menu.
// CTest runs it with KQ_FRAMEDIR and KQ_INPUT set; about 200 frames, loading included.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/wg_screen.h"
#include "framework/wg_subtitle.h"
#include "game/PVApplication.h"
#include "game/PVCoach.h"
#include "game/PVEncyclopedia.h"
#include "game/PVEncyclopediaStateRun.h"
#include "game/PVIDGeterLOL.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/framework/kq_text_fixture.h"
#include "tests/game/kq_encyclopedia_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

constexpr int ENCRUN_HEAPSIZE = 12 * 1048576;
// A backstop for a run that the return button never ends: the 401st call of Update finds its count
// above 400, notes the overrun and asks the frame loop to quit.
constexpr int ENCRUN_FRAMEBUDGET = 400;
// The strength page is taken once input is back and the return button has slid in; the cardio
// page this many frames after the switch.
constexpr float ENCRUN_STRENGTHMS = 750.0f;
// Watch counts the first frame that shows the cardio type as 1, so the picture taken is the 25th
// of that page.
constexpr int ENCRUN_CARDIOFRAMES = 25;

// What the run saw.
struct EncRunRecord {
    // Positions matter here: Watch notes an index into this list before the frame is added, and
    // the test later looks the picture up by that same index.
    std::vector<std::vector<uint8_t>> frames;
    // SIZE_MAX means the page has not been taken. It matches no frame index, and the test's bounds
    // check fails on it if the page never came.
    size_t strength = SIZE_MAX, cardio = SIZE_MAX;
    std::string strengthName, strengthAnim, cardioName, cardioAnim;
    int cardioSeen = 0;
    bool overBudget = false;
    // This and the two -1 values below differ from what the test expects, so a value that was
    // never written shows up as a failure.
    eMiniGame next = NB_MINIGAME;
    int doNothing = -1;
    int leftblocks = -1;
};

// The factory and the frame filter are lambdas that capture nothing, so they and the application
// reach the record through this global. It must be set before the program starts and stay set
// until the application's destructor has run, since that writes to it.
EncRunRecord* encrun_record = nullptr;

// Gives an empty string when no animation is playing, because a std::string must not be built from
// a null pointer. The result is a copy, so it stays valid after the coach is gone.
std::string encrun_playing(PVCoach* coach)
{
    return coach->m_sCurrentAnimPlayed != nullptr ? coach->m_sCurrentAnimPlayed : "";
}

class EncRunApp : public PVApplication {
public:
    EncRunApp() { m_eMiniGame = MINIGAME_ENCYCLOPEDIA; }
    // Copies the application's last choices into the record while its members still exist; the
    // test reads them only after the program has returned. The managers and the singleton are
    // deleted here so that they do not count among the blocks left on the heap.
    ~EncRunApp() override
    {
        encrun_record->next = m_eMiniGame;
        encrun_record->doNothing = m_iDoNothing;
        // The registered language data points into m_sTable, a member that is destroyed right
        // after this body, so the pointer is withdrawn first.
        WGSubTitle::SetLanguageDatas(0, "", nullptr, 0);
        kq_deleteworkoutmanagers();
        PVIDGeterLOL::deletesingleton();
    }

    // The table is registered under "en" before that language is selected, and both come before
    // the base class makes the mini game, so its texts can be found from the start.
    void CreateMiniGame() override
    {
        WGSubTitle::SetLanguageDatas(0, "en", m_sTable.data(), static_cast<int>(m_sTable.size()));
        WGSubTitle::getsingleton()->SetLanguage("en");
        PVApplication::CreateMiniGame();
    }

    // After the input's events, before the frame is drawn: picks the frames to keep.
    void Update() override
    {
        // The script counts from the game's first frame.
        if (m_iFrame == 0) {
            std::string error;
            // A failed load does not stop the run: without input the return button is never
            // pressed, and the frame budget ends it.
            EXPECT_TRUE(KPADHostLoadScriptFile(std::getenv("KQ_INPUT"), error)) << error;
        }
        PVApplication::Update();
        // Both casts give null while there is no encyclopedia or while it is in another state,
        // such as loading, so Watch runs only on the running state. The base update comes first,
        // so Watch sees the state the coming frame is drawn from.
        auto* game = dynamic_cast<PVEncyclopedia*>(g_pMiniGame);
        auto* run = game != nullptr ? dynamic_cast<PVEncyclopediaStateRun*>(game->m_pCurrentState) : nullptr;
        if (run != nullptr) Watch(*encrun_record, *run, game->GetCoach());
        if (++m_iFrame > ENCRUN_FRAMEBUDGET) {
            encrun_record->overBudget = true;
            kq_base_setflagquit(g_pMiniGame->m_pBase, 0);
        }
    }

private:
    int m_iFrame = 0;
    // The number after NAMEEXO and DESCEXO is the last value of each exercise entry in SetUp: 1, 2
    // and 3. Exercise 1 has two description pages, hence the suffixes _1 and _2; the others have
    // one page and no suffix.
    const std::string m_sTable = kq_localetable({{"GUI_LOAD", u"Loading"},
                                                 {"GENERIC0", u""},
                                                 {"GENERIC1", u"Back"},
                                                 {"GAME4", u"Encyclopedia"},
                                                 {"ENCYCLOPEDIA0", u"Description"},
                                                 {"ENCYCLOPEDIA1", u"Type"},
                                                 {"ENCYCLOPEDIA2", u"Muscle group"},
                                                 {"TYPEEXERCISE1", u"Strengthen"},
                                                 {"TYPEEXERCISE2", u"Cardiovascular"},
                                                 {"MUSCGRP1", u"Shoulders"},
                                                 {"NAMEEXO1", u"Lateral raise"},
                                                 {"DESCEXO1_1", u"Stand with your feet apart."},
                                                 {"DESCEXO1_2", u"Raise your arms to the sides."},
                                                 {"NAMEEXO2", u"Front raise"},
                                                 {"DESCEXO2", u"Raise your arms in front."},
                                                 {"NAMEEXO3", u"Step"},
                                                 {"DESCEXO3", u"Step from side to side."}});

    static void Watch(EncRunRecord& record, PVEncyclopediaStateRun& run, PVCoach* coach)
    {
        // The coming frame is not in the list yet, so the present size is its index: with 120
        // frames stored, the next one gets index 120.
        const size_t now = record.frames.size();
        const bool cardio = run.m_eType == EXERCISE_TYPE_CARDIO;
        // The time stays above the limit on later frames, so the SIZE_MAX test makes sure that
        // only the first such frame is taken.
        if (!cardio && record.strength == SIZE_MAX && run.m_fTimeSinceCreation >= ENCRUN_STRENGTHMS) {
            record.strength = now;
            record.strengthName = run.m_pExerciseName->m_sID;
            record.strengthAnim = encrun_playing(coach);
        }
        // The counter moves only on cardio frames, as the first condition cuts the second short,
        // and the equality holds once, so later frames leave the record alone.
        if (cardio && ++record.cardioSeen == ENCRUN_CARDIOFRAMES) {
            record.cardio = now;
            record.cardioName = run.m_pExerciseName->m_sID;
            record.cardioAnim = encrun_playing(coach);
        }
    }
};

// The screen's sprites on an atlas of 8-pixel cells, each of its own colour (alpha, red, green, blue).
struct EncRunSprite {
    std::string name;
    std::array<uint8_t, 4> argb;
};

std::vector<EncRunSprite> encrun_sprites()
{
    const std::array<uint8_t, 4> panel = {255, 250, 250, 250}, frame = {255, 12, 76, 105}, arrow = {255, 248, 177, 43};
    // A sprite's position in this list decides its atlas cell, both when encrun_atlas paints it
    // and when SetUp writes its rectangle. The list ends up with 30 sprites.
    std::vector<EncRunSprite> sprites = {
        {"MenuBackground", {255, 200, 228, 240}}, {"PVBackgroundWave1", {110, 90, 170, 210}},
        {"PVBackgroundWave2", {90, 40, 130, 190}}, {"ProfileNameBackground1", panel}, {"ProfileNameBackground2", panel},
        {"BackgroundBand", {200, 48, 194, 161}}, {"InfoBarBackground", {230, 255, 255, 255}}, {"MyLittleI", frame},
        {"MenuBoxDot", {200, 245, 250, 252}}, {"SmallButtonUnfocused", {255, 250, 250, 250}},
        {"SmallButtonFocused", {255, 128, 209, 46}}, {"ChoiceButtonWorkoutSelected", {255, 12, 76, 105}},
        {"EmptyImage", {0, 0, 0, 0}}, {"BackgroundLabelEncyclopedia", {255, 48, 194, 161}},
        {"CursorStandard", {255, 255, 255, 255}}, {"CursorSelected", {255, 255, 240, 120}},
        {"CursorWaiting", {255, 255, 255, 255}}, {"CursorAim", {255, 255, 255, 255}}};
    for (const char* piece : {"MenuBoxTopRightCorner", "MenuBoxBotRightCorner", "MenuBoxTopLeftCorner",
                              "MenuBoxBotLeftCorner", "MenuBoxTopLine", "MenuBoxBotLine", "MenuBoxLeftLine",
                              "MenuBoxRightLine"})
        sprites.push_back({piece, frame});
    for (const char* side : {"Left", "Right"})
        for (const char* look : {"Unfocused", "Focused"})
            sprites.push_back({std::string("ChoiceButtonArrow") + side + look, arrow});
    return sprites;
}

constexpr int ENCRUN_CELL = 8;
// Eight cells by eight give room for 64 sprites; a longer list would make encrun_atlas write past
// the picture.
constexpr int ENCRUN_ATLAS = 64;

kq_tbitmap* encrun_atlas(const std::vector<EncRunSprite>& sprites)
{
    kq_tbitmap* picture = kq_flatpicture("Atlas", ENCRUN_ATLAS, ENCRUN_ATLAS, {0, 0, 0, 0});
    uint8_t* pixels = kq_bitmap_getpicture(picture);
    const int perRow = ENCRUN_ATLAS / ENCRUN_CELL;
    for (size_t i = 0; i < sprites.size(); ++i) {
        // Cells fill row by row. SmallButtonFocused, at index 10, gets left 10 % 8 * 8 = 16 and
        // top 10 / 8 * 8 = 8.
        const int left = static_cast<int>(i) % perRow * ENCRUN_CELL, top = static_cast<int>(i) / perRow * ENCRUN_CELL;
        for (int y = 0; y < ENCRUN_CELL; ++y)
            for (int x = 0; x < ENCRUN_CELL; ++x)
                std::copy(sprites[i].argb.begin(), sprites[i].argb.end(),
                          pixels + ((top + y) * ENCRUN_ATLAS + left + x) * 4);
    }
    return picture;
}

class GameEncyclopediaTest : public ::testing::Test {
protected:
    KqTempDir disc;

    void SetUp() override
    {
        kq_writeminigamedisc(disc, [this] {
            const std::vector<EncRunSprite> sprites = encrun_sprites();
            KqMiniGameDisc content;
            for (size_t i = 0; i < sprites.size(); ++i) {
                // The rectangle is the cell less one pixel on each side, so index 10 gives
                // "17,9,6,6". The border has the sprite's own colour, so sampling at the edge does
                // not pick up a neighbour. The cell arithmetic must match encrun_atlas.
                const int left = static_cast<int>(i) % (ENCRUN_ATLAS / ENCRUN_CELL) * ENCRUN_CELL + 1;
                const int top = static_cast<int>(i) / (ENCRUN_ATLAS / ENCRUN_CELL) * ENCRUN_CELL + 1;
                content.sprites.emplace_back(sprites[i].name, std::to_string(left) + "," + std::to_string(top) + ",6,6");
            }
            content.texturesize = ENCRUN_ATLAS;
            content.fonts = kq_fieldtext({{"FONT_COUNT", "2"},
                                          {"FONT_PATH", "config/Font/"},
                                          {"FONT_EXT", ".cfg"},
                                          {"BITMAP_PATH", "bitmaps/"},
                                          {"BITMAP_EXT", ".qlx"},
                                          {"1", "Font_FrutigerLinotype"},
                                          {"2", "Font_BorisBlackBloxx"}});
            // Takes its own copy of the sprites, because this function is returned inside content
            // and outlives the local list.
            content.extra = [this, sprites] {
                kq_writeworkoutdisc(disc);
                kq_writeencyclopediadisc(disc, "config/Test");
                // The room again, with the screen's atlas and the two fonts.
                kq_writelevel(disc, "levels/Room_wii.wld",
                              {encrun_atlas(sprites), kq_glyphsheet("Font_FrutigerLinotype"),
                               kq_glyphsheet("Font_BorisBlackBloxx")});
                disc.write("config/Font/Font_FrutigerLinotype.cfg", kq_fontdescription("8,10", "1"));
                disc.write("config/Font/Font_BorisBlackBloxx.cfg", kq_fontdescription("11,16", "1"));
                // The Desc keys count from 0 in the order of the entries, so Desc0 gives the first
                // exercise its two pages. The test expects that first entry's name as the
                // animation played on the strength page.
                disc.write(KQ_EXERCISEFILE,
                           kq_exercisetext({{"RENFO_DEV_Epaule", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_SHOULDERS, 1},
                                            {"FrontRaise", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_SHOULDERS, 2},
                                            {"Step", EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE, 3}},
                                           {{"Desc0", "2"}, {"Desc1", "1"}, {"Desc2", "1"}}));
            };
            return content;
        });
        // Only fills in a missing value, so a script chosen by the caller is kept. Update reads
        // the variable on its first call and relies on it being set.
        if (std::getenv("KQ_INPUT") == nullptr) setenv("KQ_INPUT", KQ_FIXTURES_DIR "/game/encyclopedia.txt", 1);
    }
};

TEST_F(GameEncyclopediaTest, TheApplicationsEncyclopediaShowsAStrengthAndACardioPageAndReturnsToTheMenu)
{
    EncRunRecord record;
    encrun_record = &record;
    // Asked while the program runs, so it sees the indexes as Watch sets them. That works because
    // Watch notes an index before its frame is drawn.
    kq_frameworkkeep = [](size_t index) { return index == encrun_record->strength || index == encrun_record->cardio; };
    record.leftblocks = kq_frameworkprogram(ENCRUN_HEAPSIZE, record.frames, [] { return new EncRunApp(); });
    // The filter is removed before the record pointer is cleared, since it reads through that
    // pointer.
    kq_frameworkkeep = nullptr;
    encrun_record = nullptr;
    EXPECT_EQ(record.leftblocks, 0) << "blocks left on the heap";

    EXPECT_FALSE(record.overBudget) << "the return button ended the run";
    EXPECT_EQ(record.next, MINIGAME_MENU);
    EXPECT_EQ(record.doNothing, 1);
    EXPECT_EQ(record.strengthName, "NAMEEXO1");
    EXPECT_EQ(record.strengthAnim, "RENFO_DEV_Epaule");
    EXPECT_EQ(record.cardioName, "NAMEEXO3");
    EXPECT_EQ(record.cardioAnim, PVEncyclopedia::STANDING_ANIMATION);

    const VIHostState& vi = VIHostGetState();
    const std::pair<size_t, const char*> goldens[] = {{record.strength, "game/encyclopedia_strength"},
                                                      {record.cardio, "game/encyclopedia_cardio"}};
    for (const auto& [index, name] : goldens) {
        // Stops the test before the lookup below when a page was never taken, as its index is then
        // still SIZE_MAX.
        ASSERT_LT(index, record.frames.size()) << name;
        KqPicture picture{vi.configured.fbWidth, vi.configured.xfbHeight, record.frames[index]};
        EXPECT_TRUE(kq_matchesgolden(picture, name)) << name;
    }
}

} // namespace
