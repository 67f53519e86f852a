// What the container modules' script bindings share: the allocation tag of the running script
// and table entries registered under a name other than the bound function's own.
#pragma once

#include "engine/script/kq_zad_bind.h"

// The running script's class name followed by ".zad", and its current line.
struct kq_tscripttag {
    char file[KQ_GEL_TEXTSIZE];
    int line;
};

kq_tscripttag kq_scripttag_get();

// A table entry of the given result kind, argument 0 reported when null (Checked) or not.
#define KQ_CONTAINER_BIND(name, function, kind, checked)                                          \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, checked, 0, kind>(name)
#define KQ_CONTAINER_BINDAS(name, function)                                                       \
    KQ_CONTAINER_BIND(name, function, kq_zadbind::kind_of<&function>, false)
#define KQ_CONTAINER_BINDOBJECTAS(name, function)                                                 \
    KQ_CONTAINER_BIND(name, function, kq_zadbind::kind_of<&function>, true)
#define KQ_CONTAINER_BINDOBJECTOR(name, function, nullresult)                                    \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, true, nullresult,                     \
                     kq_zadbind::kind_of<&function>>(name)
