// The breathing cues: the lookup that sets the first pending cues when an animation of the coach
// begins, and the per-frame players that sound the trainee's breath at the coach's frames. The
// rules are tried in their order; the first match applies.
#include "engine/core/kq_str.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "framework/wg_soundmanager.h"
#include "game/PVCoach.h"
#include "game/PVTrainee.h"
#include "game/PVWiiRemotes.h"
#include "game/PVWorkout.h"

namespace {

// The search gives a position, so a match at the very start is 0 and counts as found; a negative
// result means absent.
bool breath_has(const char* name, const char* part) { return kq_str_find(name, part) >= 0; }
bool breath_is(const char* name, const char* other) { return kq_str_cmp(name, other) == 0; }
bool breath_cardio(const char* name, const char* part) { return breath_has(name, "CARDIO") && breath_has(name, part); }

// A relaxation or cardio animation's breathing.
struct BreathRule {
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    bool (*matches)(const char* name);
    int iFirstExpire;
    int iFirstInspire;
    // Each of these two functions receives the cue just reached and returns the next one;
    // returning 0 silences that breath until a new animation sets it again.
    int (*afterExpire)(int cue);
    int (*afterInspire)(int cue);
    bool bCardio;       // the cardio sounds, else the plain ones
    bool bInspireFirst; // the relaxation rules test the inhale first
    bool bSilentInspire;
};

// A listed value moves on to the next, 0 ends; other values stay due.
template <int... Cues>
int breath_sequence(int cue)
{
    // The added 0 is the successor of the last cue: with 30, 210, 380 the calls give 210, then
    // 380, then 0. The loop stops one short of the end so that list[i + 1] stays inside the array.
    constexpr int list[] = {Cues..., 0};
    for (size_t i = 0; i + 1 < sizeof(list) / sizeof(list[0]); ++i)
        if (cue == list[i]) return list[i + 1];
    return cue;
}

template <int Step>
int breath_step(int cue)
{
    return cue + Step;
}

// Three exhales per 120 frames up to 925, then one every 60.
int breath_threegen_expire(int cue)
{
    // From 25 the cues run 55, 85, 145, 175, 205, 265. The last k covers 865 and 895, which lead
    // to 925; from there each step is 60, giving 985 and 1045.
    for (int k = 0; k <= 7; ++k)
        if (cue == 25 + 120 * k || cue == 55 + 120 * k) return cue + 30;
    return cue + 60;
}

// The callbacks split the table at this index, so the relaxation rules must stay first and this
// number must follow their count.
constexpr int BREATH_NB_RELAXATION = 2;

// Order matters where patterns overlap. The broad "GEN" rule leaves out names with "PasDevant", so
// that those reach the exact names at the end, which have other cues. For "MAMBO" the exhales fall
// at 8, 72 and 136 and the inhales at 40 and 104.
const BreathRule BREATH_RULES[] = {
    {[](const char* n) { return breath_has(n, "SecouerBras"); }, 30, 8, breath_sequence<30, 210, 380>,
     breath_sequence<8, 180, 360>, false, true, false},
    {[](const char* n) { return breath_has(n, "EnroulerEpaule"); }, 43, 18, breath_sequence<43>, breath_sequence<18>,
     false, true, true},
    {[](const char* n) {
         return breath_cardio(n, "STEP") || breath_cardio(n, "GRAPE") || breath_cardio(n, "TALON");
     },
     15, 1, breath_step<30>, breath_step<30>, true, false, false},
    {[](const char* n) { return breath_cardio(n, "GEN") && !breath_has(n, "PasDevant"); }, 15, 1, breath_step<30>,
     breath_step<30>, true, false, false},
    {[](const char* n) { return breath_cardio(n, "_V_"); }, 20, 50, breath_step<60>, breath_step<60>, true, false, false},
    {[](const char* n) { return breath_cardio(n, "MAMBO"); }, 8, 40, breath_step<64>, breath_step<64>, true, false,
     false},
    {[](const char* n) { return breath_is(n, "CARDIO_SIDE_CYCLE"); }, 1, 15, breath_step<30>, breath_step<30>, true,
     false, false},
    {[](const char* n) { return breath_is(n, "CARDIO_GEN_PasDevant_CYCLE"); }, 25, 1, breath_step<60>, breath_step<60>,
     true, false, false},
    {[](const char* n) { return breath_is(n, "CARDIO_THREE_GEN_PasDevant_CYCLE"); }, 25, 1, breath_threegen_expire,
     breath_step<120>, true, false, false},
};

// The first rule of [first, last) matching the name, null when none.
const BreathRule* breath_find(const char* name, size_t first, size_t last)
{
    // The range is half open: 0 to 2 tries the relaxation rules alone, and 2 to the table's size
    // the cardio ones.
    for (size_t i = first; i < last; ++i)
        if (BREATH_RULES[i].matches(name)) return &BREATH_RULES[i];
    return nullptr;
}

constexpr size_t BREATH_NB_RULES = sizeof(BREATH_RULES) / sizeof(BREATH_RULES[0]);

const PVWorkout::RenfoBreath* breath_findrenfo(const char* name)
{
    // The whole name must match, unlike most of the rules above, which look for a part of it.
    for (const PVWorkout::RenfoBreath& row : PVWorkout::s_oRenfoBreaths)
        if (breath_is(name, row.sAnimName)) return &row;
    return nullptr;
}

// Sets both pending cues of the running workout; nothing without a workout.
void breath_setfirst(int expire, int inspire)
{
    // The callbacks are static and have no workout of their own, so the running one is looked up.
    // Both cues are set together, so none is left over from the previous animation.
    PVWorkout* workout = PVWorkout::Running();
    if (workout == nullptr) return;
    workout->m_iNextExpireFrame = expire;
    workout->m_iNextInspireFrame = inspire;
}

void breath_lookup(const char* name, size_t first, size_t last)
{
    const BreathRule* rule = name != nullptr ? breath_find(name, first, last) : nullptr;
    // A null or unmatched name leaves the pending cues as they were.
    if (rule != nullptr) breath_setfirst(rule->iFirstExpire, rule->iFirstInspire);
}

} // namespace

// Each row holds the name, the first exhale, the first inhale and the step after each. The first
// row exhales at 1, 51 and 101 and inhales at 25, 75 and 125. These steps have no end, unlike the
// listed sequences of the relaxation rules.
const PVWorkout::RenfoBreath PVWorkout::s_oRenfoBreaths[48] = {
    {"RENFO_ELE_LAT_BrasFlechi_CYCLE", 1, 25, 50, 50},
    {"RENFO_ELE_LAT_BrasTendu_CYCLE", 1, 30, 55, 55},
    {"RENFO_ELE_FRO_BrasTendu_CYCLE", 1, 25, 50, 50},
    {"RENFO_ELE_LAT_FRO_CYCLE", 1, 25, 45, 45},
    {"RENFO_DEV_Epaule_CYCLE", 22, 1, 22, 22},
    {"RENFO_TIR_Poitrine_CYCLE", 1, 30, 50, 50},
    {"RENFO_ROW_BustePenche_CYCLE", 25, 1, 50, 50},
    {"RENFO_OIS_Bras_CYCLE", 20, 1, 40, 40},
    {"RENFO_BIC_Bras_CYCLE", 15, 1, 30, 30},
    {"RENFO_TRI_Bras_CYCLE", 25, 1, 50, 50},
    {"RENFO_EXT_Triceps_CYCLE", 1, 30, 50, 50},
    {"RENFO_TRI_BrasTendu_CYCLE", 22, 1, 44, 44},
    {"RENFO_DOS_DEV_Triceps_CYCLE", 25, 1, 50, 50},
    {"RENFO_DOS_EXT_Triceps_CYCLE", 25, 1, 50, 50},
    {"RENFO_GEN_RIGHT_EXT_triceps_CYCLE", 25, 1, 50, 50},
    {"RENFO_GEN_LEFT_EXT_triceps_CYCLE", 25, 1, 50, 50},
    {"RENFO_GEN_RIGHT_TRI_BrasTendu_CYCLE", 20, 1, 50, 50},
    {"RENFO_GEN_LEFT_TRI_BrasTendu_CYCLE", 25, 1, 40, 50},
    {"RENFO_GENSOL_RIGHT_EXT_triceps_CYCLE", 25, 1, 50, 50},
    {"RENFO_GENSOL_LEFT_EXT_triceps_CYCLE", 20, 1, 50, 50},
    {"RENFO_GEN_FOOT_RIGHT_TRI_BrasTendu_CYCLE", 17, 1, 50, 50},
    {"RENFO_GEN_FOOT_LEFT_TRI_BrasTendu_CYCLE", 22, 1, 44, 44},
    {"RENFO_OBLIQUE_RIGHT_CYCLE", 25, 1, 50, 50},
    {"RENFO_OBLIQUE_LEFT_CYCLE", 25, 1, 50, 50},
    {"RENFO_TRANS_RIGHT_Oblique_CYCLE", 25, 1, 50, 50},
    {"RENFO_TRANS_LEFT_Oblique_CYCLE", 20, 1, 40, 40},
    {"RENFO_ROTA_Oblique_CYCLE", 25, 1, 50, 50},
    {"RENFO_DOS_CRUNCH_Oblique_CYCLE", 27, 1, 54, 54},
    {"RENFO_DOS_DEV_Couche_CYCLE", 25, 1, 50, 50},
    {"RENFO_SQUAT_PiedSerre_CYCLE", 25, 1, 50, 50},
    {"RENFO_SQUAT_PiedEpaule_CYCLE", 25, 1, 50, 50},
    {"RENFO_SQUAT_PiedOuvert_CYCLE", 22, 1, 44, 44},
    {"RENFO_SQUAT_ELE_LAT_BrasPliePiedOuvert_CYCLE", 25, 1, 50, 50},
    {"RENFO_SQUAT_ELE_LAT_BrasTenduPiedOuvert_CYCLE", 25, 1, 50, 50},
    {"RENFO_SQUAT_ELE_FRO_BrasTenduPiedOuvert_CYCLE", 25, 1, 50, 50},
    {"RENFO_SQUAT_ELE_FRO_PiedOuvert_CYCLE", 22, 1, 45, 45},
    {"RENFO_SQUAT_BicepsPiedOuvert_CYCLE", 20, 1, 46, 46},
    {"RENFO_FENTE_MainHanche_CYCLE", 25, 1, 50, 50},
    {"RENFO_FENTE_ELE_LAT_BrasPlie_CYCLE", 25, 1, 50, 50},
    {"RENFO_FENTE_ELE_LAT_BrasTendu_CYCLE", 25, 1, 50, 50},
    {"RENFO_FENTE_ELE_FRO_BrasTendu_CYCLE", 25, 1, 50, 50},
    {"RENFO_FENTE_ELE_LAT_FRO_CYCLE", 25, 1, 50, 50},
    {"RENFO_FENTE_DEV_Epaule_CYCLE", 25, 1, 50, 50},
    {"RENFO_FENTE_RIGHT_Biceps_CYCLE", 20, 1, 45, 45},
    {"RENFO_FENTE_LEFT_Biceps_CYCLE", 25, 1, 50, 50},
    {"RENFO_DOS_REL_BassinFessier_CYCLE", 20, 1, 50, 50},
    {"RENFO_DOS_CRUNCH_CYCLE", 27, 1, 54, 54},
    {"RENFO_DOS_REL_Bassin_CYCLE", 1, 30, 60, 60},
};

void PVWorkout::BeginRelacheAnimCallback(WGEntity*, char* name, void*) { breath_lookup(name, 0, BREATH_NB_RELAXATION); }

void PVWorkout::BeginCardioAnimCallback(WGEntity*, char* name, void*)
{
    breath_lookup(name, BREATH_NB_RELAXATION, BREATH_NB_RULES);
}

void PVWorkout::BeginRenfoAnimCallBack(WGEntity*, char* name, void*)
{
    const RenfoBreath* row = name != nullptr ? breath_findrenfo(name) : nullptr;
    if (row != nullptr) breath_setfirst(row->iFirstExpire, row->iFirstInspire);
}

void PVWorkout::BeginRenfoThenCardioAnimCallBack(WGEntity* entity, char* name, void* data)
{
    // The strength table is tested first because its callback does nothing for an unknown name and
    // could not report that the cardio rules are still to be tried. A null name goes to the cardio
    // side, which ignores it.
    if (name != nullptr && breath_findrenfo(name) != nullptr)
        BeginRenfoAnimCallBack(entity, name, data);
    else
        BeginCardioAnimCallback(entity, name, data);
}

const char* PVWorkout::CoachAnimName() const
{
    // The trainee is tested as well because the callers read its sound names as soon as a name
    // comes back.
    if (m_pTrainee == nullptr || m_pCoach == nullptr || m_pCoach->m_pActor == nullptr) return nullptr;
    const char* name = kq_skin_getanimname(kq_model_getskin(m_pCoach->m_pModel), m_pCoach->m_iAnimIndex);
    return name != nullptr && name[0] != '\0' ? name : nullptr;
}

template <class AdvanceExpire, class AdvanceInspire>
void PVWorkout::PlayCues(const char* expireSound, AdvanceExpire expire, const char* inspireSound,
                         AdvanceInspire inspire, bool inspireFirst)
{
    // The coach's frame is multiplied by four to compare with the tables' cues, so it moves in
    // steps of four: a cue at 25 is reached at frame 7, which counts as 28.
    const int frame = m_pCoach->GetCurrentFrame() * 4;
    auto cue = [frame](int& due, const char* sound, auto advance) {
        // A due of 0 means no cue is pending, which is also the state before an animation has set
        // the first ones. Each call handles at most one cue of a kind, so after a jump in frames
        // the late ones follow one per update.
        if (due == 0 || frame < due) return;
        if (sound != nullptr && PVWiiRemotes::getsingleton()->IsMoving(0) != 0)
            WGSoundManager::getsingleton()->PlaySound(sound, 0, 0, 1.0f, nullptr, 0.0f);
        // The cue advances even when nothing was played, so a player who starts moving again does
        // not hear the breaths missed while still.
        due = advance(due);
    };
    // The order shows only when both cues fall due in the same update: it decides which sound is
    // started first.
    if (inspireFirst) cue(m_iNextInspireFrame, inspireSound, inspire);
    cue(m_iNextExpireFrame, expireSound, expire);
    if (!inspireFirst) cue(m_iNextInspireFrame, inspireSound, inspire);
}

void PVWorkout::UpdateSounds()
{
    const char* name = CoachAnimName();
    // All the rules are searched here, since the coach's name alone tells the kind of exercise. No
    // name in the strength table matches one of them, so this method and UpdateSoundsRenfo do not
    // both advance the cues for the same animation.
    const BreathRule* rule = name != nullptr ? breath_find(name, 0, BREATH_NB_RULES) : nullptr;
    if (rule == nullptr) return;
    const PVTrainee* t = m_pTrainee;
    const char* expire = rule->bCardio ? t->m_sExpireCardioSoundName : t->m_sExpireSoundName;
    // A silent inhale passes a null sound, yet its cue still advances: for "EnroulerEpaule" 18
    // turns to 0 without a sound.
    const char* inspire = rule->bSilentInspire ? nullptr
                          : rule->bCardio      ? t->m_sInspireCardioSoundName
                                               : t->m_sInspireSoundName;
    PlayCues(expire, rule->afterExpire, inspire, rule->afterInspire, rule->bInspireFirst);
}

void PVWorkout::UpdateSoundsRenfo()
{
    const char* name = CoachAnimName();
    const RenfoBreath* row = name != nullptr ? breath_findrenfo(name) : nullptr;
    if (row == nullptr) return;
    // The row's steps are added to the cue just reached, not to the current frame, so a late
    // update does not shift the rhythm: a cue of 25 reached at 28 with a step of 50 leads to 75.
    PlayCues(
        m_pTrainee->m_sExpireSoundName, [row](int cue) { return cue + row->iExpireStep; },
        m_pTrainee->m_sInspireSoundName, [row](int cue) { return cue + row->iInspireStep; }, false);
}
