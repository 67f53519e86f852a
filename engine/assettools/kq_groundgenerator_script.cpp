// Script bindings of the ground generator: the int ones return 0; the ceiling setters report a null
// picture and leave their slot as it is.
#include <iterator>

#include "engine/assettools/kq_groundgenerator.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Makes the generator callable from scripts: a table lists its public functions, and the install
// call hands the whole table to the script program it is given.
constexpr char kq_bindingsource[] = "kq_groundgenerator";

// The two ceiling setters use KQ_ZAD_BINDOBJECT, the form behind their report of a null picture;
// the height and ground setters use the plain form.
const kq_tzadbinding kq_groundgenerator_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_groundgenerator_ginstall),
    KQ_ZAD_BIND(kq_groundgenerator_install),
    KQ_ZAD_BIND(kq_groundgenerator_uninstall),
    KQ_ZAD_BIND(kq_groundgenerator_load),
    KQ_ZAD_BIND(kq_groundgenerator_loadchunck),
    KQ_ZAD_BIND(kq_groundgenerator_save),
    KQ_ZAD_BIND(kq_groundgenerator_savechunck),
    KQ_ZAD_BIND(kq_groundgenerator_launch),
    KQ_ZAD_BIND(kq_groundgenerator_generatescn3d),
    KQ_ZAD_BIND(kq_groundgenerator_free),
    KQ_ZAD_BIND(kq_groundgenerator_getbitmapheight),
    KQ_ZAD_BIND(kq_groundgenerator_getbitmapground),
    KQ_ZAD_BIND(kq_groundgenerator_getbitmapheightceiling),
    KQ_ZAD_BIND(kq_groundgenerator_getbitmapgroundceiling),
    KQ_ZAD_BIND(kq_groundgenerator_setbitmapheight),
    KQ_ZAD_BIND(kq_groundgenerator_setbitmapground),
    KQ_ZAD_BINDOBJECT(kq_groundgenerator_setbitmapheightceiling),
    KQ_ZAD_BINDOBJECT(kq_groundgenerator_setbitmapgroundceiling),
};
// Adding or removing a binding stops the build until this count is changed with it.
static_assert(std::size(kq_groundgenerator_bindings) == 18);

} // namespace

int kq_groundgenerator_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, kq_groundgenerator_bindings);
    return 0;
}
