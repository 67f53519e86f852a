// kqheader: writes the standard precompiled header, which the script tools load before every source
// they compile. It declares every script function of the engine's binding tables as an external
// function with its result and parameter types, the engine records those functions take or give as
// types (pointers to them), each module as a class scope (so that kq_winbox::windowcreate calls
// kq_winbox_windowcreate, and a variable bound to the scope calls its functions as methods), and the
// engine's named values those functions take or answer as defines. The declarations are written as script source and compiled
// by the engine's own compiler, which saves what they declare. The second output, when named, is
// the header packed into a one-entry pack (method 2) as a C++ source that programs link: the
// script tools unpack it before every compile.
//
//   kqheader <header.gph> [<packed header.cpp>]
#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/core/kq_console.h"
#include "engine/editor/kq_tools.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_bind.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"
#include "tools/kq_hostfile.h"
#include "tools/kq_hostsource.h"
#include "tools/kqheader/kqheader_constants.h"

namespace {

constexpr int KQHEADER_HEAP = 64 * 1024 * 1024;
constexpr char KQHEADER_MEMORYNAME[] = "kqheader.gph";
constexpr char KQHEADER_PACKNAME[] = "kqheader.ghz";
constexpr int KQHEADER_PACKMETHOD = 2;

// The installers the script tools' list leaves out: the console and text-editor names are
// registered by their modules' owners, yet scripts call them too.
void (*const kqheader_extrainstallers[])(kq_tgel*) = {
    [](kq_tgel* g) { kq_console_ginstall(g); },
    [](kq_tgel* g) { kq_winbox_texteditorginstall(g); },
};

// The declarations, as they are gathered.
struct kqheader_source {
    std::vector<std::string> types;     // "typedef" lines, one per record
    std::vector<std::string> functions; // "declareexternfunction" lines
    std::vector<std::string> classes;   // "classtype" lines, one per module
    std::unordered_set<std::string> typenames;
    std::unordered_set<std::string> functionnames;
};

kqheader_source kqheader_gathered;

bool kqheader_isrecord(const std::string& word)
{
    for (const char* plain : {"nothing", "int", "float", "long", "void", "string", "pint", "pfloat", "pvoid"})
        if (word == plain) return false;
    return true;
}

std::vector<std::string> kqheader_words(const char* declaration)
{
    std::vector<std::string> words(1);
    for (const char* c = declaration; *c; c++) {
        if (*c == ',')
            words.emplace_back();
        else
            words.back() += *c;
    }
    return words;
}

// A hand-written binding given no declaration is declared with its registered result and without
// parameters.
std::string kqheader_handdeclaration(int kind)
{
    switch (kind) {
    case KQ_ZADBIND_FLOAT: return "float";
    case KQ_ZADBIND_LONG: return "long";
    case KQ_ZADBIND_VOID: return "void";
    default: return "int";
    }
}

// Every module registers its own installer, "<module>_ginstall": the module is a class scope whose
// objects are marked by the module's name as their type.
void kqheader_observemodule(const std::string& name)
{
    static const std::string suffix = "_ginstall";
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) return;
    const std::string scope = name.substr(0, name.size() - suffix.size());
    kqheader_gathered.classes.push_back("classtype " + scope + "," + scope);
}

// A name bound twice (by two tables) is declared once, as the first table binds it.
void kqheader_observe(const kq_tzadbinding& binding)
{
    kqheader_source& source = kqheader_gathered;
    if (!source.functionnames.insert(binding.name).second) return;
    std::vector<std::string> words =
        binding.declaration ? kqheader_words(binding.declaration) : std::vector<std::string>{kqheader_handdeclaration(binding.kind)};
    std::string line = "declareexternfunction " + words[0] + "," + binding.name;
    for (size_t k = 1; k < words.size(); k++) line += "," + words[k] + ",a" + std::to_string(k);
    if (words.size() == 1) line += ",nothing";
    source.functions.push_back(line);
    kqheader_observemodule(binding.name);
    for (const std::string& word : words)
        if (kqheader_isrecord(word) && source.typenames.insert(word).second) source.types.push_back("typedef " + word);
}

// The compiler replaces a define's name whatever its case: a value named like a function or a
// record (KQ_OBJ3D_SMOOTHLIGHT and kq_obj3d_smoothlight) would replace it, so it is left out.
bool kqheader_definable(const char* name)
{
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!kqheader_gathered.functionnames.contains(lower) && !kqheader_gathered.typenames.contains(lower)) return true;
    std::printf("kqheader: %s left out, a function or record has its name\n", name);
    return false;
}

std::string kqheader_text()
{
    kq_geltools_registerplugincallback(); // every module of the script tools' list
    for (auto installer : kqheader_extrainstallers) installer(nullptr);
    std::string text;
    const auto define = [&text](const char* name, int64_t value) {
        if (kqheader_definable(name)) text += std::string("define ") + name + "," + std::to_string(value) + "\n";
    };
    for (const kqheader_constant& constant : kqheader_constants()) define(constant.name, constant.value);
    for (const kq_twbeditorflagname& flag : kq_winbox_wbeditorflagnames()) define(flag.name, flag.value);
    for (const std::string& line : kqheader_gathered.classes) text += line + "\n";
    for (const std::string& line : kqheader_gathered.types) text += line + "\n";
    for (const std::string& line : kqheader_gathered.functions) text += line + "\n";
    return text;
}

// Compiles the declarations and saves the header into a memory file; its bytes, empty after an
// error (reported on the console).
std::string kqheader_compile(const std::string& text)
{
    std::string bytes;
    kq_twbtexteditor* document = kq_winbox_texteditorcreatefrombuffer(text.data(), static_cast<int>(text.size()));
    kq_filememory_directcreate(KQHEADER_MEMORYNAME);
    if (kq_zad_precompile(document) && kq_zad_saveprecompiledheader(KQHEADER_MEMORYNAME)) {
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer(KQHEADER_MEMORYNAME, &data, &size);
        bytes.assign(static_cast<const char*>(data), static_cast<size_t>(size));
    }
    kq_zad_finishprecompilation();
    kq_filememory_uninstall(KQHEADER_MEMORYNAME);
    return bytes;
}

// The header packed as the engine packs it, as the source defining the bytes the script tools read.
bool kqheader_writepacked(const char* name, const std::string& bytes)
{
    kq_filememory_directcreate(KQHEADER_PACKNAME); // the pack is written into memory, not to the disc
    kq_packfile_save(KQHEADER_PACKNAME, "standard.gph", bytes.data(), KQHEADER_PACKMETHOD, static_cast<int>(bytes.size()));
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(KQHEADER_PACKNAME, &data, &size);
    std::string source = kq_hostsource_bytes("The standard precompiled header, packed by tools/kqheader at build time.",
                                             "kq_geltools_ghz", "kq_geltools_ghzsize",
                                             static_cast<const unsigned char*>(data), size);
    kq_filememory_uninstall(KQHEADER_PACKNAME);
    if (size > 0 && kq_hostfile_write(name, source.data(), source.size())) return true;
    std::fprintf(stderr, "kqheader: cannot write %s\n", name);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: kqheader <header.gph> [<packed header.cpp>]\n");
        return 2;
    }
    // The header declares the tools' script functions too.
    kq_tools_register();
    kq_hostfile_startdriver(KQHEADER_HEAP);
    kq_console_install();
    kq_file_setcachesize(8192);
    kq_zad_install();
    kq_zad_setbindingobserver(kqheader_observe);
    std::string text = kqheader_text();
    kq_zad_setbindingobserver(nullptr);
    kq_plugin_callbackfree();
    std::string bytes = kqheader_compile(text);
    int result = 0;
    if (bytes.empty()) {
        std::fprintf(stderr, "kqheader: the declarations did not compile\n");
        result = 1;
    } else if (!kq_hostfile_write(argv[1], bytes.data(), bytes.size())) {
        std::fprintf(stderr, "kqheader: cannot write %s\n", argv[1]);
        result = 1;
    } else if (argc == 3 && !kqheader_writepacked(argv[2], bytes)) {
        result = 1;
    } else {
        std::printf("kqheader: %zu functions, %zu types, %zu modules, %zu constants\n",
                    kqheader_gathered.functions.size(), kqheader_gathered.types.size(),
                    kqheader_gathered.classes.size(), kqheader_constants().size());
    }
    kq_zad_freeall();
    kq_zad_uninstall();
    kq_file_uninstall();
    kq_console_uninstall();
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
    return result;
}
