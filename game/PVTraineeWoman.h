// The woman trainee: the coach shares his animations into her; her exercise operations do nothing.
#pragma once

#include "game/PVTrainee.h"

class PVTraineeWoman : public PVTrainee {
public:
    static PVTraineeWoman* Create(const char* configFile, const char* unused, int index);
    static void Release(PVTrainee* trainee) { delete trainee; }

    PVTraineeWoman(const char* configFile, const char* unused, int index);

    void OnAnimationLoaded(AnimLoadData* data) override { WGEntity::OnAnimationLoaded(data); }
    void LoadExerciseAnimations(PVExercise*) override {}
    void DeleteExerciseAnimations(PVExercise*) override {}

protected:
    const char* KitPicturePrefix() const override { return "bitmaps/Female_Clothes0"; }
    const char* ClothesMaterialName() const override { return "Female_Clothes01"; }
};
