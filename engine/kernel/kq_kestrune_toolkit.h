// The window toolkit and the script tools as the runtime installs and reaches them. They live above
// the runtime (engine/toolkit): kq_toolkit_register fills these hooks, and every program that carries
// the toolkit registers it before the engine installs. Without it the hooks do nothing and answer 0
// or null. Each hook stands for the toolkit function of its name.
#pragma once

#include <cstdint>

#include "engine/core/kq_toolhook.h"

struct kq_tfield;
struct kq_tgel;
struct kq_twbtexteditor;

// The two modules the engine installs with its resource pack, between the fonts and the renderer.
inline kq_ttoolhook<void()> kq_winbox_installhook;
inline kq_ttoolhook<void()> kq_winbox_uninstallhook;
inline kq_ttoolhook<void()> kq_geltools_installhook;
inline kq_ttoolhook<void()> kq_geltools_uninstallhook;

// The binding installer, which hands a script program every engine script function, and the script
// loader that compiles or loads a program and installs the bindings into it.
inline kq_ttoolhook<int(kq_tgel*)> kq_geltools_ginstallhook;
inline kq_ttoolhook<void()> kq_geltools_registerplugincallbackhook;
inline kq_ttoolhook<kq_tgel*(const char*)> kq_geltools_loadgelhook;
// A counted progress line "text:value".
inline kq_ttoolhook<void(const char*, int)> kq_geltools_printinthook;

// Text in one of the toolkit's fonts, and the toolkit's colour 4.
inline kq_ttoolhook<void(const char*, int, int, int, int)> kq_winbox_printfonthook;
inline kq_ttoolhook<int()> kq_winbox_getcolor4hook;

// The dialogs the kernel opens: the field editor of the options, the selection lists of the plug-ins.
inline kq_ttoolhook<kq_tfield*(kq_tfield*, const char*, kq_twbtexteditor*, int, int)> kq_winbox_fieldhook;
inline kq_ttoolhook<void(int, const char*, int)> kq_winbox_addselecthook;
inline kq_ttoolhook<int(const char*, int32_t*, char*, int, int, int)> kq_winbox_selecthook;
inline kq_ttoolhook<int(int32_t*, char*, int, int, int)> kq_winbox_listselecthook;
