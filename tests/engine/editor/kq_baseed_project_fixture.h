// Fixture of the project tests, over the level command fixture (dialogs answered by hooks, a host
// folder of the test's own): the questions asked are recorded, the field editor answers through a
// hook, the project is freed at the end; bytes of files and chunks, and a byte builder of the
// project file's layout for the old and damaged files the writer no longer makes.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "tests/engine/editor/kq_baseed_level_fixture.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_fuzzseeds.h"

struct ProjectDialogs {
    std::vector<std::string> questions;
    std::function<void()> asked;                 // runs when a question is asked, before its answer
    std::function<kq_tfield*(kq_tfield*)> edit;  // what the user does in the field editor
};
inline ProjectDialogs project_dialogs;

inline int project_requesthook(kq_tgelcontainer* container, kq_tplugin* plugin)
{
    project_dialogs.questions.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    if (project_dialogs.asked) project_dialogs.asked();
    return basic_requesthook(container, plugin);
}

inline void* project_fieldhook(kq_tgelcontainer*, kq_tplugin*)
{
    auto* field = static_cast<kq_tfield*>(kq_plugin_callbackgetvoidparameter(0));
    return project_dialogs.edit ? project_dialogs.edit(field) : field;
}

// ---- Bytes ------------------------------------------------------------------------------------------

inline std::string project_i32(int32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    return bytes;
}

inline std::string project_chunk(const char* tag, const std::string& payload)
{
    return std::string(tag, 4) + project_i32(static_cast<int32_t>(payload.size()) + 8) + payload;
}

// What write(handle) puts in a whole file.
inline std::string project_written(const std::function<void(int)>& write)
{
    const std::vector<uint8_t> bytes = kq_fuzz_saved("written.tmp", [&write](const char* name) {
        int handle = -1;
        kq_file_saveopen(name, &handle);
        write(handle);
        kq_file_saveclose(handle, name, true);
    });
    return std::string(bytes.begin(), bytes.end());
}

inline std::string project_packed(const char* text)
{
    return project_written([text](int handle) { kq_file_writepackedstring(handle, text); });
}

// A 512-byte name field.
inline std::string project_raw(const char* text)
{
    std::string bytes(KQ_FILECHUNCK_STRINGSIZE, '\0');
    std::memcpy(bytes.data(), text, std::strlen(text));
    return bytes;
}

// A file's bytes through the file layer (memory file or host file); "<none>" when it is missing.
inline std::string project_file(const char* name)
{
    const int size = kq_file_getsize(name);
    int handle = -1;
    if (size > 0) kq_file_open(name, &handle, 1);
    if (handle < 0) return "<none>";
    std::string bytes(static_cast<size_t>(size), '\0');
    kq_file_read(handle, bytes.data(), size);
    kq_file_close(handle);
    return bytes;
}

// The console rows printed in the load and save errors' dark red.
inline std::vector<std::string> project_darkred()
{
    std::vector<std::string> rows;
    const kq_tconsolering* ring = kq_console_getring();
    for (int row = 0; row < KQ_CONSOLE_ROWS; ++row)
        if (ring->color[row] == KQ_CHUNCKFORM_ERRORCOLOR) rows.push_back(kq_consolerow(row));
    return rows;
}

class KqBaseedProjectTest : public KqBaseedLevelTest {
protected:
    void SetUp() override
    {
        KqBaseedLevelTest::SetUp();
        project_dialogs = {};
        kq_plugin_callbackinsert("kq_winbox_requestcb", project_requesthook);
        kq_plugin_callbackinsert("kq_winbox_fieldcb", project_fieldhook);
        use([] {}, [] { kq_baseed_freeproject(); });
    }

    static kq_tfield* newfield(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        kq_tfield* field = kq_field_new();
        for (const auto& [name, value] : keys) kq_field_insertkey(field, name, value, "");
        return field;
    }

    // A project field named by its "baseed_field" key, appended to the list.
    static kq_tfield* addfield(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        kq_baseed_insertfield();
        kq_tfield* field = kq_baseed_getindexedfield(kq_baseed_getnbfield() - 1);
        kq_field_deleteall(field);
        for (const auto& [name, value] : keys) kq_field_insertkey(field, name, value, "");
        return field;
    }

    static void addgraph(const char* name)
    {
        kq_baseed_insertgrapheditor();
        kq_grapheditor_setname(kq_baseed_getindexedgrapheditor(kq_baseed_getnbgrapheditor() - 1), name);
    }

    static std::vector<std::string> keysof(kq_tfield* field)
    {
        std::vector<std::string> keys;
        for (int k = 0; k < kq_field_getnbkey(field); ++k)
            keys.push_back(std::string(kq_field_getindexedkeyname(field, k)) + "=" + kq_field_getindexedkeyvalue(field, k));
        return keys;
    }

    static std::vector<std::string> fieldnames()
    {
        std::vector<std::string> names;
        for (int n = 0; n < kq_baseed_getnbfield(); ++n) {
            const char* name = kq_field_getnamedkeyvalue(kq_baseed_getindexedfield(n), "baseed_field");
            names.emplace_back(name != nullptr ? name : "<none>");
        }
        return names;
    }
};
