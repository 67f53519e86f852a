/*
 * Bounds-checked access to an array of materials; a bad index gives null.
 */
#include "engine/scene/kq_material3d.h"

kq_tmaterial3d* kq_material3d_arraygetmaterial(int count, kq_tmaterial3d* array, int index)
{
    return array && index >= 0 && index < count ? &array[index] : nullptr;
}
