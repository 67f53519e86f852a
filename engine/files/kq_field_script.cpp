// Script bindings of property trees. The operations that only scripts use are written here.
#include "engine/core/kq_containerscript.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_field.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Makes the property tree functions callable from scripts and adds operations written for scripts
// alone. The helpers work through the general tree functions: numbers are turned into text and
// stored as values, and names are turned into indices before the indexed function runs. The table
// pairs script names with functions, and kq_field_ginstall registers it for a script engine
// instance, which has to happen before a script there can use the names.
constexpr char kq_bindingsource[] = "kq_field";

void kq_gfield_setindexedkeyint(kq_tfield* field, int index, int value)
{
    // Values are stored as text, so an int takes the same path as a text value: 42 reaches
    // kq_field_setindexedkeyvalue as the text 42.
    char text[KQ_FIELD_TEXTSIZE];
    kq_str_inttodec(text, value);
    kq_field_setindexedkeyvalue(field, index, text);
}

void kq_gfield_setindexedkeyfloat(kq_tfield* field, int index, float value)
{
    // The number survives only as the digits kq_str_floattodec writes, so a later read is no more
    // exact than that text.
    char text[KQ_FIELD_TEXTSIZE];
    kq_str_floattodec(text, value);
    kq_field_setindexedkeyvalue(field, index, text);
}

void kq_gfield_setnamedkeyfloat(kq_tfield* field, const char* name, float value)
{
    // The index goes on as returned, so what happens for an unknown name is decided by the indexed
    // function. The other named helpers work the same way.
    kq_gfield_setindexedkeyfloat(field, kq_field_getkeyindex(field, name), value);
}

void kq_gfield_setnamedkeyname(kq_tfield* field, const char* oldname, const char* newname)
{
    // The lookup uses the old name and has to come first, as the key cannot be found by it once it
    // is renamed.
    kq_field_setindexedkeyname(field, kq_field_getkeyindex(field, oldname), newname);
}

char* kq_gfield_getnamedkeycontrol(kq_tfield* field, const char* name)
{
    // The pointer of the indexed function is passed on unchanged; nothing is copied here.
    return kq_field_getindexedkeycontrol(field, kq_field_getkeyindex(field, name));
}

void kq_gfield_setnamedkeycontrol(kq_tfield* field, const char* name, const char* control)
{
    kq_field_setindexedkeycontrol(field, kq_field_getkeyindex(field, name), control);
}

int kq_gfield_getnamedkeyid(kq_tfield* field, const char* name)
{
    return kq_field_getindexedkeyid(field, kq_field_getkeyindex(field, name));
}

void kq_gfield_setnamedkeyid(kq_tfield* field, const char* name, int id)
{
    kq_field_setindexedkeyid(field, kq_field_getkeyindex(field, name), id);
}

void kq_gfield_movenamedkeyup(kq_tfield* field, const char* name)
{
    // The name is looked up on each call, so repeated moves follow the key as its index changes. A
    // caller that holds an index would have to adjust it.
    kq_field_moveindexedkeyup(field, kq_field_getkeyindex(field, name));
}

void kq_gfield_movenamedkeydown(kq_tfield* field, const char* name)
{
    kq_field_moveindexedkeydown(field, kq_field_getkeyindex(field, name));
}

void kq_gfield_controlallkey(kq_tfield* field)
{
    // Covers the keys of this tree in index order and does not descend into their sub-trees.
    for (int i = 0; i < kq_field_getnbkey(field); ++i) kq_field_controlkey(field, i);
}

// The AS macro takes the script name as text, because the function behind it is a kq_gfield_
// helper: a script calls kq_field_setnamedkeyid and kq_gfield_setnamedkeyid runs. Scripts depend
// on these names, so a helper can be renamed freely but its text cannot.
const kq_tzadbinding kq_field_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_field_ginstall),
    KQ_ZAD_BINDOBJECT(kq_field_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_field_setparentclass),
    KQ_CONTAINER_BINDALLOCATING(kq_field_new),
    KQ_CONTAINER_BINDALLOCATING(kq_field_load),
    KQ_CONTAINER_BINDALLOCATING(kq_field_loadchunck),
    KQ_ZAD_BINDOBJECT(kq_field_save),
    KQ_ZAD_BINDOBJECT(kq_field_savechunck),
    KQ_ZAD_BIND(kq_field_free),
    KQ_CONTAINER_BINDOBJECTALLOCATING(kq_field_importfromtexteditor),
    KQ_CONTAINER_BINDOBJECTALLOCATING(kq_field_exporttotexteditor),
    KQ_ZAD_BINDOBJECT(kq_field_getname),
    KQ_ZAD_BINDOBJECT(kq_field_setname),
    KQ_ZAD_BINDOBJECT(kq_field_deleteall),
    KQ_CONTAINER_BINDOBJECTALLOCATING(kq_field_copy),
    KQ_ZAD_BINDOBJECT(kq_field_insertkey),
    KQ_ZAD_BINDOBJECT(kq_field_insertindexedkey),
    KQ_ZAD_BINDOBJECT(kq_field_deletekey),
    KQ_ZAD_BINDOBJECT(kq_field_renamekey),
    KQ_ZAD_BINDOBJECT(kq_field_getnbkey),
    KQ_ZAD_BINDOBJECT(kq_field_getindexedkeyname),
    KQ_ZAD_BINDOBJECT(kq_field_setindexedkeyname),
    KQ_ZAD_BINDOBJECT(kq_field_getkeyindex),
    KQ_ZAD_BINDOBJECT(kq_field_getindexedkeyvalue),
    KQ_ZAD_BINDOBJECT(kq_field_setindexedkeyvalue),
    KQ_ZAD_BINDOBJECT(kq_field_getindexedkeyint),
    KQ_ZAD_BINDOBJECTAS("kq_field_setindexedkeyint", kq_gfield_setindexedkeyint),
    KQ_ZAD_BINDOBJECT(kq_field_getindexedkeyfloat),
    KQ_ZAD_BINDOBJECTAS("kq_field_setindexedkeyfloat", kq_gfield_setindexedkeyfloat),
    KQ_ZAD_BINDOBJECT(kq_field_getindexedkeycontrol),
    KQ_ZAD_BINDOBJECT(kq_field_setindexedkeycontrol),
    KQ_ZAD_BINDOBJECT(kq_field_getindexedkeyid),
    KQ_ZAD_BINDOBJECT(kq_field_setindexedkeyid),
    KQ_ZAD_BINDOBJECT(kq_field_getindexedkeycolor),
    KQ_ZAD_BINDOBJECT(kq_field_setindexedkeycolor),
    KQ_ZAD_BINDOBJECT(kq_field_getindexedkeyfield),
    KQ_ZAD_BINDOBJECT(kq_field_setindexedkeyfield),
    KQ_ZAD_BINDOBJECT(kq_field_moveindexedkeyup),
    KQ_ZAD_BINDOBJECT(kq_field_moveindexedkeydown),
    KQ_ZAD_BINDOBJECT(kq_field_moveindexedkeytopos),
    KQ_ZAD_BINDOBJECTAS("kq_field_setnamedkeyname", kq_gfield_setnamedkeyname),
    KQ_ZAD_BINDOBJECT(kq_field_getnamedkeyvalue),
    KQ_ZAD_BINDOBJECT(kq_field_setnamedkeyvalue),
    KQ_ZAD_BINDOBJECT(kq_field_getnamedkeyint),
    KQ_ZAD_BINDOBJECT(kq_field_setnamedkeyint),
    KQ_ZAD_BINDOBJECT(kq_field_getnamedkeyfloat),
    KQ_ZAD_BINDOBJECTAS("kq_field_setnamedkeyfloat", kq_gfield_setnamedkeyfloat),
    KQ_ZAD_BINDOBJECTAS("kq_field_getnamedkeycontrol", kq_gfield_getnamedkeycontrol),
    KQ_ZAD_BINDOBJECTAS("kq_field_setnamedkeycontrol", kq_gfield_setnamedkeycontrol),
    KQ_ZAD_BINDOBJECTAS("kq_field_getnamedkeyid", kq_gfield_getnamedkeyid),
    KQ_ZAD_BINDOBJECTAS("kq_field_setnamedkeyid", kq_gfield_setnamedkeyid),
    KQ_ZAD_BINDOBJECT(kq_field_getnamedkeycolor),
    KQ_ZAD_BINDOBJECT(kq_field_setnamedkeycolor),
    KQ_ZAD_BINDOBJECT(kq_field_getnamedkeyfield),
    KQ_ZAD_BINDOBJECT(kq_field_setnamedkeyfield),
    KQ_ZAD_BINDOBJECTAS("kq_field_movenamedkeyup", kq_gfield_movenamedkeyup),
    KQ_ZAD_BINDOBJECTAS("kq_field_movenamedkeydown", kq_gfield_movenamedkeydown),
    KQ_ZAD_BINDOBJECT(kq_field_movenamedkeytopos),
    KQ_ZAD_BINDOBJECT(kq_field_gettexteditor),
    KQ_ZAD_BINDOBJECT(kq_field_settexteditor),
    KQ_ZAD_BINDOBJECT(kq_field_getgrapheditor),
    KQ_ZAD_BINDOBJECT(kq_field_setgrapheditor),
    KQ_ZAD_BINDOBJECT(kq_field_controlkey),
    KQ_ZAD_BINDOBJECTAS("kq_field_controlallkey", kq_gfield_controlallkey),
};

}  // namespace

int kq_field_ginstall(kq_tgel* gel)
{
    // The table has static storage, so it stays valid after this call returns. kq_field_ginstall
    // is itself an entry, and its result is always 0.
    kq_zad_registerbindings(gel, kq_field_bindings);
    return 0;
}
