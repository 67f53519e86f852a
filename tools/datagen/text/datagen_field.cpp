/*
 * Builds configuration text through the engine's own property tree and text editor, and reads such
 * text back into a tree. Keys gather in the tree as they are added; the first refused one is
 * remembered and makes every later render or save fail. Rendering exports the tree, compares each
 * exported line with its key, and only then saves the document to a memory file to collect the
 * bytes. Writing and reading from bytes share one memory file name, so each removes the file
 * before it returns.
 */
#include "tools/datagen/text/datagen_field.h"

#include <charconv>

#include "engine/files/kq_file.h"
#include "engine/script/kq_zad_line.h"
#include "tools/kq_hostfile.h"

namespace {

// The memory file the text is saved into and read back from; never a pack member.
constexpr char DATAGEN_FIELD_MEMORYNAME[] = "datagen_field.txt";

bool survives(const char* line, int n, const char* expected)
{
    char text[KQ_FIELD_TEXTSIZE];
    // A field that cannot be read counts as empty, so a line without a control still matches the
    // empty control add() gives.
    if (kq_zad_getfield(text, line, n) == -1) text[0] = '\0';
    return std::string(text) == expected;
}

// Every line of the exported text gives back the key's name, value and control.
bool checkexport(kq_tfield* field, kq_twbtexteditor* document, std::string& error)
{
    // Key i is looked for on line i, so this relies on the export keeping the tree's order, one
    // line a key.
    for (int i = 0; i < kq_field_getnbkey(field); ++i) {
        char* line = nullptr;
        kq_winbox_texteditorgetline(document, &line, nullptr, nullptr, i);
        const char* name = kq_field_getindexedkeyname(field, i);
        if (!survives(line, 0, name) || !survives(line, 1, kq_field_getindexedkeyvalue(field, i)) ||
            !survives(line, 2, kq_field_getindexedkeycontrol(field, i))) {
            error = std::string("key ") + name + ": its text form does not read back";
            return false;
        }
    }
    return true;
}

} // namespace

datagen_fieldfile::datagen_fieldfile() : field_(kq_field_new()) {}

// The object owns the tree, so a pointer taken from field() must not be used or freed after this.
datagen_fieldfile::~datagen_fieldfile()
{
    kq_field_free(field_);
}

void datagen_fieldfile::add(const std::string& name, const std::string& value)
{
    if (!error_.empty()) return;
    // The sizes include the closing null: a name of KQ_FIELD_NAMESIZE - 1 characters passes, one
    // more is refused.
    if (name.empty() || name.size() >= KQ_FIELD_NAMESIZE)
        error_ = "key name \"" + name + "\" is empty or over " + std::to_string(KQ_FIELD_NAMESIZE - 1) + " characters";
    else if (value.size() >= KQ_FIELD_VALUESIZE)
        error_ = "key " + name + ": value over " + std::to_string(KQ_FIELD_VALUESIZE - 1) + " characters";
    else if (value.find_first_of("\"\n\r") != std::string::npos)
        error_ = "key " + name + ": value holds a quote or a line break";
    else
        kq_field_insertkey(field_, name.c_str(), value.c_str(), "");
}

void datagen_fieldfile::add(const std::string& name, int value)
{
    add(name, std::to_string(value));
}

void datagen_fieldfile::add(const std::string& name, float value)
{
    add(name, datagen_field_float(value));
}

void datagen_fieldfile::add(const std::string& name, const std::vector<int>& components)
{
    // An empty list gives an empty value; a list too long for a value is refused by the string
    // overload.
    std::string value;
    for (size_t i = 0; i < components.size(); ++i) value += (i ? "," : "") + std::to_string(components[i]);
    add(name, value);
}

bool datagen_fieldfile::render(std::string& bytes, std::string& error) const
{
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    kq_twbtexteditor* document = kq_field_exporttotexteditor(field_);
    bool ok = checkexport(field_, document, error);
    if (ok) {
        kq_filememory_directcreate(DATAGEN_FIELD_MEMORYNAME);
        kq_winbox_texteditorsavetxt(document, DATAGEN_FIELD_MEMORYNAME);
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer(DATAGEN_FIELD_MEMORYNAME, &data, &size);
        // The bytes are copied while the memory file is still installed; a negative size counts as
        // none.
        bytes.assign(static_cast<const char*>(data), static_cast<size_t>(size > 0 ? size : 0));
        kq_filememory_uninstall(DATAGEN_FIELD_MEMORYNAME);
        // Empty text is right only for a tree without keys.
        ok = !bytes.empty() || kq_field_getnbkey(field_) == 0;
        if (!ok) error = "the engine wrote no text";
    }
    kq_winbox_texteditorfree(document);
    return ok;
}

bool datagen_fieldfile::save(const std::filesystem::path& path, std::string& error) const
{
    std::string bytes;
    if (!render(bytes, error)) return false;
    std::error_code made;
    // The error code keeps this from throwing on a file system error; a folder that could not be
    // made shows up as a failed write below.
    std::filesystem::create_directories(path.parent_path(), made);
    if (!kq_hostfile_write(path, bytes.data(), bytes.size())) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

kq_tfield* datagen_field_load(const char* name)
{
    if (kq_file_getsize(name) <= 0) return nullptr;
    kq_twbtexteditor* document = kq_winbox_texteditorloadtxt(name);
    if (document == nullptr) return nullptr;
    kq_tfield* field = kq_field_new();
    kq_field_importfromtexteditor(field, document);
    kq_winbox_texteditorfree(document);
    return field;
}

kq_tfield* datagen_field_frombytes(const std::string& bytes)
{
    // The caller's bytes outlive the memory file, which is removed even when the load gives null.
    kq_filememory_directinstall(DATAGEN_FIELD_MEMORYNAME, bytes.data(), static_cast<int>(bytes.size()));
    kq_tfield* field = datagen_field_load(DATAGEN_FIELD_MEMORYNAME);
    kq_filememory_uninstall(DATAGEN_FIELD_MEMORYNAME);
    return field;
}

std::string datagen_field_float(float value)
{
    // Fixed form writes out every zero, so the smallest floats need about 50 characters; 1e10
    // gives 10000000000.
    char text[64];
    auto [end, failure] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return failure == std::errc() ? std::string(text, end) : "0";
}
