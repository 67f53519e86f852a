// Checks a module's binding installer against its list of script names: a program calling every
// name is loaded, the installer runs on it, and the names left unbound (or bound with another
// result kind) are returned; kq_registeredorder gives the names in the order the installer
// registers them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_zadasm.h"

struct KqScriptName {
    const char* name;
    int kind;  // KQ_GEL_INT, KQ_GEL_FLOAT or KQ_GEL_VOID
};

inline std::vector<std::string> kq_unboundnames(int (*ginstall)(kq_tgel*), const std::vector<KqScriptName>& names)
{
    std::string listing = "class names\nlabel start\n";
    for (const KqScriptName& n : names) listing += std::string("  callcfunction ") + n.name + "\n";
    listing += "  ret\n";
    kq_tgel* gel = kq_zadasm_load(listing.c_str());
    ginstall(gel);
    std::vector<std::string> wrong;
    for (size_t i = 0; i < names.size(); ++i) {
        const kq_tgelparam& param = gel->instruction[i].param[0];
        if (param.longvalue == 0 || param.intvalue != names[i].kind) wrong.emplace_back(names[i].name);
    }
    return wrong;
}

// Without a program every binding becomes a named callback of the registry (which must be
// installed), kept in registration order; the registry is emptied again afterwards.
inline std::vector<std::string> kq_registeredorder(int (*ginstall)(kq_tgel*))
{
    kq_plugin_callbackfree();
    ginstall(nullptr);
    std::vector<std::string> order;
    char name[512];
    kq_tpluginfunction function;
    for (int i = 0; kq_plugin_callbackgetindexedfunction(i, name, &function); ++i) order.emplace_back(name);
    kq_plugin_callbackfree();
    return order;
}

inline std::vector<std::string> kq_namesof(const std::vector<KqScriptName>& names)
{
    std::vector<std::string> list;
    for (const KqScriptName& n : names) list.emplace_back(n.name);
    return list;
}
