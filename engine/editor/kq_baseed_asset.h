// What project creation shares with the project field's update.
#pragma once

struct kq_tfield;

// A key of the project field as it is first inserted.
struct kq_tbaseedkey {
    const char* name;
    const char* value;
    const char* control;
};

// Appends each settings key the field lacks with its default value and control text: the engine
// directory, the texture cache keys, the texture directory and the first level.
void kq_baseed_projectdefaults(kq_tfield* field);
// Appends a script module of that name; its index.
int kq_baseed_appendbasic(const char* name);
