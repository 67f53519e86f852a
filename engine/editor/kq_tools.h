// The tools' place in a program that carries them (the engine desktop, the command-line tools, the
// tests). The runtime and the toolkit below them declare a hook, a registry or a binding slot
// wherever they reach a tool: the tool modules the engine installs, the desktop's and the editors'
// script functions, the paint program, the level editor's project and edit mode. kq_tools_register
// fills them all, so that the engine finds its tools as it always did, and registers the window
// toolkit they draw with (kq_toolkit_register); the game calls nothing here and carries no tool.
#pragma once

#include <span>

#include "engine/script/kq_zad_bind.h"

// Called before the engine installs; calling it again changes nothing.
void kq_tools_register();

// The bindings of the tools' script functions that kq_tools_register lends to the runtime's slots.
std::span<const kq_tzadbinding> kq_tools_getbindings();
