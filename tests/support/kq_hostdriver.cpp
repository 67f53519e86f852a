#include "tests/support/kq_hostdriver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "engine/kernel/kq_plugin.h"

namespace {

KqHostDriver* hostdriver = nullptr;

struct hostfile {
    int fd;
    bool written;
};

hostfile* cellfile() { return static_cast<hostfile*>(kq_plugin_callbackgetvoidparameter(0)); }
const char* cellname(unsigned n) { return static_cast<const char*>(kq_plugin_callbackgetvoidparameter(n)); }

void* hostopen(kq_tgelcontainer*, kq_tplugin*)
{
    const bool reading = kq_plugin_callbackgetintparameter(1) == 1;
    int fd = open(hostdriver->path(cellname(0)).c_str(), reading ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) return nullptr;
    kq_plugin_callbacksetintparameter(2, static_cast<int>(info.st_size));
    return new hostfile{fd, false};
}

int hostread(kq_tgelcontainer*, kq_tplugin*)
{
    auto got = read(cellfile()->fd, kq_plugin_callbackgetvoidparameter(1),
                    static_cast<size_t>(kq_plugin_callbackgetintparameter(2)));
    return static_cast<int>(std::max<ssize_t>(got, 0));
}

int hostwrite(kq_tgelcontainer*, kq_tplugin*)
{
    long count = kq_plugin_callbackgetintparameter(2);
    if (hostdriver->budget >= 0) {
        count = std::min(count, hostdriver->budget);
        hostdriver->budget -= count;
    }
    hostfile* file = cellfile();
    file->written = true;
    auto put = write(file->fd, kq_plugin_callbackgetvoidparameter(1), static_cast<size_t>(count));
    return static_cast<int>(std::max<ssize_t>(put, 0));
}

int hostseek(kq_tgelcontainer*, kq_tplugin*)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    int origin = std::clamp(kq_plugin_callbackgetintparameter(2), 0, 2);
    return lseek(cellfile()->fd, kq_plugin_callbackgetintparameter(1), whence[origin]) < 0 ? -1 : 0;
}

int hostclose(kq_tgelcontainer*, kq_tplugin*)
{
    hostfile* file = cellfile();
    bool flushed = !file->written || fsync(file->fd) == 0;
    flushed = close(file->fd) == 0 && flushed;
    delete file;
    return flushed && !hostdriver->failclose ? 0 : -1;
}

int hostkill(kq_tgelcontainer*, kq_tplugin*)
{
    unlink(hostdriver->path(cellname(0)).c_str());
    return 0;
}

int hostrename(kq_tgelcontainer*, kq_tplugin*)
{
    if (hostdriver->refuserename) return -1;
    return std::rename(hostdriver->path(cellname(0)).c_str(), hostdriver->path(cellname(1)).c_str()) == 0 ? 0 : -1;
}

}  // namespace

KqHostDriver::KqHostDriver(const std::string& folder) : folder_(folder)
{
    hostdriver = this;
    hooks_ = {
        kq_plugin_callbackinsert("kq_driver_fileopencb", hostopen),   kq_plugin_callbackinsert("kq_driver_filereadcb", hostread),
        kq_plugin_callbackinsert("kq_driver_filewritecb", hostwrite), kq_plugin_callbackinsert("kq_driver_fileseekcb", hostseek),
        kq_plugin_callbackinsert("kq_driver_fileclosecb", hostclose), kq_plugin_callbackinsert("kq_driver_filekillcb", hostkill),
        kq_plugin_callbackinsert("kq_driver_filerenamecb", hostrename),
    };
}

KqHostDriver::~KqHostDriver()
{
    for (kq_tplugincallback* hook : hooks_) kq_plugin_callbackdelete(hook);
    hostdriver = nullptr;
}
