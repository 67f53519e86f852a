// Steps of text documents shared by their memory and file code.
#pragma once

#include <cstdint>

#include "engine/files/kq_texteditor.h"

// The picture method of the pictures of a saved or packed document.
constexpr int KQ_TEXTEDITOR_PICTUREPACK = 6;

// Unpacks the document and gives every line its attribute.
void kq_texteditor_openlines(kq_twbtexteditor* doc);
// Fills an empty document with the lines of the bytes (see the definition).
void kq_texteditor_readlines(kq_twbtexteditor* doc, const uint8_t* bytes, int size, bool plaintext);

inline kq_ttexteditorline* kq_texteditor_lines(kq_twbtexteditor* doc)
{
    return static_cast<kq_ttexteditorline*>(doc->line);
}

inline kq_ttexteditorattribute* kq_texteditor_attributes(kq_twbtexteditor* doc)
{
    return static_cast<kq_ttexteditorattribute*>(doc->attribute);
}
