// The bodies' contact sheets: a skin level drawn by the engine's scene display in T-pose from the
// front and from the body's left side, lit by a fixed light baked into its corner colours, each
// view in its own cell of the frame buffer. The 3D engine must be installed, drawing to a screen
// large enough for the cells.
#pragma once

struct kq_tscn3d;

struct datagen_tsheetcell {
    int x, y, width, height;
};

enum datagen_tsheetview : int { DATAGEN_FRONT, DATAGEN_SIDE };

// Bakes the sheet's light (a key from the upper front left over an ambient floor) into every
// corner colour of the scene from its point normals.
void datagen_bodysheet_light(kq_tscn3d* scene);

// Draws the scene standing in the cell: the camera at the middle of `height` units (the body's
// height: feet on y = 0, up -y), far enough for a square of that size to fill the cell. Extra scenes
// (a dumbbell in a hand) are drawn in the same view; their objects keep their own pivots. Every
// scene must be installed (kq_scn3d_install), so that its textures are loaded.
void datagen_bodysheet_draw(kq_tscn3d* scene, float height, datagen_tsheetview view, const datagen_tsheetcell& cell,
                            kq_tscn3d* const* extras = nullptr, int nbextra = 0);
