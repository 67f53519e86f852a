// "project.cfg": the project field and every named project field as editable text, one key a line,
// each field in a block: "assetfield" ... "endassetfield" for the project field, and
// "projectfield("<name>")" ... "endprojectfield" for the project field of that "baseed_field" value.
// The name is written between quotes so that a name with blanks reads back as it is.
#include <string>

#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_projectlist.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad_line.h"

namespace {

constexpr char PROJECTTEXT_FILE[] = "project.cfg";

void projecttext_add(kq_twbtexteditor* doc, const char* line) { kq_winbox_texteditorinsertline(doc, line, -1, -1, -1); }

bool projecttext_is(const char* name, const char* other) { return name != nullptr && kq_str_cmpcase(name, other) == 0; }

// The asset block groups its keys with empty lines: before the settings' directory, the levels,
// each model (with its skins and animations), and each run of worlds and of bitmaps.
bool projecttext_spaced(const char* name, const char* previous)
{
    if (projecttext_is(name, "cachedtexturedir") || projecttext_is(name, "level0") || projecttext_is(name, "model"))
        return true;
    for (const char* run : {"world", "bitmap"})
        if (projecttext_is(name, run)) return !projecttext_is(previous, run);
    return false;
}

// The field's text form, one key a line, the asset block's empty lines when grouped.
void projecttext_writekeys(kq_twbtexteditor* doc, kq_tfield* field, bool grouped)
{
    kq_twbtexteditor* keys = kq_field_exporttotexteditor(field);
    for (int k = 0; k < kq_winbox_texteditorgetnbline(keys); ++k) {
        const char* previous = k > 0 ? kq_field_getindexedkeyname(field, k - 1) : nullptr;
        if (grouped && projecttext_spaced(kq_field_getindexedkeyname(field, k), previous)) projecttext_add(doc, "");
        char* line = nullptr;
        kq_winbox_texteditorgetline(keys, &line, nullptr, nullptr, k);
        projecttext_add(doc, line);
    }
    kq_winbox_texteditorfree(keys);
}

// The first project field of that name (case ignored), or a new one appended.
kq_tfield* projecttext_namedfield(const char* name)
{
    for (int n = 0; n < ptr_tbaseed.nbfield; ++n)
        if (projecttext_is(kq_field_getnamedkeyvalue(ptr_tbaseed.field[n], KQ_BASEED_FIELDNAMEKEY), name))
            return ptr_tbaseed.field[n];
    kq_baseed_insertfield();
    return ptr_tbaseed.field[ptr_tbaseed.nbfield - 1];
}

// The block being read: its lines, gathered until its closing line, and the project field a
// "projectfield" block names. Opening or closing any block forgets that field.
class projecttext_block {
public:
    ~projecttext_block() { close(); }
    void open(kq_tfield* named)
    {
        close();
        lines = kq_winbox_texteditornew();
        target = named;
    }
    void abandon() { close(); }
    void add(const char* line)
    {
        if (lines != nullptr) projecttext_add(lines, line);
    }
    // An open block's keys replace those of the field (a block without field applies nothing).
    void apply(kq_tfield* field)
    {
        if (lines != nullptr && field != nullptr) kq_field_importfromtexteditor(field, lines);
        close();
    }
    void applytarget() { apply(target); }

private:
    void close()
    {
        if (lines != nullptr) lines = kq_winbox_texteditorfree(lines);
        target = nullptr;
    }
    kq_twbtexteditor* lines = nullptr;
    kq_tfield* target = nullptr;
};

void projecttext_line(projecttext_block& block, const char* line)
{
    char keyword[KQ_STR_BUFFERSIZE] = {};
    if (kq_zad_getfield(keyword, line, 0) < 0 || keyword[0] == 0) return;
    char name[KQ_STR_BUFFERSIZE] = {};
    if (projecttext_is(keyword, "assetfield")) {
        block.open(nullptr);
    } else if (projecttext_is(keyword, "endassetfield")) {
        block.apply(ptr_tbaseed.projectfield);
    } else if (projecttext_is(keyword, "projectfield")) {
        if (kq_zad_getfield(name, line, 1) >= 0)
            block.open(projecttext_namedfield(name));
        else
            block.abandon();
    } else if (projecttext_is(keyword, "endprojectfield")) {
        block.applytarget();
    } else {
        block.add(line);
    }
}

} // namespace

void kq_baseed_exportprojectfield()
{
    if (kq_baseed_getptrbase() == nullptr) return;
    kq_twbtexteditor* doc = kq_winbox_texteditornew();
    projecttext_add(doc, "assetfield");
    projecttext_writekeys(doc, ptr_tbaseed.projectfield, true);
    projecttext_add(doc, "endassetfield");
    projecttext_add(doc, "");
    for (int n = 0; n < ptr_tbaseed.nbfield; ++n) {
        kq_tfield* field = ptr_tbaseed.field[n];
        const char* name = kq_field_getnamedkeyvalue(field, KQ_BASEED_FIELDNAMEKEY);
        if (name == nullptr) continue;
        projecttext_add(doc, (std::string("projectfield(\"") + name + "\")").c_str());
        projecttext_writekeys(doc, field, false);
        projecttext_add(doc, "endprojectfield");
        projecttext_add(doc, "");
    }
    kq_winbox_texteditorsavetxt(doc, PROJECTTEXT_FILE);
    kq_winbox_texteditorfree(doc);
}

void kq_baseed_importprojectfield()
{
    if (kq_baseed_getptrbase() == nullptr || kq_file_getsize(PROJECTTEXT_FILE) <= 0) return;
    kq_twbtexteditor* doc = kq_winbox_texteditorloadtxt(PROJECTTEXT_FILE);
    projecttext_block block;
    char line[KQ_STR_BUFFERSIZE];
    for (int index = 0; index < kq_winbox_texteditorgetnbline(doc);) {
        kq_zad_readwbtexteditorline(doc, line, &index);
        projecttext_line(block, line);
    }
    kq_winbox_texteditorfree(doc);
}
