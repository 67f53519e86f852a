// Scripts of the 3D import tests compiled as a user writes them: the module's script functions
// declared as the script tools' header gives them, then the source.
#pragma once

#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assettools/kq_importer3d.h"
#include "engine/compiler/kq_zad_compile.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_bind.h"
#include "engine/toolkit/kq_geltools.h"
#include "tests/support/kq_consolering.h"

using kq_importer3dinstaller = int (*)(kq_tgel*);

// The declarations of every script function of the modules (the import module's by default):
// records as types, then one external function per binding.
inline std::string kq_importer3d_declarations(std::initializer_list<kq_importer3dinstaller> installers = {
                                                  kq_importer3d_ginstall})
{
    static std::set<std::string> types;
    static std::vector<std::string> functions;
    types.clear();
    functions.clear();
    kq_zad_setbindingobserver([](const kq_tzadbinding& binding) {
        std::vector<std::string> words;
        std::istringstream split(binding.declaration);
        for (std::string word; std::getline(split, word, ',');) words.push_back(word);
        std::string line = "declareexternfunction " + words[0] + "," + binding.name;
        for (size_t k = 1; k < words.size(); k++) line += "," + words[k] + ",a" + std::to_string(k);
        if (words.size() == 1) line += ",nothing";
        functions.push_back(line);
        for (const std::string& word : words)
            if (word.rfind("kq_t", 0) == 0) types.insert(word);
    });
    for (kq_importer3dinstaller install : installers) install(nullptr);
    kq_zad_setbindingobserver(nullptr);
    kq_plugin_callbackfree();
    std::string text;
    for (const std::string& type : types) text += "typedef " + type + "\n";
    for (const std::string& line : functions) text += line + "\n";
    return text;
}

// Compiles the source after the modules' declarations and binds the engine's script functions.
inline kq_tgel* kq_importer3d_compile(const std::string& source,
                                      std::initializer_list<kq_importer3dinstaller> installers = {
                                          kq_importer3d_ginstall})
{
    const std::string text = kq_importer3d_declarations(installers) + source;
    EXPECT_EQ(kq_zad_precompile(kq_winbox_texteditorcreatefrombuffer(text.c_str(), static_cast<int>(text.size()))), 1)
        << kq_consoletext();
    kq_tgel* gel = kq_zad_finishprecompilation();
    if (gel) kq_geltools_ginstall(gel);
    return gel;
}
