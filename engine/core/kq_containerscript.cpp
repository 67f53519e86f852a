#include "engine/core/kq_containerscript.h"

#include "engine/core/kq_str.h"

kq_tscripttag kq_scripttag_get()
{
    kq_tscripttag tag{};
    kq_zad_getcurrentclass(tag.file, nullptr, nullptr, &tag.line);
    kq_str_append(tag.file, ".zad");
    return tag;
}
