#include "platform/dvd.h"

namespace {

bool dvd_initialised;

} // namespace

void DVDInit() { dvd_initialised = true; }
bool DVDHostIsInitialised() { return dvd_initialised; }
