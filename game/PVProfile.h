// One player's record: body data, the avatar that trains on screen, the goal and language, the
// workout history and the music, room and camera choices, and the recommendations drawn from them
// (fitness level, goal, next muscle group, next exercise type). A plain record of fixed-width
// fields: the profile file stores it field by field.
#pragma once

#include <cstdint>

#include "framework/wg_alloc.h"
#include "framework/wg_app.h"
#include "game/PVGameTypes.h"

class PVTrainee;

// One workout block done.
struct PVHistoryElement {
    eMuscleGroup m_eMuscleGroup;
    eExerciseType m_eType; // strength or cardio
    int32_t m_iLength;
    uint32_t m_iDate; // a date value of the calendar
};

class PVProfile : public WGHeapObject {
public:
    static constexpr int NAME_UNITS = 10; // with the terminator
    static constexpr int MAX_HISTORY = 200;
    static constexpr uint8_t MAX_KIT = 6;
    static constexpr uint8_t MEAL_DAYS = 10;

    // Records are allocated zero-filled: nothing to set here.
    PVProfile() = default;
    ~PVProfile() { m_sName[0] = 0; }

    // The slot's defaults; the goal, the camera position, the previous slot and the history entries
    // keep what they held.
    void Init(uint8_t slot);

    uint8_t GetID() const { return m_iID; }
    // Copies at most 9 units and the terminator.
    void SetName(const char16_t* name);
    const char16_t* GetName() const { return m_sName; }
    void SetAge(uint32_t age) { m_iAge = age; }
    uint32_t GetAge() const { return m_iAge; }
    void SetHeight(float metres) { m_fHeight = metres; }
    float GetHeight() const { return m_fHeight; }
    void SetWeight(int32_t kilograms) { m_iWeight = kilograms; }
    int32_t GetWeight() const { return m_iWeight; }
    void SetSex(eSex sex) { m_eSex = sex; }
    eSex GetSex() const { return m_eSex; }
    void SetAnswer(int question, uint8_t answer);
    void SetAvatarSex(eSex sex) { m_eAvatarSex = sex; }
    eSex GetAvatarSex() const { return m_eAvatarSex; }
    void SetAvatarSkin(eSkin skin) { m_eAvatarSkin = skin; }
    eSkin GetAvatarSkin() const { return m_eAvatarSkin; }
    void SetAvatarKit(uint8_t kit);
    uint8_t GetAvatarKit() const { return m_iAvatarKit; }
    void SetLanguage(WGApp::eLanguage language) { m_eLanguage = language; }
    WGApp::eLanguage GetLanguage() const { return m_eLanguage; }
    void SetIsUsed(uint8_t used) { m_bIsUsed = used; }
    uint8_t GetIsUsed() const { return m_bIsUsed; }
    void SetGoalType(eGoalType goal) { m_eGoalType = goal; }
    eGoalType GetGoalType() const { return m_eGoalType; }
    uint32_t GetMusicID() const { return m_iMusicID; }
    void SetMusicID(uint32_t music) { m_iMusicID = music; }
    eSportsRooms GetSportsRoom() const { return m_eSportsRoom; }
    void SetSportsRoom(eSportsRooms room) { m_eSportsRoom = room; }
    eCameraPosition GetCameraPosition() const { return m_eCameraPosition; }
    void SetCameraPosition(eCameraPosition position)
    {
        m_eCameraPosition = position;
        m_bCameraPositionSet = 1;
    }
    uint8_t CameraPositionIsSet() const { return m_bCameraPositionSet; }
    uint8_t GetAutoCameraStatus() const { return m_bCameraAuto; }
    void EnableWorkoutAutoCamera() { m_bCameraAuto = 1; }
    void DisableWorkoutAutoCamera() { m_bCameraAuto = 0; }
    void SetPreviousProfileID(uint8_t slot) { m_iPreviousProfileID = slot; }
    uint8_t GetPreviousProfileID() const { return m_iPreviousProfileID; }
    uint8_t GetNumMealDay() const { return m_iMealDay; }
    void IncMealDay();

    int32_t GetNbHistoryCount() const { return m_iHistoryCount; }
    // A copy of entry `index`; an index outside the history answers a zero entry.
    PVHistoryElement GetHistoryElementByIndex(int index) const;
    // Appends; a full history drops its oldest entry first.
    void AddHistoryElement(const PVHistoryElement& entry);

    void AddPlannedType(eExerciseType type);
    void SubPlannedType(eExerciseType type);
    void InitPlannedType();

    eLevel CalculateLevel() const;
    // Stores the goal recommended for the level and the body-mass index.
    void CalculateGoal();
    eMuscleGroup DetermineMuscle() const;
    eExerciseType DetermineType() const;

    // The workout's trainee and its reflection for the avatar's sex and skin; another sex or skin
    // throws.
    PVTrainee* CreateEntity() const;
    PVTrainee* CreateEntityMirror() const;

    // The record as stored (these fields in this order, with the widths the file keeps).
    uint8_t m_iID;
    char16_t m_sName[NAME_UNITS];
    uint32_t m_iAge;
    float m_fHeight;
    int32_t m_iWeight;
    eSex m_eSex;
    uint8_t m_pAnswers[1];
    eSex m_eAvatarSex;
    eSkin m_eAvatarSkin;
    uint8_t m_iAvatarKit;
    uint8_t m_iCoach;
    WGApp::eLanguage m_eLanguage;
    uint8_t m_bIsUsed;
    eGoalType m_eGoalType;
    uint8_t m_iMealDay;
    int32_t m_iHistoryCount;
    PVHistoryElement m_pHistory[MAX_HISTORY];
    uint32_t m_iMusicID;
    eSportsRooms m_eSportsRoom;
    eCameraPosition m_eCameraPosition;
    uint8_t m_bCameraAuto;
    uint8_t m_bCameraPositionSet;
    uint8_t m_iPreviousProfileID;
    uint8_t m_iPlannedTypeCount[2]; // strength, cardio

private:
    float GetBMI() const { return static_cast<float>(m_iWeight) / (m_fHeight * m_fHeight); }
};
