// Filling the runtime's hooks with the window toolkit and the script tools.
#include "engine/toolkit/kq_toolkit.h"

#include "engine/core/kq_console.h"
#include "engine/core/kq_toolhook.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_help.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_select.h"

// Stores the toolkit's and the script tools' functions in the slots of kq_toolkithooks, through
// which the runtime calls them. It only assigns pointers: no window, picture or script name is
// made here. The hooks for the console windows are not set here, because kq_winbox_install fills
// them and kq_winbox_uninstall clears them.
void kq_toolkit_register()
{
    // The lambda drops the int that kq_winbox_install returns, so the -1 for a missing logo does
    // not pass through this hook; kq_winbox_ison tells it afterwards.
    kq_toolkithooks.winbox_install.function = [] { kq_winbox_install(); };
    kq_toolkithooks.winbox_uninstall.function = kq_winbox_uninstall;
    kq_toolkithooks.geltools_install.function = kq_geltools_install;
    kq_toolkithooks.geltools_uninstall.function = kq_geltools_uninstall;
    kq_toolkithooks.geltools_ginstall.function = kq_geltools_ginstall;
    kq_toolkithooks.geltools_registerplugincallback.function = kq_geltools_registerplugincallback;
    kq_toolkithooks.help_ginstall.function = kq_help_ginstall;
    kq_toolkithooks.geltools_loadgel.function = kq_geltools_loadgel;
    kq_toolkithooks.geltools_printint.function = kq_geltools_printint;
    kq_toolkithooks.winbox_printfont.function = kq_winbox_printfont;
    kq_toolkithooks.winbox_getcolor4.function = kq_winbox_getcolor4;
    kq_toolkithooks.winbox_field.function = kq_winbox_field;
    kq_toolkithooks.winbox_addselect.function = kq_winbox_addselect;
    kq_toolkithooks.winbox_select.function = kq_winbox_select;
    kq_toolkithooks.winbox_listselect.function = kq_winbox_listselect;
    kq_toolkithooks.console_direct.function = kq_winbox_directconsol;
}
