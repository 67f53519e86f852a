// The man trainee: his own exercise animations, shared into his reflection.
#pragma once

#include "game/PVTrainee.h"

class PVTraineeMan : public PVTrainee {
public:
    static PVTraineeMan* Create(const char* configFile, const char* unused, int index);
    static void Release(PVTrainee* trainee) { delete trainee; }

    PVTraineeMan(const char* configFile, const char* unused, int index);

    void OnAnimationLoaded(AnimLoadData* data) override;
    void LoadExerciseAnimations(PVExercise* exercise) override;
    void DeleteExerciseAnimations(PVExercise* exercise) override;

protected:
    const char* KitPicturePrefix() const override { return "bitmaps/Male_Clothes0"; }
    const char* ClothesMaterialName() const override { return "Male_Clothes01"; }

private:
    // His set into the workout's trainee reflection again.
    void ShareIntoReflection();
};
