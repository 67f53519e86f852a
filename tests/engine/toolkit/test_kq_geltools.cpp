// Script tools: the binding installer, progress lines and loading programs by extension.
#include "engine/toolkit/kq_geltools.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/files/kq_file.h"
#include "engine/kernel/kq_kestrune.h"
#include "tests/engine/toolkit/kq_geltools_fixture.h"

namespace {

using GeltoolsTest = KqGeltoolsTest;

// The module's own names, registered after every module installer, in their order.
constexpr const char* geltools_ownnames[] = {
    "kq_geltools_install",        "kq_geltools_uninstall",      "kq_geltools_ginstall",
    "kq_geltools_command",        "kq_geltools_registerplugincallback",
    "kq_geltools_readline",       "kq_geltools_readgel",        "kq_geltools_compile",
    "kq_geltools_loadgel",        "kq_geltools_setflag",        "kq_geltools_getnberrorfound",
    "kq_geltools_print",          "kq_geltools_printint",       "kq_geltools_printfloat",
    "kq_geltools_printvoid",      "kq_geltools_includegel",     "kq_geltools_includegph",
    "kq_geltools_loadstandardprecompiledheader",                "kq_geltools_precompilegph",
    "kq_geltools_compilegel",     "kq_geltools_linkgex",        "kq_geltools_printgexmemory",
    "kq_geltools_packgez",        "kq_geltools_killfile",       "kq_geltools_convertbintoc",
    "kq_geltools_convertbintogel", "kq_geltools_debugger",
};

// One loader call takes a saved program and a source text, and the value left in $d0 tells which
// program ran. A name that yields no program yields null.
TEST_F(GeltoolsTest, ProgramsLoadByExtensionWithTheEnginesFunctions)
{
    kq_tgel* assembled = kq_zadasm_load("class versioned\nlabel start\n  callcfunction kq_kestrune_getversion\n  ret\n");
    // The memory file has to exist before kq_zad_save writes to that name, because the tests have
    // no disc to take a new file.
    kq_filememory_directcreate("versioned.gex");
    kq_zad_save(assembled, "versioned.gex");
    kq_zad_free(assembled);
    // The upper-case extension shows that the loader picks the kind of file without regard to
    // case.
    install("source.ZAD", "label start\nreturn 7\n");
    install("empty.zad", "");

    // The program calls an engine function, so 6400 comes back in $d0 only if the loaded program
    // has been given the engine's functions.
    kq_tgel* loaded = kq_geltools_loadgel("versioned.gex");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(run(loaded), 0);
    EXPECT_EQ(intof("$d0"), 6400);
    kq_tgel* compiled = kq_geltools_loadgel("source.ZAD");
    ASSERT_NE(compiled, nullptr);
    run(compiled);
    EXPECT_EQ(intof("$d0"), 7);
    // An existing but empty source gives null just as a missing one does. The missing name is
    // tried with both extensions, since the extension decides how the file is loaded.
    for (const char* name : {"missing.gex", "missing.zad", "empty.zad"}) EXPECT_EQ(kq_geltools_loadgel(name), nullptr) << name;
}

// For plug-in libraries every engine script function becomes a named callback; the script tools'
// own names come last, in their order.
TEST_F(GeltoolsTest, TheRegistryTargetMakesEveryFunctionANamedCallback)
{
    // With no program to bind to, the binding installer leaves the callback registry empty, so
    // whatever is counted further down was put there by kq_geltools_registerplugincallback.
    kq_geltools_ginstall(nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), 0);
    kq_geltools_registerplugincallback();
    kq_tplugincallback* version = kq_plugin_callbackgetnamedfunction("kq_kestrune_getversion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(kq_plugin_callbackrunintfunction(version), 6400);
    EXPECT_NE(kq_plugin_callbackgetnamedfunction("kq_file_getsize"), nullptr);
    EXPECT_NE(kq_plugin_callbackgetnamedfunction("kq_plugin_uninstalllibrary"), nullptr);
    // The module's own names take the last places, so they start at index count - own. The strict
    // comparison also demands names from other modules, and keeps that first index from being
    // negative.
    const int count = kq_plugin_callbackgetnbfunction();
    const int own = static_cast<int>(std::size(geltools_ownnames));
    ASSERT_GT(count, own);
    std::vector<std::string> last;
    for (int n = count - own; n < count; ++n) {
        char name[512];
        kq_plugin_callbackgetindexedfunction(n, name, nullptr);
        // The buffer is filled anew for the next index, so the name is copied into a string here.
        last.emplace_back(name);
    }
    EXPECT_EQ(last, std::vector<std::string>(std::begin(geltools_ownnames), std::end(geltools_ownnames)));
}

// A script compiled with the standard header reaches the module through its own names.
TEST_F(GeltoolsTest, AScriptPrintsThroughTheModulesNames)
{
    install("printer.zad", "label start\n"
                           "kq_geltools_printint(string::\"seven\",7)\n"
                           "kq_geltools_printint(string::\"errors\",kq_geltools_getnberrorfound())\n"
                           "end 0\n");
    // Without KQ_GELTOOLS_NOSTANDARDHEADER the compile brings in the standard header, which is
    // what makes the module's names known to the script.
    kq_geltools_setflag(0);
    kq_tgel* gel = kq_geltools_compile("printer.zad");
    ASSERT_NE(gel, nullptr) << console();
    run(gel);
    // The whole console is compared, so this also shows that kq_geltools_compile adds no progress
    // lines of its own when it succeeds.
    EXPECT_EQ(console(), "seven:7\nerrors:0\n");
    // Each kq_geltools_printint call counts as one printed line, also when it comes from a script.
    EXPECT_EQ(ptr_tgeltools->printcount, 2);
}

// Every 8th counted line shows the console window and starts the count again; red lines do not
// count.
TEST_F(GeltoolsTest, TheCounterOfPrintedLinesTurnsOverEveryEighthLine)
{
    // The counter is the number of lines modulo 8: 8 and 16 lines end at 0, while 23 lines make
    // two full turns and leave 7.
    const struct {
        int lines;
        int counter;
    } cases[] = {{7, 7}, {8, 0}, {9, 1}, {16, 0}, {23, 7}};
    for (const auto& c : cases) {
        // Installing again restarts the counter at 0; without it a case would carry on from the
        // count the case before left behind.
        kq_geltools_install();
        for (int n = 0; n < c.lines; ++n) kq_geltools_print("line");
        // The red line goes straight to the console and not through kq_geltools_print, so the
        // counter must stay as the loop left it.
        kq_winbox_printcolorconsol("red", 0xF800);
        EXPECT_EQ(ptr_tgeltools->printcount, c.counter) << c.lines;
    }
}

// Each value follows its text after a colon with no space: floats get five decimals, and pointers
// are written in decimal, not hexadecimal.
TEST_F(GeltoolsTest, ValuesArePrintedAfterTheTextAndAColon)
{
    kq_geltools_printint("int", -12);
    kq_geltools_printfloat("float", 1.5f);
    // The value needs more than 32 bits. Cut to its low half, 0x456789AB, it would print as
    // 1164413355 instead of 1250999896491.
    kq_geltools_printvoid("pointer", kq_ptrint{0x123456789AB});
    kq_geltools_printvoid("null", 0);
    EXPECT_EQ(console(), "int:-12\nfloat:1.50000\npointer:1250999896491\nnull:0\n");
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

} // namespace

TEST_F(GeltoolsTest, InstallersRunInTheirFixedOrder)
{
    // The count guards the list itself: an entry dropped from or added to it shows up here, apart
    // from the comparison of names.
    EXPECT_EQ(std::size(geltools_order), 71u);
    const std::vector<std::string> expected(std::begin(geltools_order), std::end(geltools_order));
    std::vector<std::string> installed;
    // Names alone are compared, position by position, so two installers that change places fail
    // although the set is the same. A module added to the installers needs its entry at the same
    // position in the list, and the count above raised with it.
    for (const kq_tgeltoolsinstaller& installer : kq_geltools_getinstallers()) installed.emplace_back(installer.name);
    EXPECT_EQ(installed, expected);
}
