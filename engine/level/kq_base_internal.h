// Helpers shared by the level's and the models' files.
#pragma once

#include "engine/level/kq_base.h"

constexpr char kq_basesource[] = "kq_base";
constexpr char kq_modelsource[] = "kq_model";

// True, after the assertion, when the level runs (or is being installed). Changes that would move or
// free what the running level walks are then not made; the others go on as before.
bool kq_base_reportinstalled(kq_tbase* base);

// The wrapper rule: before a model, actor or light array changes, every wrapper of that kind goes
// through its deleter and the cells forget it.
template <typename Cell> void kq_base_releasewrappers(Cell* cells, int count)
{
    for (int i = 0; i < count; ++i) {
        Cell& cell = cells[i];
        if (cell.parentclass != nullptr && cell.deleteclass != nullptr) cell.deleteclass(cell.parentclass);
        cell.parentclass = nullptr;
        cell.deleteclass = nullptr;
    }
}

// Every actor's model pointer from its model index, after the model array moved.
void kq_base_updatemodelpointers(kq_tbase* base);

// What a model owns but its wrapper: groups, skin (freed in the world) and property tree.
void kq_model_release(kq_tworld3d* world, kq_tmodel* model);
