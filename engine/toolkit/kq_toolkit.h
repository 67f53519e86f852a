// The window toolkit's and the script tools' place in a program that carries them (the game, the
// engine desktop, the command-line tools that load levels, the tests). The runtime below reaches
// them through the hooks of kq_toolkithooks (engine/core/kq_toolhook.h): kq_toolkit_register fills them, so that
// the engine installs the toolkit at its place and finds its dialogs, its printers and the binding
// installer as it always did.
#pragma once

// Called before the engine installs; calling it again changes nothing.
void kq_toolkit_register();
