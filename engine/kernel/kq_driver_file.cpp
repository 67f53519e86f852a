// Facade operations on files and libraries written by hand.
#include "driver/kq_lowdriver.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_driver_dispatch.h"

namespace {

// Renaming is no hook slot of the registry: a host that writes files registers it by this name.
constexpr char KQ_DRIVER_FILERENAMECB[] = "kq_driver_filerenamecb";

} // namespace

int kq_driver_filerename(const char* from, const char* to)
{
    kq_driverdispatch::tname source = kq_driverdispatch::platformname(from);
    kq_driverdispatch::tname target = kq_driverdispatch::platformname(to);
    kq_tplugincallback* callback = kq_plugin_callbackgetnamedfunction(KQ_DRIVER_FILERENAMECB);
    if (callback == nullptr) return kq_lowdriver_filerename(source.text, target.text);
    kq_plugin_callbacksetvoidparameter(0, source.text);
    kq_plugin_callbacksetvoidparameter(1, target.text);
    return kq_plugin_callbackrunintfunction(callback);
}

void* kq_driver_fileopen(const char* name, int mode, int* size)
{
    kq_driverdispatch::tname converted = kq_driverdispatch::platformname(name);
    if (kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_driver_fileopencb)) {
        kq_plugin_callbacksetvoidparameter(0, converted.text);
        kq_plugin_callbacksetintparameter(1, mode);
        void* file = kq_plugin_callbackrunvoidfunction(callback);
        if (size) *size = kq_plugin_callbackgetintparameter(2);
        return file;
    }
    return kq_lowdriver_fileopen(converted.text, mode, size);
}

// Where the platform loads no library (this host, the console) the failure is reported.
void* kq_driver_openlibrary(const char* name)
{
    void* library = kq_driverdispatch::namegiven(kq_hook_driver_openlibrarycb, kq_lowdriver_openlibrary, name);
    if (!library) {
        char line[kq_driverdispatch::NAMESIZE];
        kq_str_copy(line, "Library not loaded: ");
        kq_str_append(line, name ? name : "");
        kq_winbox_printconsol(line);
    }
    return library;
}

