// The tools' place in a program that carries them (the engine desktop, the command-line tools, the
// tests). The runtime and the toolkit below them declare a hook or a registry wherever they reach a
// tool: the tool modules the engine installs, the desktop's and the editors' script functions, the
// paint program, the level editor's project and edit mode. kq_tools_register fills them all, so that
// the engine finds its tools as it always did, and registers the window toolkit they draw with
// (kq_toolkit_register); the game calls nothing here and carries no tool.
#pragma once

// Called before the engine installs; calling it again changes nothing.
void kq_tools_register();
