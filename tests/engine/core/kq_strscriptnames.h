// The 49 script names of the 8-bit text library in registration order with their result kinds;
// the UTF-16 library registers the same list with kq_unicode_ in place of kq_str_ and
// kq_unicode_convertstr in place of kq_str_convertunicode.
#pragma once

#include <string>
#include <vector>

#include "tests/support/kq_bindingcheck.h"

// Builds the table once, on the first call, and hands out a reference to that same table
// afterwards. kq_unicodescriptnames derives the UTF-16 list from it entry by entry, so a name
// added, moved or given another result kind here changes both lists.
inline const std::vector<KqScriptName>& kq_strscriptnames()
{
    static const std::vector<KqScriptName> names = {
        {"kq_str_ginstall", KQ_GEL_INT},
        {"kq_str_getchar", KQ_GEL_INT},
        {"kq_str_setchar", KQ_GEL_INT},
        {"kq_str_clear", KQ_GEL_INT},
        {"kq_str_copy", KQ_GEL_INT},
        {"kq_str_getsize", KQ_GEL_INT},
        {"kq_str_getcrc", KQ_GEL_INT},
        {"kq_str_getcrccase", KQ_GEL_INT},
        {"kq_str_append", KQ_GEL_INT},
        {"kq_str_appendcr", KQ_GEL_INT},
        {"kq_str_appendtab", KQ_GEL_INT},
        {"kq_str_appendchar", KQ_GEL_INT},
        {"kq_str_appenddirseparator", KQ_GEL_INT},
        {"kq_str_cmp", KQ_GEL_INT},
        {"kq_str_cmpcase", KQ_GEL_INT},
        {"kq_str_find", KQ_GEL_INT},
        {"kq_str_findcase", KQ_GEL_INT},
        {"kq_str_findwordonly", KQ_GEL_INT},
        {"kq_str_findcasewordonly", KQ_GEL_INT},
        {"kq_str_replace", KQ_GEL_INT},
        {"kq_str_replacecase", KQ_GEL_INT},
        {"kq_str_replacewordonly", KQ_GEL_INT},
        {"kq_str_replacecasewordonly", KQ_GEL_INT},
        {"kq_str_middle", KQ_GEL_INT},
        {"kq_str_ucase", KQ_GEL_INT},
        {"kq_str_lcase", KQ_GEL_INT},
        {"kq_str_ltrim", KQ_GEL_INT},
        {"kq_str_rtrim", KQ_GEL_INT},
        {"kq_str_dectoint", KQ_GEL_INT},
        {"kq_str_dectolong", KQ_GEL_VOID},
        {"kq_str_dectofloat", KQ_GEL_FLOAT},
        {"kq_str_inttodec", KQ_GEL_INT},
        {"kq_str_inttohex", KQ_GEL_INT},
        {"kq_str_inttobin", KQ_GEL_INT},
        {"kq_str_longtodec", KQ_GEL_INT},
        {"kq_str_longtohex", KQ_GEL_INT},
        {"kq_str_longtobin", KQ_GEL_INT},
        {"kq_str_floattodec", KQ_GEL_INT},
        {"kq_str_appenddec", KQ_GEL_INT},
        {"kq_str_appendhex", KQ_GEL_INT},
        {"kq_str_appendbin", KQ_GEL_INT},
        {"kq_str_appendlongdec", KQ_GEL_INT},
        {"kq_str_appendlonghex", KQ_GEL_INT},
        {"kq_str_appendlongbin", KQ_GEL_INT},
        {"kq_str_appendfloat", KQ_GEL_INT},
        {"kq_str_convertunicode", KQ_GEL_INT},
        {"kq_str_getfiledirectory", KQ_GEL_INT},
        {"kq_str_getfilename", KQ_GEL_INT},
        {"kq_str_getfileextension", KQ_GEL_INT},
    };
    return names;
}

// Returns a new vector, but the character pointers put into it point into the static texts, which
// outlives the call. The next call clears texts, so pointers taken from an earlier result must not
// be used after it.
inline std::vector<KqScriptName> kq_unicodescriptnames()
{
    static std::vector<std::string> texts;
    std::vector<KqScriptName> names;
    texts.clear();
    // Room for one text per name up front: if push_back had to reallocate, the strings would move
    // and the c_str() pointers already handed to names could dangle.
    texts.reserve(kq_strscriptnames().size());
    for (const KqScriptName& n : kq_strscriptnames()) {
        // The prefix "kq_str_" is 7 characters long, so "kq_str_getchar" leaves "getchar" and
        // becomes "kq_unicode_getchar".
        std::string name = "kq_unicode_" + std::string(n.name).substr(7);
        // The one name that a change of prefix does not give: the conversion is named after its
        // target, which is the other library.
        texts.push_back(name == "kq_unicode_convertunicode" ? "kq_unicode_convertstr" : name);
        names.push_back({texts.back().c_str(), n.kind});
    }
    return names;
}
