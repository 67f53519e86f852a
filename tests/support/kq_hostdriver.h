// A writable driver for tests: the registry's file hooks served by a host folder (open, read,
// write, seek, close, kill and rename), standing in for a host whose files the engine may write.
// Faults can be injected: writes cut short once a budget of bytes is spent (a full disc), a close
// that fails (a flush that did not reach the disc) and a refused rename.
#pragma once

#include <string>
#include <vector>

struct kq_tplugincallback;

class KqHostDriver {
public:
    // Registers the hooks over the folder; the registry must be installed. One driver at a time.
    explicit KqHostDriver(const std::string& folder);
    ~KqHostDriver();
    KqHostDriver(const KqHostDriver&) = delete;
    KqHostDriver& operator=(const KqHostDriver&) = delete;

    // Bytes the writes may still store, all of them together; negative for no limit.
    long budget = -1;
    bool failclose = false;
    bool refuserename = false;

    std::string path(const char* name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
    std::vector<kq_tplugincallback*> hooks_;
};
