// Helpers shared by the scene module's files.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tobj3d;
struct kq_tscn3d;

// Releases everything the object owns and runs its wrapper's deleter; the cell stays.
void scn3d_freeobject(kq_tobj3d* object);
// Runs the wrapper's deleter once and clears both words.
void scn3d_runparenthook(void** parentclass, kq_tparenthook* deleter);
// Wrappers hold their record's address: they go before the cells of their array may move.
void scn3d_releaseobjectwrappers(kq_tscn3d* scene);
void scn3d_releasematerialwrappers(kq_tscn3d* scene);
