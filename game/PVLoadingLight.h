// The loading screen's light of the menu, the encyclopedia and the workout: a spot that circles a
// point near the middle of the screen, one step for every loading frame drawn.
#pragma once

struct kq_tbitmap;

namespace PVLoadingLight {

constexpr float RADIUS = 56.5f;
constexpr float TURN_STEP = 0.1308997f; // pi / 24: 48 frames a turn

// The light's picture, replacing what `picture` held; the angle back to 0.
void Load(kq_tbitmap*& picture, float& angle);
// Draws the picture, when there is one, at the angle; then steps the angle back.
void Draw(kq_tbitmap* picture, float& angle);

} // namespace PVLoadingLight
