// The game's exception: thrown by value with the throwing code's literal message, source file and
// line, and destroyed by its catcher.
#pragma once

#include <cstdio>

#include "engine/core/kq_console.h"

class PVException {
public:
    explicit PVException(const char* message) : PVException(message, "", -1) {}
    PVException(const char* message, const char* file, int line)
        : m_sMessage(message), m_sFile(file), m_sExceptionName("PVException"), m_iLine(line)
    {
    }

    // One console line: the exception's name and message, and where it was thrown when known.
    void Report() const
    {
        char line[1024];
        if (m_iLine >= 0)
            std::snprintf(line, sizeof line, "%s: %s (%s:%d)", m_sExceptionName, m_sMessage, m_sFile, m_iLine);
        else
            std::snprintf(line, sizeof line, "%s: %s", m_sExceptionName, m_sMessage);
        kq_winbox_printconsol(line);
    }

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
