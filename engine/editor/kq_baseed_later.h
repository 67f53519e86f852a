// Operations the level editor calls whose owners land later: each answers "nothing done" here with
// its final signature, and goes when its owner brings the real one.
#pragma once

// Makes the project's working directory current again: nothing to go back to yet.
void kq_baseed_projectgotoworkingdirectory();
