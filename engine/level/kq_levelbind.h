// The level modules' installers answer what their last registration did: 0 when the program
// declared that name, else -1. Registering a table answers nothing, so the last row is registered
// once more on its own; without a program (the names go to the registry) the answer is -1.
#pragma once

#include <cstddef>

#include "engine/script/kq_zad_bind.h"

inline int kq_level_registerrow(kq_tgel* gel, const kq_tzadbinding& row)
{
    switch (row.kind) {
    case KQ_ZADBIND_INT: return kq_zad_registerintfunction(gel, row.name, row.intfunction);
    case KQ_ZADBIND_FLOAT: return kq_zad_registerfloatfunction(gel, row.name, row.floatfunction);
    case KQ_ZADBIND_LONG: return kq_zad_registerlongfunction(gel, row.name, row.voidfunction);
    default: return kq_zad_registervoidfunction(gel, row.name, row.voidfunction);
    }
}

template <size_t N>
int kq_level_registerbindings(kq_tgel* gel, const kq_tzadbinding (&table)[N])
{
    kq_zad_registerbindings(gel, table);
    return gel != nullptr ? kq_level_registerrow(gel, table[N - 1]) : -1;
}
