// Subtitles: a ring of up to 15 pending localised texts shown one after the other on the 2D screen,
// each for its time, optionally spoken by an actor. The state lives in the localised text table's
// (ptr_tlocalizer); scripts reach it through the table's script names.
#pragma once

#include <cstdint>

struct kq_tactor;
struct kq_tfont;
struct kq_tgel;

// Queues the text of the table index for the duration in milliseconds (0: the text's own time),
// spoken by the actor when it becomes current. An index outside the table, or a full queue, drops
// the request.
void kq_localizer_newsubtitle(kq_tactor* actor, int index, int duration);
// Once a frame: draws the current subtitle and moves on when its time is up. Nothing without a font.
void kq_localizer_displaysubtitle();
// The text index of the current subtitle, -1 when none is pending.
int kq_localizer_getcurrentsubtitle();
void kq_localizer_deletecurrentsubtitle();
// Empties the queue and stops the voices of the subtitle level's actors.
void kq_localizer_deleteallactivesubtitle();

kq_tfont* kq_localizer_getsubtitlefont();
void kq_localizer_setsubtitlefont(kq_tfont* font);
void kq_localizer_getsubtitlepos(float* x, float* y);
void kq_localizer_setsubtitlepos(float x, float y);
void kq_localizer_getsubtitlecolor(int32_t* c0, int32_t* c1, int32_t* c2, int32_t* c3);
void kq_localizer_setsubtitlecolor(int c0, int c1, int c2, int c3);
int kq_localizer_getsubtitlealign();
void kq_localizer_setsubtitlealign(int alignment);
// The wrap width of the text; -1 wraps at the font's own default width.
int kq_localizer_getsubtitlemaxsize();
void kq_localizer_setsubtitlemaxsize(int size);

// Registers the script bindings of the table and of its subtitles into the program: the table's own
// names, then the subtitles'. They live here, above both, so that the table itself needs no level.
int kq_localizer_ginstall(kq_tgel* gel);
