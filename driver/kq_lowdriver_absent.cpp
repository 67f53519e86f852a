// Services of the low driver whose console implementation is not in this build yet: each answers
// what the console answers while the service is off (no voice, no geometry, nothing done), so the
// facade above already runs unchanged. Each section goes when its service lands.
#include "driver/kq_lowdriver.h"

// Batch point transforms: the 3D engine core that does them is not built.
int kq_lowdriver_rotatepts2d(kq_tdrivertransform*) { return 0; }
int kq_lowdriver_rotateblendpts2d(kq_tdrivertransform*) { return 0; }
int kq_lowdriver_rotatepts2dfix(kq_tdrivertransform*) { return 0; }
int kq_lowdriver_rotateblendpts2dfix(kq_tdrivertransform*) { return 0; }
int kq_lowdriver_rotatepts3d(kq_tdrivertransform*) { return 0; }
int kq_lowdriver_rotatepts3dfix(kq_tdrivertransform*) { return 0; }
int kq_lowdriver_rotateblendpts3d(kq_tdrivertransform*) { return 0; }
int kq_lowdriver_rotateblendpts3dfix(kq_tdrivertransform*) { return 0; }
int kq_lowdriver_rotatenorm3d(kq_tdrivertransform*) { return 0; }
int kq_lowdriver_rotateblendnorm3d(kq_tdrivertransform*) { return 0; }
int kq_lowdriver_morph3d(kq_tdrivertransform*) { return 0; }
