// Property trees in memory: lifetime, keys by index and by name.
#include "engine/files/kq_field.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/script/kq_zad_line.h"

namespace {

constexpr int32_t KEYSIZE = sizeof(kq_tfieldkey);

kq_tfieldkey* keys(kq_tfield* field) { return static_cast<kq_tfieldkey*>(field->key); }

kq_tfieldkey* keyat(kq_tfield* field, int index)
{
    if (field == nullptr || index < 0 || index >= field->nbkey) return nullptr;
    return &keys(field)[index];
}

// Texts pass through a 512-byte scratch copy cut to the field's room; the rest of the field is
// zeroed so that saved trees are the same byte for byte.
template <size_t N> void setkeytext(char (&destination)[N], const char* text)
{
    char scratch[KQ_FIELD_TEXTSIZE];
    kq_str_copy(scratch, text);
    scratch[N - 1] = '\0';
    std::memset(destination, 0, N);
    std::memcpy(destination, scratch, std::strlen(scratch));
}

void freesubtrees(kq_tfield* field)
{
    for (int32_t i = 0; i < field->nbkey; ++i) {
        kq_field_free(keys(field)[i].field);
        keys(field)[i].field = nullptr;
    }
}

// The value text of the component: the whole value for -1, or when the value has no such field.
const char* componenttext(const char* value, int component, char (&scratch)[KQ_FIELD_TEXTSIZE])
{
    if (component == -1 || kq_zad_getfield(scratch, value, component) == -1) return value;
    return scratch;
}

void swapkeys(kq_tfield* field, int a, int b) { std::swap(keys(field)[a], keys(field)[b]); }

}  // namespace

kq_tfield* kq_field_new()
{
    return static_cast<kq_tfield*>(kq_mem_clearallocdebug(sizeof(kq_tfield), __FILE__, __LINE__));
}

void kq_field_free(kq_tfield* field)
{
    if (field == nullptr) return;
    freesubtrees(field);
    kq_array_freedebug(&field->nbkey, &field->key, __FILE__, __LINE__);
    kq_winbox_texteditorfree(field->texteditor);
    kq_grapheditor_free(field->grapheditor);
    if (field->parentclass != nullptr && field->parentdeleter != nullptr) field->parentdeleter(field->parentclass);
    kq_mem_deallocdebug(field, __FILE__, __LINE__);
}

void kq_field_deleteall(kq_tfield* field)
{
    if (field == nullptr) return;
    freesubtrees(field);
    kq_array_freedebug(&field->nbkey, &field->key, __FILE__, __LINE__);
    field->texteditor = kq_winbox_texteditorfree(field->texteditor);
    kq_grapheditor_free(field->grapheditor);
    field->grapheditor = nullptr;
}

kq_tfield* kq_field_copy(kq_tfield* field)
{
    if (field == nullptr) return nullptr;
    kq_tfield* copy = kq_field_new();
    kq_array_copydebug(&copy->nbkey, &copy->key, KEYSIZE, field->nbkey, field->key, __FILE__, __LINE__);
    for (int32_t i = 0; i < copy->nbkey; ++i) keys(copy)[i].field = kq_field_copy(keys(field)[i].field);
    copy->texteditor = kq_winbox_texteditorcopy(field->texteditor);
    copy->grapheditor = kq_grapheditor_copy(field->grapheditor);
    return copy;
}

void* kq_field_getparentclass(kq_tfield* field) { return field->parentclass; }

void kq_field_setparentclass(kq_tfield* field, void* parent, kq_tparenthook deleter)
{
    field->parentclass = parent;
    field->parentdeleter = deleter;
}

char* kq_field_getname(kq_tfield* field) { return field != nullptr ? field->name : nullptr; }

void kq_field_setname(kq_tfield* field, const char* name)
{
    if (field != nullptr) kq_str_copy(field->name, name);
}

kq_twbtexteditor* kq_field_gettexteditor(kq_tfield* field) { return field != nullptr ? field->texteditor : nullptr; }

void kq_field_settexteditor(kq_tfield* field, kq_twbtexteditor* document)
{
    if (field != nullptr) field->texteditor = document;
}

kq_tgrapheditor* kq_field_getgrapheditor(kq_tfield* field) { return field != nullptr ? field->grapheditor : nullptr; }

void kq_field_setgrapheditor(kq_tfield* field, kq_tgrapheditor* graph)
{
    if (field != nullptr) field->grapheditor = graph;
}

int kq_field_getnbkey(kq_tfield* field) { return field != nullptr ? field->nbkey : 0; }

int kq_field_insertkey(kq_tfield* field, const char* name, const char* value, const char* control)
{
    if (field == nullptr) return -1;
    const int index = field->nbkey;
    kq_field_insertindexedkey(field, index, name, value, control);
    return index;
}

void kq_field_insertindexedkey(kq_tfield* field, int index, const char* name, const char* value, const char* control)
{
    if (field == nullptr || index < 0 || index > field->nbkey) return;
    kq_array_insertcelldebug(&field->nbkey, &field->key, KEYSIZE, index, __FILE__, __LINE__);
    kq_field_renamekey(field, index, name, value, control);
}

void kq_field_deletekey(kq_tfield* field, int index)
{
    kq_tfieldkey* key = keyat(field, index);
    if (key == nullptr) return;
    kq_field_free(key->field);
    kq_array_deletecelldebug(&field->nbkey, &field->key, KEYSIZE, index, __FILE__, __LINE__);
}

void kq_field_renamekey(kq_tfield* field, int index, const char* name, const char* value, const char* control)
{
    kq_tfieldkey* key = keyat(field, index);
    if (key == nullptr) return;
    setkeytext(key->name, name);
    setkeytext(key->value, value);
    setkeytext(key->control, control);
    kq_field_controlkey(field, index);
}

char* kq_field_getindexedkeyname(kq_tfield* field, int index)
{
    kq_tfieldkey* key = keyat(field, index);
    return key != nullptr ? key->name : nullptr;
}

char* kq_field_getindexedkeyvalue(kq_tfield* field, int index)
{
    kq_tfieldkey* key = keyat(field, index);
    return key != nullptr ? key->value : nullptr;
}

char* kq_field_getindexedkeycontrol(kq_tfield* field, int index)
{
    kq_tfieldkey* key = keyat(field, index);
    return key != nullptr ? key->control : nullptr;
}

void kq_field_setindexedkeyname(kq_tfield* field, int index, const char* name)
{
    if (kq_tfieldkey* key = keyat(field, index)) setkeytext(key->name, name);
}

void kq_field_setindexedkeyvalue(kq_tfield* field, int index, const char* value)
{
    if (kq_tfieldkey* key = keyat(field, index)) {
        setkeytext(key->value, value);
        kq_field_controlkey(field, index);
    }
}

void kq_field_setindexedkeycontrol(kq_tfield* field, int index, const char* control)
{
    if (kq_tfieldkey* key = keyat(field, index)) {
        setkeytext(key->control, control);
        kq_field_controlkey(field, index);
    }
}

int kq_field_getindexedkeyint(kq_tfield* field, int index, int component)
{
    kq_tfieldkey* key = keyat(field, index);
    if (key == nullptr) return 0;
    char scratch[KQ_FIELD_TEXTSIZE];
    return kq_str_dectoint(componenttext(key->value, component, scratch));
}

float kq_field_getindexedkeyfloat(kq_tfield* field, int index, int component)
{
    kq_tfieldkey* key = keyat(field, index);
    if (key == nullptr) return 0.0f;
    char scratch[KQ_FIELD_TEXTSIZE];
    return kq_str_dectofloat(componenttext(key->value, component, scratch));
}

int kq_field_getindexedkeyid(kq_tfield* field, int index)
{
    kq_tfieldkey* key = keyat(field, index);
    return key != nullptr ? key->id : 0;
}

void kq_field_setindexedkeyid(kq_tfield* field, int index, int id)
{
    if (kq_tfieldkey* key = keyat(field, index)) key->id = id;
}

void kq_field_getindexedkeycolor(kq_tfield* field, int index, int32_t* c0, int32_t* c1, int32_t* c2, int32_t* c3)
{
    kq_tfieldkey* key = keyat(field, index);
    const uint32_t color = key != nullptr ? key->color : 0;
    *c0 = static_cast<int32_t>(color >> 24);
    *c1 = static_cast<int32_t>((color >> 16) & 255);
    *c2 = static_cast<int32_t>((color >> 8) & 255);
    *c3 = static_cast<int32_t>(color & 255);
}

void kq_field_setindexedkeycolor(kq_tfield* field, int index, int c0, int c1, int c2, int c3)
{
    if (kq_tfieldkey* key = keyat(field, index))
        key->color = static_cast<uint32_t>(std::clamp(c0, 0, 255)) << 24 |
                     static_cast<uint32_t>(std::clamp(c1, 0, 255)) << 16 |
                     static_cast<uint32_t>(std::clamp(c2, 0, 255)) << 8 | static_cast<uint32_t>(std::clamp(c3, 0, 255));
}

kq_tfield* kq_field_getindexedkeyfield(kq_tfield* field, int index)
{
    kq_tfieldkey* key = keyat(field, index);
    return key != nullptr ? key->field : nullptr;
}

void kq_field_setindexedkeyfield(kq_tfield* field, int index, kq_tfield* subtree)
{
    if (kq_tfieldkey* key = keyat(field, index)) key->field = subtree;
}

int kq_field_getkeyindex(kq_tfield* field, const char* name)
{
    if (field == nullptr) return -1;
    for (int32_t i = 0; i < field->nbkey; ++i)
        if (kq_str_cmpcase(keys(field)[i].name, name) == 0) return i;
    return -1;
}

void kq_field_moveindexedkeyup(kq_tfield* field, int index)
{
    if (field != nullptr && index > 0 && index < field->nbkey) swapkeys(field, index, index - 1);
}

void kq_field_moveindexedkeydown(kq_tfield* field, int index)
{
    if (field != nullptr && index >= 0 && index < field->nbkey - 1) swapkeys(field, index, index + 1);
}

void kq_field_moveindexedkeytopos(kq_tfield* field, int from, int to)
{
    if (field == nullptr || from == to || field->nbkey == 0 || from < 0 || from >= field->nbkey) return;
    to = to < 0 ? 0 : (to > field->nbkey - 1 ? field->nbkey - 1 : to);
    for (int i = from; i < to; ++i) swapkeys(field, i, i + 1);
    for (int i = from; i > to; --i) swapkeys(field, i, i - 1);
}

char* kq_field_getnamedkeyvalue(kq_tfield* field, const char* name)
{
    return kq_field_getindexedkeyvalue(field, kq_field_getkeyindex(field, name));
}

void kq_field_setnamedkeyvalue(kq_tfield* field, const char* name, const char* value)
{
    kq_field_setindexedkeyvalue(field, kq_field_getkeyindex(field, name), value);
}

int kq_field_getnamedkeyint(kq_tfield* field, const char* name, int component)
{
    return kq_field_getindexedkeyint(field, kq_field_getkeyindex(field, name), component);
}

void kq_field_setnamedkeyint(kq_tfield* field, const char* name, int value)
{
    char text[KQ_FIELD_TEXTSIZE];
    kq_str_inttodec(text, value);
    kq_field_setnamedkeyvalue(field, name, text);
}

float kq_field_getnamedkeyfloat(kq_tfield* field, const char* name, int component)
{
    return kq_field_getindexedkeyfloat(field, kq_field_getkeyindex(field, name), component);
}

void kq_field_getnamedkeycolor(kq_tfield* field, const char* name, int32_t* c0, int32_t* c1, int32_t* c2, int32_t* c3)
{
    kq_field_getindexedkeycolor(field, kq_field_getkeyindex(field, name), c0, c1, c2, c3);
}

void kq_field_setnamedkeycolor(kq_tfield* field, const char* name, int c0, int c1, int c2, int c3)
{
    kq_field_setindexedkeycolor(field, kq_field_getkeyindex(field, name), c0, c1, c2, c3);
}

kq_tfield* kq_field_getnamedkeyfield(kq_tfield* field, const char* name)
{
    return kq_field_getindexedkeyfield(field, kq_field_getkeyindex(field, name));
}

void kq_field_setnamedkeyfield(kq_tfield* field, const char* name, kq_tfield* subtree)
{
    kq_field_setindexedkeyfield(field, kq_field_getkeyindex(field, name), subtree);
}

void kq_field_movenamedkeytopos(kq_tfield* field, const char* name, int to)
{
    kq_field_moveindexedkeytopos(field, kq_field_getkeyindex(field, name), to);
}
