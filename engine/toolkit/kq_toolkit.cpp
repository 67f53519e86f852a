// Filling the runtime's hooks with the window toolkit and the script tools.
#include "engine/toolkit/kq_toolkit.h"

#include "engine/core/kq_console.h"
#include "engine/kernel/kq_kestrune_toolkit.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_select.h"

void kq_toolkit_register()
{
    kq_winbox_installhook.function = [] { kq_winbox_install(); };
    kq_winbox_uninstallhook.function = kq_winbox_uninstall;
    kq_geltools_installhook.function = kq_geltools_install;
    kq_geltools_uninstallhook.function = kq_geltools_uninstall;
    kq_geltools_ginstallhook.function = kq_geltools_ginstall;
    kq_geltools_registerplugincallbackhook.function = kq_geltools_registerplugincallback;
    kq_geltools_loadgelhook.function = kq_geltools_loadgel;
    kq_geltools_printinthook.function = kq_geltools_printint;
    kq_winbox_printfonthook.function = kq_winbox_printfont;
    kq_winbox_getcolor4hook.function = kq_winbox_getcolor4;
    kq_winbox_fieldhook.function = kq_winbox_field;
    kq_winbox_addselecthook.function = kq_winbox_addselect;
    kq_winbox_selecthook.function = kq_winbox_select;
    kq_winbox_listselecthook.function = kq_winbox_listselect;
    kq_console_directhook.function = kq_winbox_directconsol;
}
