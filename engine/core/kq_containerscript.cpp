/*
 * Builds the running script's allocation tag and reports refused binding arguments, handing the
 * flag back for the caller to act on.
 */
#include "engine/core/kq_containerscript.h"

#include "engine/core/kq_str.h"

kq_tscripttag kq_scripttag_get()
{
    kq_tscripttag tag{};
    kq_zad_getcurrentclass(tag.file, nullptr, nullptr, &tag.line);
    kq_str_append(tag.file, ".zad");
    return tag;
}

bool kq_scriptrefused(const char* source, int line, bool refused)
{
    if (refused) kq_geltools_error(source, line);
    return refused;
}
