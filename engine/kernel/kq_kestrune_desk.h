// The engine desktop's functions that the kernel names among its script functions and that the
// toolkit's menus and shell run. They live with the desktop (engine/editor), above the runtime:
// kq_tools_register fills these hooks, and in the game they do nothing and answer 0.
#pragma once

#include <cstdint>

#include "engine/core/kq_toolhook.h"

struct kq_tgel;

inline kq_ttoolhook<int(int)> kq_kestrune_displayhook;
inline kq_ttoolhook<int()> kq_kestrune_mainhook;
inline kq_ttoolhook<int(const char*)> kq_kestrune_commandhook;
inline kq_ttoolhook<int()> kq_kestrune_pluginloadhook;
inline kq_ttoolhook<kq_tgel*()> kq_kestrune_loadgelhook;
inline kq_ttoolhook<void(const char*, int32_t*, float*, void**)> kq_kestrune_rungelhook;
inline kq_ttoolhook<void()> kq_kestrune_extractfilevirtualhook;
inline kq_ttoolhook<int()> kq_kestrune_attachfilevirtualhook;
inline kq_ttoolhook<void()> kq_kestrune_packfilehook;
inline kq_ttoolhook<void()> kq_kestrune_unpackfilehook;
inline kq_ttoolhook<void()> kq_kestrune_benchmarkhook;
