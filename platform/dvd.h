// DVD stand-in: the disc drive, a host folder.
#pragma once

void DVDInit();
bool DVDHostIsInitialised();
