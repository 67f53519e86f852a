// The help writer seen from scripts: its 39 names in registration order.
#include "engine/script/kq_zad_bind.h"
#include "engine/toolkit/kq_help.h"

namespace {

// Makes the help writer callable from scripts: a table pairs script names with functions, and
// kq_help_ginstall registers that table with the program. The colour and tag setters come from two
// templates that fix the element at compile time, so the script passes only the values. Writers
// that take text go through adapters that read the call's arguments themselves and then call the
// kq_help function.
template <int element> void help_setcolor(int a, int r, int g, int b) { kq_help_setcolor(element, a, r, g, b); }
template <int element> void help_sethtmltag(const char* opentag, const char* closetag)
{
    kq_help_sethtmltag(element, opentag, closetag);
}

// The writers take their text as written in the call, not as a text value, then a colour.
template <void (*writer)(const char*, int, int, int, int)> int help_gwriter(kq_tgelcontainer*, kq_tplugin*)
{
    char text[KQ_STR_BUFFERSIZE];
    // Starts at zero so that the writer gets defined values even where a read stores nothing. Four
    // zeros are not the opaque black (255, 0, 0, 0) that stands for the element's own colour.
    int color[4] = {};
    kq_zad_getargumentstringonly(0, text);
    // Argument 0 is the text, so component i is argument i + 1: alpha is 1, red 2, green 3, blue
    // 4.
    for (int i = 0; i < 4; ++i) kq_zad_getargumentint(i + 1, &color[i]);
    writer(text, color[0], color[1], color[2], color[3]);
    return 0;
}

// kq_help_phtml takes no colour, so it does not fit the signature help_gwriter expects and needs
// its own adapter.
int help_gphtml(kq_tgelcontainer*, kq_tplugin*)
{
    char text[KQ_STR_BUFFERSIZE];
    kq_zad_getargumentstringonly(0, text);
    kq_help_phtml(text);
    return 0;
}

#define HELP_COLOR(name, element) KQ_ZAD_BINDAS(name, help_setcolor<element>)
#define HELP_TAG(name, element) KQ_ZAD_BINDAS(name, help_sethtmltag<element>)
// The one name gives both the script name, as a string, and the function the adapter calls, so the
// two cannot drift apart.
#define HELP_WRITER(function) KQ_ZAD_HANDINT(#function, help_gwriter<function>, function)

static constexpr char kq_bindingsource[] = "kq_help";
const kq_tzadbinding help_bindings[] = {
    KQ_ZAD_BIND(kq_help_setflagcreateindex),
    KQ_ZAD_BIND(kq_help_resetflagcreateindex),
    KQ_ZAD_BIND(kq_help_setbackgroundcolor),
    HELP_COLOR("kq_help_setprintcolor", KQ_HELP_PRINT),
    HELP_TAG("kq_help_setprinthtmltag", KQ_HELP_PRINT),
    HELP_COLOR("kq_help_settitl0color", KQ_HELP_TITL0),
    HELP_COLOR("kq_help_settitl1color", KQ_HELP_TITL1),
    HELP_COLOR("kq_help_settitl2color", KQ_HELP_TITL2),
    HELP_COLOR("kq_help_settitl3color", KQ_HELP_TITL3),
    HELP_TAG("kq_help_settitl0htmltag", KQ_HELP_TITL0),
    HELP_TAG("kq_help_settitl1htmltag", KQ_HELP_TITL1),
    HELP_TAG("kq_help_settitl2htmltag", KQ_HELP_TITL2),
    HELP_TAG("kq_help_settitl3htmltag", KQ_HELP_TITL3),
    HELP_COLOR("kq_help_setindexcolor", KQ_HELP_INDEX),
    HELP_TAG("kq_help_setindexhtmltag", KQ_HELP_INDEX),
    HELP_COLOR("kq_help_setcomntcolor", KQ_HELP_COMNT),
    HELP_TAG("kq_help_setcomnthtmltag", KQ_HELP_COMNT),
    HELP_COLOR("kq_help_setcodescolor", KQ_HELP_CODES),
    HELP_TAG("kq_help_setcodeshtmltag", KQ_HELP_CODES),
    HELP_COLOR("kq_help_setwarngcolor", KQ_HELP_WARNG),
    HELP_TAG("kq_help_setwarnghtmltag", KQ_HELP_WARNG),
    KQ_ZAD_BIND(kq_help_sethlinecolor),
    KQ_ZAD_BIND(kq_help_textopen),
    KQ_ZAD_BIND(kq_help_textclose),
    KQ_ZAD_BIND(kq_help_htmlsetcontent),
    KQ_ZAD_BIND(kq_help_htmlopen),
    KQ_ZAD_BIND(kq_help_htmlclose),
    HELP_WRITER(kq_help_titl0),
    HELP_WRITER(kq_help_titl1),
    HELP_WRITER(kq_help_titl2),
    HELP_WRITER(kq_help_titl3),
    KQ_ZAD_BIND(kq_help_pictr),
    HELP_WRITER(kq_help_print),
    HELP_WRITER(kq_help_comnt),
    HELP_WRITER(kq_help_codes),
    HELP_WRITER(kq_help_warng),
    KQ_ZAD_BIND(kq_help_hline),
    KQ_ZAD_BIND(kq_help_ifile),
    KQ_ZAD_HANDINT("kq_help_phtml", help_gphtml, kq_help_phtml),
};

#undef HELP_COLOR
#undef HELP_TAG
#undef HELP_WRITER

} // namespace

int kq_help_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, help_bindings);
    return 0;
}
