// The mini game in which the player trains: the sports room's level with the coach, the player's
// trainee, a reflection of each and their dumbbells, lit and shadowed; its own state machine runs
// the workout's screens. It also serves those screens and the entities: camera presets and glides,
// the dumbbells' display, the exercise animations' preloading, the breathing cues timed to the
// coach's animation, the calories and score timers, and the way back to the menu.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/kq_vector.h"
#include "framework/wg_minigame.h"
#include "game/PVStateMachine.h"

struct kq_tbitmap;
class PVCoach;
class PVExercise;
class PVTrainee;
class PVWeight;

class PVWorkout : public WGMiniGame, public PVStateMachine {
public:
    // A strength animation's breathing: the first cues and the steps after each.
    struct RenfoBreath {
        const char* sAnimName;
        int iFirstExpire;
        int iFirstInspire;
        int iExpireStep;
        int iInspireStep;
    };
    static const RenfoBreath s_oRenfoBreaths[48];
    static constexpr float s_fOptimizeWorkoutAnimFactor = 4.0f;
    static constexpr uint8_t NB_CAMERA_PRESETS = 9;

    int m_iNextInspireFrame = 0;
    int m_iNextExpireFrame = 0;
    kq_vector3d m_v3CamPosInit;
    kq_vector3d m_v3CamPosTarget;
    kq_vector3d m_v3CamOrientTarget;
    kq_vector3d m_v3CamPosOld;
    kq_vector3d m_v3CamOrientOld;
    kq_vector3d m_v3CamPosMove;
    kq_vector3d m_v3CamOrientMove;
    float m_fTimerScoreGlobal = 0.0f;
    float m_fTimerScoreCurrent = 0.0f;
    PVCoach* m_pCoach = nullptr;
    PVCoach* m_pCoachReflection = nullptr;
    PVTrainee* m_pTrainee = nullptr;
    PVTrainee* m_pTraineeReflection = nullptr;
    PVWeight* m_pLeftCoachWeight = nullptr;
    PVWeight* m_pRightCoachWeight = nullptr;
    PVWeight* m_pLeftTraineeWeight = nullptr;
    PVWeight* m_pRightTraineeWeight = nullptr;
    PVWeight* m_pLeftCoachReflectionWeight = nullptr;
    PVWeight* m_pRightCoachReflectionWeight = nullptr;
    PVWeight* m_pLeftTraineeReflectionWeight = nullptr;
    PVWeight* m_pRightTraineeReflectionWeight = nullptr;
    float m_fPercentMove = 0.0f;
    float m_fPercent = 0.0035f;
    float m_fDecel = 0.00135f;
    uint8_t m_bSlow = 0;
    int m_iCaloriesLost = 0;
    uint8_t m_iCurrentCam = 0;
    kq_tbitmap* m_pLoadingLight = nullptr;
    float m_fLoadingTime = 0.0f;

    explicit PVWorkout(ePlayerConf conf);
    ~PVWorkout() override;

    void Load() override;
    int Install() override;
    void Start() override;
    void Uninstall() override;
    void Update() override;
    void Render() override { WGMiniGame::Render(); }
    // The run state shows its own pause screen.
    void DisplayPause(unsigned char) override {}
    void LoadLoadingScreenData() override;
    void DrawLoadingScreenData() override;
    virtual void UpdateSounds();
    virtual void UpdateSoundsRenfo();
    // The state the workout starts in: its intro; tests put their own there.
    virtual PVState* CreateFirstState();

    // The running mini game when it is a workout, else null.
    static PVWorkout* Running();

    PVCoach* GetCoach() { return m_pCoach; }
    PVCoach* GetCoachReflection() { return m_pCoachReflection; }
    PVTrainee* GetTrainee() { return m_pTrainee; }
    PVTrainee* GetTraineeReflection() { return m_pTraineeReflection; }

    // Presets above 8 count as 0.
    void SetCurrentCam(uint8_t preset);
    uint8_t GetCurrentCam() const { return m_iCurrentCam; }
    void MoveCameraToWarmUp();
    void MoveCameraToCoach();
    void MoveCameraOutCoachCenter();

    void HideWeights();
    void ShowWeights();
    void SetOptimizeAnimFactor();
    void SetCaloriesLost(int calories) { m_iCaloriesLost = calories; }
    int GetCalories() const { return m_iCaloriesLost; }

    // Nothing for a null exercise.
    void PreloadAnimations(PVExercise* exercise);
    void DeleteAnimations(PVExercise* exercise);
    void PreloadActingAnimations();
    void PreloadStandAnimations();
    void QuitWorkout();

    // The breathing cue lookup: sets the first pending cues from the beginning animation's name.
    static void BeginRelacheAnimCallback(WGEntity* entity, char* name, void* data);
    static void BeginCardioAnimCallback(WGEntity* entity, char* name, void* data);
    static void BeginRenfoAnimCallBack(WGEntity* entity, char* name, void* data);
    // The strength rules, then the cardio ones: the first rule matching the name sets the cues.
    static void BeginRenfoThenCardioAnimCallBack(WGEntity* entity, char* name, void* data);

    void LoadAnimations();
    void CreateLights();

    // Whether the current state is the run state with the coach on the floor.
    bool CoachOnFloor() const;
    bool AvatarIsWoman() const;

    // Animation sharing: the receiver's model gets its own set back; then it receives the source's
    // set and takes its animation count; the lower levels of detail of the source's skin share
    // level 0's keys; the actor's animation counter restarts.
    static void UnshareAnimations(WGEntity* receiver);
    static void ShareAnimations(WGEntity* source, WGEntity* receiver);
    static void CloneLodAnimations(WGEntity* source);
    static void RestartAnimCount(WGEntity* entity);
    // The coach's set into the coach reflection and, for a woman avatar, into both trainees.
    void ShareCoachAnimations();

private:
    // The glide's target view: position and angles in engine units.
    struct CameraView {
        float fX, fY, fZ;
        int iAngleX, iAngleY, iAngleZ;
    };
    static const CameraView s_oCameraPresets[NB_CAMERA_PRESETS];

    void StartGlide(const CameraView& view);
    void StepGlide();
    // The pending cues against the coach's frame; plays the trainee's sounds while the player moves.
    template <class AdvanceExpire, class AdvanceInspire>
    void PlayCues(const char* expireSound, AdvanceExpire expire, const char* inspireSound, AdvanceInspire inspire,
                  bool inspireFirst);
    // The coach's current animation name, null when there is none to follow.
    const char* CoachAnimName() const;
    void NameLevelFromProfile();
    void CreateEntities();
    std::vector<WGEntity*> InstallOrder() const;
    std::array<WGEntity*, 4> Characters() const;
    void ReleaseEntities();
    void LinkWeights();
    void InstallLevelShadows();
    void InsertAnimation(WGEntity* entity, const char* path, const char* name);
    // The eight dumbbells in member order.
    std::array<PVWeight*, 8> Weights() const
    {
        return {m_pLeftCoachWeight,           m_pRightCoachWeight,           m_pLeftTraineeWeight,
                m_pRightTraineeWeight,        m_pLeftCoachReflectionWeight,  m_pRightCoachReflectionWeight,
                m_pLeftTraineeReflectionWeight, m_pRightTraineeReflectionWeight};
    }
};
