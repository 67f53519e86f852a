// Stand-ins of later operations (see the header): each does nothing.
#include "engine/editor/kq_baseed_later.h"

void kq_baseed_closeproject() {}
