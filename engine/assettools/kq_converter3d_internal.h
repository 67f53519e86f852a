// What the exchange texts' reader and writer files share: the file's lines read from a memory
// copy, text lines gathered and saved whole, and the picture names materials are written under.
#pragma once

#include <string>

#include "engine/core/kq_str.h"

struct kq_timporter3d;
struct kq_tscn3d;

// The OBJ file read into a staging record (the caller's to free), not yet converted; null for a
// missing or empty file.
kq_timporter3d* converter3d_preimportobj(const char* path);

// Calls line(text) for each line of the file until it returns false. The file is read whole into a
// memory copy first, handed to whole (when given) before the lines; false, without a call, for a
// missing or empty file.
bool converter3d_readlines(const char* path, bool (*line)(void* user, char* text), void* user,
                           void (*whole)(void* user, const uint8_t* data, int size) = nullptr);

// Lines of text gathered on the way to the file, handed to it in large writes.
class converter3d_text {
public:
    explicit converter3d_text(int handle) : handle(handle) {}
    converter3d_text& put(const char* text)
    {
        buffer += text;
        return *this;
    }
    converter3d_text& put(char c)
    {
        buffer += c;
        return *this;
    }
    converter3d_text& integer(int value);
    converter3d_text& real(float value);
    converter3d_text& quoted(const char* text);
    // Ends the line.
    void end();
    // Writes what is left; false once any write came short.
    bool flush();

private:
    int handle;
    bool failed = false;
    std::string buffer;
};

// Saves the scene's text through a temporary file renamed over the path: 0 once replaced, else -1.
int converter3d_save(kq_tscn3d* scene, const char* path, void (*write)(converter3d_text& out, kq_tscn3d* scene));

// The name of the picture of the scene's material, the empty text for a null material.
const char* converter3d_picturename(kq_tscn3d* scene, int material);
