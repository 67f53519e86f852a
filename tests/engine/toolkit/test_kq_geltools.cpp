// Script tools: the binding installer and loading programs by extension.
#include "engine/toolkit/kq_geltools.h"

#include <string>

#include "engine/files/kq_file.h"
#include "engine/kernel/kq_kestrune.h"
#include "tests/support/kq_zad_test.h"

namespace {

class GeltoolsTest : public KqZadTest {
protected:
    static void install(const char* name, const std::string& bytes)
    {
        kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
    }
};

TEST_F(GeltoolsTest, ProgramsLoadByExtensionWithTheEnginesFunctions)
{
    kq_tgel* assembled = kq_zadasm_load("class versioned\nlabel start\n  callcfunction kq_kestrune_getversion\n  ret\n");
    kq_filememory_directcreate("versioned.gex");
    kq_zad_save(assembled, "versioned.gex");
    kq_zad_free(assembled);
    install("source.ZAD", "label start\nreturn 7\n");
    install("empty.zad", "");

    kq_tgel* loaded = kq_geltools_loadgel("versioned.gex");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(run(loaded), 0);
    EXPECT_EQ(intof("$d0"), 6400);
    kq_tgel* compiled = kq_geltools_loadgel("source.ZAD");
    ASSERT_NE(compiled, nullptr);
    run(compiled);
    EXPECT_EQ(intof("$d0"), 7);
    for (const char* name : {"missing.gex", "missing.zad", "empty.zad"}) EXPECT_EQ(kq_geltools_loadgel(name), nullptr) << name;
}

// For plug-in libraries every engine script function becomes a named callback; the registry's
// own functions come last.
TEST_F(GeltoolsTest, TheRegistryTargetMakesEveryFunctionANamedCallback)
{
    kq_geltools_ginstall(nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 0);
    kq_geltools_registerplugincallback();
    kq_tplugincallback* version = kq_plugin_callbackgetnamedfunction("kq_kestrune_getversion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(kq_plugin_callbackrunintfunction(version), 6400);
    EXPECT_NE(kq_plugin_callbackgetnamedfunction("kq_file_getsize"), nullptr);
    char last[512];
    kq_plugin_callbackgetindexedfunction(kq_plugin_callbackgetnbfunction() - 1, last, nullptr);
    EXPECT_STREQ(last, "kq_plugin_uninstalllibrary");
}

} // namespace
