// Property trees ("fields"): ordered keys, each with a name, a value text, a control text that
// says how the value is normalised, an id, a packed colour and an optional nested tree. A tree may
// also carry one text document and one node graph. Keys are found by index or by the first name that matches
// ignoring the case of A-Z.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"
#include "engine/files/kq_texteditor.h"

struct kq_tgel;
struct kq_tgrapheditor;

constexpr int KQ_FIELD_NAMESIZE = 64;
constexpr int KQ_FIELD_VALUESIZE = 128;
constexpr int KQ_FIELD_CONTROLSIZE = 64;
constexpr int KQ_FIELD_TEXTSIZE = 512;

struct kq_tfield;

struct kq_tfieldkey {
    char name[KQ_FIELD_NAMESIZE];
    char value[KQ_FIELD_VALUESIZE];
    char control[KQ_FIELD_CONTROLSIZE];
    int32_t id;
    uint32_t color;  // c0 << 24 | c1 << 16 | c2 << 8 | c3
    kq_tfield* field;
};

struct kq_tfield {
    void* parentclass;
    kq_tparenthook parentdeleter;
    char name[KQ_FIELD_TEXTSIZE];
    int32_t nbkey;
    void* key;  // kq_tfieldkey cells, a counted array
    kq_twbtexteditor* texteditor;
    kq_tgrapheditor* grapheditor;
};

kq_tfield* kq_field_new();
void kq_field_free(kq_tfield* field);
void kq_field_deleteall(kq_tfield* field);
kq_tfield* kq_field_copy(kq_tfield* field);
void* kq_field_getparentclass(kq_tfield* field);
void kq_field_setparentclass(kq_tfield* field, void* parent, kq_tparenthook deleter);
char* kq_field_getname(kq_tfield* field);
void kq_field_setname(kq_tfield* field, const char* name);
// The tree owns its document; setting another one hands the old one back to the caller.
kq_twbtexteditor* kq_field_gettexteditor(kq_tfield* field);
void kq_field_settexteditor(kq_tfield* field, kq_twbtexteditor* document);
// The same for the tree's node graph.
kq_tgrapheditor* kq_field_getgrapheditor(kq_tfield* field);
void kq_field_setgrapheditor(kq_tfield* field, kq_tgrapheditor* graph);

// Chunk form "FIEL" (readers also accept "KINF") and files. A missing chunk is reported on the
// console; other damage gives null. Nested trees deeper than KQ_FIELD_MAXDEPTH load as null.
constexpr int KQ_FIELD_MAXDEPTH = 64;
kq_tfield* kq_field_loadchunck(int handle, int end, int start);
int kq_field_savechunck(kq_tfield* field, int handle);
kq_tfield* kq_field_load(const char* filename);
void kq_field_save(kq_tfield* field, const char* filename);

// Text form: one key a line, name("value","control").
void kq_field_importfromtexteditor(kq_tfield* field, kq_twbtexteditor* document);
kq_twbtexteditor* kq_field_exporttotexteditor(kq_tfield* field);
// Rewrites the key's value into the canonical form of its control type.
void kq_field_controlkey(kq_tfield* field, int index);

int kq_field_getnbkey(kq_tfield* field);
int kq_field_insertkey(kq_tfield* field, const char* name, const char* value, const char* control);
void kq_field_insertindexedkey(kq_tfield* field, int index, const char* name, const char* value, const char* control);
void kq_field_deletekey(kq_tfield* field, int index);
void kq_field_renamekey(kq_tfield* field, int index, const char* name, const char* value, const char* control);
// Texts inside the key: valid until keys of the tree are inserted, deleted or moved.
char* kq_field_getindexedkeyname(kq_tfield* field, int index);
char* kq_field_getindexedkeyvalue(kq_tfield* field, int index);
char* kq_field_getindexedkeycontrol(kq_tfield* field, int index);
void kq_field_setindexedkeyname(kq_tfield* field, int index, const char* name);
void kq_field_setindexedkeyvalue(kq_tfield* field, int index, const char* value);
void kq_field_setindexedkeycontrol(kq_tfield* field, int index, const char* control);
// Component -1 reads the whole value; n reads field n, or the whole value when there is none.
int kq_field_getindexedkeyint(kq_tfield* field, int index, int component);
float kq_field_getindexedkeyfloat(kq_tfield* field, int index, int component);
int kq_field_getindexedkeyid(kq_tfield* field, int index);
void kq_field_setindexedkeyid(kq_tfield* field, int index, int id);
void kq_field_getindexedkeycolor(kq_tfield* field, int index, int32_t* c0, int32_t* c1, int32_t* c2, int32_t* c3);
// Each component is clamped to 0..255.
void kq_field_setindexedkeycolor(kq_tfield* field, int index, int c0, int c1, int c2, int c3);
kq_tfield* kq_field_getindexedkeyfield(kq_tfield* field, int index);
void kq_field_setindexedkeyfield(kq_tfield* field, int index, kq_tfield* subtree);
int kq_field_getkeyindex(kq_tfield* field, const char* name);
void kq_field_moveindexedkeyup(kq_tfield* field, int index);
void kq_field_moveindexedkeydown(kq_tfield* field, int index);
void kq_field_moveindexedkeytopos(kq_tfield* field, int from, int to);

char* kq_field_getnamedkeyvalue(kq_tfield* field, const char* name);
void kq_field_setnamedkeyvalue(kq_tfield* field, const char* name, const char* value);
int kq_field_getnamedkeyint(kq_tfield* field, const char* name, int component);
void kq_field_setnamedkeyint(kq_tfield* field, const char* name, int value);
float kq_field_getnamedkeyfloat(kq_tfield* field, const char* name, int component);
void kq_field_getnamedkeycolor(kq_tfield* field, const char* name, int32_t* c0, int32_t* c1, int32_t* c2, int32_t* c3);
void kq_field_setnamedkeycolor(kq_tfield* field, const char* name, int c0, int c1, int c2, int c3);
kq_tfield* kq_field_getnamedkeyfield(kq_tfield* field, const char* name);
void kq_field_setnamedkeyfield(kq_tfield* field, const char* name, kq_tfield* subtree);
void kq_field_movenamedkeytopos(kq_tfield* field, const char* name, int to);

int kq_field_ginstall(kq_tgel* gel);

// The wrapper object of a tree, built on an engine heap block (clear-allocated, then constructed in
// place) and freed with it by deleteclass; freeing the tree frees its wrapper.
class kq_field {
public:
    kq_tfield* field;

    explicit kq_field(kq_tfield* tree);
    static void deleteclass(kq_field* object);
    int getnamedkeyint(const char* name, int component);
    void setnamedkeyint(const char* name, int value);
};
