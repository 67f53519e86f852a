// Records that a wrapper or script object may own keep that owner and a hook called with it when
// the record is finally freed.
#pragma once

using kq_tparenthook = void (*)(void* owner);
