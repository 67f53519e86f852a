// Facade operations on files, directories, volumes, libraries and programs.
#include <cstring>

#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_driver_dispatch.h"

namespace {

constexpr int DRIVER_NAMESIZE = 512;

// A name in the platform's form, converted in a buffer of its own.
struct tdrivername {
    char text[DRIVER_NAMESIZE];
};

tdrivername driver_platformname(const char* name)
{
    tdrivername converted{};
    if (name) std::strncpy(converted.text, name, DRIVER_NAMESIZE - 1);
    kq_driver_convertnametofilesystem(converted.text);
    return converted;
}


// An operation taking one name: the hook or the low driver gets the converted copy.
int driver_namecall(kq_tpluginhook hook, int (*low)(const char*), const char* name)
{
    tdrivername converted = driver_platformname(name);
    if (kq_tplugincallback* callback = kq_plugin_gethook(hook)) {
        kq_plugin_callbacksetvoidparameter(0, converted.text);
        return kq_plugin_callbackrunintfunction(callback);
    }
    return low(converted.text);
}

// An operation filling the caller's buffer with a name, converted from the platform's form after.
int driver_namereturn(kq_tpluginhook hook, int (*low)(char*), char* name)
{
    int result;
    if (kq_tplugincallback* callback = kq_plugin_gethook(hook)) {
        kq_plugin_callbacksetvoidparameter(0, name);
        result = kq_plugin_callbackrunintfunction(callback);
    } else {
        result = low(name);
    }
    kq_driver_convertnamefromfilesystem(name);
    return result;
}

int driver_convert(kq_tpluginhook hook, int (*low)(char*), char* name)
{
    if (kq_tplugincallback* callback = kq_plugin_gethook(hook)) {
        kq_plugin_callbacksetvoidparameter(0, name);
        return kq_plugin_callbackrunintfunction(callback);
    }
    return low(name);
}

int driver_programcall(kq_tpluginhook hook, int (*low)(const char*, const char*), const char* name,
                       const char* arguments)
{
    tdrivername converted = driver_platformname(name);
    if (kq_tplugincallback* callback = kq_plugin_gethook(hook)) {
        kq_plugin_callbacksetvoidparameter(0, converted.text);
        kq_plugin_callbacksetvoidparameter(1, const_cast<char*>(arguments));
        return kq_plugin_callbackrunintfunction(callback);
    }
    return low(converted.text, arguments);
}

// Reads and writes: pointer 0 the file, pointer 1 the buffer, int 2 the count.
template <typename Buffer>
int driver_transfer(kq_tpluginhook hook, int (*low)(void*, Buffer, int), void* file, Buffer buffer, int count)
{
    if (kq_tplugincallback* callback = kq_plugin_gethook(hook)) {
        kq_plugin_callbacksetvoidparameter(0, file);
        kq_plugin_callbacksetvoidparameter(1, const_cast<void*>(static_cast<const void*>(buffer)));
        kq_plugin_callbacksetintparameter(2, count);
        return kq_plugin_callbackrunintfunction(callback);
    }
    return low(file, buffer, count);
}

int driver_filecall(kq_tpluginhook hook, int (*low)(void*), void* file)
{
    if (kq_tplugincallback* callback = kq_plugin_gethook(hook)) {
        kq_plugin_callbacksetvoidparameter(0, file);
        return kq_plugin_callbackrunintfunction(callback);
    }
    return low(file);
}

} // namespace

int kq_driver_convertnametofilesystem(char* name)
{
    return driver_convert(kq_hook_driver_convertnametofilesystemcb, kq_lowdriver_convertnametofilesystem, name);
}

int kq_driver_convertnamefromfilesystem(char* name)
{
    return driver_convert(kq_hook_driver_convertnamefromfilesystemcb, kq_lowdriver_convertnamefromfilesystem, name);
}

int kq_driver_filekill(const char* name)
{
    return driver_namecall(kq_hook_driver_filekillcb, kq_lowdriver_filekill, name);
}

int kq_driver_filewrite(void* file, const void* buffer, int count)
{
    return driver_transfer(kq_hook_driver_filewritecb, kq_lowdriver_filewrite, file, buffer, count);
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
    return driver_transfer(kq_hook_driver_filereadcb, kq_lowdriver_fileread, file, buffer, count);
}

int kq_driver_filereadasync(void* file, void* buffer, int count)
{
    return driver_transfer(kq_hook_driver_filereadasynccb, kq_lowdriver_filereadasync, file, buffer, count);
}

int kq_driver_fileisasyncready() { return kq_driver_dispatchint(kq_hook_driver_fileisasyncreadycb, kq_lowdriver_fileisasyncready); }
int kq_driver_fileasyncstop() { return kq_driver_dispatchint(kq_hook_driver_fileasyncstopcb, kq_lowdriver_fileasyncstop); }

int kq_driver_fileseek(void* file, int offset, int origin)
{
    if (kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_driver_fileseekcb)) {
        kq_plugin_callbacksetvoidparameter(0, file);
        kq_plugin_callbacksetintparameter(1, offset);
        kq_plugin_callbacksetintparameter(2, origin);
        return kq_plugin_callbackrunintfunction(callback);
    }
    return kq_lowdriver_fileseek(file, offset, origin);
}

int kq_driver_filetell(void* file) { return driver_filecall(kq_hook_driver_filetellcb, kq_lowdriver_filetell, file); }
int kq_driver_fileclose(void* file) { return driver_filecall(kq_hook_driver_fileclosecb, kq_lowdriver_fileclose, file); }

int kq_driver_getfirstfile(char* name) { return driver_namereturn(kq_hook_driver_getfirstfilecb, kq_lowdriver_getfirstfile, name); }
int kq_driver_getnextfile(char* name) { return driver_namereturn(kq_hook_driver_getnextfilecb, kq_lowdriver_getnextfile, name); }
int kq_driver_closegetfile() { return kq_driver_dispatchint(kq_hook_driver_closegetfilecb, kq_lowdriver_closegetfile); }

int kq_driver_getfirstdirectory(char* name)
{
    return driver_namereturn(kq_hook_driver_getfirstdirectorycb, kq_lowdriver_getfirstdirectory, name);
}

int kq_driver_getnextdirectory(char* name)
{
    return driver_namereturn(kq_hook_driver_getnextdirectorycb, kq_lowdriver_getnextdirectory, name);
}

int kq_driver_closegetdirectory() { return kq_driver_dispatchint(kq_hook_driver_closegetdirectorycb, kq_lowdriver_closegetdirectory); }

int kq_driver_getfirstvolume(char* name) { return driver_namereturn(kq_hook_driver_getfirstvolumecb, kq_lowdriver_getfirstvolume, name); }
int kq_driver_getnextvolume(char* name) { return driver_namereturn(kq_hook_driver_getnextvolumecb, kq_lowdriver_getnextvolume, name); }
int kq_driver_closegetvolume() { return kq_driver_dispatchint(kq_hook_driver_closegetvolumecb, kq_lowdriver_closegetvolume); }

int kq_driver_getcurrentdirectory(char* name)
{
    return driver_namereturn(kq_hook_driver_getcurrentdirectorycb, kq_lowdriver_getcurrentdirectory, name);
}

int kq_driver_setcurrentdirectory(const char* name)
{
    return driver_namecall(kq_hook_driver_setcurrentdirectorycb, kq_lowdriver_setcurrentdirectory, name);
}

int kq_driver_setrootdirectory() { return kq_driver_dispatchint(kq_hook_driver_setrootdirectorycb, kq_lowdriver_setrootdirectory); }
int kq_driver_setparentdirectory() { return kq_driver_dispatchint(kq_hook_driver_setparentdirectorycb, kq_lowdriver_setparentdirectory); }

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

void* kq_driver_openlibrary(const char* name)
{
    tdrivername converted = driver_platformname(name);
    if (kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_driver_openlibrarycb)) {
        kq_plugin_callbacksetvoidparameter(0, converted.text);
        return kq_plugin_callbackrunvoidfunction(callback);
    }
    return kq_lowdriver_openlibrary(converted.text);
}

void* kq_driver_getlibrary(void* library, const char* name)
{
    if (kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_driver_getlibrarycb)) {
        kq_plugin_callbacksetvoidparameter(0, library);
        kq_plugin_callbacksetvoidparameter(1, const_cast<char*>(name));
        return kq_plugin_callbackrunvoidfunction(callback);
    }
    return kq_lowdriver_getlibrary(library, name);
}

int kq_driver_closelibrary(void* library)
{
    if (kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_driver_closelibrarycb)) {
        kq_plugin_callbacksetvoidparameter(0, library);
        return kq_plugin_callbackrunintfunction(callback);
    }
    return kq_lowdriver_closelibrary(library);
}

int kq_driver_execute(const char* name, const char* arguments)
{
    return driver_programcall(kq_hook_driver_executecb, kq_lowdriver_execute, name, arguments);
}

int kq_driver_run(const char* name, const char* arguments)
{
    return driver_programcall(kq_hook_driver_runcb, kq_lowdriver_run, name, arguments);
}
