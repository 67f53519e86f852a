// Static services of the framework and the game: configuration field files, font descriptions,
// pictures registered with a level, a linear remapping, angles in engine units and flat decals
// laid on the ground.
#pragma once

#include <vector>

#include "engine/core/kq_vector.h"

struct kq_tfield;
struct kq_tbase;
struct kq_tbitmap;

struct FontConfigData {
    int iStartChar;
    int iNbChar;
    int iCharSizeX;
    int iCharSizeY;
    float fScreenSizeX;
    float fScreenSizeY;
    int iNbCharX;
    int iProportional;
    int iSpaceSizeX;
};

extern const kq_vector3d vUP;
extern const kq_vector3d vDOWN;
extern const kq_vector3d vXPOS;
extern const kq_vector3d vXNEG;
extern const kq_vector3d vZPOS;
extern const kq_vector3d vZNEG;
extern const kq_vector3d vZERO;

class WGUtils {
public:
    // The file's field, null (after the not-found message) for a missing or empty file.
    static kq_tfield* CreateFieldFromFile(const char* name);
    static char* GetStringFromField(kq_tfield* field, const char* key);
    // Element `index` of a comma-separated value (the whole value for -1 or a missing element).
    static int GetIntFromField(kq_tfield* field, const char* key, int index);
    static float GetFloatFromField(kq_tfield* field, const char* key, int index);
    // The indexes of a list whose entries are keys `stem` + index from `first` on, in increasing
    // order: those below first + the count key's value that the field holds a key for, each once.
    // Readers walk these alone, so that a damaged count or one far index costs no more than the
    // keys the file holds.
    static std::vector<int> GetListIndexes(kq_tfield* field, const char* countKey, const char* stem, int first);
    // One past the last of those indexes (`first` when there is none), for tables kept dense.
    static int GetListEnd(kq_tfield* field, const char* countKey, const char* stem, int first);
    static int LoadFontData(FontConfigData* data, const char* name);
    static float Scale(float a, float b, float c, float d, float x);
    static kq_tbitmap* LoadBitmap(const char* name, kq_tbase* base, int compressed);
    static int ComputeYawAngle(float x, float y);
    static int SmallestAngleBetween2Angles(int a, int b);
    static void RenderPlanarGroundDecal(kq_tbase* base, kq_vector3d position, float size, int material,
                                        kq_vector2d origin, kq_vector2d extent, int alpha, int red, int green,
                                        int blue, int anglex, int angley, int anglez);
};
