// What the ground generator's tests reach below its public calls.
#pragma once

#include "engine/toolkit/kq_winbox_progress.h"

struct kq_tscn3d;

// The terrain scene as built, checked and given octrees, before the importer sees it; the
// caller's. Needs a height picture.
kq_tscn3d* kq_groundgenerator_buildscn3d(kq_twinboxprogress* progress);

// Loads the file in place of the current document; false, the document kept, when it holds none.
bool groundgenerator_readfile(const char* filename);
