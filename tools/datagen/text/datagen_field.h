// Configuration files written as the engine writes them: a property tree made with
// kq_field_insertkey, turned into text by kq_field_exporttotexteditor and saved by
// kq_winbox_texteditorsavetxt, so quoting and the text form are the engine's own. Controls stay
// empty. A name over 63 or a value over 127 characters, or one the text form would not give back
// (a double quote, a line feed), is refused rather than cut: the file is not written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/kq_field.h"

class datagen_fieldfile {
public:
    datagen_fieldfile();
    ~datagen_fieldfile();
    datagen_fieldfile(const datagen_fieldfile&) = delete;
    datagen_fieldfile& operator=(const datagen_fieldfile&) = delete;

    void add(const std::string& name, const std::string& value);
    void add(const std::string& name, int value);
    void add(const std::string& name, float value);
    // Components joined by commas ("0,0,64,32"); the text form quotes them.
    void add(const std::string& name, const std::vector<int>& components);

    // The file's bytes; false (nothing given) once a key was refused, with the reason.
    bool render(std::string& bytes, std::string& error) const;
    // Renders and replaces the host file atomically.
    bool save(const std::filesystem::path& path, std::string& error) const;

    kq_tfield* field() const { return field_; }

private:
    kq_tfield* field_;
    std::string error_;
};

// Reads configuration text as the game does (kq_winbox_texteditorloadtxt, then
// kq_field_importfromtexteditor); the caller frees the tree with kq_field_free. Null when the file
// is missing or empty. From a file the engine opens by name, or from bytes.
kq_tfield* datagen_field_load(const char* name);
kq_tfield* datagen_field_frombytes(const std::string& bytes);

// A float as the shortest decimal text that reads back to it, never in exponent form.
std::string datagen_field_float(float value);
