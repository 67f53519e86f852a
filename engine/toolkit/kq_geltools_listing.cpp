// Script tools: any file as a C byte array or as script data.
#include <cstdio>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_file.h"
#include "engine/toolkit/kq_geltools_internal.h"

namespace {

// How a listing writes its bytes: the opening lines, each byte's text (by its index in a line of
// perline bytes, and whether it is the file's last) and the closing lines.
struct geltools_listingform {
    const char* step;
    int perline;
    const char* opening; // printf form taking the name
    const char* closing;
    int (*writebyte)(char* out, size_t size, int column, int perline, bool last, uint8_t byte);
};

int geltools_cbyte(char* out, size_t size, int column, int perline, bool last, uint8_t byte)
{
    const char* end = last ? "\n" : column == perline - 1 ? ",\n" : ",";
    return std::snprintf(out, size, "%s0x%02x%s", column == 0 ? "  " : "", byte, end);
}

int geltools_gelbyte(char* out, size_t size, int column, int perline, bool last, uint8_t byte)
{
    const char* end = last || column == perline - 1 ? "\n" : "";
    return std::snprintf(out, size, "%s0x%02x%s", column == 0 ? "databyte " : ",", byte, end);
}

constexpr geltools_listingform geltools_cform = {"kq_geltools_convertbintoc", 64, "kq_uint8 %s[]=\n{\n", "};\n", geltools_cbyte};
constexpr geltools_listingform geltools_gelform = {"kq_geltools_convertbintogel", 32, "labeldatabyte %s\n", "", geltools_gelbyte};

// Bytes of the listing gathered in a heap buffer and written in large pieces.
constexpr int GELTOOLS_LISTINGBUFFER = 64 * 1024;

bool geltools_writelisting(int handle, const geltools_listingform& form, const char* name, const uint8_t* bytes, int size)
{
    auto* buffer = static_cast<char*>(kq_mem_allocdebug(GELTOOLS_LISTINGBUFFER, __FILE__, __LINE__));
    bool written = true;
    int used = std::snprintf(buffer, GELTOOLS_LISTINGBUFFER, form.opening, name);
    constexpr int longest = 32; // the longest text of one byte
    for (int n = 0; n < size && written; ++n) {
        used += form.writebyte(buffer + used, longest, n % form.perline, form.perline, n == size - 1, bytes[n]);
        if (used > GELTOOLS_LISTINGBUFFER - longest) {
            written = kq_file_write(handle, buffer, used) == used;
            used = 0;
        }
    }
    used += std::snprintf(buffer + used, longest, "%s", form.closing);
    written = written && kq_file_write(handle, buffer, used) == used;
    kq_mem_deallocdebug(buffer, __FILE__, __LINE__);
    return written;
}

void geltools_convert(const geltools_listingform& form, const char* source, const char* destination, const char* name)
{
    kq_geltools_printformat("Converting:\"%s\" to \"%s\" named \"%s\"...", source, destination, name);
    int size = 0;
    uint8_t* bytes = kq_geltools_readfile(source, &size);
    int handle = -1;
    kq_file_saveopen(destination, &handle);
    const bool written = handle >= 0 && geltools_writelisting(handle, form, name, bytes, size);
    if (handle < 0 || kq_file_saveclose(handle, destination, written) != 0) kq_geltools_reportunsaved(form.step, destination);
    kq_mem_deallocdebug(bytes, __FILE__, __LINE__);
}

} // namespace

void kq_geltools_convertbintoc(const char* source, const char* destination, const char* name)
{
    geltools_convert(geltools_cform, source, destination, name);
}

void kq_geltools_convertbintogel(const char* source, const char* destination, const char* name)
{
    geltools_convert(geltools_gelform, source, destination, name);
}
