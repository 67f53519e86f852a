// Script bindings of the console output, registered by the window toolkit's binding installer.
#include "engine/core/kq_console.h"

#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_winbox";

// Row n into a script buffer of at least 71 bytes, its colour into the by-reference argument.
int kq_gwinbox_getconsolline(int n, char* buffer, int32_t* color)
{
    if (!buffer) {
        kq_geltools_error(kq_bindingsource, __LINE__);
        return 0;
    }
    int rowcolor = 0;
    kq_console_getline(n, buffer, &rowcolor);
    *color = rowcolor;
    return 0;
}

const kq_tzadbinding kq_console_bindings[] = {
    KQ_ZAD_BIND(kq_winbox_printconsol),
    KQ_ZAD_BIND(kq_winbox_printcolorconsol),
    KQ_ZAD_BIND(kq_winbox_printdirectconsol),
    KQ_ZAD_BIND(kq_winbox_getconsolnbline),
    KQ_ZAD_BINDAS("kq_winbox_getconsolline", kq_gwinbox_getconsolline),
};

}  // namespace

void kq_console_ginstall(kq_tgel* gel) { kq_zad_registerbindings(gel, kq_console_bindings); }
