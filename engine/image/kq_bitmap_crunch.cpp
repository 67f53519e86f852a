// Pack methods of pictures: the picture is moved between plain data and one packed method in place.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_crunch.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec.h"
#include "engine/image/kq_bitmap_codec_internal.h"
#include "engine/image/kq_bitmap_internal.h"

namespace {

// One pack method: pack turns plain data into the method's stored form, unpack restores the plain
// data into a cleared buffer of the plain size (false when the stored data is damaged), and holds
// tells whether stored data of the picture's size can unpack to its plain size at all.
struct kq_tbitmapmethod {
    void (*pack)(kq_tbitmap* picture, int method);
    bool (*unpack)(const kq_tbitmap* picture, uint8_t* plain, int plainsize);
    bool (*holds)(const kq_tbitmap* picture);
};

// Hands the packed bytes to the picture, shrunk to their length.
void setpacked(kq_tbitmap* picture, uint8_t* packed, int packedsize, int method)
{
    kq_bitmap_freedata(picture->picture);
    picture->picture = static_cast<uint8_t*>(kq_mem_reallocdebug(packed, static_cast<uint32_t>(packedsize), kq_bitmapsource, __LINE__));
    picture->size = packedsize;
    picture->crunch = method;
}

// Methods 1 to 5: the engine's byte packers over the plain data. A picture whose worst-case output
// would not fit a 32-bit size stays plain.
void packbytes(kq_tbitmap* picture, int method)
{
    const int n = kq_bitmap_plainsize(picture);
    const int64_t worst = int64_t{2} * n + 65536;
    if (worst > INT32_MAX) return;
    uint8_t* packed = kq_bitmap_newdata(kq_crunch_getsize(n));
    int packedsize = n;
    kq_crunch_pack(picture->picture, nullptr, packed, 0, &packedsize, method);
    setpacked(picture, packed, packedsize, method);
}

// Unpacks the stored bytes with a byte method into exactly size bytes.
bool unpackstored(const kq_tbitmap* picture, uint8_t* out, int size, int method)
{
    void* source = picture->picture;
    void* destination = out;
    return kq_crunch_unpack(&source, picture->size, &destination, size, method) == 0;
}

bool unpackbytes(const kq_tbitmap* picture, uint8_t* plain, int plainsize)
{
    return unpackstored(picture, plain, plainsize, picture->crunch);
}

bool boundbytes(const kq_tbitmap* picture)
{
    return kq_bitmap_plainsize(picture) <= kq_crunch_getunpackedbound(picture->size, picture->crunch);
}

// Methods 6 to 8: a lossy codec's data packed again with method 5. The picture keeps 32 bits when
// the codec kept alpha, else 24, and decodes at that depth. A picture whose decoded form or codec
// data would not fit the module's sizes stays plain.
bool lossyfits(const kq_tbitmap* picture, int codesize)
{
    return codesize > 0 && int64_t{2} * codesize + 65536 <= INT32_MAX &&
           kq_bitmap_fits(picture->sizex, picture->sizey, 32);
}

void packcodec(kq_tbitmap* picture, uint8_t* code, int codesize, bool alpha, int method)
{
    uint8_t* packed = kq_bitmap_newdata(kq_crunch_getsize(codesize));
    int packedsize = codesize;
    kq_crunch_pack(code, nullptr, packed, 0, &packedsize, 5);
    kq_bitmap_freedata(code);
    picture->bitpixel = alpha ? 32 : 24;
    setpacked(picture, packed, packedsize, method);
}

void packkqtc(kq_tbitmap* picture, int method)
{
    const int codesize = kq_bitmap_getkqtcsize(picture, -1);
    if (!lossyfits(picture, codesize)) return;
    uint8_t* code = kq_bitmap_newdata(codesize);
    const int mode = kq_bitmap_converttokqtc(picture, code, -1);
    packcodec(picture, code, codesize, mode != 0, method);
}

void packdct(kq_tbitmap* picture, int method)
{
    const int codesize = kq_bitmap_getdctsize(picture);
    if (!lossyfits(picture, codesize)) return;
    uint8_t* code = kq_bitmap_newdata(codesize);
    const int alpha = kq_bitmap_converttodct(picture, reinterpret_cast<int8_t*>(code));
    packcodec(picture, code, codesize, alpha != 0, method);
}

void packvq(kq_tbitmap* picture, int method)
{
    const int s = ptr_tglobalbitmap.quantization != 0 ? 4 : 2;
    const int codesize = kq_bitmap_getvqsize(picture, s);
    if (!lossyfits(picture, codesize)) return;
    uint8_t* code = kq_bitmap_newdata(codesize);
    const int alpha = kq_bitmap_converttovq(picture, s, code);
    packcodec(picture, code, codesize, alpha != 0, method);
}

// The codec data of exactly codesize bytes, null when the stored bytes do not unpack to it.
uint8_t* unpackcode(const kq_tbitmap* picture, int codesize)
{
    uint8_t* code = kq_bitmap_newdata(codesize);
    if (unpackstored(picture, code, codesize, 5)) return code;
    kq_bitmap_freedata(code);
    return nullptr;
}

kq_tbitmapsink plainsink(const kq_tbitmap* picture, uint8_t* plain)
{
    return kq_bitmap_sinkover(plain, picture->sizex, picture->sizey, picture->bitpixel);
}

bool unpackkqtc(const kq_tbitmap* picture, uint8_t* plain, int)
{
    const int mode = picture->bitpixel == 32 ? 2 : 0;
    uint8_t* code = unpackcode(picture, kq_bitmap_kqtcdatasize(picture->sizex, picture->sizey, mode));
    if (code == nullptr) return false;
    kq_bitmap_decodekqtc(plainsink(picture, plain), code, mode);
    kq_bitmap_freedata(code);
    return true;
}

bool unpackdct(const kq_tbitmap* picture, uint8_t* plain, int)
{
    const bool alpha = picture->bitpixel == 32;
    uint8_t* code = unpackcode(picture, kq_bitmap_dctdatasize(picture->sizex, picture->sizey, alpha));
    if (code == nullptr) return false;
    kq_bitmap_decodedct(plainsink(picture, plain), reinterpret_cast<const int8_t*>(code), alpha);
    kq_bitmap_freedata(code);
    return true;
}

// The stored block size may be either, whatever the quantisation level is now: the data is the one
// of the two sizes that unpacks and names its own block size in its first byte.
bool unpackvq(const kq_tbitmap* picture, uint8_t* plain, int)
{
    for (int s : {2, 4}) {
        uint8_t* code = unpackcode(picture, kq_bitmap_vqdatasize(picture->sizex, picture->sizey, s));
        if (code == nullptr) continue;
        const bool named = code[0] == s;
        if (named) kq_bitmap_decodevq(plainsink(picture, plain), code, s);
        kq_bitmap_freedata(code);
        if (named) return true;
    }
    return false;
}

bool holdscodec(const kq_tbitmap* picture, int codesize)
{
    return (picture->bitpixel == 24 || picture->bitpixel == 32) && codesize > 0 &&
           codesize <= kq_crunch_getunpackedbound(picture->size, 5);
}

bool holdskqtc(const kq_tbitmap* picture)
{
    return holdscodec(picture, kq_bitmap_kqtcdatasize(picture->sizex, picture->sizey, picture->bitpixel == 32 ? 2 : 0));
}

bool holdsdct(const kq_tbitmap* picture)
{
    return holdscodec(picture, kq_bitmap_dctdatasize(picture->sizex, picture->sizey, picture->bitpixel == 32));
}

bool holdsvq(const kq_tbitmap* picture)
{
    return holdscodec(picture, std::min(kq_bitmap_vqdatasize(picture->sizex, picture->sizey, 2),
                                        kq_bitmap_vqdatasize(picture->sizex, picture->sizey, 4)));
}

// Methods 9 and 10: the 16-bit picture coded by the frame codec against an all-zero previous frame.
void packframe(kq_tbitmap* picture, int method)
{
    kq_bitmap_convert16(picture);
    const int n = kq_crunch_framebytes(picture->sizex, picture->sizey);
    if (picture->bitpixel != 16 || n == 0) return;
    uint8_t* packed = kq_bitmap_newdata(kq_crunch_getsize(n));
    uint8_t* previous = kq_bitmap_newcleareddata(n);
    const int quantization = ptr_tglobalbitmap.quantization;
    const int packedsize = method == 9 ? kq_crunch_encode9(picture->picture, previous, packed, picture->sizex, picture->sizey, quantization)
                                       : kq_crunch_encode10(picture->picture, previous, packed, picture->sizex, picture->sizey, quantization);
    kq_bitmap_freedata(previous);
    setpacked(picture, packed, packedsize, method);
}

bool unpackframe(const kq_tbitmap* picture, uint8_t* plain, int plainsize)
{
    uint8_t* previous = kq_bitmap_newcleareddata(plainsize);
    int used = 0;
    const bool whole = picture->crunch == 9
                           ? kq_crunch_decode9(picture->picture, picture->size, previous, plain, picture->sizex, picture->sizey, &used)
                           : kq_crunch_decode10(nullptr, picture->picture, picture->size, previous, plain, picture->sizex, picture->sizey, &used);
    kq_bitmap_freedata(previous);
    return whole;
}

bool holdsframe(const kq_tbitmap* picture)
{
    return picture->bitpixel == 16 && kq_crunch_framebytes(picture->sizex, picture->sizey) != 0 &&
           kq_crunch_frameholds(picture->sizex, picture->sizey, picture->crunch, picture->size);
}

const kq_tbitmapmethod kq_bitmapmethods[KQ_BITMAP_NBCRUNCH] = {
    {nullptr, nullptr, nullptr},
    {packbytes, unpackbytes, boundbytes},
    {packbytes, unpackbytes, boundbytes},
    {packbytes, unpackbytes, boundbytes},
    {packbytes, unpackbytes, boundbytes},
    {packbytes, unpackbytes, boundbytes},
    {packkqtc, unpackkqtc, holdskqtc},
    {packdct, unpackdct, holdsdct},
    {packvq, unpackvq, holdsvq},
    {packframe, unpackframe, holdsframe},
    {packframe, unpackframe, holdsframe},
};

const kq_tbitmapmethod* methodof(int method)
{
    if (method < 1 || method >= KQ_BITMAP_NBCRUNCH || kq_bitmapmethods[method].pack == nullptr) return nullptr;
    return &kq_bitmapmethods[method];
}

} // namespace

bool kq_bitmap_validstored(const kq_tbitmap* picture)
{
    if (picture->size < 1) return false;
    if (picture->crunch == 0) return picture->size >= kq_bitmap_plainsize(picture);
    const kq_tbitmapmethod* method = methodof(picture->crunch);
    return method != nullptr && method->holds(picture);
}

bool kq_bitmap_makeplain(kq_tbitmap* picture)
{
    kq_bitmap_decrunch(picture);
    return picture->crunch == 0;
}

void kq_bitmap_decrunch(kq_tbitmap* picture)
{
    if (picture == nullptr) return;
    const kq_tbitmapmethod* method = methodof(picture->crunch);
    if (method == nullptr) return;
    const int plainsize = kq_bitmap_plainsize(picture);
    uint8_t* plain = kq_bitmap_newcleareddata(plainsize);
    if (!method->unpack(picture, plain, plainsize)) std::memset(plain, 0, static_cast<size_t>(plainsize));
    kq_bitmap_setplaindata(picture, plain, picture->bitpixel);
}

void kq_bitmap_crunch(kq_tbitmap* picture, int method)
{
    if (picture == nullptr || method == picture->crunch) return;
    if (method == 0) {
        kq_bitmap_decrunch(picture);
        return;
    }
    const kq_tbitmapmethod* packer = methodof(method);
    if (packer == nullptr || !kq_bitmap_makeplain(picture)) return;
    packer->pack(picture, method);
}
