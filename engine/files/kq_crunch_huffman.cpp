// Huffman coding of methods 2, 4 and 5: the tree built from the 256 counts, the packer and the
// table-driven decoders.
#include <cstring>

#include "engine/core/kq_memarray.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_crunch.h"
#include "engine/files/kq_crunch_internal.h"

namespace {

constexpr int KQ_CRUNCH_MAXCODE = 256; // bits of kq_tcrunchnode::code

// ---- the tree

void crunch_linkleaves(kq_tcrunchcontext* context)
{
    for (int symbol = 0; symbol < KQ_CRUNCH_NBSYMBOL; symbol++) {
        kq_tcrunchnode* leaf = &context->leaf[symbol];
        leaf->symbol = symbol;
        leaf->previous = symbol > 0 ? leaf - 1 : nullptr;
        leaf->next = symbol < KQ_CRUNCH_NBSYMBOL - 1 ? leaf + 1 : nullptr;
    }
}

// Leaves the context as a decoder found it: pool empty, leaves zeroed.
void crunch_resetcontext(kq_tcrunchcontext* context)
{
    kq_memarray_reinit(context->pool);
    std::memset(context->leaf, 0, sizeof context->leaf);
}

// The first of the smallest counts from front to end.
int crunch_firstsmallest(const int32_t* counts, int front, int end)
{
    int32_t least = counts[front];
    for (int i = front + 1; i < end; i++) least = counts[i] < least ? counts[i] : least;
    int first = front;
    while (counts[first] != least) first++;
    return first;
}

// The last count below bound from front to end, front - 1 if there is none.
int crunch_lastbelow(const int32_t* counts, int front, int end, int32_t bound)
{
    int last = end - 1;
    while (last >= front && counts[last] >= bound) last--;
    return last;
}

// ---- bit streams, most significant bit of each byte first

struct kq_tcrunchbitwriter {
    uint8_t* out;
    int64_t written;
    uint64_t pending; // the low `nbpending` bits are still to be written
    int nbpending;
};

// Appends the low nbbit bits of value, nbbit at most 32.
void crunch_putbits(kq_tcrunchbitwriter* writer, uint32_t value, int nbbit)
{
    writer->pending = writer->pending << nbbit | value;
    writer->nbpending += nbbit;
    while (writer->nbpending >= 8) {
        writer->nbpending -= 8;
        writer->out[writer->written++] = static_cast<uint8_t>(writer->pending >> writer->nbpending);
    }
}

void crunch_flushbits(kq_tcrunchbitwriter* writer)
{
    if (writer->nbpending > 0) crunch_putbits(writer, 0, 8 - writer->nbpending);
}

// Reads beyond the end of the block give zero bits; the caller compares the bits consumed with
// the block's length once it is done, so no byte outside the block is ever read.
struct kq_tcrunchbitreader {
    const uint8_t* data;
    int64_t size;
    int64_t loaded;  // bytes moved into the buffer, phantom zeros past the end included
    uint64_t buffer; // next bits at the top
    int nbbuffered;

    // Whole bytes up to 56 bits or more, from a block that holds 8 bytes past those loaded. The
    // word's bits past them are those of the byte the next refill loads again, so they are set
    // again to the same values (a full buffer takes nothing).
    void refillfromblock()
    {
        buffer |= kq_be_get64(data + loaded) >> nbbuffered;
        loaded += (63 - nbbuffered) >> 3;
        nbbuffered |= 56;
    }

    bool blockahead() const { return size - loaded >= 8; }

    void refill()
    {
        if (nbbuffered <= 56 && blockahead()) {
            refillfromblock();
            return;
        }
        while (nbbuffered <= 56) {
            uint64_t byte = loaded < size ? data[loaded] : 0;
            loaded++;
            buffer |= byte << (56 - nbbuffered);
            nbbuffered += 8;
        }
    }

    uint32_t peek(int nbbit) const { return static_cast<uint32_t>(buffer >> (64 - nbbit)); }

    void skip(int nbbit)
    {
        buffer <<= nbbit;
        nbbuffered -= nbbit;
    }

    // Takes nbbit bits, the buffer's rest shifted up already.
    void advance(uint64_t rest, int nbbit)
    {
        buffer = rest;
        nbbuffered -= nbbit;
    }

    // nbbit from 1 to 32.
    uint32_t get(int nbbit)
    {
        refill();
        uint32_t value = peek(nbbit);
        skip(nbbit);
        return value;
    }

    int64_t consumed() const { return loaded * 8 - nbbuffered; }
    bool overrun() const { return consumed() > size * 8; }
};

// ---- count fields: 0, or a 3-bit width selector and the count

void crunch_writecount(kq_tcrunchbitwriter* writer, uint32_t count)
{
    if (count == 0) {
        crunch_putbits(writer, 0, 1);
        return;
    }
    int selector = count <= 0xFF ? 0 : count <= 0xFFFF ? 1 : count <= 0xFFFFFF ? 2 : 3;
    crunch_putbits(writer, static_cast<uint32_t>(4 | selector), 3);
    crunch_putbits(writer, count, 8 * (selector + 1));
}

uint32_t crunch_readcount(kq_tcrunchbitreader* reader)
{
    if (reader->get(1) == 0) return 0;
    int selector = static_cast<int>(reader->get(2));
    return reader->get(8 * (selector + 1));
}

// ---- packer

// Code of every leaf, root bit first, from its path up the tree.
void crunch_makecodes(kq_tcrunchcontext* context)
{
    for (kq_tcrunchnode& leaf : context->leaf) {
        uint8_t branch[KQ_CRUNCH_MAXCODE];
        int length = 0;
        for (kq_tcrunchnode* node = &leaf; node->parent != nullptr; node = node->parent) {
            branch[length++] = node->parent->right == node ? 1 : 0;
        }
        leaf.codelength = length;
        std::memset(leaf.code, 0, sizeof leaf.code);
        for (int bit = 0; bit < length; bit++) {
            if (branch[length - 1 - bit] != 0) leaf.code[bit / 64] |= uint64_t(1) << (63 - bit % 64);
        }
    }
}

void crunch_putcode(kq_tcrunchbitwriter* writer, const kq_tcrunchnode* leaf)
{
    for (int bit = 0; bit < leaf->codelength; bit += 32) {
        int nbbit = leaf->codelength - bit < 32 ? leaf->codelength - bit : 32;
        uint32_t word = static_cast<uint32_t>(leaf->code[bit / 64] >> (32 - bit % 64));
        crunch_putbits(writer, word >> (32 - nbbit), nbbit);
    }
}

// ---- decoder

void crunch_filltable(kq_tcrunchcontext* context, kq_tcrunchnode* node, int depth, uint32_t code)
{
    if (node->symbol >= 0 || depth == KQ_CRUNCH_TABLEBITS) {
        int spare = KQ_CRUNCH_TABLEBITS - depth;
        for (uint32_t entry = code << spare; entry < (code + 1) << spare; entry++) {
            context->table[entry] = {node, depth};
        }
        return;
    }
    crunch_filltable(context, node->left, depth + 1, code << 1);
    crunch_filltable(context, node->right, depth + 1, code << 1 | 1);
}

void crunch_fillleafcodes(kq_tcrunchcontext* context, kq_tcrunchnode* node, int depth, uint32_t code)
{
    if (node->symbol >= 0 || depth == KQ_CRUNCH_LEAFBITS) {
        int spare = KQ_CRUNCH_LEAFBITS - depth;
        const auto leafcode = static_cast<uint16_t>(node->symbol >= 0 ? node->symbol * 256 + depth : 0);
        for (uint32_t entry = code << spare; entry < (code + 1) << spare; entry++) context->leafcode[entry] = leafcode;
        return;
    }
    crunch_fillleafcodes(context, node->left, depth + 1, code << 1);
    crunch_fillleafcodes(context, node->right, depth + 1, code << 1 | 1);
}

// Reads the 256 counts and builds the tree and the decoding table.
void crunch_readtree(kq_tcrunchcontext* context, kq_tcrunchbitreader* reader)
{
    crunch_linkleaves(context);
    for (kq_tcrunchnode& leaf : context->leaf) leaf.count = static_cast<int32_t>(crunch_readcount(reader));
    kq_tcrunchnode* root = context->leaf;
    kq_crunch_pack4_buildtree(&root, context->pool);
    crunch_filltable(context, root, 0, 0);
    crunch_fillleafcodes(context, root, 0, 0);
}

// Huffman symbols as the input of a decoder.
struct kq_tcrunchsymbolinput {
    kq_tcrunchcontext* context;
    kq_tcrunchbitreader reader;

    // One symbol, with at least KQ_CRUNCH_LEAFBITS bits in the buffer.
    int symbol()
    {
        const uint16_t leaf = context->leafcode[reader.peek(KQ_CRUNCH_LEAFBITS)];
        if (leaf == 0) return longcode(reader.peek(KQ_CRUNCH_TABLEBITS));
        reader.skip(leaf & 63);
        return leaf >> 8;
    }

    // A code longer than the look-up: the table gives the node its first bits reach.
    int longcode(uint32_t look)
    {
        const kq_tcrunchtableentry& entry = context->table[look];
        reader.skip(entry.nbbit);
        kq_tcrunchnode* node = entry.node;
        while (node->symbol < 0) {
            if (reader.nbbuffered == 0) reader.refill();
            node = reader.peek(1) != 0 ? node->right : node->left;
            reader.skip(1);
        }
        return node->symbol;
    }

    // The buffer is refilled only when it runs low. A symbol that needed bits past the block's end
    // means the block is damaged: that is seen at the next refill, which stops the decoding rather
    // than decode the rest of n from phantom zeros.
    bool ready(int nbbit = KQ_CRUNCH_LEAFBITS)
    {
        if (reader.nbbuffered >= nbbit) return true;
        if (reader.overrun()) return false;
        reader.refill();
        return true;
    }

    bool get(int& value)
    {
        if (!ready()) return false;
        value = symbol();
        return true;
    }

    // The codes of a token (three at most) are read from one refill when the buffer holds the bits
    // of three short codes, loaded from the block itself: no check stands between them, and they
    // are the codes the checked reads would decode. A long code, or the block's last bytes, take
    // the checked reads.
    bool gettoken(int& control, int& high, int& low)
    {
        constexpr int token = 3 * KQ_CRUNCH_LEAFBITS;
        if (reader.nbbuffered < token && reader.blockahead()) reader.refillfromblock();
        if (reader.nbbuffered < token) return kq_crunch_gettoken(*this, control, high, low);
        high = 0;
        if (!shortcode(control)) return kq_crunch_gettoken(*this, control, high, low);
        if (control < 0x80) return true;
        if (control < 0xC0 && !shortcode(high)) return get(high) && get(low);
        return shortcode(low) || get(low);
    }

    // A code that ends within the wide look-up's bits; false, and nothing read, for a longer one.
    bool shortcode(int& value)
    {
        const uint16_t leaf = context->leafcode[reader.peek(KQ_CRUNCH_LEAFBITS)];
        if (leaf == 0) return false;
        reader.skip(leaf & 63);
        value = leaf >> 8;
        return true;
    }

    // A refilled buffer holds four codes of the wide look-up: runs of bytes are decoded four at a
    // time without a check between them. A longer code goes through the checked path (the bits of
    // three short codes at most were taken, one look-up's bits are left).
    bool get(uint8_t* out, int count)
    {
        constexpr int group = 4;
        static_assert(group * KQ_CRUNCH_LEAFBITS <= 56, "a refill leaves at least 56 bits");
        int i = 0;
        while (count - i >= group) {
            if (!ready(group * KQ_CRUNCH_LEAFBITS)) return false;
            int decoded = 0;
            for (; decoded < group; decoded++) {
                const uint16_t leaf = context->leafcode[reader.peek(KQ_CRUNCH_LEAFBITS)];
                if (leaf == 0) break;
                reader.skip(leaf & 63);
                out[i++] = static_cast<uint8_t>(leaf >> 8);
            }
            if (decoded < group) out[i++] = static_cast<uint8_t>(symbol());
        }
        for (; i < count; i++) {
            if (!ready()) return false;
            out[i] = static_cast<uint8_t>(symbol());
        }
        return true;
    }
};

// Runs one stream through decode, then checks that it stayed inside the block and advances.
template <class Decode>
int crunch_decodestream(kq_tcrunchcontext* context, void** source, int sourcesize, void** destination, int n,
                        Decode decode)
{
    if (n < 1) return 0;
    kq_tcrunchsymbolinput input = {context, {static_cast<const uint8_t*>(*source), sourcesize < 0 ? 0 : sourcesize, 0, 0, 0}};
    crunch_readtree(context, &input.reader);
    bool decoded = decode(input, static_cast<uint8_t*>(*destination), n);
    crunch_resetcontext(context);
    if (!decoded || input.reader.overrun()) return -1;
    *source = static_cast<uint8_t*>(*source) + input.reader.consumed() / 8;
    *destination = static_cast<uint8_t*>(*destination) + n;
    return 0;
}

// The decoders work on a copy of the input that lives in registers: a store of an output byte
// may alias a reader kept in memory, which would be reloaded after every byte.
bool crunch_huffmandecode(kq_tcrunchsymbolinput& input, uint8_t* out, int n)
{
    kq_tcrunchsymbolinput local = input;
    const bool decoded = local.get(out, n);
    input = local;
    return decoded;
}

// Room for a fast token's writes: a 64-byte match in 16-byte words.
constexpr int KQ_CRUNCH_FASTROOM = 64 + 16;

// Decodes tokens of one literal byte or a match while the block holds 8 bytes past those loaded
// and at least KQ_CRUNCH_FASTROOM bytes are left of the n; returns there, or before a token with
// a long code or a run of literals, which the checked path decodes. Every token starts from a
// buffer refilled without a test (a test there mispredicts), whose bits come from the block and
// hold its three codes; a match's distance is chosen near or far without a branch, and its
// bytes are copied in whole words unless it overlaps itself or is longer than two words. False
// for a damaged token, as the checked path.
bool crunch_lzfasttokens(kq_tcrunchsymbolinput& input, uint8_t* destination, int n, int& produced)
{
    constexpr int shift = 64 - KQ_CRUNCH_LEAFBITS;
    kq_tcrunchbitreader reader = input.reader;
    const uint16_t* const leafcode = input.context->leafcode;
    int at = produced;
    bool sound = true;
    if (reader.blockahead()) reader.refillfromblock();
    while (reader.blockahead() && n - at >= KQ_CRUNCH_FASTROOM) {
        // A token takes at most three short codes of a refill's 56 bits or more (the refill before
        // the loop makes it so on entry): the buffer holds the next code before the refill, which
        // is looked up without waiting for it.
        const uint64_t held = reader.buffer;
        reader.refillfromblock();
        // A code's length is the low bits of its entry, as a shift count takes them.
        const uint16_t head = leafcode[held >> shift];
        const int control = head >> 8;
        if (head == 0 || (control < 0x80 && control != 0)) break;
        const uint64_t afterhead = reader.buffer << (head & 63);
        const uint16_t next = leafcode[afterhead >> shift];
        if (next == 0) break;
        const uint64_t afternext = afterhead << (next & 63);
        const int first = next >> 8;
        const int nbbit = (head & 63) + (next & 63);
        if (control == 0) {
            reader.advance(afternext, nbbit);
            destination[at++] = static_cast<uint8_t>(first);
            continue;
        }
        const uint16_t low = leafcode[afternext >> shift];
        const bool far = control < 0xC0;
        if (far & (low == 0)) break;
        const int distance = (far ? first * 256 + (low >> 8) : first) + 1;
        const int length = (control & 0x3F) + 1;
        if (length > n - at || distance > at) {
            sound = false;
            break;
        }
        reader.advance(far ? afternext << (low & 63) : afternext, far ? nbbit + (low & 63) : nbbit);
        uint8_t* const out = destination + at;
        if (distance >= 32 && length <= 32) {
            std::memcpy(out, out - distance, 16);
            std::memcpy(out + 16, out + 16 - distance, 16);
        } else if (length <= 16 && distance >= length) {
            uint8_t word[16];
            std::memcpy(word, out - distance, 16);
            std::memcpy(out, word, 16);
        } else {
            kq_crunch_copymatch(out, distance, length, destination + n);
        }
        at += length;
    }
    input.reader = reader;
    produced = at;
    return sound;
}

bool crunch_lzhuffmandecode(kq_tcrunchsymbolinput& input, uint8_t* out, int n)
{
    kq_tcrunchsymbolinput local = input;
    int produced = 0;
    bool decoded = true;
    while (decoded && produced < n) {
        decoded = crunch_lzfasttokens(local, out, n, produced) && (produced == n || kq_crunch_lzstep(local, out, n, produced));
    }
    input = local;
    return decoded;
}

template <class Decode>
int crunch_unpackwithcontext(void** source, int sourcesize, void** destination, int n, Decode decode)
{
    if (n < 1) return 0;
    kq_tcrunchcontext* context = kq_crunch_newcontext();
    int result = crunch_decodestream(context, source, sourcesize, destination, n, decode);
    kq_crunch_freecontext(context);
    return result;
}

} // namespace

// The merge list (256 nodes at most) is kept as arrays in list order, its counts side by side for
// the scans. The rule's second node is always the list's first or second, so the list only loses
// its front.
void kq_crunch_pack4_buildtree(kq_tcrunchnode** head, kq_tmemarray* pool)
{
    kq_tcrunchnode* nodes[KQ_CRUNCH_NBSYMBOL];
    int32_t counts[KQ_CRUNCH_NBSYMBOL];
    int end = 0;
    for (kq_tcrunchnode* x = *head; x != nullptr && end < KQ_CRUNCH_NBSYMBOL; x = x->next) {
        nodes[end] = x;
        counts[end++] = x->count;
    }
    for (int front = 0; end - front > 1; front++) {
        const int smallest = crunch_firstsmallest(counts, front, end);
        const int b = smallest == front ? front + 1 : front;
        int a = crunch_lastbelow(counts, front, end, counts[b]);
        if (a < front) a = smallest;
        auto* node = static_cast<kq_tcrunchnode*>(kq_memarray_clearalloc(pool));
        node->symbol = -1;
        // Hostile counts may overflow: wrap them, the tree stays whole all the same.
        node->count = static_cast<int32_t>(static_cast<uint32_t>(counts[a]) + static_cast<uint32_t>(counts[b]));
        node->left = nodes[a];
        node->right = nodes[b];
        nodes[a]->parent = node;
        nodes[b]->parent = node;
        nodes[a] = node;
        counts[a] = node->count;
        if (b != front) {
            nodes[b] = nodes[front];
            counts[b] = counts[front];
        }
    }
    *head = nodes[end - 1];
    (*head)->previous = nullptr;
    (*head)->next = nullptr;
}

kq_tcrunchcontext* kq_crunch_newcontext()
{
    auto* context = static_cast<kq_tcrunchcontext*>(kq_crunch_allocwork(sizeof(kq_tcrunchcontext), __LINE__));
    std::memset(context, 0, sizeof *context);
    context->pool = kq_memarray_new(sizeof(kq_tcrunchnode), KQ_CRUNCH_NBSYMBOL);
    return context;
}

void kq_crunch_freecontext(kq_tcrunchcontext* context)
{
    kq_memarray_free(context->pool);
    kq_crunch_freework(context, __LINE__);
}

void kq_crunch_pack4(const void* source, void* destination, int* size)
{
    const auto* in = static_cast<const uint8_t*>(source);
    int n = *size;
    kq_tcrunchcontext* context = kq_crunch_newcontext();
    crunch_linkleaves(context);
    for (int i = 0; i < n; i++) context->leaf[in[i]].count++;
    kq_tcrunchbitwriter writer = {static_cast<uint8_t*>(destination), 0, 0, 0};
    for (const kq_tcrunchnode& leaf : context->leaf) crunch_writecount(&writer, static_cast<uint32_t>(leaf.count));
    kq_tcrunchnode* root = context->leaf;
    kq_crunch_pack4_buildtree(&root, context->pool);
    crunch_makecodes(context);
    for (int i = 0; i < n; i++) crunch_putcode(&writer, &context->leaf[in[i]]);
    crunch_flushbits(&writer);
    kq_crunch_freecontext(context);
    *size = static_cast<int>(writer.written);
}

int kq_crunch_fastunpack4(kq_tcrunchcontext* context, void** source, int sourcesize, void** destination, int n)
{
    return crunch_decodestream(context, source, sourcesize, destination, n, crunch_huffmandecode);
}

int kq_crunch_fastunpack5(kq_tcrunchcontext* context, void** source, int sourcesize, void** destination, int n)
{
    return crunch_decodestream(context, source, sourcesize, destination, n, crunch_lzhuffmandecode);
}

int kq_crunch_unpack4(void** source, int sourcesize, void** destination, int n)
{
    return crunch_unpackwithcontext(source, sourcesize, destination, n, crunch_huffmandecode);
}

int kq_crunch_unpack5(void** source, int sourcesize, void** destination, int n)
{
    return crunch_unpackwithcontext(source, sourcesize, destination, n, crunch_lzhuffmandecode);
}
