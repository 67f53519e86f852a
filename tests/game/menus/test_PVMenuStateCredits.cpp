#include "game/menus/PVMenuStateCredits.h"

#include <string>

#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateOptionChoice.h"
#include "tests/game/menus/kq_menus_fixture.h"
#include "tests/game/menus/kq_optionsprites.h"

namespace {

constexpr float CREDITSTEST_FIRST_Y = 266.0f + 82.90908f + 22.0f;

// Jobs 0 and 25 are headings without names, 5 has two names, 12 the most a row holds, 30 one; the
// others are empty.
struct CreditsFixture {
    PVCreditsJob jobs[PV_CREDITS_JOBS] = {};
    std::string ids[PV_CREDITS_JOBS];
    std::string many[PV_CREDITS_NAMES];

    CreditsFixture()
    {
        for (int j = 0; j < PV_CREDITS_JOBS; ++j) {
            ids[j] = "JOB" + std::to_string(j);
            jobs[j].id = ids[j].c_str();
            for (const char*& name : jobs[j].names) name = "";
        }
        jobs[5].names[0] = "Ana";
        jobs[5].names[1] = "M\xE9lo";
        for (int i = 0; i < PV_CREDITS_NAMES; ++i) {
            many[i] = "Person " + std::to_string(i);
            jobs[12].names[i] = many[i].c_str();
        }
        jobs[30].names[0] = "Last";
    }
};

class MenuCreditsTest : public KqMenuStateTest {
protected:
    CreditsFixture table;

    void SetUp() override
    {
        KqMenuStateTest::SetUp();
        PVProfileManager::getsingleton()->Init();
        loadsprites(kq_optionsprites());
    }
    PVMenuStateCredits* open(const PVCreditsJob* jobs)
    {
        auto* credits = new PVMenuStateCredits(jobs);
        machine->ChangeState(credits);
        return credits;
    }
};

// Empty jobs are left out with no gap of their own; the fixed gaps come before jobs 0, 1, 25 and 26
// even when those are left out; headings show without names; a full row shows all its names.
TEST_F(MenuCreditsTest, TheLayoutLeavesOutEmptyJobsButKeepsTheFixedGaps)
{
    PVMenuStateCredits* credits = open(table.jobs);
    const float scrolled = credits->m_pPVlogo->GetY() - 266.0f; // the scroll has begun
    const struct {
        int job;
        float lines; // below the logo's bottom and its gap
        int names;
    } rows[] = {{0, 1, 0}, {5, 3, 2}, {12, 6, 15}, {25, 23, 0}, {30, 25, 1}};
    int shown = 0;
    for (const auto& row : rows) {
        WGLabel* title = credits->m_pJobName[row.job];
        ASSERT_NE(title, nullptr) << row.job;
        const float y = CREDITSTEST_FIRST_Y + scrolled + 22.0f * row.lines;
        EXPECT_NEAR(title->GetY(), y, 1e-3f) << row.job;
        EXPECT_STREQ(title->GetName(), table.ids[row.job].c_str());
        EXPECT_EQ(title->IsEnabled(), 0);
        EXPECT_EQ(credits->m_iEmployeesNbByJob[row.job], row.names) << row.job;
        for (int i = 0; i < row.names; ++i)
            EXPECT_NEAR(credits->m_pEmployeesLabel[row.job][i]->GetY(), y + 22.0f * (i + 1), 1e-3f) << row.job << " " << i;
        shown += 1;
    }
    for (int job = 0; job < PV_CREDITS_JOBS; ++job) shown -= credits->m_pJobName[job] != nullptr ? 1 : 0;
    EXPECT_EQ(shown, 0) << "only the jobs above are shown";
    EXPECT_FLOAT_EQ(credits->m_fCreditsVerticalLength, CREDITSTEST_FIRST_Y + 22.0f * 27);
    // Names are widened byte by byte, Latin-1 kept; the label is named after its job.
    EXPECT_EQ(credits->m_uTeamname[5][1][1], 0xE9);
    EXPECT_STREQ(credits->m_pEmployeesLabel[5][1]->GetName(), "JOB5_M\xE9lo");
    EXPECT_EQ(credits->m_pEmployeesLabel[5][1]->GetText()[0], 'M');
}

// Back reacts from about half a second on while the credits keep scrolling.
TEST_F(MenuCreditsTest, BackWorksFromHalfASecondOnWhileTheCreditsScroll)
{
    PVMenuStateCredits* credits = open(table.jobs);
    const float logoY = credits->m_pPVlogo->GetY();
    step(24); // 480 ms
    pressat(credits->m_pBackButton);
    EXPECT_EQ(machine->m_pCurrentState, credits);
    step(3);
    EXPECT_LT(credits->m_pPVlogo->GetY(), logoY);
    pressat(credits->m_pBackButton);
    EXPECT_NE(dynamic_cast<PVMenuStateOptionChoice*>(machine->m_pCurrentState), nullptr);
}

// Without Back the main menu opens as soon as the last job's title reaches y -50: its path is part
// of the 280 units plus the credits' length that the scroll covers in 1 / 0.000014 ms.
TEST_F(MenuCreditsTest, TheMainMenuOpensWhenTheLastTitleHasScrolledOut)
{
    PVMenuStateCredits* credits = open(table.jobs);
    int frames = 0;
    while (machine->m_pCurrentState == credits && frames < 4000) {
        step();
        ++frames;
    }
    EXPECT_NE(dynamic_cast<PVMenuStateBeginChoice*>(machine->m_pCurrentState), nullptr);
    EXPECT_LE(credits->m_pJobName[PV_CREDITS_LASTJOB]->GetY(), -50.0f);
    const float path = CREDITSTEST_FIRST_Y + 22.0f * 25 + 50.0f;
    const float scroll = 280.0f + CREDITSTEST_FIRST_Y + 22.0f * 27;
    EXPECT_NEAR(frames, path / scroll / 0.000014f / 20.0f, 2.0f);
}

// A table whose last job has no name, which the build refuses, still cannot break the screen: the
// credits just never end by themselves.
TEST_F(MenuCreditsTest, WithoutALastTitleTheCreditsDoNotEndByThemselves)
{
    table.jobs[30].names[0] = "";
    PVMenuStateCredits* credits = open(table.jobs);
    EXPECT_EQ(credits->m_pJobName[PV_CREDITS_LASTJOB], nullptr);
    step(3700);
    EXPECT_EQ(machine->m_pCurrentState, credits);
    EXPECT_LT(credits->m_pJobName[25]->GetY(), -50.0f);
}

TEST(CreditsTableCheck, RefusesTablesTheScreenCannotShow)
{
    const struct {
        const char* fault;
        void (*breakit)(CreditsFixture&);
    } rows[] = {
        {"", [](CreditsFixture&) {}},
        {"last job without a name", [](CreditsFixture& t) { t.jobs[30].names[0] = ""; }},
        {"last job with no names at all", [](CreditsFixture& t) { t.jobs[30].names[0] = nullptr; }},
        {"a job without an id", [](CreditsFixture& t) { t.jobs[7].id = ""; }},
        {"a name too long for its buffer", [](CreditsFixture& t) {
             static const std::string longname(64, 'n');
             t.jobs[5].names[0] = longname.c_str();
         }},
    };
    for (const auto& row : rows) {
        CreditsFixture table;
        row.breakit(table);
        EXPECT_EQ(pv_credits_sound(table.jobs), row.fault[0] == 0) << row.fault;
    }
}

} // namespace
