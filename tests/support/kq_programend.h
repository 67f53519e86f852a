// Test double of the host's end of the program: while a test holds it, OSHostEndProgram unwinds
// back into the test as a KqProgramEnd carrying the request instead of ending the process.
#pragma once

#include "platform/os.h"

struct KqProgramEnd {
    OSHostExitRequest request;
};

class KqProgramEndCatcher {
public:
    KqProgramEndCatcher() : previous_(OSHostSetExitHandler(unwind)) {}
    ~KqProgramEndCatcher() { OSHostSetExitHandler(previous_); }
    KqProgramEndCatcher(const KqProgramEndCatcher&) = delete;
    KqProgramEndCatcher& operator=(const KqProgramEndCatcher&) = delete;

    // Runs `step` and answers how the program ended in it (OS_EXIT_NONE when it did not).
    template <typename tstep> static OSHostExitRequest run(tstep step)
    {
        try {
            step();
        } catch (const KqProgramEnd& end) {
            return end.request;
        }
        return OS_EXIT_NONE;
    }

private:
    static void unwind(OSHostExitRequest request) { throw KqProgramEnd{request}; }
    OSHostExitHandler previous_;
};
