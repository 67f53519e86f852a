// The framework's debug-print channel: timers, input and the application print trace messages
// through it; on this build it shows nothing.
#pragma once

#include "engine/core/kq_singleton.h"

class WGDebug : public kq_singleton<WGDebug> {
public:
    WGDebug() = default;
    ~WGDebug() override = default;

    // Stateless, so printing needs no object and never makes one.
    static void Print(const char* format, ...);
    void Update();
};
