// The toolkit's wrapper class: the game, the framework and the driver log through it.
#include "engine/core/kq_console.h"
#include "engine/toolkit/kq_winbox.h"

int kq_winbox::printconsol(const char* text)
{
    kq_winbox_printconsol(text);
    return 0;
}
