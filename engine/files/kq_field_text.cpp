// Property trees as text (one key a line) and the normalisation of values by their controls.
#include <algorithm>
#include <cstring>

#include "engine/core/kq_str.h"
#include "engine/files/kq_field.h"
#include "engine/script/kq_zad_line.h"

namespace {

// Turns keys into text lines and back, and rewrites values into the form their control asks for.
// kq_field_controlkey fetches value and control, normalise picks the rule by the type in control
// field 0 and builds the result in a buffer of its own, and the value is then replaced in place.
// The import clears the tree and inserts a key for each line that has a name; the export writes
// name, value and control in the order the import expects. Splitting goes through kq_zad_getfield,
// whose -1 means there is no such field.
enum kq_tfieldcontrolkind { CONTROL_BOOL, CONTROL_INT, CONTROL_FLOAT, CONTROL_LIST, CONTROL_COLOR, CONTROL_ID, CONTROL_STRING };

struct kq_tfieldcontrol {
    const char* type;
    kq_tfieldcontrolkind kind;
    int components;  // 1 converts the whole value
    bool limits;     // control fields 2i + 1 and 2i + 2 bound component i
};

// Compared in this order, ignoring the case of A-Z.
constexpr kq_tfieldcontrol kq_field_controls[] = {
    {"bool", CONTROL_BOOL, 1, false},        {"int1", CONTROL_INT, 1, false},
    {"int2", CONTROL_INT, 2, false},         {"int3", CONTROL_INT, 3, false},
    {"int4", CONTROL_INT, 4, false},         {"int1limit", CONTROL_INT, 1, true},
    {"int2limit", CONTROL_INT, 2, true},     {"int3limit", CONTROL_INT, 3, true},
    {"int4limit", CONTROL_INT, 4, true},     {"float1", CONTROL_FLOAT, 1, false},
    {"float2", CONTROL_FLOAT, 2, false},     {"float3", CONTROL_FLOAT, 3, false},
    {"float4", CONTROL_FLOAT, 4, false},     {"float1limit", CONTROL_FLOAT, 1, true},
    {"float2limit", CONTROL_FLOAT, 2, true}, {"float3limit", CONTROL_FLOAT, 3, true},
    {"float4limit", CONTROL_FLOAT, 4, true}, {"list", CONTROL_LIST, 1, false},
    {"color", CONTROL_COLOR, 4, false},      {"id", CONTROL_ID, 1, false},
    {"string", CONTROL_STRING, 1, false},
};

using kq_tfieldtext = char[KQ_FIELD_TEXTSIZE];

// Field n of a text, or the empty text when it has none.
void getfield(kq_tfieldtext out, const char* text, int n)
{
    if (kq_zad_getfield(out, text, n) == -1) out[0] = '\0';
}

const kq_tfieldcontrol* findcontrol(const char* type)
{
    for (const kq_tfieldcontrol& control : kq_field_controls)
        if (kq_str_cmpcase(control.type, type) == 0) return &control;
    return nullptr;
}

// Component i of the value as text: the whole value when the control has a single component.
void componentof(kq_tfieldtext out, const char* value, const kq_tfieldcontrol& control, int i)
{
    if (control.components == 1)
        kq_str_copy(out, value);
    else
        getfield(out, value, i);
}

void appendnumber(kq_tfieldtext out, const char* value, const char* controltext, const kq_tfieldcontrol& control,
                  int i)
{
    kq_tfieldtext text, low, high;
    componentof(text, value, control, i);
    // Field 0 holds the type, so component 1 of int2limit has its bounds in fields 3 and 4. With
    // bounds 1, 10, 20, 30 the value 0,25 becomes 1,25.
    getfield(low, controltext, 2 * i + 1);
    getfield(high, controltext, 2 * i + 2);
    if (control.kind == CONTROL_INT) {
        int v = kq_str_dectoint(text);
        if (control.limits) {
            // The high bound is applied last and wins if the two cross.
            if (v < kq_str_dectoint(low)) v = kq_str_dectoint(low);
            if (v > kq_str_dectoint(high)) v = kq_str_dectoint(high);
        }
        kq_str_appenddec(out, v);
    } else {
        float v = kq_str_dectofloat(text);
        if (control.limits) {
            if (v < kq_str_dectofloat(low)) v = kq_str_dectofloat(low);
            if (v > kq_str_dectofloat(high)) v = kq_str_dectofloat(high);
        }
        kq_str_appendfloat(out, v);
    }
}

void listchoice(kq_tfieldtext out, const char* value, const char* controltext)
{
    kq_tfieldtext entry;
    for (int n = 1; kq_zad_getfield(entry, controltext, n) != -1; ++n) {
        if (kq_str_cmpcase(entry, value) == 0) {
            // The value is kept as given, even if its letter case differs from the entry's.
            kq_str_copy(out, value);
            return;
        }
    }
    getfield(out, controltext, 1);
}

// The canonical value of a key under its control, or false when the control leaves it untouched.
bool normalise(kq_tfieldtext out, const char* value, const char* controltext)
{
    kq_tfieldtext type;
    if (kq_zad_getfield(type, controltext, 0) == -1) return false;
    const kq_tfieldcontrol* control = findcontrol(type);
    // False tells the caller to leave the value alone; out then holds nothing to use.
    if (control == nullptr || control->kind == CONTROL_STRING) return false;
    // The number and colour cases append to out, so it has to be a valid empty text first.
    out[0] = '\0';
    switch (control->kind) {
    case CONTROL_BOOL:
        kq_str_copy(out, kq_str_cmp(value, "0") == 0 || kq_str_cmp(value, "1") == 0 ? value : "0");
        break;
    case CONTROL_INT:
    case CONTROL_FLOAT:
        for (int i = 0; i < control->components; ++i) {
            if (i > 0) kq_str_appendchar(out, ',');
            appendnumber(out, value, controltext, *control, i);
        }
        break;
    case CONTROL_LIST:
        listchoice(out, value, controltext);
        break;
    case CONTROL_COLOR:
        for (int i = 0; i < control->components; ++i) {
            kq_tfieldtext text;
            getfield(text, value, i);
            const int v = kq_str_dectoint(text);
            if (i > 0) kq_str_appendchar(out, ',');
            // Each part is held to the range of a byte: 300 becomes 255 and -1 becomes 0.
            kq_str_appenddec(out, std::clamp(v, 0, 255));
        }
        break;
    case CONTROL_ID:
        kq_str_inttohex(out, kq_str_dectoint(value));
        break;
    // Already returned above; listed so that the switch names every kind.
    case CONTROL_STRING:
        break;
    }
    return true;
}

}  // namespace

void kq_field_controlkey(kq_tfield* field, int index)
{
    // The value is overwritten through this pointer below, so it must refer to a buffer of
    // KQ_FIELD_VALUESIZE bytes.
    char* value = kq_field_getindexedkeyvalue(field, index);
    if (value == nullptr) return;
    kq_tfieldtext normalised;
    if (!normalise(normalised, value, kq_field_getindexedkeycontrol(field, index))) return;
    // Cuts a long result to the value's size: at most KQ_FIELD_VALUESIZE - 1 bytes are copied, so
    // the last byte of the cleared value stays zero.
    normalised[KQ_FIELD_VALUESIZE - 1] = '\0';
    std::memset(value, 0, KQ_FIELD_VALUESIZE);
    std::memcpy(value, normalised, std::strlen(normalised));
}

void kq_field_importfromtexteditor(kq_tfield* field, kq_twbtexteditor* document)
{
    if (field == nullptr || document == nullptr) return;
    // Comes after the null tests, so a missing document does not empty the tree.
    kq_field_deleteall(field);
    for (int i = 0; i < kq_winbox_texteditorgetnbline(document); ++i) {
        char* line = nullptr;
        kq_winbox_texteditorgetline(document, &line, nullptr, nullptr, i);
        kq_tfieldtext name, value, control;
        // A line without a first field gives no key, while a missing value or control becomes the
        // empty text.
        if (kq_zad_getfield(name, line, 0) == -1) continue;
        getfield(value, line, 1);
        getfield(control, line, 2);
        kq_field_insertkey(field, name, value, control);
    }
}

kq_twbtexteditor* kq_field_exporttotexteditor(kq_tfield* field)
{
    if (field == nullptr) return nullptr;
    kq_twbtexteditor* document = kq_winbox_texteditornew();
    for (int i = 0; i < kq_field_getnbkey(field); ++i) {
        // A key speed with value 3 and control int1 gives speed("3","int1"), which the import
        // takes apart as fields 0, 1 and 2. Ids, colours and sub-trees are not part of the text.
        kq_tfieldtext line;
        kq_str_copy(line, kq_field_getindexedkeyname(field, i));
        // The quotes hold a value such as 3,4 together as one field; its comma would otherwise
        // split it on import.
        kq_str_append(line, "(\"");
        kq_str_append(line, kq_field_getindexedkeyvalue(field, i));
        kq_str_append(line, "\",\"");
        kq_str_append(line, kq_field_getindexedkeycontrol(field, i));
        kq_str_append(line, "\")");
        kq_winbox_texteditorinsertline(document, line, -1, -1, -1);
    }
    return document;
}
