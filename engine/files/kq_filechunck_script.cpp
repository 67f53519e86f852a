// Script bindings of the chunk layer: reads only while the handle has a chunk open for reading,
// writes only while it has one open for writing and counted into its open chunks.
#include "engine/files/kq_filechunck.h"

#include <algorithm>
#include <cstring>

#include "engine/files/kq_file.h"
#include "engine/files/kq_file_typed.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_filechunck";

// Both directions of the bindings go through this test, so a script call on a handle with no
// fitting chunk does nothing and gives 0.
bool chunck_isopen(int handle, int flags)
{
    return kq_filechunck_getinnermost(handle, flags) != nullptr;
}

// Declared without a body: the specialization below takes the value type T from the signature of
// F, and a function of any other shape fails to compile instead of being bound wrongly.
template <auto F>
struct kq_chunckread;
template <typename T, int (*F)(int, T*)>
struct kq_chunckread<F> {
    // With no chunk open, the value is left as it was, unlike kq_filechunck_readint, which zeroes
    // it first.
    static int call(int handle, T* value) { return chunck_isopen(handle, KQ_FILECHUNCK_READ) ? F(handle, value) : 0; }
};

// Wraps the file layer's writers, which know nothing of chunks, and adds the counting they lack.
template <auto F>
struct kq_chunckwrite;
template <typename T, int (*F)(int, T)>
struct kq_chunckwrite<F> {
    static int call(int handle, T value)
    {
        if (!chunck_isopen(handle, KQ_FILECHUNCK_WRITE)) return 0;
        int written = F(handle, value);
        // F must not count by itself: wrapping a writer of the chunk layer here would add its
        // bytes twice and store sizes that are too large. That is why
        // kq_filechunck_writepackedstring is bound directly.
        kq_filechunck_update(handle, written);
        return written;
    }
};

// Buffer transfers return the count asked for, as the library's chunk read and write do; a read
// zeroes what the chunk could not fill, like the library's.
template <int (*F)(int, void*, int), int Flag>
int chunck_transfer(int handle, void* buffer, int n)
{
    // A null buffer or a missing chunk gives 0, which is how a script can tell a refused transfer
    // from a short one, since a short one still returns n.
    if (buffer == nullptr || !chunck_isopen(handle, Flag)) return 0;
    int done = F(handle, buffer, n);
    // The chunk grows by the bytes really written, although the script gets n back.
    if (Flag == KQ_FILECHUNCK_WRITE) kq_filechunck_update(handle, done);
    // A read of 100 that yields 60 zeroes bytes 60 to 99 and returns 100; a negative result counts
    // as 0, so the whole buffer is zeroed. The test on n keeps a negative count away from the
    // conversion to size_t.
    if (Flag == KQ_FILECHUNCK_READ && n > 0 && done < n) {
        int filled = std::max(done, 0);
        std::memset(static_cast<uint8_t*>(buffer) + filled, 0, static_cast<size_t>(n - filled));
    }
    return n;
}

// Gives 0 without a chunk open for reading, the same value as for a chunk at the very start of a
// file.
int chunck_getcurrentstart(int handle)
{
    kq_tfilechunck* entry = kq_filechunck_getinnermost(handle, KQ_FILECHUNCK_READ);
    return entry != nullptr ? entry->start : 0;
}

// The end is the clamped one set by openread, so it can be lower than start plus the size stored
// in the header.
int chunck_getcurrentend(int handle)
{
    kq_tfilechunck* entry = kq_filechunck_getinnermost(handle, KQ_FILECHUNCK_READ);
    return entry != nullptr ? entry->end : 0;
}

// Measures the outermost chunk, not the current one as the two calls above do. While writing, this
// is the count so far, children and header included; while reading, it is the clamped length with
// the header.
int chunck_getsize(int handle)
{
    kq_tfilechunck* entry = kq_filechunck_getoutermost(handle);
    if (entry == nullptr) return 0;
    return (entry->flags & KQ_FILECHUNCK_WRITE) ? entry->written : entry->end - entry->start;
}

// The names on the left are what scripts call, and several lead to one function. Entries with
// template arguments stand in extra parentheses because the preprocessor would otherwise split
// them at the comma. Functions of the chunk layer itself are bound without the wrappers, as they
// test for an open chunk and count on their own.
const kq_tzadbinding kq_filechunck_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_filechunck_ginstall),
    KQ_ZAD_BIND(kq_filechunck_openread),
    KQ_ZAD_BIND(kq_filechunck_openwrite),
    KQ_ZAD_BIND(kq_filechunck_seek),
    KQ_ZAD_BINDAS("kq_filechunck_read", (chunck_transfer<kq_file_read, KQ_FILECHUNCK_READ>)),
    KQ_ZAD_BINDAS("kq_filechunck_readcpu", (chunck_transfer<kq_file_readcpu, KQ_FILECHUNCK_READ>)),
    KQ_ZAD_BINDAS("kq_filechunck_readdata", kq_filetyped_readdata<kq_filechunck_readdata>),
    KQ_ZAD_BINDAS("kq_filechunck_write", (chunck_transfer<kq_filetyped_write, KQ_FILECHUNCK_WRITE>)),
    KQ_ZAD_BINDAS("kq_filechunck_writecpu", (chunck_transfer<kq_file_writecpu, KQ_FILECHUNCK_WRITE>)),
    KQ_ZAD_BINDAS("kq_filechunck_writedata", kq_filetyped_writedata<kq_filechunck_writedata>),
    KQ_ZAD_BINDAS("kq_filechunck_readint8", kq_chunckread<kq_filetyped_readint8>::call),
    KQ_ZAD_BINDAS("kq_filechunck_writeint8", kq_chunckwrite<kq_file_writeint8>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readuint8", kq_chunckread<kq_file_readuint8>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readint16", kq_chunckread<kq_file_readint16>::call),
    KQ_ZAD_BINDAS("kq_filechunck_writeint16", kq_chunckwrite<kq_file_writeint16>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readuint16", kq_chunckread<kq_file_readuint16>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readint32", kq_chunckread<kq_file_readint32>::call),
    KQ_ZAD_BINDAS("kq_filechunck_writeint32", kq_chunckwrite<kq_file_writeint32>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readuint32", kq_chunckread<kq_file_readuint32>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readint64", kq_chunckread<kq_file_readint32>::call),
    KQ_ZAD_BINDAS("kq_filechunck_writeint64", kq_chunckwrite<kq_file_writeint32>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readuint64", kq_chunckread<kq_file_readuint32>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readfloat32", kq_chunckread<kq_filetyped_readfloat>::call),
    KQ_ZAD_BINDAS("kq_filechunck_writefloat32", kq_chunckwrite<kq_filetyped_writefloat>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readfloat64", kq_chunckread<kq_filetyped_readfloat64>::call),
    KQ_ZAD_BINDAS("kq_filechunck_writefloat64", kq_chunckwrite<kq_filetyped_writefloat64>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readint", kq_chunckread<kq_file_readint>::call),
    KQ_ZAD_BINDAS("kq_filechunck_writeint", kq_chunckwrite<kq_file_writeint>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readfloat", kq_chunckread<kq_filetyped_readfloat>::call),
    KQ_ZAD_BINDAS("kq_filechunck_writefloat", kq_chunckwrite<kq_filetyped_writefloat>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readlong", kq_chunckread<kq_file_readint32>::call),
    KQ_ZAD_BINDAS("kq_filechunck_writelong", kq_chunckwrite<kq_file_writeint32>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readvoid", kq_chunckread<kq_filetyped_readvoid>::call),
    KQ_ZAD_BINDAS("kq_filechunck_writevoid", kq_chunckwrite<kq_filetyped_writevoid>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readstring", kq_filetyped_readtext<kq_filechunck_readstring>),
    KQ_ZAD_BINDAS("kq_filechunck_writestring", kq_chunckwrite<kq_filetyped_writestring>::call),
    KQ_ZAD_BINDAS("kq_filechunck_readpackedstring", kq_filetyped_readtext<kq_filechunck_readpackedstring>),
    KQ_ZAD_BIND(kq_filechunck_writepackedstring),
    KQ_ZAD_BIND(kq_filechunck_update),
    KQ_ZAD_BIND(kq_filechunck_close),
    KQ_ZAD_BINDAS("kq_filechunck_getcurrentstart", chunck_getcurrentstart),
    KQ_ZAD_BINDAS("kq_filechunck_getcurrentend", chunck_getcurrentend),
    KQ_ZAD_BINDAS("kq_filechunck_getsize", chunck_getsize),
};

} // namespace

// Stands in the table itself as well, as the entry bound by object.
int kq_filechunck_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_filechunck_bindings);
    return 0;
}
