// GIF files: the first image of a GIF87a or GIF89a file read with its LZW decoder, and 8-bit
// pictures written as GIF87a with the LZW encoder of the classic compress hashing.
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/kq_mem.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_foreign.h"

// Bit masks of LZW codes: entry n keeps the n low bits.
extern const uint16_t kq_gif_mask[16] = {0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F, 0x003F, 0x007F,
                                         0x00FF, 0x01FF, 0x03FF, 0x07FF, 0x0FFF, 0x1FFF, 0x3FFF, 0x7FFF};

namespace {

constexpr int SIGNATURESIZE = 6;
constexpr int COLOURTABLESIZE = KQ_BITMAP_NBCOLOR * 3;
constexpr int IMAGESEPARATOR = 0x2C;
constexpr int EXTENSIONINTRODUCER = 0x21;
constexpr int TRAILER = 0x3B;
constexpr int HASTABLE = 0x80;
constexpr int INTERLACED = 0x40;
// Codes are 12 bits at most: the table holds 4096 strings.
constexpr int MAXCODESIZE = 12;
constexpr int TABLESIZE = 1 << MAXCODESIZE;
// The code size of the roots: only 2 to 8 bits are decoded; the writer uses 8.
constexpr int SMALLESTROOT = 2;
constexpr int LARGESTROOT = 8;
// Data sub-blocks of the writer.
constexpr int BLOCKSIZE = 254;
// The writer's string table: a hash of 5003 entries, probed backwards.
constexpr int HASHSIZE = 5003;
constexpr int HASHSHIFT = 4;

// A colour table of 2^(bits + 1) entries into the 768-byte table.
void readcolourtable(kq_tbitmapbytes& file, int flags, uint8_t* table)
{
    if ((flags & HASTABLE) != 0) file.read(table, 3 << ((flags & 7) + 1));
}

// Passes an extension block: its label, then sub-blocks up to an empty one.
void skipextension(kq_tbitmapbytes& file)
{
    file.skip(1);
    for (int length = file.u8(); length != 0 && file.remaining() > 0; length = file.u8()) file.skip(length);
}

// Moves the cursor past the image separator; false when the file ends first. Extension blocks
// are passed whole, so a separator byte inside one is not taken for the image.
bool findimage(kq_tbitmapbytes& file)
{
    while (file.remaining() > 0) {
        const int byte = file.u8();
        if (byte == IMAGESEPARATOR) return true;
        if (byte == EXTENSIONINTRODUCER) skipextension(file);
    }
    return false;
}

// The image data's codes, least significant bit first, from sub-blocks that end with an empty one
// or at the end of the file, which cuts them.
struct kq_tgifcodes {
    kq_tbitmapbytes* in;
    int blockleft = 0;
    uint32_t bits = 0;
    int count = 0;
    bool ended = false;
    bool cut = false;

    int nextbyte()
    {
        if (blockleft == 0) {
            cut = cut || in->remaining() == 0;
            blockleft = in->remaining() > 0 ? in->u8() : 0;
            if (blockleft == 0) ended = true;
        }
        if (ended || in->remaining() == 0) {
            cut = cut || !ended;
            ended = true;
            return 0;
        }
        --blockleft;
        return in->u8();
    }

    // Passes what is left of the sub-blocks up to the empty one; false when the file cuts them.
    bool finish()
    {
        while (!ended) nextbyte();
        return !cut;
    }

    // The next code of that size, or -1 when the data ends.
    int next(int size)
    {
        while (count < size) {
            const int byte = nextbyte();
            if (ended) return -1;
            bits |= static_cast<uint32_t>(byte) << count;
            count += 8;
        }
        const int code = static_cast<int>(bits & kq_gif_mask[size]);
        bits >>= size;
        count -= size;
        return code;
    }
};

// The rows an image's lines go to: one after the other, or in the four passes of interlacing.
struct kq_tgifrows {
    int height;
    bool interlaced;
    int row = 0;
    int pass = 0;

    void advance()
    {
        static constexpr int start[4] = {0, 4, 2, 1};
        static constexpr int step[4] = {8, 8, 4, 2};
        if (!interlaced) {
            ++row;
            return;
        }
        row += step[pass];
        while (row >= height && ++pass < 4) row = start[pass];
        if (pass >= 4) row = height;
    }
};

// The LZW decoder's tables.
struct kq_tgiftable {
    int32_t prefix[TABLESIZE];
    uint8_t suffix[TABLESIZE];
    uint8_t stack[TABLESIZE];
};

// Decodes the image data into the picture; decoding ends at the end code, at a code the table does
// not know, at the end of the data, or when every row is full. True when every row was filled and
// the data's sub-blocks are all there.
bool decodeimage(kq_tbitmapbytes& data, kq_tbitmap* picture, bool interlaced)
{
    const int minsize = data.u8();
    if (minsize < SMALLESTROOT || minsize > LARGESTROOT) return false;
    const int clear = 1 << minsize, end = clear + 1;
    auto* table = static_cast<kq_tgiftable*>(kq_mem_allocdebug(sizeof(kq_tgiftable), kq_bitmapsource, __LINE__));
    uint8_t* line = kq_bitmap_newdata(picture->sizex);
    kq_tgifcodes codes{&data};
    kq_tgifrows rows{picture->sizey, interlaced};
    int size = minsize + 1, limit = 1 << size, nextfree = clear + 2;
    int previous = -1, previousfirst = 0, x = 0;
    for (int code = codes.next(size); code >= 0 && code != end; code = codes.next(size)) {
        if (code == clear) {
            size = minsize + 1;
            limit = 1 << size;
            nextfree = clear + 2;
            previous = -1;
            continue;
        }
        if (code > nextfree || (code == nextfree && previous < 0)) break;
        // The string, last character first: a code not yet in the table is the previous string
        // followed by its own first character.
        int depth = 0, walk = code;
        if (code == nextfree) {
            table->stack[depth++] = static_cast<uint8_t>(previousfirst);
            walk = previous;
        }
        for (; walk >= clear && depth < TABLESIZE - 1; walk = table->prefix[walk]) table->stack[depth++] = table->suffix[walk];
        const int first = walk;
        table->stack[depth++] = static_cast<uint8_t>(first);
        bool full = false;
        while (depth > 0) {
            line[x++] = table->stack[--depth];
            if (x < picture->sizex) continue;
            x = 0;
            full = rows.row >= picture->sizey;
            if (full) break;
            std::memcpy(picture->picture + static_cast<size_t>(rows.row) * picture->sizex, line, picture->sizex);
            rows.advance();
        }
        if (full) break;
        if (previous >= 0 && nextfree < TABLESIZE) {
            table->prefix[nextfree] = previous;
            table->suffix[nextfree] = static_cast<uint8_t>(first);
            ++nextfree;
            if (nextfree >= limit && size < MAXCODESIZE) limit = 1 << ++size;
        }
        previous = code;
        previousfirst = first;
    }
    kq_bitmap_freedata(line);
    kq_mem_deallocdebug(table, kq_bitmapsource, __LINE__);
    return rows.row >= picture->sizey && codes.finish();
}

// The most pixels LZW data of that many bytes can give: every code is at least size bits, and
// the n-th code after a clear is at most n characters long.
int64_t lzwbound(int64_t bytes, int minsize)
{
    const int64_t codes = bytes * 8 / (minsize + 1) + 1;
    return codes * std::min<int64_t>(codes, TABLESIZE);
}

kq_tbitmap* readgif(const char* path, kq_tbitmapbytes& file)
{
    if (!file.sametext("GIF89A", SIGNATURESIZE) && !file.sametext("GIF87A", SIGNATURESIZE)) return nullptr;
    file.skip(SIGNATURESIZE + 4); // the logical screen's sizes are not used
    const int screenflags = file.u8();
    file.skip(2);
    uint8_t table[COLOURTABLESIZE] = {};
    readcolourtable(file, screenflags, table);
    if (!findimage(file)) return kq_bitmap_damaged(file, "no image before its end");
    file.skip(4); // left and top
    const int sizex = file.le16();
    const int sizey = file.le16();
    const int flags = file.u8();
    // A local colour table is read over the global one.
    readcolourtable(file, flags, table);
    const int minsize = file.remaining() > 0 ? file.data[file.at] : 0;
    const int64_t pixels = int64_t{sizex} * sizey;
    if (!kq_bitmap_sidesvalid(file, sizex, sizey, 8)) return nullptr;
    if (pixels > lzwbound(file.remaining(), std::clamp(minsize, 1, MAXCODESIZE - 1)))
        return kq_bitmap_damaged(file, "%d bytes of image data for %lld pixels", file.remaining(),
                                 static_cast<long long>(pixels));
    kq_tbitmap* picture = kq_bitmap_newforeign(path, sizex, sizey, 8);
    kq_bitmap_setrgbpalette(picture, table);
    if (!decodeimage(file, picture, (flags & INTERLACED) != 0)) return kq_bitmap_unfilled(file, picture);
    return picture;
}

// The encoder: codes packed least significant bit first into sub-blocks.
struct kq_tgifencoder {
    kq_tbitmapwriter* out;
    uint32_t bits = 0;
    int nbits = 0;
    int size = LARGESTROOT + 1;
    int maxcode = (1 << (LARGESTROOT + 1)) - 1;
    int nextfree = 0;
    int used = 0;
    uint8_t block[BLOCKSIZE] = {};
    int32_t hashkey[HASHSIZE] = {};
    uint16_t hashcode[HASHSIZE] = {};

    void byte(int value)
    {
        block[used++] = static_cast<uint8_t>(value);
        if (used == BLOCKSIZE) flushblock();
    }

    void flushblock()
    {
        if (used == 0) return;
        out->put8(used);
        out->write(block, used);
        used = 0;
    }

    void emit(int code)
    {
        bits |= static_cast<uint32_t>(code) << nbits;
        for (nbits += size; nbits >= 8; nbits -= 8, bits >>= 8) byte(static_cast<int>(bits & 0xFF));
    }

    // A string's code, then a wider code once the next free code no longer fits.
    void emitstring(int code)
    {
        emit(code);
        if (nextfree > maxcode) {
            ++size;
            maxcode = size == MAXCODESIZE ? TABLESIZE : (1 << size) - 1;
        }
    }

    void restart(int clear)
    {
        emit(clear);
        size = LARGESTROOT + 1;
        maxcode = (1 << size) - 1;
        nextfree = clear + 2;
        std::fill(hashkey, hashkey + HASHSIZE, -1);
    }

    // The hash slot of the string (known string, pixel): its own, or the empty one it would take.
    int slotof(int32_t key, int hash) const
    {
        const int step = hash == 0 ? 1 : HASHSIZE - hash;
        while (hashkey[hash] >= 0 && hashkey[hash] != key)
            if ((hash -= step) < 0) hash += HASHSIZE;
        return hash;
    }

    void encode(const uint8_t* pixels, int pixelcount)
    {
        const int clear = 1 << LARGESTROOT;
        restart(clear);
        int known = pixels[0];
        for (int i = 1; i < pixelcount; ++i) {
            const int pixel = pixels[i];
            const int32_t key = pixel << MAXCODESIZE | known;
            const int slot = slotof(key, (pixel << HASHSHIFT) ^ known);
            if (hashkey[slot] == key) {
                known = hashcode[slot];
                continue;
            }
            emitstring(known);
            if (nextfree < TABLESIZE) {
                hashkey[slot] = key;
                hashcode[slot] = static_cast<uint16_t>(nextfree++);
            } else {
                restart(clear);
            }
            known = pixel;
        }
        emitstring(known);
        emit(clear + 1);
        if (nbits > 0) byte(static_cast<int>(bits & 0xFF));
        flushblock();
    }
};

void writegif(kq_tbitmapwriter& out, const kq_tbitmap* picture)
{
    static constexpr uint8_t signature[] = {'G', 'I', 'F', '8', '7', 'a'};
    out.write(signature, SIGNATURESIZE);
    out.put16le(picture->sizex);
    out.put16le(picture->sizey);
    out.put8(HASTABLE | 0x70 | 7); // 8 bits of colour resolution, a 256-entry global table
    out.put16le(0);                // background and aspect
    for (int n = 0; n < KQ_BITMAP_NBCOLOR; ++n)
        for (int c = 1; c <= 3; ++c) out.put8(picture->palette[n * 4 + c]);
    out.put8(IMAGESEPARATOR);
    out.put16le(0);
    out.put16le(0);
    out.put16le(picture->sizex);
    out.put16le(picture->sizey);
    out.put8(0);
    out.put8(LARGESTROOT);
    auto* encoder = static_cast<kq_tgifencoder*>(kq_mem_allocdebug(sizeof(kq_tgifencoder), kq_bitmapsource, __LINE__));
    new (encoder) kq_tgifencoder{&out};
    encoder->encode(picture->picture, kq_bitmap_pixelcount(picture));
    kq_mem_deallocdebug(encoder, kq_bitmapsource, __LINE__);
    out.put8(0);
    out.put8(TRAILER);
}

} // namespace

kq_tbitmap* kq_bitmap_loadgif(const char* path)
{
    return kq_bitmap_readwhole(path, [&](kq_tbitmapbytes& file) { return readgif(path, file); });
}

int kq_bitmap_savegif(kq_tbitmap* picture, const char* path)
{
    return kq_bitmap_writewhole(picture, path, 8, "kq_bitmap_savegif", writegif);
}
