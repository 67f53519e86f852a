// What the scene tools' files share.
#pragma once

// The list "Select shader" of the render modes' long names: the chosen mode, -1 when cancelled.
int kq_baseed_scn3dchooserender();
