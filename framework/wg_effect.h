// An effect object: something the effect manager renders each frame and deletes with the others.
#pragma once

#include "framework/wg_alloc.h"

class WGEffect : public WGHeapObject {
public:
    virtual ~WGEffect() = default;
    virtual void Render() = 0;
};
