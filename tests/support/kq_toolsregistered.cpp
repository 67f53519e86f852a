// Every test program carries the tools and registers them before its tests run, as the engine
// desktop does before it installs the engine.
#include "engine/editor/kq_tools.h"

namespace {

const bool kq_toolsregistered = (kq_tools_register(), true);

} // namespace
