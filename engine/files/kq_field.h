// Property trees ("fields"): ordered keys of a name, a value text, a control text that says how the
// value is normalised, an id, a packed colour and an optional nested tree; saved as "FIEL" chunks.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tgel;
struct kq_twbtexteditor;
struct kq_tgrapheditor;

constexpr int KQ_FIELD_NAMESIZE = 512;
constexpr int KQ_FIELD_KEYNAMESIZE = 64;
constexpr int KQ_FIELD_VALUESIZE = 128;
constexpr int KQ_FIELD_CONTROLSIZE = 64;

struct kq_tfield;

struct kq_tfieldkey {
    char name[KQ_FIELD_KEYNAMESIZE];
    char value[KQ_FIELD_VALUESIZE];
    char control[KQ_FIELD_CONTROLSIZE];
    int32_t id;
    uint32_t color; // c0 << 24 | c1 << 16 | c2 << 8 | c3
    kq_tfield* field;
};

struct kq_tfield {
    void* parentclass;
    kq_tparenthook deleter;
    char name[KQ_FIELD_NAMESIZE];
    int32_t nbkey;
    kq_tfieldkey* keys; // counted array
    kq_twbtexteditor* texteditor;
    kq_tgrapheditor* grapheditor;
};

kq_tfield* kq_field_new();
void kq_field_free(kq_tfield* field);
void kq_field_deleteall(kq_tfield* field);
kq_tfield* kq_field_copy(const kq_tfield* field);
void* kq_field_getparentclass(const kq_tfield* field);
void kq_field_setparentclass(kq_tfield* field, void* parentclass, kq_tparenthook deleter);
const char* kq_field_getname(const kq_tfield* field);
void kq_field_setname(kq_tfield* field, const char* name);
kq_twbtexteditor* kq_field_gettexteditor(const kq_tfield* field);
void kq_field_settexteditor(kq_tfield* field, kq_twbtexteditor* document);
kq_tgrapheditor* kq_field_getgrapheditor(const kq_tfield* field);
void kq_field_setgrapheditor(kq_tfield* field, kq_tgrapheditor* graph);

kq_tfield* kq_field_load(const char* filename);
void kq_field_save(const kq_tfield* field, const char* filename);
kq_tfield* kq_field_loadchunck(int handle, int end, int start);
int kq_field_savechunck(const kq_tfield* field, int handle);

int kq_field_getnbkey(const kq_tfield* field);
int kq_field_insertkey(kq_tfield* field, const char* name, const char* value, const char* control);
void kq_field_insertindexedkey(kq_tfield* field, int index, const char* name, const char* value, const char* control);
void kq_field_deletekey(kq_tfield* field, int index);
void kq_field_renamekey(kq_tfield* field, int index, const char* name, const char* value, const char* control);
const char* kq_field_getindexedkeyname(const kq_tfield* field, int index);
const char* kq_field_getindexedkeyvalue(const kq_tfield* field, int index);
const char* kq_field_getindexedkeycontrol(const kq_tfield* field, int index);
void kq_field_setindexedkeyname(kq_tfield* field, int index, const char* name);
void kq_field_setindexedkeyvalue(kq_tfield* field, int index, const char* value);
void kq_field_setindexedkeycontrol(kq_tfield* field, int index, const char* control);
int kq_field_getindexedkeyint(const kq_tfield* field, int index, int component);
float kq_field_getindexedkeyfloat(const kq_tfield* field, int index, int component);
int kq_field_getindexedkeyid(const kq_tfield* field, int index);
void kq_field_setindexedkeyid(kq_tfield* field, int index, int id);
void kq_field_getindexedkeycolor(const kq_tfield* field, int index, int* c0, int* c1, int* c2, int* c3);
void kq_field_setindexedkeycolor(kq_tfield* field, int index, int c0, int c1, int c2, int c3);
kq_tfield* kq_field_getindexedkeyfield(const kq_tfield* field, int index);
void kq_field_setindexedkeyfield(kq_tfield* field, int index, kq_tfield* subtree);
int kq_field_getkeyindex(const kq_tfield* field, const char* name);
void kq_field_moveindexedkeyup(kq_tfield* field, int index);
void kq_field_moveindexedkeydown(kq_tfield* field, int index);
void kq_field_moveindexedkeytopos(kq_tfield* field, int from, int to);

const char* kq_field_getnamedkeyvalue(const kq_tfield* field, const char* name);
void kq_field_setnamedkeyvalue(kq_tfield* field, const char* name, const char* value);
int kq_field_getnamedkeyint(const kq_tfield* field, const char* name, int component);
void kq_field_setnamedkeyint(kq_tfield* field, const char* name, int value);
float kq_field_getnamedkeyfloat(const kq_tfield* field, const char* name, int component);
void kq_field_getnamedkeycolor(const kq_tfield* field, const char* name, int* c0, int* c1, int* c2, int* c3);
void kq_field_setnamedkeycolor(kq_tfield* field, const char* name, int c0, int c1, int c2, int c3);
kq_tfield* kq_field_getnamedkeyfield(const kq_tfield* field, const char* name);
void kq_field_setnamedkeyfield(kq_tfield* field, const char* name, kq_tfield* subtree);
void kq_field_movenamedkeytopos(kq_tfield* field, const char* name, int to);

// Rewrites the key's value into the canonical form of its control type.
void kq_field_controlkey(kq_tfield* field, int index);

int kq_field_ginstall(kq_tgel* gel);

// The wrapper object of a tree; freeing the tree frees the wrapper.
class kq_field {
public:
    kq_tfield* field;

    explicit kq_field(kq_tfield* tree);
    static void deleteclass(kq_field* wrapper);
    int getnamedkeyint(const char* name, int component) { return kq_field_getnamedkeyint(field, name, component); }
    void setnamedkeyint(const char* name, int value) { kq_field_setnamedkeyint(field, name, value); }
};
