// The mini game that hosts the menu screens: the menu level with the coach and the six trainee
// models the avatar and profile screens show, lit, with the ambient sound playing; its state
// machine runs the screens.
#pragma once

#include <array>

#include "framework/wg_minigame.h"
#include "game/PVStateMachine.h"

struct kq_tbitmap;
class PVCoach;
class PVTrainee;

// The menu's six trainees: the three skins of each sex.
enum eTraineeType : int {
    TRAINEE_EUROPEAN_MAN = 0,
    TRAINEE_ASIAN_MAN = 1,
    TRAINEE_AFRICAN_MAN = 2,
    TRAINEE_EUROPEAN_WOMAN = 3,
    TRAINEE_ASIAN_WOMAN = 4,
    TRAINEE_AFRICAN_WOMAN = 5,
    NB_TRAINEE_TYPES = 6,
};

class PVMenu : public WGMiniGame, public PVStateMachine {
public:
    PVCoach* m_pCoach = nullptr;
    PVTrainee* m_pTrainees[NB_TRAINEE_TYPES] = {};
    kq_tbitmap* m_pLoadingLight = nullptr;
    float m_fLoadingTime = 0.0f;

    explicit PVMenu(ePlayerConf conf);
    ~PVMenu() override;

    void Load() override;
    int Install() override;
    void Start() override;
    void Uninstall() override;
    void Update() override;
    void Render() override { WGMiniGame::Render(); }
    // The menus have no pause display.
    void DisplayPause(unsigned char) override {}
    void LoadLoadingScreenData() override;
    void DrawLoadingScreenData() override;

    PVCoach* GetCoach() { return m_pCoach; }
    // Null outside the six types.
    PVTrainee* GetTrainee(eTraineeType type);

private:
    void StartFirstScreen();
    void CreateEntities();
    void LoadAnimation();
    void CreateLights();
    // The Asian and African models of each sex: women, then men.
    std::array<PVTrainee*, 4> ClonedTrainees() const;
    void ReleaseEntities();
};
