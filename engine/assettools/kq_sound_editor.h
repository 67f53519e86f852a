// The sound editor (a modal toolkit window) and its file commands.
#pragma once

struct kq_tsound;

// Takes the sound over (null: a default one), frees whatever sound it holds when the user quits
// and answers null.
kq_tsound* kq_sound_editor(kq_tsound* sound);
// While the editor runs, whether its sound holds work its file does not: it has no file, or it
// changed since it was last loaded from or saved to that file. False when the editor does not run.
bool kq_sound_editorisunsaved();
// Load: the sound chosen in the "Load sound" selector, null when cancelled or unreadable. Save: to
// the editor path, the old file kept with ".bak" appended (Save as when the path names no file with
// bytes). Save as: to a chosen path. ".snd" targets ask for a crunch level.
kq_tsound* kq_sound_editorload();
void kq_sound_editorsave(kq_tsound* sound);
void kq_sound_editorsaveas(kq_tsound* sound);
