// The toolkit's field editor and its hook.
#include "engine/toolkit/kq_winbox_field.h"

#include "engine/files/kq_field.h"
#include "engine/kernel/kq_plugin.h"

kq_tfield* kq_winbox_field(kq_tfield* field, const char* title, kq_twbtexteditor* source, int x, int y)
{
    if (!field) field = kq_field_new();
    kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_fieldcb);
    if (!hook) return field;
    kq_plugin_callbacksetvoidparameter(0, field);
    kq_plugin_callbacksetvoidparameter(1, const_cast<char*>(title));
    kq_plugin_callbacksetvoidparameter(2, source);
    kq_plugin_callbacksetintparameter(3, x);
    kq_plugin_callbacksetintparameter(4, y);
    return static_cast<kq_tfield*>(kq_plugin_callbackrunvoidfunction(hook));
}
