// Script bindings of text documents.
#include "engine/files/kq_texteditor.h"

#include "engine/core/kq_containerscript.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Makes the document functions callable from scripts: one constant table lists them, and
// kq_winbox_texteditorginstall hands it to a script engine. The functions are bound directly,
// except for the free function, which goes through a small wrapper.
constexpr char kq_bindingsource[] = "kq_texteditor";

// Drops the null that kq_winbox_texteditorfree returns, so that the script call has no result.
void kq_gwinbox_texteditorfree(kq_twbtexteditor* doc) { kq_winbox_texteditorfree(doc); }

// The macro follows from what a function takes and gives: the object forms are for those whose
// first parameter is a document, the allocating forms for those that hand back a new document or
// buffer, and the plain form for the cursor pair, which does neither. The free entry spells out
// its script name because the wrapper is called differently in C++.
const kq_tzadbinding kq_texteditor_bindings[] = {
    KQ_CONTAINER_BINDALLOCATING(kq_winbox_texteditornew),
    KQ_CONTAINER_BINDALLOCATING(kq_winbox_texteditorload),
    KQ_CONTAINER_BINDALLOCATING(kq_winbox_texteditorloadchunck),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorsave),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorsavechunck),
    KQ_CONTAINER_BINDALLOCATING(kq_winbox_texteditorloadtxt),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorsavetxt),
    KQ_ZAD_BINDOBJECTAS("kq_winbox_texteditorfree", kq_gwinbox_texteditorfree),
    KQ_CONTAINER_BINDALLOCATING(kq_winbox_texteditorcreatefrombuffer),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorcrunch),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorencrypt),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditordecrypt),
    KQ_CONTAINER_BINDOBJECTALLOCATING(kq_winbox_texteditorcopy),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorcmp),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorcmpcase),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorgetname),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorsetname),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorinsertline),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditordeleteline),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorinsertblock),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditordeleteblock),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorinsertbitmap),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditordeletebitmap),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorgetnbbitmap),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorgetptrbitmap),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorgetline),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorsetline),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditorgetnbline),
    KQ_ZAD_BINDOBJECT(kq_winbox_texteditordeleteallline),
    KQ_CONTAINER_BINDOBJECTALLOCATING(kq_winbox_texteditorconverttobuffer),
    KQ_ZAD_BIND(kq_winbox_texteditorgetstartupcursor),
    KQ_ZAD_BIND(kq_winbox_texteditorsetstartupcursor),
};

}  // namespace

int kq_winbox_texteditorginstall(kq_tgel* gel)
{
    // The table has static storage, so it stays valid after this call returns.
    kq_zad_registerbindings(gel, kq_texteditor_bindings);
    return 0;
}
