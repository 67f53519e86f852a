// Property trees: the record, its keys and the key operations.
#include "engine/files/kq_field.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/script/kq_zad_line.h"

namespace {

constexpr char kq_fieldsource[] = "kq_field";
constexpr int KQ_FIELD_TEXTSIZE = 512;

bool field_valid(const kq_tfield* field, int index)
{
    return field != nullptr && index >= 0 && index < field->nbkey;
}

kq_tfieldkey* field_key(const kq_tfield* field, int index)
{
    return field_valid(field, index) ? &field->keys[index] : nullptr;
}

// Copies a text into a fixed key field, cut to the field and zero-filled after its NUL.
void field_store(char* destination, int size, const char* text)
{
    std::memset(destination, 0, static_cast<size_t>(size));
    if (text != nullptr) std::memcpy(destination, text, strnlen(text, static_cast<size_t>(size - 1)));
}

void field_settexts(kq_tfieldkey* key, const char* name, const char* value, const char* control)
{
    field_store(key->name, KQ_FIELD_KEYNAMESIZE, name);
    field_store(key->value, KQ_FIELD_VALUESIZE, value);
    field_store(key->control, KQ_FIELD_CONTROLSIZE, control);
}

int field_clampcomponent(int component)
{
    return std::clamp(component, 0, 255);
}

uint32_t field_packcolor(int c0, int c1, int c2, int c3)
{
    return static_cast<uint32_t>(field_clampcomponent(c0)) << 24 | static_cast<uint32_t>(field_clampcomponent(c1)) << 16 |
           static_cast<uint32_t>(field_clampcomponent(c2)) << 8 | static_cast<uint32_t>(field_clampcomponent(c3));
}

void field_unpackcolor(const kq_tfieldkey* key, int* c0, int* c1, int* c2, int* c3)
{
    uint32_t color = key != nullptr ? key->color : 0;
    *c0 = static_cast<int>(color >> 24 & 0xFF);
    *c1 = static_cast<int>(color >> 16 & 0xFF);
    *c2 = static_cast<int>(color >> 8 & 0xFF);
    *c3 = static_cast<int>(color & 0xFF);
}

// The component of a value as text: component -1, or a missing field, gives the whole value.
void field_component(const kq_tfieldkey* key, int component, char* text)
{
    if (component < 0 || kq_zad_getfield(text, key->value, component) == -1) kq_str_copy(text, key->value);
}

void field_freekeys(kq_tfield* field)
{
    for (int i = 0; i < field->nbkey; i++) kq_field_free(field->keys[i].field);
    kq_array_freedebug(&field->nbkey, reinterpret_cast<void**>(&field->keys), kq_fieldsource, __LINE__);
}

void field_wrapperdeleter(void* wrapper)
{
    kq_field::deleteclass(static_cast<kq_field*>(wrapper));
}

} // namespace

kq_tfield* kq_field_new()
{
    return static_cast<kq_tfield*>(kq_mem_clearallocdebug(sizeof(kq_tfield), kq_fieldsource, __LINE__));
}

void kq_field_free(kq_tfield* field)
{
    if (field == nullptr) return;
    field_freekeys(field);
    if (field->parentclass != nullptr && field->deleter != nullptr) field->deleter(field->parentclass);
    kq_mem_deallocdebug(field, kq_fieldsource, __LINE__);
}

void kq_field_deleteall(kq_tfield* field)
{
    if (field == nullptr) return;
    field_freekeys(field);
    field->texteditor = nullptr;
    field->grapheditor = nullptr;
}

kq_tfield* kq_field_copy(const kq_tfield* field)
{
    if (field == nullptr) return nullptr;
    kq_tfield* copy = kq_field_new();
    if (field->nbkey > 0) {
        kq_array_insertarraydebug(&copy->nbkey, reinterpret_cast<void**>(&copy->keys), sizeof(kq_tfieldkey), 0,
                                  field->nbkey, field->keys, kq_fieldsource, __LINE__);
    }
    for (int i = 0; i < copy->nbkey; i++) copy->keys[i].field = kq_field_copy(field->keys[i].field);
    return copy;
}

void* kq_field_getparentclass(const kq_tfield* field)
{
    return field->parentclass;
}

void kq_field_setparentclass(kq_tfield* field, void* parentclass, kq_tparenthook deleter)
{
    field->parentclass = parentclass;
    field->deleter = deleter;
}

const char* kq_field_getname(const kq_tfield* field)
{
    return field != nullptr ? field->name : nullptr;
}

void kq_field_setname(kq_tfield* field, const char* name)
{
    if (field != nullptr) field_store(field->name, KQ_FIELD_NAMESIZE, name);
}

kq_twbtexteditor* kq_field_gettexteditor(const kq_tfield* field)
{
    return field != nullptr ? field->texteditor : nullptr;
}

void kq_field_settexteditor(kq_tfield* field, kq_twbtexteditor* document)
{
    if (field != nullptr) field->texteditor = document;
}

kq_tgrapheditor* kq_field_getgrapheditor(const kq_tfield* field)
{
    return field != nullptr ? field->grapheditor : nullptr;
}

void kq_field_setgrapheditor(kq_tfield* field, kq_tgrapheditor* graph)
{
    if (field != nullptr) field->grapheditor = graph;
}

int kq_field_getnbkey(const kq_tfield* field)
{
    return field != nullptr ? field->nbkey : 0;
}

void kq_field_insertindexedkey(kq_tfield* field, int index, const char* name, const char* value, const char* control)
{
    if (field == nullptr || index < 0 || index > field->nbkey) return;
    auto* key = static_cast<kq_tfieldkey*>(kq_array_insertcelldebug(&field->nbkey, reinterpret_cast<void**>(&field->keys),
                                                                    sizeof(kq_tfieldkey), index, kq_fieldsource, __LINE__));
    *key = {};
    field_settexts(key, name, value, control);
    kq_field_controlkey(field, index);
}

int kq_field_insertkey(kq_tfield* field, const char* name, const char* value, const char* control)
{
    if (field == nullptr) return -1;
    kq_field_insertindexedkey(field, field->nbkey, name, value, control);
    return field->nbkey - 1;
}

void kq_field_deletekey(kq_tfield* field, int index)
{
    if (!field_valid(field, index)) return;
    kq_field_free(field->keys[index].field);
    kq_array_deletecelldebug(&field->nbkey, reinterpret_cast<void**>(&field->keys), sizeof(kq_tfieldkey), index,
                             kq_fieldsource, __LINE__);
}

void kq_field_renamekey(kq_tfield* field, int index, const char* name, const char* value, const char* control)
{
    kq_tfieldkey* key = field_key(field, index);
    if (key == nullptr) return;
    field_settexts(key, name, value, control);
    kq_field_controlkey(field, index);
}

const char* kq_field_getindexedkeyname(const kq_tfield* field, int index)
{
    kq_tfieldkey* key = field_key(field, index);
    return key != nullptr ? key->name : nullptr;
}

const char* kq_field_getindexedkeyvalue(const kq_tfield* field, int index)
{
    kq_tfieldkey* key = field_key(field, index);
    return key != nullptr ? key->value : nullptr;
}

const char* kq_field_getindexedkeycontrol(const kq_tfield* field, int index)
{
    kq_tfieldkey* key = field_key(field, index);
    return key != nullptr ? key->control : nullptr;
}

void kq_field_setindexedkeyname(kq_tfield* field, int index, const char* name)
{
    if (kq_tfieldkey* key = field_key(field, index)) field_store(key->name, KQ_FIELD_KEYNAMESIZE, name);
}

void kq_field_setindexedkeyvalue(kq_tfield* field, int index, const char* value)
{
    kq_tfieldkey* key = field_key(field, index);
    if (key == nullptr) return;
    field_store(key->value, KQ_FIELD_VALUESIZE, value);
    kq_field_controlkey(field, index);
}

void kq_field_setindexedkeycontrol(kq_tfield* field, int index, const char* control)
{
    kq_tfieldkey* key = field_key(field, index);
    if (key == nullptr) return;
    field_store(key->control, KQ_FIELD_CONTROLSIZE, control);
    kq_field_controlkey(field, index);
}

int kq_field_getindexedkeyint(const kq_tfield* field, int index, int component)
{
    kq_tfieldkey* key = field_key(field, index);
    if (key == nullptr) return 0;
    char text[KQ_FIELD_TEXTSIZE];
    field_component(key, component, text);
    return kq_str_dectoint(text);
}

float kq_field_getindexedkeyfloat(const kq_tfield* field, int index, int component)
{
    kq_tfieldkey* key = field_key(field, index);
    if (key == nullptr) return 0.0f;
    char text[KQ_FIELD_TEXTSIZE];
    field_component(key, component, text);
    return kq_str_dectofloat(text);
}

int kq_field_getindexedkeyid(const kq_tfield* field, int index)
{
    kq_tfieldkey* key = field_key(field, index);
    return key != nullptr ? key->id : 0;
}

void kq_field_setindexedkeyid(kq_tfield* field, int index, int id)
{
    if (kq_tfieldkey* key = field_key(field, index)) key->id = id;
}

void kq_field_getindexedkeycolor(const kq_tfield* field, int index, int* c0, int* c1, int* c2, int* c3)
{
    field_unpackcolor(field_key(field, index), c0, c1, c2, c3);
}

void kq_field_setindexedkeycolor(kq_tfield* field, int index, int c0, int c1, int c2, int c3)
{
    if (kq_tfieldkey* key = field_key(field, index)) key->color = field_packcolor(c0, c1, c2, c3);
}

kq_tfield* kq_field_getindexedkeyfield(const kq_tfield* field, int index)
{
    kq_tfieldkey* key = field_key(field, index);
    return key != nullptr ? key->field : nullptr;
}

void kq_field_setindexedkeyfield(kq_tfield* field, int index, kq_tfield* subtree)
{
    if (kq_tfieldkey* key = field_key(field, index)) key->field = subtree;
}

int kq_field_getkeyindex(const kq_tfield* field, const char* name)
{
    if (field == nullptr || name == nullptr) return -1;
    for (int i = 0; i < field->nbkey; i++) {
        if (kq_str_cmpcase(field->keys[i].name, name) == 0) return i;
    }
    return -1;
}

void kq_field_moveindexedkeyup(kq_tfield* field, int index)
{
    if (field != nullptr && index > 0 && index < field->nbkey) std::swap(field->keys[index], field->keys[index - 1]);
}

void kq_field_moveindexedkeydown(kq_tfield* field, int index)
{
    if (field != nullptr && index >= 0 && index < field->nbkey - 1) std::swap(field->keys[index], field->keys[index + 1]);
}

void kq_field_moveindexedkeytopos(kq_tfield* field, int from, int to)
{
    if (field == nullptr || from == to || field->nbkey == 0 || from < 0 || from >= field->nbkey) return;
    to = std::clamp(to, 0, field->nbkey - 1);
    for (int i = from; i < to; i++) std::swap(field->keys[i], field->keys[i + 1]);
    for (int i = from; i > to; i--) std::swap(field->keys[i], field->keys[i - 1]);
}

const char* kq_field_getnamedkeyvalue(const kq_tfield* field, const char* name)
{
    return kq_field_getindexedkeyvalue(field, kq_field_getkeyindex(field, name));
}

void kq_field_setnamedkeyvalue(kq_tfield* field, const char* name, const char* value)
{
    kq_field_setindexedkeyvalue(field, kq_field_getkeyindex(field, name), value);
}

int kq_field_getnamedkeyint(const kq_tfield* field, const char* name, int component)
{
    return kq_field_getindexedkeyint(field, kq_field_getkeyindex(field, name), component);
}

void kq_field_setnamedkeyint(kq_tfield* field, const char* name, int value)
{
    char text[KQ_FIELD_TEXTSIZE];
    kq_str_inttodec(text, value);
    kq_field_setnamedkeyvalue(field, name, text);
}

float kq_field_getnamedkeyfloat(const kq_tfield* field, const char* name, int component)
{
    return kq_field_getindexedkeyfloat(field, kq_field_getkeyindex(field, name), component);
}

void kq_field_getnamedkeycolor(const kq_tfield* field, const char* name, int* c0, int* c1, int* c2, int* c3)
{
    kq_field_getindexedkeycolor(field, kq_field_getkeyindex(field, name), c0, c1, c2, c3);
}

void kq_field_setnamedkeycolor(kq_tfield* field, const char* name, int c0, int c1, int c2, int c3)
{
    kq_field_setindexedkeycolor(field, kq_field_getkeyindex(field, name), c0, c1, c2, c3);
}

kq_tfield* kq_field_getnamedkeyfield(const kq_tfield* field, const char* name)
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

kq_field::kq_field(kq_tfield* tree) : field(tree)
{
    kq_field_setparentclass(tree, this, field_wrapperdeleter);
}

void kq_field::deleteclass(kq_field* wrapper)
{
    if (wrapper == nullptr) return;
    wrapper->~kq_field();
    kq_mem_deallocdebug(wrapper, "kq_field.h", __LINE__);
}
