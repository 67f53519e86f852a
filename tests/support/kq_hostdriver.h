// The writable host folder (driver/kq_lowdriver_home.h) for tests: every file and directory hook of
// the facade served by a folder of the test, with its faults at hand: writes cut short once a
// budget of bytes is spent (a full disc), a close that fails (a flush that did not reach the disc)
// and a refused rename.
#pragma once

#include <cstdint>
#include <string>

class KqHostDriver {
public:
    // Serves the folder; the registry must be installed. One driver at a time.
    explicit KqHostDriver(const std::string& folder);
    ~KqHostDriver();
    KqHostDriver(const KqHostDriver&) = delete;
    KqHostDriver& operator=(const KqHostDriver&) = delete;

    // Bytes the writes may still store, all of them together; negative for no limit.
    int64_t& budget;
    bool& failclose;
    bool& refuserename;

    std::string path(const char* name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
};
