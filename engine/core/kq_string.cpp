// String class.
#include "engine/core/kq_string.h"

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_unicode.h"

void* kq_string::operator new(size_t size)
{
    // Blocks come from the engine heap, so they have to go back through the matching operator
    // delete below and not through the global one.
    return kq_mem_clearallocdebug(static_cast<uint32_t>(size), "kq_string_hpp", 65);
}

void kq_string::operator delete(void* block) { kq_mem_deallocdebug(block, "kq_string_hpp", 65); }

kq_string::kq_string() : type(KQ_STRING_TYPE8) { buffer[0] = 0; }

// The type is set before the body runs because copy chooses its branch by it.
kq_string::kq_string(const char* text) : type(KQ_STRING_TYPE8) { copy(text); }

kq_string::kq_string(const kq_string& other) : kq_string(&other) {}

kq_string::kq_string(const kq_string* other)
    : type(other->type == KQ_STRING_TYPEUNICODE ? KQ_STRING_TYPEUNICODE : KQ_STRING_TYPE8)
{
    // One zero unit clears the first two bytes of the union, which makes the text empty in both
    // its 8-bit and its UTF-16 view.
    unicode[0] = 0;
    copy(other);
}

const kq_string& kq_string::astype(const kq_string& other, kq_string& temp) const
{
    // With equal types nothing is copied and temp stays untouched. The result refers to one of the
    // two arguments, so it must not be kept longer than either.
    if (other.type == type) return other;
    if (type == KQ_STRING_TYPEUNICODE) {
        // Switching the still empty temp first makes its type word agree with the text written
        // into it next.
        temp.converttounicode();
        kq_str::convertunicode(temp.unicode, other.buffer);
    } else {
        kq_unicode::convertstr(temp.buffer, other.unicode);
    }
    return temp;
}

template <class Narrow, class Wide>
int kq_string::bytype(const kq_string* other, int unknown, Narrow narrow, Wide wide) const
{
    if (!isknowntype()) return unknown;
    // The converted text lives only in this frame, so the operations may read the pointer they
    // receive but must not store it.
    kq_string temp;
    const kq_string& source = astype(*other, temp);
    return type == KQ_STRING_TYPE8 ? narrow(source.buffer) : wide(source.unicode);
}

void kq_string::copy(const kq_string* other)
{
    // The operations return a 0 that nobody reads, because bytype expects an int from both.
    bytype(
        other, 0, [this](const char* o) {
            kq_str::copy(buffer, o);
            return 0;
        },
        [this](const uint16_t* o) {
            kq_unicode::copy(unicode, o);
            return 0;
        });
}

void kq_string::copy(const char* text)
{
    if (type == KQ_STRING_TYPE8) kq_str::copy(buffer, text);
    else if (type == KQ_STRING_TYPEUNICODE) {
        // A null text empties a UTF-16 string.
        if (text) kq_str::convertunicode(unicode, text);
        else kq_unicode::clear(unicode);
    }
}

void kq_string::append(const kq_string* other)
{
    bytype(
        other, 0, [this](const char* o) {
            kq_str::append(buffer, o);
            return 0;
        },
        [this](const uint16_t* o) {
            kq_unicode::append(unicode, o);
            return 0;
        });
}

void kq_string::append(const char* text)
{
    // Building a temporary string first copies the text, so it may even point into this string's
    // own buffer. The append below then converts it if this string is UTF-16.
    kq_string source(text);
    append(&source);
}

void kq_string::append(const uint16_t* text)
{
    kq_string source;
    // The temporary has to be UTF-16 before the units are copied in; an 8-bit destination gets
    // them narrowed by the append.
    source.converttounicode();
    kq_unicode::copy(source.unicode, text);
    append(&source);
}

void kq_string::appendchar(int c)
{
    if (type == KQ_STRING_TYPE8) kq_str::appendchar(buffer, c);
    else if (type == KQ_STRING_TYPEUNICODE) kq_unicode::appendchar(unicode, c);
}

void kq_string::appenddec(int value)
{
    if (type == KQ_STRING_TYPE8) kq_str::appenddec(buffer, value);
    else if (type == KQ_STRING_TYPEUNICODE) kq_unicode::appenddec(unicode, value);
}

int kq_string::cmp(const kq_string* other) const
{
    return bytype(
        other, 0, [this](const char* o) { return kq_str::cmp(buffer, o); },
        [this](const uint16_t* o) { return kq_unicode::cmp(unicode, o); });
}

int kq_string::cmpcase(const kq_string* other) const
{
    return bytype(
        other, 0, [this](const char* o) { return kq_str::cmpcase(buffer, o); },
        [this](const uint16_t* o) { return kq_unicode::cmpcase(unicode, o); });
}

int kq_string::find(const kq_string* other) const
{
    return bytype(
        other, -1, [this](const char* o) { return kq_str::find(buffer, o); },
        [this](const uint16_t* o) { return kq_unicode::find(unicode, o); });
}

void kq_string::converttounicode()
{
    // A second call does nothing, so callers need not check the type first.
    if (type != KQ_STRING_TYPE8) return;
    // The two views share their storage: widening in place would overwrite the second character
    // with the first unit before it was read. The text is therefore widened aside and copied back.
    uint16_t widened[KQ_UNICODE_BUFFERSIZE];
    kq_str::convertunicode(widened, buffer);
    kq_unicode::copy(unicode, widened);
    type = KQ_STRING_TYPEUNICODE;
}

bool kq_string::operator==(const char* text) const
{
    kq_string other(text);
    return cmpcase(&other) == 0;
}

bool kq_string::operator==(int value) const
{
    // Compares texts, not numbers: the value is written in decimal first, so "7" equals 7 but
    // "007" does not.
    kq_string other;
    other = value;
    return cmpcase(&other) == 0;
}

kq_string& kq_string::operator=(const kq_string& other)
{
    // The left side keeps its own type, so assigning a UTF-16 string to an 8-bit one narrows the
    // text. Self-assignment is skipped.
    if (this != &other) copy(&other);
    return *this;
}

kq_string& kq_string::operator=(const char* text)
{
    copy(text);
    return *this;
}

kq_string& kq_string::operator=(int value)
{
    char text[KQ_STR_BUFFERSIZE];
    kq_str::inttodec(text, value);
    copy(text);
    return *this;
}

kq_string& kq_string::operator+=(const kq_string& other)
{
    append(&other);
    return *this;
}

kq_string& kq_string::operator+=(const char* text)
{
    append(text);
    return *this;
}
