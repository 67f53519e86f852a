// What the scene tools' files and the editor's other geometry commands share.
#pragma once

// The list "Select shader" of the render modes' long names: the chosen mode, -1 when cancelled.
int kq_baseed_scn3dchooserender();
// The small list of hardware geometry modes ("None" to "Triangle fan and strip"): the chosen mode
// 0 to 4, -1 when cancelled.
int kq_baseed_choosegeommode();
