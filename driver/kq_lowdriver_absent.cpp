// Services of the low driver whose console implementation is not in this build yet: each answers
// what the console answers while the service is off (no voice, no geometry, nothing done), so the
// facade above already runs unchanged. Each section goes when its service lands.
#include "driver/kq_lowdriver.h"

// 3D back end: no geometry or texture is made.
void* kq_lowdriver_render3dloadstaticgeom(kq_tscn3d*) { return nullptr; }
int kq_lowdriver_render3dunloadstaticgeom(void*) { return 0; }
int kq_lowdriver_render3ddrawstaticgeom(void*) { return 0; }
void* kq_lowdriver_render3dloaddynamicgeom(kq_tscn3d*) { return nullptr; }
int kq_lowdriver_render3dunloaddynamicgeom(void*) { return 0; }
int kq_lowdriver_render3ddrawdynamicgeom(void*) { return 0; }

int kq_lowdriver_render3dloadmaterial(int, kq_tmaterial3d*) { return 0; }
int kq_lowdriver_render3dunloadmaterial(int, kq_tmaterial3d*) { return 0; }
int kq_lowdriver_render3dgettexturesize(kq_tmaterial3d*) { return 0; }
int kq_lowdriver_render3dscreencapture(void*, int, int) { return 0; }
int kq_lowdriver_render3dupdatematerial(kq_tmaterial3d*, kq_tbitmap*, int, int) { return 0; }
int kq_lowdriver_render3dscreentomaterial(kq_tmaterial3d*) { return 0; }
