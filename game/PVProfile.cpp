/*
 * Keeps one player's data, with a bounded name and workout history, and draws training advice from
 * it. CalculateLevel turns an answer, the BMI and the age into a level; CalculateGoal stores a
 * goal from that level and the BMI; DetermineType reads the stored goal, so CalculateGoal has to
 * run again when those inputs change. DetermineType and DetermineMuscle count the history together
 * with the session's planned blocks. The trainee shown for the player is built from the avatar's
 * sex and skin.
 */
#include "game/PVProfile.h"

#include <algorithm>

#include "engine/kernel/kq_driver.h"
#include "game/PVException.h"
#include "game/PVSessionManager.h"
#include "game/PVTraineeMan.h"
#include "game/PVTraineeWoman.h"

namespace {

constexpr int EXT_LANGUAGE = 77;

// The console's language setting: the six languages the console offers; any other is English.
WGApp::eLanguage profile_consolelanguage()
{
    switch (kq_driver_extgetint(EXT_LANGUAGE)) {
    case 2: return WGApp::GERMAN;
    case 3: return WGApp::FRENCH;
    case 4: return WGApp::SPANISH;
    case 5: return WGApp::ITALIAN;
    case 6: return WGApp::DUTCH;
    default: return WGApp::ENGLISH;
    }
}

// The votes of one criterion: 2 for pro, 1 for normal, 0 for newbie.
int profile_vote(bool pro, bool normal)
{
    // Pro is tested first, so a caller's normal range may include its pro range: a BMI of 22 lies
    // in both and gives 2.
    return pro ? 2 : normal ? 1 : 0;
}

// Hands `visit` the muscle group and type of each of the session's planned blocks 1 to 3 that exists.
template <class Visit>
void profile_visitblocks(Visit visit)
{
    const PVSessionManager* session = PVSessionManager::getsingleton();
    for (uint32_t slot = 1; slot <= static_cast<uint32_t>(PVSessionManager::BLOCK_COUNT); ++slot)
        if (const PVSequence* block = session->GetSequenceByID(slot))
            visit(block->GetMuscleGroup(), block->GetExerciseType());
}

} // namespace

void PVProfile::Init(uint8_t slot)
{
    m_iID = slot;
    m_sName[0] = 0;
    m_iAge = 25;
    m_fHeight = 1.70f;
    m_iWeight = 65;
    m_eSex = SEX_FEMALE;
    m_pAnswers[0] = 0;
    m_eAvatarSex = SEX_FEMALE;
    m_eAvatarSkin = SKIN_EUROPEAN;
    m_iAvatarKit = 1;
    m_iCoach = 0;
    m_eLanguage = profile_consolelanguage();
    m_bIsUsed = 0;
    m_iMealDay = 6;
    m_iHistoryCount = 0;
    m_iMusicID = 0;
    m_eSportsRoom = SPORTS_ROOM_CONTEMPORARY;
    m_bCameraAuto = 1;
    m_bCameraPositionSet = 0;
    InitPlannedType();
}

void PVProfile::SetName(const char16_t* name)
{
    // Leaves room for the final 0: a longer name is cut after NAME_UNITS - 1 units.
    int n = 0;
    for (; n < NAME_UNITS - 1 && name[n] != 0; ++n) m_sName[n] = name[n];
    m_sName[n] = 0;
}

void PVProfile::SetAnswer(int question, uint8_t answer)
{
    if (question != 0)
        throw PVException("Not a valid question number in 'SetAnswer()'. Don't forget that questions start at 0 ;-)",
                          "PVProfile", 158);
    m_pAnswers[0] = answer;
}

void PVProfile::SetAvatarKit(uint8_t kit)
{
    if (kit > MAX_KIT) throw PVException("Invalid kit number used in 'SetAvatarKit()'", "PVProfile", 534);
    m_iAvatarKit = kit;
}

void PVProfile::IncMealDay()
{
    m_iMealDay = static_cast<uint8_t>(m_iMealDay + 1 >= MEAL_DAYS ? 0 : m_iMealDay + 1);
}

PVHistoryElement PVProfile::GetHistoryElementByIndex(int index) const
{
    if (index < 0 || index >= m_iHistoryCount) return PVHistoryElement{};
    return m_pHistory[index];
}

void PVProfile::AddHistoryElement(const PVHistoryElement& entry)
{
    if (m_iHistoryCount < MAX_HISTORY) {
        m_pHistory[m_iHistoryCount++] = entry;
        return;
    }
    // Entries run from oldest to newest. A full history drops entry 0 and moves the rest down by
    // one; std::copy allows this overlap because the target starts before the source.
    std::copy(m_pHistory + 1, m_pHistory + MAX_HISTORY, m_pHistory);
    m_pHistory[MAX_HISTORY - 1] = entry;
}

void PVProfile::AddPlannedType(eExerciseType type)
{
    // The comparison is the index: 1 for cardio, 0 for any other type.
    ++m_iPlannedTypeCount[type == EXERCISE_TYPE_CARDIO];
}

void PVProfile::SubPlannedType(eExerciseType type)
{
    uint8_t& count = m_iPlannedTypeCount[type == EXERCISE_TYPE_CARDIO];
    // The count is unsigned and would wrap from 0 to 255.
    if (count > 0) --count;
}

void PVProfile::InitPlannedType()
{
    m_iPlannedTypeCount[0] = 0;
    m_iPlannedTypeCount[1] = 0;
}

// With three votes, pro needs two of them and so does newbie; the rest is normal, including one
// vote of each. Init's defaults, a BMI of about 22.5, age 25 and answer 0, give two pro votes and
// one newbie vote, hence pro.
eLevel PVProfile::CalculateLevel() const
{
    const float bmi = GetBMI();
    const int votes[] = {
        profile_vote(m_pAnswers[0] > 4, m_pAnswers[0] > 2),
        profile_vote(bmi >= 18.5f && bmi <= 25.0f, bmi >= 16.5f && bmi <= 30.0f),
        profile_vote(m_iAge >= 18 && m_iAge <= 40, m_iAge >= 41 && m_iAge <= 60),
    };
    int count[3] = {};
    for (const int vote : votes) ++count[vote];
    const int newb = count[0], normal = count[1], pro = count[2];
    if (pro > newb && pro > normal) return LEVEL_PRO;
    if (normal + pro > newb) return LEVEL_NORMAL;
    return LEVEL_NEWB;
}

// Limits are tested from the top, so 30.0 itself falls in the second range and 25.0 in the third.
// A BMI of 28 means developing muscles for a pro and toning up for the others.
void PVProfile::CalculateGoal()
{
    const eLevel level = CalculateLevel();
    const float bmi = GetBMI();
    if (bmi > 30.0f)
        m_eGoalType = GOAL_LOOSE_WEIGHT;
    else if (bmi > 25.0f)
        m_eGoalType = level == LEVEL_PRO ? GOAL_DEVELOP_MUSCLES : GOAL_TONE_UP;
    else
        m_eGoalType = level == LEVEL_NEWB ? GOAL_RELAX : GOAL_KEEP_FIT;
}

eMuscleGroup PVProfile::DetermineMuscle() const
{
    int count[MUSCLE_GROUP_COUNT] = {};
    // Only strength work of the seven groups counts; anything else a record holds is left out.
    auto tally = [&count](eMuscleGroup group, eExerciseType type) {
        if (type != EXERCISE_TYPE_CARDIO && group >= 0 && group < MUSCLE_GROUP_COUNT) ++count[group];
    };
    for (int i = 0; i < m_iHistoryCount; ++i) tally(m_pHistory[i].m_eMuscleGroup, m_pHistory[i].m_eType);
    profile_visitblocks(tally);
    // min_element returns the first smallest count, so ties go to the lower group: 2, 1, 0, 1, 0,
    // 3, 1 gives group 2, and no work at all gives group 0.
    return static_cast<eMuscleGroup>(std::min_element(count, count + MUSCLE_GROUP_COUNT) - count);
}

eExerciseType PVProfile::DetermineType() const
{
    const int h = m_iHistoryCount, pr = m_iPlannedTypeCount[0], pc = m_iPlannedTypeCount[1];
    int cr = 0, cc = 0;
    auto tally = [&cr, &cc](eMuscleGroup, eExerciseType type) {
        if (type == EXERCISE_TYPE_RENFO) ++cr;
        if (type == EXERCISE_TYPE_CARDIO) ++cc;
    };
    for (int i = 0; i < h; ++i) tally(m_pHistory[i].m_eMuscleGroup, m_pHistory[i].m_eType);
    profile_visitblocks(tally);

    // The share of cardio (or of strength) in what is planned, or in the history with the plan.
    const auto share = [h, pr, pc](int known, int planned) {
        // `known` holds the session's blocks as well as the history. The cases below return early
        // when h, pr and pc are all 0, which would divide by 0 here.
        return h == 0 ? static_cast<float>(planned) / static_cast<float>(pr + pc)
                      : static_cast<float>(known) / static_cast<float>(h + pr + pc);
    };
    const bool nothing = h == 0 && pr == 0 && pc == 0;
    switch (m_eGoalType) {
    case GOAL_LOOSE_WEIGHT:
        if (h == 0 && pc == 0) return EXERCISE_TYPE_CARDIO;
        return share(cc, pc) >= 0.75f ? EXERCISE_TYPE_RENFO : EXERCISE_TYPE_CARDIO;
    case GOAL_KEEP_FIT:
    case GOAL_RELAX:
        if (nothing) return EXERCISE_TYPE_RENFO;
        // Four past workouts, two of them cardio, plus one planned strength block give 2 / 5 =
        // 0.4, so cardio is next; with that planned too, 3 / 6 = 0.5 turns to strength.
        return share(cc, pc) >= 0.5f ? EXERCISE_TYPE_RENFO : EXERCISE_TYPE_CARDIO;
    case GOAL_TONE_UP:
        if (h == 0 && pr == 0) return EXERCISE_TYPE_RENFO;
        return share(cr, pr) >= 0.75f ? EXERCISE_TYPE_CARDIO : EXERCISE_TYPE_RENFO;
    case GOAL_DEVELOP_MUSCLES:
        if (h == 0 && pr == 0) return EXERCISE_TYPE_RENFO;
        // One strength workout alone gives a share of 1.0, so cardio follows early; after that
        // strength is chosen until it reaches 9 of 10.
        return share(cr, pr) >= 0.9f ? EXERCISE_TYPE_CARDIO : EXERCISE_TYPE_RENFO;
    default: return EXERCISE_TYPE_RENFO;
    }
}

namespace {

// "config/Workout/Trainee<skin><sex>[_Mirror].cfg" made by the kind's factory; null for a sex or
// skin with no file.
PVTrainee* profile_trainee(eSex sex, eSkin skin, bool mirror)
{
    // Indexed by eSkin, so the order has to match the enum, and the range test must come before
    // the lookup.
    static constexpr const char* skins[] = {"European", "African", "Asian"};
    if ((sex != SEX_MALE && sex != SEX_FEMALE) || skin < SKIN_EUROPEAN || skin > SKIN_ASIAN) return nullptr;
    // The mirror of an African woman gives "config/Workout/TraineeAfricanWoman_Mirror.cfg".
    kq_string file("config/Workout/Trainee");
    file.append(skins[skin]);
    file.append(sex == SEX_MALE ? "Man" : "Woman");
    file.append(mirror ? "_Mirror.cfg" : ".cfg");
    if (sex == SEX_MALE) return PVTraineeMan::Create(file.buffer, nullptr, -1);
    return PVTraineeWoman::Create(file.buffer, nullptr, -1);
}

} // namespace

// Goes by the avatar's sex, which is separate from the player's own m_eSex. A null from the range
// test or from the factory becomes an exception, so the result is never null.
PVTrainee* PVProfile::CreateEntity() const
{
    PVTrainee* trainee = profile_trainee(m_eAvatarSex, m_eAvatarSkin, false);
    if (trainee == nullptr) throw PVException("Couldn't find a valid entity to create ! ", "PVProfile", 395);
    return trainee;
}

PVTrainee* PVProfile::CreateEntityMirror() const
{
    PVTrainee* trainee = profile_trainee(m_eAvatarSex, m_eAvatarSkin, true);
    if (trainee == nullptr) throw PVException("Couldn't find a valid entity to create ! ", "PVProfile", 433);
    return trainee;
}
