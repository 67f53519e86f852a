// The toolkit's selection list and the hooks of its dialogs.
#include "engine/toolkit/kq_winbox_select.h"

#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/kernel/kq_plugin.h"

namespace {

kq_txarray* select_list; // null while empty

// The dialog hooks take the text buffer, x, y and the flags in consecutive cells from textcell, and
// give the chosen id back in idcell.
int select_runhook(kq_tplugincallback* hook, unsigned textcell, char* text, int x, int y, int flags, int32_t* id,
                   unsigned idcell)
{
    kq_plugin_callbacksetvoidparameter(textcell, text);
    kq_plugin_callbacksetintparameter(textcell + 1, x);
    kq_plugin_callbacksetintparameter(textcell + 2, y);
    kq_plugin_callbacksetintparameter(textcell + 3, flags);
    int result = kq_plugin_callbackrunintfunction(hook);
    if (id) *id = kq_plugin_callbackgetintparameter(idcell);
    return result;
}

} // namespace

void kq_winbox_addselect(int id, const char* text, int color)
{
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_addselectcb)) {
        kq_plugin_callbacksetintparameter(0, id);
        kq_plugin_callbacksetvoidparameter(1, const_cast<char*>(text));
        kq_plugin_callbackrunintfunction(hook);
        return;
    }
    if (!select_list) select_list = kq_xarray_newarraydebug(sizeof(kq_twinboxselect), __FILE__, __LINE__);
    auto* entry = static_cast<kq_twinboxselect*>(kq_xarray_insertcellenddebug(select_list, __FILE__, __LINE__));
    *entry = kq_twinboxselect{kq_winbox_getnbselect() - 1, id, 0, 0, static_cast<uint32_t>(color), {}};
    kq_str_copy(entry->text, text ? text : "");
}

int kq_winbox_select(const char* title, int32_t* id, char* text, int x, int y, int flags)
{
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_selectcb)) {
        kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(title));
        return select_runhook(hook, 2, text, x, y, flags, id, 1);
    }
    kq_winbox_freeselect();
    return -1;
}

int kq_winbox_listselect(int32_t* id, char* text, int x, int y, int flags)
{
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_listselectcb))
        return select_runhook(hook, 1, text, x, y, flags, id, 0);
    kq_winbox_freeselect();
    return -1;
}

int kq_winbox_getnbselect() { return kq_xarray_getnbcell(select_list); }

void kq_winbox_freeselect()
{
    if (select_list) kq_xarray_freedebug(select_list, __FILE__, __LINE__);
    select_list = nullptr;
}
