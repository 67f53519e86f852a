// Several programs at work on the same files at once, as users run them: the test's process forks
// children that each run `work` on their copy of the engine and end without the test's teardown.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

// Runs work(0) to work(count - 1), each in a child process of its own, started together once every
// child is there; true when every child ended reporting success.
inline bool kq_inprocesses(int count, const std::function<bool(int which)>& work)
{
    int start[2];
    if (pipe(start) != 0) return false;
    std::vector<pid_t> children;
    for (int which = 0; which < count; ++which) {
        const pid_t child = fork();
        if (child == 0) {
            // The parent closing its end is the start: the read ends then.
            char go;
            close(start[1]);
            const bool started = read(start[0], &go, 1) == 0;
            _exit(started && work(which) ? 0 : 1);
        }
        if (child > 0) children.push_back(child);
    }
    close(start[0]);
    close(start[1]);
    bool succeeded = static_cast<int>(children.size()) == count;
    for (pid_t child : children) {
        int status = 0;
        succeeded = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && succeeded;
    }
    return succeeded;
}
