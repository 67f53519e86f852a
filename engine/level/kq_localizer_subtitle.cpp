// Subtitles: the ring of slots of the localised text state. The current slot is read, the free slot
// written; they are equal when the ring is empty, so one slot always stays free.
#include "engine/level/kq_localizer_subtitle.h"

#include <cstring>

#include "engine/core/kq_xarray.h"
#include "engine/files/kq_localizer.h"
#include "engine/image/kq_font.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_base.h"
#include "engine/sound/kq_sound.h"

namespace {

// UTF-16 units a slot's buffer holds before its terminator.
constexpr int SUBTITLE_TEXTUNITS = KQ_LOCALIZER_SLOTTEXTSIZE / static_cast<int>(sizeof(uint16_t)) - 1;
// How far a voice carries when its actor has no automat.
constexpr float SUBTITLE_SOUNDDISTANCE = 2000.0f;

// Runs the subtitle queue on the shared localiser state. kq_localizer_newsubtitle copies a table
// entry into the free slot, and kq_localizer_displaysubtitle, called once a frame, draws the slot
// at shownslot, adds up its time and advances. A voice starts when its subtitle becomes current:
// at once if the ring was empty, else when the display call moves on to it. The remaining
// functions read or set the font, place, colour, alignment and width used for drawing.
kq_tlocalizer& subtitle_state() { return *ptr_tlocalizer; }

kq_tlocalizerentry* subtitle_slot(int n)
{
    return static_cast<kq_tlocalizerentry*>(kq_xarray_getcell(subtitle_state().slots, n, 0));
}

// From slot KQ_LOCALIZER_NBSLOT - 1 the ring goes back to 0.
int subtitle_next(int n) { return n + 1 < KQ_LOCALIZER_NBSLOT ? n + 1 : 0; }

bool subtitle_isempty() { return subtitle_state().shownslot == subtitle_state().nextslot; }

kq_tbase* subtitle_level() { return static_cast<kq_tbase*>(subtitle_state().soundcontext); }

void subtitle_speak(const kq_tlocalizerentry* slot)
{
    // A null speaker is allowed and gets the default distance, as does an actor without an
    // automat.
    kq_tactor* actor = slot->speaker;
    const float distance = actor != nullptr && actor->automat != nullptr
                               ? kq_automat_getsounddistance(actor->automat)
                               : SUBTITLE_SOUNDDISTANCE;
    kq_actor_playsound(subtitle_level(), actor, slot->sound, 255, 256, 2, distance);
}

void subtitle_draw(const kq_tlocalizerentry* slot)
{
    const kq_tlocalizer& s = subtitle_state();
    // The stored -1 reaches the font as 0, so both values draw alike.
    const int wrap = s.subtitlemaxsize == -1 ? 0 : s.subtitlemaxsize;
    kq_font_unicodeprintwrap(s.subtitlefont, slot->text, s.subtitlex, s.subtitley, s.subtitlecolor[0],
                             s.subtitlecolor[1], s.subtitlecolor[2], s.subtitlecolor[3], wrap, s.subtitlealign);
}

// The text copied into the slot's own buffer, cut to what the buffer holds.
void subtitle_copytext(uint16_t* buffer, const uint16_t* text)
{
    // A null text gives an empty string. The limit leaves one unit of the buffer for the
    // terminator written after the loop.
    int n = 0;
    for (; text != nullptr && n < SUBTITLE_TEXTUNITS && text[n] != 0; ++n) buffer[n] = text[n];
    buffer[n] = 0;
}

// Callers must first make sure the ring is not empty: stepping past nextslot would make old slots
// look pending.
void subtitle_advance()
{
    kq_tlocalizer& s = subtitle_state();
    s.shownslot = subtitle_next(s.shownslot);
    s.showntime = 0;
}

} // namespace

void kq_localizer_newsubtitle(kq_tactor* actor, int index, int duration)
{
    kq_tlocalizer& s = subtitle_state();
    const kq_tlocalizerentry* entry = kq_localizer_getentry(index);
    if (entry == nullptr || s.slots == nullptr) return;
    const int w = s.nextslot;
    const int next = subtitle_next(w);
    // Taking the last free slot would make both positions equal, which means empty, so the request
    // is dropped instead.
    if (next == s.shownslot) return;
    s.nextslot = next;
    kq_tlocalizerentry* slot = subtitle_slot(w);
    // Text and sound are copied, not pointed to, so a script that replaces the entry's text, which
    // frees the old one, leaves the queued subtitle intact.
    subtitle_copytext(slot->text, entry->text);
    std::memcpy(slot->sound, entry->sound, sizeof slot->sound);
    slot->index = entry->index;
    // With a duration of 0 and an entry time of 3000, the slot is shown for 3000 milliseconds.
    slot->time = duration != 0 ? duration : entry->time;
    // Only the pointer is kept, so the actor must still exist when the subtitle becomes current.
    slot->speaker = actor;
    // The slot just filled is the current one only if the ring was empty, so its voice starts
    // here. Later ones wait for the display call.
    if (w == s.shownslot && slot->sound[0] != '\0') {
        subtitle_speak(slot);
        kq_sound_uncache(slot->sound);
    }
}

void kq_localizer_displaysubtitle()
{
    kq_tlocalizer& s = subtitle_state();
    if (s.subtitlefont == nullptr || subtitle_isempty()) return;
    // The comparison is strict: at a time of 2000, a shown time of 2000 keeps the subtitle for
    // this frame and 2016 moves on.
    const bool moveon = s.showntime > subtitle_slot(s.shownslot)->time;
    if (moveon) {
        subtitle_advance();
        // The ring may have run out with that step, and its slot must not be drawn.
        if (subtitle_isempty()) return;
    }
    const kq_tlocalizerentry* slot = subtitle_slot(s.shownslot);
    // Bit 1 of the flag allows drawing and bit 2 the voice on moving on. The time runs on even
    // with both clear.
    if ((s.flag & 1) != 0) subtitle_draw(slot);
    if (moveon && (s.flag & 2) != 0 && slot->sound[0] != '\0') subtitle_speak(slot);
    s.showntime += kq_driver_gettimer();
}

int kq_localizer_getcurrentsubtitle()
{
    if (subtitle_state().slots == nullptr || subtitle_isempty()) return -1;
    return subtitle_slot(subtitle_state().shownslot)->index;
}

void kq_localizer_deletecurrentsubtitle()
{
    if (!subtitle_isempty()) subtitle_advance();
}

void kq_localizer_deleteallactivesubtitle()
{
    kq_tlocalizer& s = subtitle_state();
    // Moving the read position up to the write position empties the ring without touching the
    // slots.
    s.shownslot = s.nextslot;
    kq_tbase* level = subtitle_level();
    // Without a level the loop ends before the actor count is read.
    for (int i = 0; level != nullptr && i < level->nbactor; ++i)
        if (level->actor[i].automat != nullptr) kq_actor_stopsound(&level->actor[i]);
}

kq_tfont* kq_localizer_getsubtitlefont() { return subtitle_state().subtitlefont; }

void kq_localizer_setsubtitlefont(kq_tfont* font) { subtitle_state().subtitlefont = font; }

void kq_localizer_getsubtitlepos(float* x, float* y)
{
    *x = subtitle_state().subtitlex;
    *y = subtitle_state().subtitley;
}

void kq_localizer_setsubtitlepos(float x, float y)
{
    subtitle_state().subtitlex = x;
    subtitle_state().subtitley = y;
}

void kq_localizer_getsubtitlecolor(int32_t* c0, int32_t* c1, int32_t* c2, int32_t* c3)
{
    const int32_t* color = subtitle_state().subtitlecolor;
    *c0 = color[0], *c1 = color[1], *c2 = color[2], *c3 = color[3];
}

void kq_localizer_setsubtitlecolor(int c0, int c1, int c2, int c3)
{
    int32_t* color = subtitle_state().subtitlecolor;
    color[0] = c0, color[1] = c1, color[2] = c2, color[3] = c3;
}

int kq_localizer_getsubtitlealign() { return subtitle_state().subtitlealign; }

void kq_localizer_setsubtitlealign(int alignment) { subtitle_state().subtitlealign = alignment; }

int kq_localizer_getsubtitlemaxsize() { return subtitle_state().subtitlemaxsize; }

void kq_localizer_setsubtitlemaxsize(int size) { subtitle_state().subtitlemaxsize = size; }
