// Opening a document by its file extension, as the engine's desktop does for a name it is given.
#pragma once

// Opens the document that the first field of the text names, by its extension: 1 when it was
// shown, played, edited or run (a script that reported errors too); 0 for an empty text, a missing
// or empty file, an unknown extension, a failed load (a line "<what> not loaded: <file>" on the
// console), or a project (loaded for the desktop, the engine's command line then cleared). Lives
// with the engine desktop (engine/editor).
int kq_kestrune_command(const char* name);
// The same for the desktop's entry: a document that did not load is then shown in the console
// window, naming its file (unless the command showed the console itself).
int kq_kestrune_opencommand(const char* name);
