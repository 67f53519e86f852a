// The encyclopedia: every exercise of the catalogue, browsed by category (cardio, or strength by
// muscle group), shown by name and description while the coach, a dumbbell in each hand, performs
// its cycle in a loop. Its one state is the browsing screen; its return button goes back to the
// main menu.
#pragma once

#include "framework/wg_minigame.h"
#include "game/PVStateMachine.h"

struct kq_tbitmap;
class PVCoach;
class PVWeight;

// The browsing categories; the strength ones do not follow the muscle groups' order.
enum eCategoryEncyclopedia : int {
    ENC_CARDIO = 0,
    ENC_MUSCLE_GROUP_SHOULDERS = 1,
    ENC_MUSCLE_GROUP_ARMS = 2,
    ENC_MUSCLE_GROUP_PECTORAL = 3,
    ENC_MUSCLE_GROUP_OBLIQUE = 4,
    ENC_MUSCLE_GROUP_THIGH = 5,
    ENC_MUSCLE_GROUP_BUM = 6,
    ENC_MUSCLE_GROUP_ABDOMINAL = 7,
    ENC_COUNT = 8,
};

class PVEncyclopedia : public WGMiniGame, public PVStateMachine {
public:
    // The coach's animation optimisation while she demonstrates.
    static constexpr float s_fOptimizeEncyclopediaAnimFactor = 4.0f;
    // What the coach plays when an exercise's cycle cannot be loaded.
    static constexpr const char* STANDING_ANIMATION = "STAND_RENFO_Debout";

    PVWeight* m_pLeftWeight = nullptr;
    PVWeight* m_pRightWeight = nullptr;
    PVCoach* m_pCoach = nullptr;
    kq_tbitmap* m_pLoadingLight = nullptr;
    float m_fLoadingTime = 0.0f;

    explicit PVEncyclopedia(ePlayerConf conf);
    ~PVEncyclopedia() override;

    void Load() override;
    int Install() override;
    void Start() override;
    void Uninstall() override;
    void Update() override;
    void Render() override { WGMiniGame::Render(); }
    // The encyclopedia has no pause display.
    void DisplayPause(unsigned char) override {}
    void LoadLoadingScreenData() override;
    void DrawLoadingScreenData() override;

    PVCoach* GetCoach() { return m_pCoach; }

private:
    void CreateEntities();
    void CreateLight();
    void LinkWeight(PVWeight* weight, const char* hand);
    void ReleaseEntities();
};
