// Typed values of the script bindings that have no library function (int8, float, float64,
// pointer, 512-byte text field) and the buffer guards of their transfers, shared by the file and
// chunk bindings.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_file.h"

constexpr int KQ_FILE_STRINGSIZE = 512;

inline int kq_filetyped_readint8(int handle, int* value)
{
    int8_t byte = 0;
    int got = kq_file_read(handle, &byte, 1);
    *value = byte;
    return got;
}

inline int kq_filetyped_readfloat(int handle, float* value)
{
    *value = 0.0f;
    int got = kq_file_read(handle, value, 4);
    kq_sys_invertdata(value, 4);
    return got;
}

inline int kq_filetyped_writefloat(int handle, float value)
{
    kq_sys_invertdata(&value, 4);
    return kq_file_write(handle, &value, 4);
}

inline int kq_filetyped_readfloat64(int handle, float* value)
{
    double wide = 0.0;
    int got = kq_file_read(handle, &wide, 8);
    kq_sys_invertdata(&wide, 8);
    *value = static_cast<float>(wide);
    return got;
}

inline int kq_filetyped_writefloat64(int handle, float value)
{
    double wide = value;
    kq_sys_invertdata(&wide, 8);
    return kq_file_write(handle, &wide, 8);
}

inline int kq_filetyped_readvoid(int handle, kq_ptrint* value)
{
    int32_t word = 0;
    int got = kq_file_readint32(handle, &word);
    *value = word;
    return got;
}

inline int kq_filetyped_writevoid(int handle, kq_ptrint value)
{
    return kq_file_writeint32(handle, static_cast<int32_t>(value));
}

// The file write under the transfer signature of the script's buffer calls.
inline int kq_filetyped_write(int handle, void* buffer, int n)
{
    return kq_file_write(handle, buffer, n);
}

// A text read into the script's buffer, a text buffer of 512 bytes: a null buffer reads nothing and
// gives 0.
template <int (*F)(int, char*, int)>
int kq_filetyped_readtext(int handle, char* buffer)
{
    return buffer != nullptr ? F(handle, buffer, KQ_FILE_STRINGSIZE) : 0;
}

// Packed data to and from the script's buffer: nothing without a buffer; a read always gives 0.
template <int (*F)(int, int, int, void*, int)>
int kq_filetyped_readdata(int handle, int packedsize, int size, void* buffer, int method)
{
    if (buffer != nullptr) F(handle, packedsize, size, buffer, method);
    return 0;
}

template <int (*F)(int, int, const void*, int)>
int kq_filetyped_writedata(int handle, int size, const void* buffer, int method)
{
    return buffer != nullptr ? F(handle, size, buffer, method) : 0;
}

inline int kq_filetyped_readstring(int handle, char* text)
{
    if (text == nullptr) return 0;
    int got = kq_file_read(handle, text, KQ_FILE_STRINGSIZE);
    text[KQ_FILE_STRINGSIZE - 1] = 0;
    return got;
}

// The text, its NUL and zeros up to the 512 bytes of the field.
inline int kq_filetyped_writestring(int handle, const char* text)
{
    char field[KQ_FILE_STRINGSIZE] = {};
    std::memcpy(field, text, strnlen(text, KQ_FILE_STRINGSIZE - 1));
    return kq_file_write(handle, field, KQ_FILE_STRINGSIZE);
}

