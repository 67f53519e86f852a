/*
 * Switches a trainee's clothes by loading the kit's picture into its slot and writing a converted
 * copy into the clothes material of the running mini game. The destructor frees whatever pictures
 * the slots still hold. The trainee is also its own state machine, started in the idle state by
 * Init.
 */
#include "game/PVTrainee.h"

#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_world3d.h"
#include "framework/wg_minigame.h"
#include "game/PVTraineeStateIdle.h"
#include "game/PVWorkout.h"

PVTrainee::~PVTrainee()
{
    for (int kit = 0; kit <= NB_KITS; ++kit) {
        kq_tbitmap** slot = KitSlot(kit);
        if (*slot != nullptr) kq_bitmap_free(*slot);
    }
}

void PVTrainee::Init(kq_vector3d position, int angleX, int angleY, int angleZ)
{
    WGEntity::Init(position, angleX, angleY, angleZ);
    // ChangeState runs InitState at once, which plays an animation on this entity, so the entity's
    // own Init comes first.
    ChangeState(new PVTraineeStateIdle());
}

kq_tbitmap** PVTrainee::KitSlot(int kit)
{
    if (kit < 0 || kit > NB_KITS) return nullptr;
    return kit == 0 ? &m_pSkinBitmap : &m_pKitBitmaps[kit - 1];
}

void PVTrainee::SetKit(uint8_t kit)
{
    if (kit == m_iKit || KitSlot(kit) == nullptr) return;
    const uint8_t previous = m_iKit;
    // RemakeMaterial reads m_iKit, so the new number is stored and its picture loaded before the
    // call; the old picture goes last.
    m_iKit = kit;
    PreloadTexture(kit);
    RemakeMaterial();
    UnloadTexture(previous);
}

void PVTrainee::PreloadTextures()
{
    for (int kit = 1; kit <= NB_KITS; ++kit) PreloadTexture(kit);
}

// A picture already in the slot is freed first.
void PVTrainee::PreloadTexture(int kit)
{
    kq_tbitmap** slot = KitSlot(kit);
    if (slot == nullptr) return;
    if (*slot != nullptr) kq_bitmap_free(*slot);
    // Kit 3 of the man gives "bitmaps/Male_Clothes03.qlx": the prefix already ends in the leading
    // 0.
    kq_string path(KitPicturePrefix());
    path.appenddec(kit);
    path.append(".qlx");
    *slot = kq_bitmap_load(path.buffer);
}

void PVTrainee::UnloadTexture(int kit)
{
    // Kit 0's picture is kept here; the destructor or a reload frees it.
    if (kit <= 0) return;
    kq_tbitmap** slot = KitSlot(kit);
    if (slot == nullptr || *slot == nullptr) return;
    kq_bitmap_free(*slot);
    *slot = nullptr;
}

// An empty slot (the picture did not load) leaves the material as it is.
void PVTrainee::RemakeMaterial()
{
    if (g_pMiniGame == nullptr || g_pMiniGame->m_pBase == nullptr) return;
    kq_tmaterial3d* material =
        kq_world3d_getnamedmaterial3d(kq_base_getworld3d(g_pMiniGame->m_pBase), ClothesMaterialName());
    kq_tbitmap* picture = *KitSlot(m_iKit);
    if (material == nullptr || picture == nullptr) return;
    // The conversion is done on a copy, so the slot keeps the picture as it was loaded.
    kq_tbitmap* copy = kq_bitmap_copy(picture);
    kq_bitmap_converttoargb16(copy);
    kq_eng3d_updatematerial(material, copy, kq_bitmap_getsizex(copy), kq_bitmap_getsizey(copy));
    kq_bitmap_free(copy);
}

int PVTrainee::PlayIdleAnim()
{
    const PVWorkout* workout = PVWorkout::Running();
    return PlayAnim(workout != nullptr && workout->CoachOnFloor() ? "STAND_RENFO_Dos" : "STAND_RENFO_Debout", nullptr);
}
