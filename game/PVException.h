// The game's exception: thrown by value with the throwing code's literal message, source file and
// line, and destroyed by its catcher.
#pragma once

class PVException {
public:
    explicit PVException(const char* message) : PVException(message, "", -1) {}
    PVException(const char* message, const char* file, int line)
        : m_sMessage(message), m_sFile(file), m_sExceptionName("PVException"), m_iLine(line)
    {
    }

    // Reporting shows nothing on this build.
    void Report() {}

    const char* m_sMessage;
    const char* m_sFile;
    const char* m_sExceptionName;
    int m_iLine;
};

// A second live request of a name already taken.
class PVRequestExistException : public PVException {
public:
    PVRequestExistException(const char* message, const char* file, int line) : PVException(message, file, line)
    {
        m_sExceptionName = "PVRequestExistException";
    }
};
