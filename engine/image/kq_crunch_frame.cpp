// Frame pack methods 6 to 8: one 16-bit frame wrapped in a temporary picture and packed or unpacked
// with the picture codec of its method.
#include <cstring>

#include "engine/core/kq_str.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec_internal.h"
#include "engine/image/kq_crunch_frame.h"

namespace {

constexpr int FIRSTMETHOD = 6;
constexpr const char* names[] = {"Crunch6", "Crunch7", "Crunch8"};

// A picture named after the method, of the frame's sizes and that depth, whose data is a copy of
// size bytes.
kq_tbitmap* temporarypicture(int method, int sizex, int sizey, int bitpixel, const uint8_t* data, int size)
{
    kq_tbitmap* picture = kq_bitmap_newrecord();
    kq_str_copy(picture->name, names[method - FIRSTMETHOD]);
    picture->sizex = sizex;
    picture->sizey = sizey;
    picture->bitpixel = bitpixel;
    picture->size = size;
    picture->picture = kq_bitmap_newdata(size);
    std::memcpy(picture->picture, data, static_cast<size_t>(size));
    return picture;
}

void packframe(const uint16_t* frame, uint8_t* out, int sizex, int sizey, int* size, int method)
{
    const int n = kq_crunch_framebytes(sizex, sizey);
    if (*size <= 0 || n == 0) return;
    kq_tbitmap* picture = temporarypicture(method, sizex, sizey, 16, reinterpret_cast<const uint8_t*>(frame), n);
    kq_bitmap_crunch(picture, method);
    std::memcpy(out, picture->picture, static_cast<size_t>(picture->size));
    *size = picture->size;
    kq_bitmap_free(picture);
}

// The picture says 24 bits, so the codecs decode without alpha.
void unpackframe(uint8_t** in, uint8_t** out, int sizex, int sizey, int packedsize, int method)
{
    const int n = kq_crunch_framebytes(sizex, sizey);
    if (packedsize <= 0 || n == 0) return;
    kq_tbitmap* picture = temporarypicture(method, sizex, sizey, 24, *in, packedsize);
    picture->crunch = method;
    kq_bitmap_crunch(picture, 0);
    kq_bitmap_convert16(picture);
    std::memcpy(*out, picture->picture, static_cast<size_t>(n));
    kq_bitmap_free(picture);
    *in += packedsize;
    *out += n;
}

} // namespace

void kq_crunch_pack6(const uint16_t* frame, uint8_t* out, int sizex, int sizey, int* size)
{
    packframe(frame, out, sizex, sizey, size, 6);
}

void kq_crunch_pack7(const uint16_t* frame, uint8_t* out, int sizex, int sizey, int* size)
{
    packframe(frame, out, sizex, sizey, size, 7);
}

void kq_crunch_pack8(const uint16_t* frame, uint8_t* out, int sizex, int sizey, int* size)
{
    packframe(frame, out, sizex, sizey, size, 8);
}

void kq_crunch_unpack6(uint8_t** in, uint8_t** out, int sizex, int sizey, int packedsize)
{
    unpackframe(in, out, sizex, sizey, packedsize, 6);
}

void kq_crunch_unpack7(uint8_t** in, uint8_t** out, int sizex, int sizey, int packedsize)
{
    unpackframe(in, out, sizex, sizey, packedsize, 7);
}

void kq_crunch_unpack8(uint8_t** in, uint8_t** out, int sizex, int sizey, int packedsize)
{
    unpackframe(in, out, sizex, sizey, packedsize, 8);
}
