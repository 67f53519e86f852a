// File operations as an ordinary user, for the tests where permission bits matter: root reads and
// writes whatever their bits say. Run as root (CI's machine, a container), the calling thread's
// file-system identity becomes an unprivileged user's (uid and gid 65534) for the guard's lifetime,
// which drops root's power over permissions with it, and the folder given is handed to that user;
// run as an ordinary user, nothing changes. Files made meanwhile belong to the user. Declare it after
// the folder, so that root removes the folder once the guard is gone.
#pragma once

#include <fcntl.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <cerrno>
#include <string>

class KqAsUser {
public:
    explicit KqAsUser(const std::string& folder)
    {
        if (geteuid() == 0 && !become(folder)) return;
        // Whoever runs now must be kept out of a file its bits close to it.
        const std::string probe = folder + "/.kqasuser";
        const int made = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
        if (made < 0) {
            reason_ = "the folder cannot be written";
            return;
        }
        close(made);
        const int reopened = open(probe.c_str(), O_RDONLY | O_CLOEXEC);
        if (reopened >= 0) close(reopened);
        unlink(probe.c_str());
        if (reopened >= 0) reason_ = "permission bits are not applied to this user";
    }
    ~KqAsUser()
    {
        if (!switched_) return;
        setfsuid(0);
        setfsgid(0);
    }
    KqAsUser(const KqAsUser&) = delete;
    KqAsUser& operator=(const KqAsUser&) = delete;

    // Empty when the guard holds, else why no ordinary user could be had (the test skips, naming it).
    const std::string& reason() const { return reason_; }

private:
    static constexpr unsigned KQ_ASUSER_ID = 65534;
    bool switched_ = false;
    std::string reason_;

    bool become(const std::string& folder)
    {
        if (chown(folder.c_str(), KQ_ASUSER_ID, KQ_ASUSER_ID) != 0) {
            reason_ = "root cannot hand the folder to uid 65534";
            return false;
        }
        // setfsuid answers the identity before the call: asking again tells whether it took.
        setfsgid(KQ_ASUSER_ID);
        setfsuid(KQ_ASUSER_ID);
        switched_ = true;
        if (static_cast<unsigned>(setfsuid(KQ_ASUSER_ID)) == KQ_ASUSER_ID &&
            static_cast<unsigned>(setfsgid(KQ_ASUSER_ID)) == KQ_ASUSER_ID)
            return true;
        reason_ = "root cannot take the file-system identity of uid 65534";
        return false;
    }
};

// Skips the test, naming why, when no ordinary user can be had.
#define KQ_ASUSER_OR_SKIP(guard)                                        \
    do {                                                                \
        if (!(guard).reason().empty()) GTEST_SKIP() << (guard).reason(); \
    } while (0)
