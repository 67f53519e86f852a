// Script bindings of the virtual packs. Bindings taking a pack first report a null pack.
#include "engine/files/kq_filevirtual.h"

#include "engine/core/kq_xarray.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_stringarray.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_filevirtual";

// Drops the returned array so that the script function has no result.
void filevirtual_install()
{
    kq_filevirtual_install();
}

// Returns the pointer held in the record, not a copy.
const char* kq_filevirtual_getname(kq_tfilevirtual* pack)
{
    return pack->filename;
}

// Only the stored number changes: the previous handle is neither closed nor handed back.
int kq_filevirtual_sethandle(kq_tfilevirtual* pack, int handle)
{
    pack->handle = handle;
    return 0;
}

int kq_filevirtual_getnbfile(kq_tfilevirtual* pack)
{
    return kq_stringarray_getnbstring(pack->members);
}

const char* kq_filevirtual_getfilename(kq_tfilevirtual* pack, int index)
{
    return kq_stringarray_getstring(pack->members, index);
}

// Searches the same member list that getfilename reads, so an index found here can be passed to
// it.
int kq_filevirtual_getnamedfile(kq_tfilevirtual* pack, const char* name)
{
    return kq_stringarray_getstringindex(pack->members, name);
}

// The count of refused or failed members is dropped, so the script gets no result from an
// extraction.
void filevirtual_extract(const char* name)
{
    kq_filevirtual_extract(name);
}

// The script gets no result; a failed attach is reported under the host's name instead.
void filevirtual_attach(const char* pack, const char* host)
{
    if (kq_filevirtual_attach(pack, host) != 0) kq_chunckform_reportunsaved("kq_filevirtual_attach", host);
}

// BINDOBJECT is used where the first argument is an object, which lets the functions above read
// the pack without testing it. BIND serves functions that start from a name, a path, an index or
// nothing. BINDAS gives a local adapter the public name that scripts call.
const kq_tzadbinding kq_filevirtual_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_filevirtual_ginstall),
    KQ_ZAD_BINDOBJECT(kq_filevirtual_getparentclass),
    KQ_ZAD_BIND(kq_filevirtual_insert),
    KQ_ZAD_BINDOBJECT(kq_filevirtual_getname),
    KQ_ZAD_BINDOBJECT(kq_filevirtual_getfilename),
    KQ_ZAD_BIND(kq_filevirtual_getindexedfilevirtual),
    KQ_ZAD_BIND(kq_filevirtual_getnamedfilevirtual),
    KQ_ZAD_BIND(kq_filevirtual_findfile),
    KQ_ZAD_BINDAS("kq_filevirtual_install", filevirtual_install),
    KQ_ZAD_BIND(kq_filevirtual_uninstall),
    KQ_ZAD_BINDOBJECT(kq_filevirtual_setparentclass),
    KQ_ZAD_BINDOBJECT(kq_filevirtual_delete),
    KQ_ZAD_BINDOBJECT(kq_filevirtual_gethandle),
    KQ_ZAD_BINDOBJECT(kq_filevirtual_sethandle),
    KQ_ZAD_BIND(kq_filevirtual_getnbfilevirtual),
    KQ_ZAD_BINDOBJECT(kq_filevirtual_getnbfile),
    KQ_ZAD_BINDOBJECT(kq_filevirtual_getnamedfile),
    KQ_ZAD_BINDOBJECT(kq_filevirtual_getfileoffset),
    KQ_ZAD_BINDOBJECT(kq_filevirtual_getfilesize),
    KQ_ZAD_BIND(kq_filevirtual_createopen),
    KQ_ZAD_BIND(kq_filevirtual_createaddfile),
    KQ_ZAD_BIND(kq_filevirtual_createadddirectory),
    KQ_ZAD_BIND(kq_filevirtual_createaddpackfile),
    KQ_ZAD_BIND(kq_filevirtual_createaddpackdirectory),
    KQ_ZAD_BIND(kq_filevirtual_createclose),
    KQ_ZAD_BINDAS("kq_filevirtual_extract", filevirtual_extract),
    KQ_ZAD_BINDAS("kq_filevirtual_attach", filevirtual_attach),
};

} // namespace

int kq_filevirtual_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_filevirtual_bindings);
    return 0;
}
