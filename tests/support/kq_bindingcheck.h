// Checks a module's binding installer against its list of script names: a program calling every
// name is loaded, the installer runs on it, and the names left unbound (or bound with another
// result kind) are returned; kq_registeredorder gives the names in the order the installer
// registers them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "engine/toolkit/kq_geltools.h"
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

// A module's names from its full list (words "verb", "verb:v" for a pointer result, "verb:f" for a
// float result, separated by blanks), each with the prefix; the texts live as long as the returned
// list's owner keeps `texts`.
inline std::vector<KqScriptName> kq_listednames(const std::string& prefix, const std::string& all,
                                                std::vector<std::string>& texts)
{
    std::vector<int> kinds;
    texts.clear();
    std::istringstream listed(all);
    for (std::string word; listed >> word;) {
        const size_t mark = word.find(':');
        texts.push_back(prefix + word.substr(0, mark));
        const char kind = mark == std::string::npos ? 'i' : word[mark + 1];
        kinds.push_back(kind == 'v' ? KQ_GEL_VOID : kind == 'f' ? KQ_GEL_FLOAT : KQ_GEL_INT);
    }
    std::vector<KqScriptName> names;
    for (size_t i = 0; i < texts.size(); ++i) names.push_back({texts[i].c_str(), kinds[i]});
    return names;
}

// A module's names: `count` names listed, each bound with its result kind and registered in the
// listed order.
inline void kq_expectnamesinorder(int (*ginstall)(kq_tgel*), const std::string& prefix, const std::string& all,
                                  size_t count)
{
    std::vector<std::string> texts;
    const std::vector<KqScriptName> names = kq_listednames(prefix, all, texts);
    ASSERT_EQ(names.size(), count);
    EXPECT_EQ(kq_unboundnames(ginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(ginstall), kq_namesof(names));
}

// A module's whole name table: its names in order, and `probe` reachable through the script tools'
// registry.
inline void kq_expectnametable(int (*ginstall)(kq_tgel*), const std::string& prefix, const std::string& all,
                               size_t count, const char* probe)
{
    kq_expectnamesinorder(ginstall, prefix, all, count);
    kq_plugin_callbackfree();
    kq_geltools_registerplugincallback();
    EXPECT_NE(kq_plugin_callbackgetnamedfunction(probe), nullptr);
    kq_plugin_callbackfree();
}
