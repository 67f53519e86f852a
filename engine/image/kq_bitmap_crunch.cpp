// Pack methods of pictures: the picture is moved between plain data and one packed method in place.
#include <cstdint>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_crunch.h"
#include "engine/image/kq_bitmap.h"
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

bool unpackbytes(const kq_tbitmap* picture, uint8_t* plain, int plainsize)
{
    void* source = picture->picture;
    void* destination = plain;
    return kq_crunch_unpack(&source, picture->size, &destination, plainsize, picture->crunch) == 0;
}

bool boundbytes(const kq_tbitmap* picture)
{
    return kq_bitmap_plainsize(picture) <= kq_crunch_getunpackedbound(picture->size, picture->crunch);
}

// Methods 6 to 10 (block textures, DCT, vector quantisation and the frame codec) take their places
// here when their codecs are built; until then they are not offered.
const kq_tbitmapmethod kq_bitmapmethods[KQ_BITMAP_NBCRUNCH] = {
    {nullptr, nullptr, nullptr},
    {packbytes, unpackbytes, boundbytes},
    {packbytes, unpackbytes, boundbytes},
    {packbytes, unpackbytes, boundbytes},
    {packbytes, unpackbytes, boundbytes},
    {packbytes, unpackbytes, boundbytes},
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
