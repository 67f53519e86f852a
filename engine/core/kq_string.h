// The engine's text object: an inline 8-bit or UTF-16 text (511 characters at most) and a type
// word. Mixed operations convert the other operand to this string's type first; this string's
// type never changes except through converttounicode. Equality ignores case.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int KQ_STRING_TYPE8 = 0;
constexpr int KQ_STRING_TYPEUNICODE = 1;

class kq_string {
public:
    union {
        char buffer[1024];
        uint16_t unicode[512];
    };
    int type;

    // Strings made with new live on the engine heap, tagged with the class's header.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    kq_string();
    kq_string(const char* text);
    kq_string(const kq_string& other);
    explicit kq_string(const kq_string* other);

    void copy(const kq_string* other);
    void copy(const kq_string& other) { copy(&other); }
    void copy(const char* text);

    void append(const kq_string* other);
    void append(const kq_string& other) { append(&other); }
    void append(const char* text);
    void append(const uint16_t* text);
    void append(char c) { appendchar(static_cast<signed char>(c)); }
    void append(int value) { appenddec(value); }
    void appendchar(int c);
    void appenddec(int value);

    int cmp(const kq_string* other) const;
    int cmpcase(const kq_string* other) const;
    int find(const kq_string* other) const;

    int isunicode() const { return type == KQ_STRING_TYPEUNICODE ? 1 : 0; }
    void converttounicode();
    char* getstrbuffer() { return buffer; }
    uint16_t* getunicodebuffer() { return unicode; }

    bool operator==(const kq_string& other) const { return cmpcase(&other) == 0; }
    bool operator==(const char* text) const;
    bool operator==(int value) const;
    bool operator!=(const kq_string& other) const { return !(*this == other); }
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator!=(int value) const { return !(*this == value); }

    kq_string& operator=(const kq_string& other);
    kq_string& operator=(const char* text);
    kq_string& operator=(int value);
    kq_string& operator+=(const kq_string& other);
    kq_string& operator+=(const char* text);

private:
    bool isknowntype() const { return type == KQ_STRING_TYPE8 || type == KQ_STRING_TYPEUNICODE; }
    // The other string itself when its type is this string's, else its text converted into temp.
    const kq_string& astype(const kq_string& other, kq_string& temp) const;
    // Runs the 8-bit or the UTF-16 operation of this string's type with the other's text in this
    // type; unknown when this string's type is neither.
    template <class Narrow, class Wide>
    int bytype(const kq_string* other, int unknown, Narrow narrow, Wide wide) const;
};
