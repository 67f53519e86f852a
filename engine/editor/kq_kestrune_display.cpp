// The engine desktop's drawing. The desktop's window, menu bar and project tree come with the
// desktop itself; until it is open, only the level view is drawn.
#include "engine/editor/kq_kestrune_display.h"

#include "engine/editor/kq_baseed.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/sound/kq_sound.h"

namespace {

// The level drawn once into the view area: the 3D engine and sound are the frame's own.
void kestrune_displaylevel()
{
    kq_kestrune_installeng3d(0);
    kq_sound_init();
    kq_tbase* base = kq_baseed_getptrbase();
    kq_baseed_installdisplay(base);
    kq_baseed_display(base);
    kq_baseed_uninstalldisplay(base);
    kq_sound_reset();
    kq_kestrune_uninstalleng3d();
}

} // namespace

int kq_kestrune_display(int full)
{
    if (full != 0) kestrune_displaylevel();
    return 0;
}
