// What the paint program's files share: the table of menu entries and buttons, and small helpers.
#pragma once

#include <algorithm>

#include "engine/assettools/kq_quill.h"

// One menu entry, one button, or both doing the same action. A separator has no action.
struct kq_tquillaction {
    const char* title;
    const char* entry;  // null for a button without an entry
    const char* button; // null for an entry without a button
    int icon;           // in the toolkit's icon sheet
    int x, y;           // the button's position in units
    void (*action)();
};

extern const kq_tquillaction kq_quill_actions[];
extern const int kq_quill_nbaction;

// "Color" and the cell's index.
void kq_quill_palettecellname(char* name, int n);

// The zoom as a shift, whatever the field holds.
inline int kq_quill_zoomshift() { return std::clamp(ptr_tquill.zoom, 0, KQ_QUILL_MAXZOOM); }

// Shift picture's step: the picture's content moved by dx columns, then dy rows, wrapping around,
// through the working copy (a copy of the picture).
void kq_quill_shiftpicturestep(kq_tbitmap* work, int dx, int dy);
// A movement kept within one picture size less one either way.
int kq_quill_clampshift(int delta, int size);

// The loop's reactions to its controls: the depth typed into the depth field (the field shows the
// picture's again when it is none of 8, 16, 24, 32), the draw-mode selector, a palette cell clicked.
void kq_quill_changedepth();
void kq_quill_selectmode();
void kq_quill_pickpalette(int n);
