// Operations the level editor calls whose owners land later: each answers "nothing done" here with
// its final signature, and goes when its owner brings the real one.
#pragma once

// The project's close (asks whether to save, then frees the project): nothing to close yet.
void kq_baseed_closeproject();
