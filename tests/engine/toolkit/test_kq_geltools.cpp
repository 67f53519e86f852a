// Script tools: the binding installer and loading programs by extension.
#include "engine/toolkit/kq_geltools.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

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

// The binding installer's fixed order of module installers.
constexpr const char* geltools_order[] = {
    "kq_kestrune_ginstall",    "kq_array_ginstall",        "kq_bitmap_ginstall",      "kq_crunch_ginstall",
    "kq_crypt_ginstall",       "kq_driver_ginstall",       "kq_dsp_ginstall",         "kq_eng3d_ginstall",
    "kq_file_ginstall",        "kq_filechunck_ginstall",   "kq_filememory_ginstall",  "kq_filevirtual_ginstall",
    "kq_network_ginstall",     "kq_base_ginstall",         "kq_actor_ginstall",       "kq_physic_ginstall",
    "kq_automat_ginstall",     "kq_model_ginstall",        "kq_player_ginstall",      "kq_localizer_ginstall",
    "kq_projectile_ginstall",  "kq_eventbox_ginstall",     "kq_light_ginstall",       "kq_particle_ginstall",
    "kq_videostream_ginstall", "kq_weapon_ginstall",       "kq_baseed_ginstall",      "kq_wbuilder_ginstall",
    "kq_groundgenerator_ginstall", "kq_zad_ginstall",      "kq_help_ginstall",        "kq_joystick_ginstall",
    "kq_keyboard_ginstall",    "kq_field_ginstall",        "kq_list_ginstall",        "kq_quill_ginstall",
    "kq_grapheditor_ginstall", "kq_material3d_ginstall",   "kq_lowmem_ginstall",      "kq_mem_ginstall",
    "kq_memarray_ginstall",    "kq_memsecure_ginstall",    "kq_mouse_ginstall",       "kq_obj3d_ginstall",
    "kq_octree_ginstall",      "kq_packfile_ginstall",     "kq_path_ginstall",        "kq_pathfind_ginstall",
    "kq_screen_ginstall",      "kq_fog_ginstall",          "kq_shadow3d_ginstall",    "kq_sound_ginstall",
    "kq_soundmixer_ginstall",  "kq_scn3d_ginstall",        "kq_geom_ginstall",        "kq_str_ginstall",
    "kq_unicode_ginstall",     "kq_sys_ginstall",          "kq_profile_ginstall",     "kq_render_ginstall",
    "kq_virtualmem_ginstall",  "kq_font_ginstall",         "kq_winbox_ginstall",      "kq_world3d_ginstall",
    "kq_skin_ginstall",        "kq_xarray_ginstall",       "kq_hashtable_ginstall",   "kq_treenode_ginstall",
    "kq_importer3d_ginstall",  "kq_converter3d_ginstall",  "kq_plugin_ginstall",
};

// Installers of modules still to come (level runtime, toolkit, editors, asset tools): a module
// that lands takes its name off this table.
constexpr const char* geltools_tocome[] = {
    "kq_base_ginstall",
    "kq_actor_ginstall",
    "kq_physic_ginstall",
    "kq_automat_ginstall",
    "kq_player_ginstall",
    "kq_projectile_ginstall",
    "kq_eventbox_ginstall",
    "kq_weapon_ginstall",
    "kq_baseed_ginstall",
    "kq_wbuilder_ginstall",
    "kq_groundgenerator_ginstall",
    "kq_help_ginstall",
    "kq_quill_ginstall",
    "kq_path_ginstall",
    "kq_pathfind_ginstall",
    "kq_winbox_ginstall",
    "kq_converter3d_ginstall",
};

} // namespace

TEST_F(GeltoolsTest, InstallersRunInTheirFixedOrder)
{
    EXPECT_EQ(std::size(geltools_order), 71u);
    std::vector<std::string> expected;
    for (const char* name : geltools_order)
        if (std::find_if(std::begin(geltools_tocome), std::end(geltools_tocome),
                         [&](const char* c) { return std::string(c) == name; }) == std::end(geltools_tocome))
            expected.emplace_back(name);
    std::vector<std::string> installed;
    for (const kq_tgeltoolsinstaller& installer : kq_geltools_getinstallers()) installed.emplace_back(installer.name);
    EXPECT_EQ(installed, expected);
}
