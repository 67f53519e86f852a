// The sound editor's state and steps, shared with its tests and benchmark.
#pragma once

#include <cstdint>

#include "engine/assettools/kq_sound_editor.h"
#include "engine/core/kq_str.h"

struct kq_tbitmap;
struct kq_tsound;
struct kq_twbtexteditor;
struct kq_twbwindow;
struct kq_twinboxmenu;

constexpr int KQ_SOUNDEDITOR_STARTVOLUME = 255;
constexpr int KQ_SOUNDEDITOR_STARTPITCH = 256;

// Everything one call of the editor holds; the sound is never null while it runs.
struct kq_tsoundeditor {
    kq_tsound* sound;
    int32_t volume, pitch, panning; // used by every playback
    kq_twbtexteditor* playlist;     // made on first use; one sound file named per line
    char info[KQ_STR_BUFFERSIZE];
    kq_tbitmap* picture; // the window's content (the window's)
    kq_twbwindow* window;
    kq_twinboxmenu* menu;
    bool leave;
};

// The sound file the user chose, read; null, and the failure shown, when it does not load.
kq_tsound* kq_sound_editorread(const char* path);

// The sound just written to (or loaded from) the editor's path: when it is the running editor's,
// what kq_sound_editorisunsaved compares with from then on.
void kq_sound_editorsaved(const kq_tsound* sound);

// "Sound", 11050 Hz, mono, 500 silent frames.
kq_tsound* kq_sound_editordefault();
// The information line: name, rate, channels, frames and bytes, with a final blank.
void kq_sound_editorinfo(char* text, const kq_tsound* sound);
// The waveform of a plain sound into a picture whose "Graph" box lies at (x, y): one bar per
// column spanning the values met since the previous column, then the black centre line(s).
void kq_sound_editorwaveform(kq_tbitmap* picture, int x, int y, const kq_tsound* sound);
// Runs the command of a menu entry ("Edit", "Insert samp", ...); false for an unknown entry.
bool kq_sound_editorrun(kq_tsoundeditor* editor, const char* title, const char* entry);
