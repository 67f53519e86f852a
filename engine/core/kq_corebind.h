// Binding-table entries the core modules need beyond the generic ones: a binding under a script
// name of its own whose argument 0 (a buffer or object) must not be null, in any result kind.
#pragma once

#include "engine/script/kq_zad_bind.h"

#define KQ_CORE_BINDASOBJECTOR(name, function, nullresult)                                         \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, true, nullresult,                      \
                     kq_zadbind::kind_of<&function>>(name)
#define KQ_CORE_BINDLONGOBJECTOR(function, nullresult)                                             \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, true, nullresult, KQ_ZADBIND_LONG>(#function)
#define KQ_CORE_BINDLONGOBJECT(function) KQ_CORE_BINDLONGOBJECTOR(function, 0)
