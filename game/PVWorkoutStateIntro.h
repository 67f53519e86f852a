// The workout's opening: a recommendation over the room for six seconds, then the camera flies
// along the room's own camera path while the coach welcomes the player; a first tip, a glide to the
// coach and one back to the centre follow before the workout itself takes over. Meanwhile the
// animations the workout needs first are loaded.
#pragma once

#include <cstdint>

#include "game/PVWorkoutState.h"

struct kq_tpath;
struct kq_tscn3d;
class WGCamera;

class PVWorkoutStateIntro : public PVWorkoutState {
public:
    static constexpr float RECOMMENDATION_SECONDS = 6.0f;
    static constexpr float WELCOME_SECONDS = 3.0f;
    static constexpr float CENTRING_SECONDS = 2.5f;
    // The camera path plays at 40 keys a second of game time.
    static constexpr float FLIGHT_KEYS_PER_MS = 0.04f;

    uint8_t m_bCameraFlight = 1;
    float m_fActingDelay = 2.0f;
    int m_bRecommendation = 0;
    WGTimer* m_pLeaveTimer;
    WGTimer* m_pActingTimer;
    WGTimer* m_pRecommendationTimer;
    WGCamera* m_pCamera;
    kq_tpath* m_pCameraPath;
    kq_tscn3d* m_pCameraScene = nullptr;
    float m_fFlightTime = 0.0f;
    WGLabel* m_pRecommendationLabel = nullptr;
    WGImage* m_pRecommendationBand = nullptr;

    PVWorkoutStateIntro();
    ~PVWorkoutStateIntro() override;

    void CreateButtons() override;
    void InitState() override;
    void UpdateState() override;
    void EndState() override {}

    static void EndTimerRecomandationCallback(WGTimer* timer, void* intro);
    static void EndTimerActingCallback(WGTimer* timer, void* intro);
    static void EndTimerWelcomeCallback(WGTimer* timer, void* intro);
    static void EndTimerLeaveIntroCallback(WGTimer* timer, void* intro);

    // Makes the state the intro hands over to: the workout's run state, unless a test gives its own.
    using RunStateMaker = PVState* (*)();
    static RunStateMaker s_pMakeRunState;

private:
    void ImportCameraPath();
    void PlaceCharacters();
    void CreateTipLabel();
    void PreloadFirstAnimations();
    // The intro camera on the path's key, applied to the level's camera.
    void ShowKey(int key);
    void EndFlight();
    void ShowRecommendation(int visible);
};
