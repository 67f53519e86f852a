// Value normalisation: every value set through the tree's operations is rewritten into the
// canonical form of its control type.
#include <algorithm>
#include <cstring>

#include "engine/core/kq_str.h"
#include "engine/files/kq_field.h"
#include "engine/script/kq_zad_line.h"

namespace {

// Rewrites a key's value into the form its control prescribes. The control text holds the type
// name in field 0 and, for some types, limits or list entries after it. kq_field_controlkey looks
// the type up in kq_fieldcontrols, lets the code for its rule build the new text in a separate
// buffer, and only then overwrites the value. An index out of range, an empty control, an unknown
// type and the string type leave the value as it is.
constexpr int KQ_FIELD_TEXTSIZE = 512;

enum class kq_tfieldrule { none, boolean, integer, floating, list, color, id };

// For the number rules, components sets how many comma-separated parts are written, and limited
// says whether the control text holds a low and a high bound for each part.
struct kq_tfieldcontrol {
    const char* type;
    kq_tfieldrule rule;
    int components; // 0: the whole value
    bool limited;
};

// In the order the types are compared.
const kq_tfieldcontrol kq_fieldcontrols[] = {
    {"bool", kq_tfieldrule::boolean, 0, false},      {"int1", kq_tfieldrule::integer, 0, false},
    {"int2", kq_tfieldrule::integer, 2, false},      {"int3", kq_tfieldrule::integer, 3, false},
    {"int4", kq_tfieldrule::integer, 4, false},      {"int1limit", kq_tfieldrule::integer, 0, true},
    {"int2limit", kq_tfieldrule::integer, 2, true},  {"int3limit", kq_tfieldrule::integer, 3, true},
    {"int4limit", kq_tfieldrule::integer, 4, true},  {"float1", kq_tfieldrule::floating, 0, false},
    {"float2", kq_tfieldrule::floating, 2, false},   {"float3", kq_tfieldrule::floating, 3, false},
    {"float4", kq_tfieldrule::floating, 4, false},   {"float1limit", kq_tfieldrule::floating, 0, true},
    {"float2limit", kq_tfieldrule::floating, 2, true}, {"float3limit", kq_tfieldrule::floating, 3, true},
    {"float4limit", kq_tfieldrule::floating, 4, true}, {"list", kq_tfieldrule::list, 0, false},
    {"color", kq_tfieldrule::color, 4, false},       {"id", kq_tfieldrule::id, 0, false},
    {"string", kq_tfieldrule::none, 0, false},
};

// Field n of a text, the empty text when it has none.
void control_field(char* out, const char* text, int n)
{
    if (kq_zad_getfield(out, text, n) == -1) out[0] = 0;
}

// Component i of the value (the whole value for a one-component type).
void control_component(char* out, const char* value, const kq_tfieldcontrol& control, int i)
{
    if (control.components == 0) kq_str_copy(out, value);
    else control_field(out, value, i);
}

// The result must start as an empty string, since even the first call appends to it.
void control_append(char* result, const char* text, int i)
{
    if (i > 0) kq_str_append(result, ",");
    kq_str_append(result, text);
}

void control_numbers(char* result, const char* value, const char* controltext, const kq_tfieldcontrol& control)
{
    // A components of 0 still means one number, so the loop runs at least once.
    int count = std::max(control.components, 1);
    for (int i = 0; i < count; i++) {
        char text[KQ_FIELD_TEXTSIZE];
        char low[KQ_FIELD_TEXTSIZE];
        char high[KQ_FIELD_TEXTSIZE];
        control_component(text, value, control, i);
        // Field 0 is the type, so the bounds of component i sit in fields 2i + 1 and 2i + 2. With
        // int2limit, bounds 0, 10, 2, 5 and the value 12,1, the first part becomes 10 and the
        // second 2, giving 10,2.
        control_field(low, controltext, 2 * i + 1);
        control_field(high, controltext, 2 * i + 2);
        char number[KQ_FIELD_TEXTSIZE];
        if (control.rule == kq_tfieldrule::integer) {
            int v = kq_str_dectoint(text);
            if (control.limited) {
                // Low is applied before high, so high wins when the two cross: bounds 8 and 5 turn
                // any value into 5.
                v = std::max(v, kq_str_dectoint(low));
                v = std::min(v, kq_str_dectoint(high));
            }
            kq_str_inttodec(number, v);
        } else {
            float v = kq_str_dectofloat(text);
            if (control.limited) {
                if (v < kq_str_dectofloat(low)) v = kq_str_dectofloat(low);
                if (v > kq_str_dectofloat(high)) v = kq_str_dectofloat(high);
            }
            kq_str_floattodec(number, v);
        }
        control_append(result, number, i);
    }
}

void control_list(char* result, const char* value, const char* controltext)
{
    char entry[KQ_FIELD_TEXTSIZE];
    for (int n = 1; kq_zad_getfield(entry, controltext, n) != -1; n++) {
        if (kq_str_cmpcase(entry, value) == 0) {
            // The value keeps its own letter case, not the entry's. With entries low and high,
            // HIGH stays HIGH and mid becomes low.
            kq_str_copy(result, value);
            return;
        }
    }
    // A list without entries gives the empty text.
    control_field(result, controltext, 1);
}

void control_color(char* result, const char* value)
{
    for (int i = 0; i < 4; i++) {
        char text[KQ_FIELD_TEXTSIZE];
        control_field(text, value, i);
        char number[KQ_FIELD_TEXTSIZE];
        // Four parts come out whatever the input has: 300,-5,20,255 becomes 255,0,20,255.
        kq_str_inttodec(number, std::clamp(kq_str_dectoint(text), 0, 255));
        control_append(result, number, i);
    }
}

const kq_tfieldcontrol* control_find(const char* type)
{
    for (const kq_tfieldcontrol& control : kq_fieldcontrols) {
        if (kq_str_cmpcase(control.type, type) == 0) return &control;
    }
    return nullptr;
}

} // namespace

void kq_field_controlkey(kq_tfield* field, int index)
{
    if (field == nullptr || index < 0 || index >= field->nbkey) return;
    kq_tfieldkey& key = field->keys[index];
    if (key.control[0] == 0) return;
    char type[KQ_FIELD_TEXTSIZE];
    control_field(type, key.control, 0);
    const kq_tfieldcontrol* control = control_find(type);
    if (control == nullptr || control->rule == kq_tfieldrule::none) return;
    // Starts empty because control_append adds to it, and is separate from key.value because the
    // rules read that while they build the result.
    char result[KQ_FIELD_TEXTSIZE] = {};
    switch (control->rule) {
    // Only the exact texts 0 and 1 are kept, so true becomes 0.
    case kq_tfieldrule::boolean: kq_str_copy(result, std::strcmp(key.value, "0") == 0 || std::strcmp(key.value, "1") == 0 ? key.value : "0"); break;
    case kq_tfieldrule::integer:
    case kq_tfieldrule::floating: control_numbers(result, key.value, key.control, *control); break;
    case kq_tfieldrule::list: control_list(result, key.value, key.control); break;
    case kq_tfieldrule::color: control_color(result, key.value); break;
    case kq_tfieldrule::id: kq_str_inttohex(result, kq_str_dectoint(key.value)); break;
    case kq_tfieldrule::none: break;
    }
    // Clearing first leaves zeros after the new text, and the length limit keeps the last byte as
    // terminator; a longer result is cut.
    std::memset(key.value, 0, sizeof key.value);
    std::memcpy(key.value, result, strnlen(result, sizeof key.value - 1));
}
