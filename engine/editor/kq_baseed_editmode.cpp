// Until the level editor is part of the engine, no level is ever edited.
#include "engine/editor/kq_baseed.h"

int32_t kq_baseed_geteditmode()
{
    return 0;
}
