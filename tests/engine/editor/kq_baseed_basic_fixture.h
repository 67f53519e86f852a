// Fixture of the script module tests, over a level fixture: the console, the script tools and the
// dialogs answered by hooks (list choices, file names, requests, the text editor, the password),
// memory files standing for the files on disk, and the modules freed at the end.
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "tests/support/kq_consolering.h"

// What the dialog hooks answer, in turn, and what they were shown.
struct BasicDialogs {
    std::deque<int> choices;            // list answers (then Cancel)
    std::deque<std::string> paths;      // file selector names (then none)
    std::deque<int> requests;           // request answers (then Ok)
    std::vector<std::string> titles;    // list titles, file selector titles, password titles
    std::vector<std::string> entries;   // list entries of the last list
    std::vector<int> listflags;         // flags each list was shown with
    std::vector<std::string> edited;    // texts the text editor was given
    std::function<void(kq_twbtexteditor*)> edit; // what the user does in the text editor
    std::string password;               // what the password dialog types
};
inline BasicDialogs basic_dialogs;

// A document's lines, each followed by a line feed.
inline std::string basic_lines(kq_twbtexteditor* doc)
{
    std::string text;
    for (int i = 0; i < kq_winbox_texteditorgetnbline(doc); ++i) {
        char* line = nullptr;
        kq_winbox_texteditorgetline(doc, &line, nullptr, nullptr, i);
        text += std::string(line) + "\n";
    }
    return text;
}

inline int basic_selecthook(kq_tgelcontainer*, kq_tplugin*)
{
    basic_dialogs.titles.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    basic_dialogs.listflags.push_back(kq_plugin_callbackgetintparameter(5));
    basic_dialogs.entries.clear();
    for (int i = 0; i < kq_winbox_getnbselect(); ++i) basic_dialogs.entries.emplace_back(kq_winbox_getselectentry(i)->text);
    kq_winbox_freeselect();
    if (basic_dialogs.choices.empty()) return -1;
    const int chosen = basic_dialogs.choices.front();
    basic_dialogs.choices.pop_front();
    return chosen;
}

inline int basic_filehook(kq_tgelcontainer*, kq_tplugin*)
{
    basic_dialogs.titles.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    char* path = static_cast<char*>(kq_plugin_callbackgetvoidparameter(2));
    path[0] = 0;
    if (!basic_dialogs.paths.empty()) {
        kq_str_copy(path, basic_dialogs.paths.front().c_str());
        basic_dialogs.paths.pop_front();
    }
    return 0;
}

inline int basic_requesthook(kq_tgelcontainer*, kq_tplugin*)
{
    if (basic_dialogs.requests.empty()) return 0;
    const int answer = basic_dialogs.requests.front();
    basic_dialogs.requests.pop_front();
    return answer;
}

inline int basic_editorhook(kq_tgelcontainer*, kq_tplugin*)
{
    auto* doc = static_cast<kq_twbtexteditor*>(kq_plugin_callbackgetvoidparameter(1));
    basic_dialogs.edited.push_back(basic_lines(doc));
    if (basic_dialogs.edit) basic_dialogs.edit(doc);
    return 0;
}

inline int basic_passwordhook(kq_tgelcontainer*, kq_tplugin*)
{
    basic_dialogs.titles.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(1)), basic_dialogs.password.c_str());
    return 0;
}

template <class Base>
class KqBasicFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        this->use(kq_console_install, kq_console_uninstall);
        this->use(kq_geltools_install, kq_geltools_uninstall);
        basic_dialogs = {};
        kq_plugin_callbackinsert("kq_winbox_selectcb", basic_selecthook);
        kq_plugin_callbackinsert("kq_winbox_fileselectcb", basic_filehook);
        kq_plugin_callbackinsert("kq_winbox_requestcb", basic_requesthook);
        kq_plugin_callbackinsert("kq_winbox_texteditorcb", basic_editorhook);
        kq_plugin_callbackinsert("kq_winbox_passwordmodifycb", basic_passwordhook);
        this->use([] {}, kq_plugin_callbackfree);
        this->use([] {},
                  [] {
                      while (kq_baseed_getnbbasic() > 0) kq_baseed_deletebasic(0);
                      kq_mem_deallocdebug(ptr_tbaseed.precompiledheader, __FILE__, __LINE__);
                      ptr_tbaseed.precompiledheader = nullptr;
                  });
    }

    // A module of that name, text (lines each ended by a line feed) and flags; its index.
    static int addbasic(const char* name, std::string text, uint32_t flags = 0)
    {
        if (!text.empty() && text.back() == '\n') text.pop_back();
        kq_baseed_insertbasic();
        const int n = kq_baseed_getnbbasic() - 1;
        kq_tbaseedbasic& basic = ptr_tbaseed.basic[n];
        kq_winbox_texteditorfree(basic.text);
        basic.text = kq_winbox_texteditorcreatefrombuffer(text.data(), static_cast<int>(text.size()));
        kq_winbox_texteditorsetname(basic.text, name);
        kq_winbox_texteditorcrunch(basic.text, 2);
        basic.flags = flags;
        return n;
    }

    // The module's lines, each followed by a line feed (reading them unpacks the text).
    static std::string text(int n) { return basic_lines(kq_baseed_getindexedbasic(n)); }
    static uint32_t flags(int n) { return ptr_tbaseed.basic[n].flags; }

    static std::string object(int n)
    {
        const kq_tbaseedbasic& basic = ptr_tbaseed.basic[n];
        return std::string(static_cast<const char*>(basic.object), basic.objectsize);
    }

    // The module takes a copy of the bytes as its object.
    static void setobject(int n, const std::string& bytes)
    {
        void* block = kq_mem_allocdebug(static_cast<uint32_t>(bytes.size()), __FILE__, __LINE__);
        std::memcpy(block, bytes.data(), bytes.size());
        kq_baseed_basicfreeobject(n);
        kq_baseed_basicsetobject(n, static_cast<uint32_t>(bytes.size()), block);
    }

    // A file on the "disc": a memory file replacing any of that name.
    static void writefile(const char* name, const std::string& bytes)
    {
        while (kq_filememory_findnewest(name) != nullptr) kq_filememory_uninstall(name);
        kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
    }

    static std::string readfile(const char* name)
    {
        const kq_tfilememory* file = kq_filememory_findnewest(name);
        if (file == nullptr) return "<none>";
        return std::string(reinterpret_cast<const char*>(file->data), static_cast<size_t>(file->size));
    }

    // The console's rows as lines, red ones marked with "!".
    static std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        const std::string all = kq_consoletext();
        for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(all.substr(start, end - start));
        return out;
    }

    static void clearconsole()
    {
        kq_console_uninstall();
        kq_console_install();
    }
};
