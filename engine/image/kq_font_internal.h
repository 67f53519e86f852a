// Steps shared by the font module's sources: the kinds of font and what a font holds.
#pragma once

#include <cstdint>

#include "engine/image/kq_font.h"

// Whether the font prints in 2D (its cells blitted) and whether it advances by its cell.
inline bool kq_font_is2d(int32_t type) { return type == KQ_FONT_FIXED2D || type == KQ_FONT_PROPORTIONAL2D; }
inline bool kq_font_is3d(int32_t type) { return type == KQ_FONT_FIXED3D || type == KQ_FONT_PROPORTIONAL3D; }
inline bool kq_font_isfixed(int32_t type) { return type == KQ_FONT_FIXED2D || type == KQ_FONT_FIXED3D; }
inline bool kq_font_isproportional(int32_t type)
{
    return type == KQ_FONT_PROPORTIONAL2D || type == KQ_FONT_PROPORTIONAL3D;
}

// Whether the character lies in the font's range; counted in 64 bits so that no range wraps.
inline bool kq_font_holds(const kq_tfont* font, int64_t character)
{
    return character >= font->startchar && character - font->startchar < font->nbchar;
}

// The width of a character the font holds, as its width array keeps it.
inline int32_t kq_font_widthof(const kq_tfont* font, int64_t character)
{
    const auto* cell = static_cast<const int32_t*>(
        kq_xarray_getcell(font->width, static_cast<int32_t>(character - font->startchar), 0));
    return cell ? *cell : font->spacesizex;
}
