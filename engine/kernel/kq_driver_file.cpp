// Facade operations on files, directories, volumes, libraries and programs.
#include <cstring>
#include <type_traits>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_driver_dispatch.h"

namespace {

constexpr int DRIVER_NAMESIZE = 512;
// Renaming is no hook slot of the registry: a host that writes files registers it by this name.
constexpr char KQ_DRIVER_FILERENAMECB[] = "kq_driver_filerenamecb";

// A name in the platform's form, converted in a buffer of its own.
struct tdrivername {
    char text[DRIVER_NAMESIZE];
};

tdrivername driver_platformname(const char* name)
{
    tdrivername converted{};
    if (name) std::memcpy(converted.text, name, strnlen(name, DRIVER_NAMESIZE - 1));
    kq_driver_convertnametofilesystem(converted.text);
    return converted;
}

// An operation taking one name: the hook or the low driver gets the converted copy.
template <typename Result, typename... Rest>
Result driver_namecall(kq_tpluginhook hook, Result (*low)(const char*, Rest...), const char* name,
                       std::type_identity_t<Rest>... rest)
{
    tdrivername converted = driver_platformname(name);
    return kq_driver_dispatch(hook, low, converted.text, rest...);
}

// An operation filling the caller's buffer with a name, converted from the platform's form after.
int driver_namereturn(kq_tpluginhook hook, int (*low)(char*), char* name)
{
    int result = kq_driver_dispatch(hook, low, name);
    kq_driver_convertnamefromfilesystem(name);
    return result;
}

} // namespace

int kq_driver_convertnametofilesystem(char* name)
{
    return kq_driver_dispatch(kq_hook_driver_convertnametofilesystemcb, kq_lowdriver_convertnametofilesystem, name);
}

int kq_driver_convertnamefromfilesystem(char* name)
{
    return kq_driver_dispatch(kq_hook_driver_convertnamefromfilesystemcb, kq_lowdriver_convertnamefromfilesystem, name);
}

int kq_driver_filekill(const char* name)
{
    return driver_namecall(kq_hook_driver_filekillcb, kq_lowdriver_filekill, name);
}

int kq_driver_filewrite(void* file, const void* buffer, int count)
{
    return kq_driver_dispatch(kq_hook_driver_filewritecb, kq_lowdriver_filewrite, file, buffer, count);
}

int kq_driver_filerename(const char* from, const char* to)
{
    tdrivername source = driver_platformname(from);
    tdrivername target = driver_platformname(to);
    kq_tplugincallback* callback = kq_plugin_callbackgetnamedfunction(KQ_DRIVER_FILERENAMECB);
    if (callback == nullptr) return kq_lowdriver_filerename(source.text, target.text);
    kq_plugin_callbacksetvoidparameter(0, source.text);
    kq_plugin_callbacksetvoidparameter(1, target.text);
    return kq_plugin_callbackrunintfunction(callback);
}

void* kq_driver_fileopen(const char* name, int mode, int* size)
{
    tdrivername converted = driver_platformname(name);
    if (kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_driver_fileopencb)) {
        kq_plugin_callbacksetvoidparameter(0, converted.text);
        kq_plugin_callbacksetintparameter(1, mode);
        void* file = kq_plugin_callbackrunvoidfunction(callback);
        if (size) *size = kq_plugin_callbackgetintparameter(2);
        return file;
    }
    return kq_lowdriver_fileopen(converted.text, mode, size);
}

int kq_driver_fileread(void* file, void* buffer, int count)
{
    return kq_driver_dispatch(kq_hook_driver_filereadcb, kq_lowdriver_fileread, file, buffer, count);
}

int kq_driver_filereadasync(void* file, void* buffer, int count)
{
    return kq_driver_dispatch(kq_hook_driver_filereadasynccb, kq_lowdriver_filereadasync, file, buffer, count);
}

int kq_driver_fileisasyncready() { return kq_driver_dispatch(kq_hook_driver_fileisasyncreadycb, kq_lowdriver_fileisasyncready); }
int kq_driver_fileasyncstop() { return kq_driver_dispatch(kq_hook_driver_fileasyncstopcb, kq_lowdriver_fileasyncstop); }

int kq_driver_fileseek(void* file, int offset, int origin)
{
    return kq_driver_dispatch(kq_hook_driver_fileseekcb, kq_lowdriver_fileseek, file, offset, origin);
}

int kq_driver_filetell(void* file) { return kq_driver_dispatch(kq_hook_driver_filetellcb, kq_lowdriver_filetell, file); }
int kq_driver_fileclose(void* file) { return kq_driver_dispatch(kq_hook_driver_fileclosecb, kq_lowdriver_fileclose, file); }

int kq_driver_getfirstfile(char* name) { return driver_namereturn(kq_hook_driver_getfirstfilecb, kq_lowdriver_getfirstfile, name); }
int kq_driver_getnextfile(char* name) { return driver_namereturn(kq_hook_driver_getnextfilecb, kq_lowdriver_getnextfile, name); }
int kq_driver_closegetfile() { return kq_driver_dispatch(kq_hook_driver_closegetfilecb, kq_lowdriver_closegetfile); }

int kq_driver_getfirstdirectory(char* name)
{
    return driver_namereturn(kq_hook_driver_getfirstdirectorycb, kq_lowdriver_getfirstdirectory, name);
}

int kq_driver_getnextdirectory(char* name)
{
    return driver_namereturn(kq_hook_driver_getnextdirectorycb, kq_lowdriver_getnextdirectory, name);
}

int kq_driver_closegetdirectory() { return kq_driver_dispatch(kq_hook_driver_closegetdirectorycb, kq_lowdriver_closegetdirectory); }

int kq_driver_getfirstvolume(char* name) { return driver_namereturn(kq_hook_driver_getfirstvolumecb, kq_lowdriver_getfirstvolume, name); }
int kq_driver_getnextvolume(char* name) { return driver_namereturn(kq_hook_driver_getnextvolumecb, kq_lowdriver_getnextvolume, name); }
int kq_driver_closegetvolume() { return kq_driver_dispatch(kq_hook_driver_closegetvolumecb, kq_lowdriver_closegetvolume); }

int kq_driver_getcurrentdirectory(char* name)
{
    return driver_namereturn(kq_hook_driver_getcurrentdirectorycb, kq_lowdriver_getcurrentdirectory, name);
}

int kq_driver_setcurrentdirectory(const char* name)
{
    return driver_namecall(kq_hook_driver_setcurrentdirectorycb, kq_lowdriver_setcurrentdirectory, name);
}

int kq_driver_setrootdirectory() { return kq_driver_dispatch(kq_hook_driver_setrootdirectorycb, kq_lowdriver_setrootdirectory); }
int kq_driver_setparentdirectory() { return kq_driver_dispatch(kq_hook_driver_setparentdirectorycb, kq_lowdriver_setparentdirectory); }

int kq_driver_createdirectory(const char* name)
{
    return driver_namecall(kq_hook_driver_createdirectorycb, kq_lowdriver_createdirectory, name);
}

int kq_driver_deletedirectory(const char* name)
{
    return driver_namecall(kq_hook_driver_deletedirectorycb, kq_lowdriver_deletedirectory, name);
}

int kq_driver_getcurrentvolume(char* name)
{
    return driver_namereturn(kq_hook_driver_getcurrentvolumecb, kq_lowdriver_getcurrentvolume, name);
}

int kq_driver_setcurrentvolume(const char* name)
{
    return driver_namecall(kq_hook_driver_setcurrentvolumecb, kq_lowdriver_setcurrentvolume, name);
}

// Where the platform loads no library (this host, the console) the failure is reported.
void* kq_driver_openlibrary(const char* name)
{
    void* library = driver_namecall(kq_hook_driver_openlibrarycb, kq_lowdriver_openlibrary, name);
    if (!library) {
        char line[DRIVER_NAMESIZE];
        kq_str_copy(line, "Library not loaded: ");
        kq_str_append(line, name ? name : "");
        kq_winbox_printconsol(line);
    }
    return library;
}

void* kq_driver_getlibrary(void* library, const char* name)
{
    return kq_driver_dispatch(kq_hook_driver_getlibrarycb, kq_lowdriver_getlibrary, library, name);
}

int kq_driver_closelibrary(void* library)
{
    return kq_driver_dispatch(kq_hook_driver_closelibrarycb, kq_lowdriver_closelibrary, library);
}

int kq_driver_execute(const char* name, const char* arguments)
{
    return driver_namecall(kq_hook_driver_executecb, kq_lowdriver_execute, name, arguments);
}

int kq_driver_run(const char* name, const char* arguments)
{
    return driver_namecall(kq_hook_driver_runcb, kq_lowdriver_run, name, arguments);
}
