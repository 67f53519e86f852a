// Stand-ins of later operations (see the header): each does nothing, or reads the state as it is.
#include "engine/editor/kq_baseed_later.h"

void kq_baseed_projectgotoworkingdirectory() {}
