// Stand-ins of later operations (see the header): each does nothing.
#include "engine/editor/kq_baseed_later.h"

void kq_baseed_closeproject() {}

int kq_winbox_fileselect(const char*, const char*, char*, int, int) { return 0; }
