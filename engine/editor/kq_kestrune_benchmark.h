// The render benchmark: triangles per second drawn in five render configurations, written into a
// report the user can fill in and save.
#pragma once

void kq_kestrune_benchmark();
