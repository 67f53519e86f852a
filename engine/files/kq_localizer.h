// Localised text table: short text ids mapped to UTF-16 texts, each with a voice sound name and a
// display time, loaded from UTF-16 little-endian table files (one entry a line). The state also
// carries the settings and the sixteen slots of the engine's subtitle display.
#pragma once

#include <cstdint>

struct kq_tactor;
struct kq_tfont;
struct kq_txarray;

constexpr int KQ_LOCALIZER_IDSIZE = 16;
constexpr int KQ_LOCALIZER_SOUNDSIZE = 32;
constexpr int KQ_LOCALIZER_NBSLOT = 16;
constexpr int KQ_LOCALIZER_SLOTTEXTSIZE = 1024;  // bytes of a subtitle slot's own text buffer

struct kq_tlocalizerentry {
    char id[KQ_LOCALIZER_IDSIZE];           // at most 15 characters
    char sound[KQ_LOCALIZER_SOUNDSIZE];     // voice sound file, at most 31 characters
    uint16_t* text;                         // heap copy owned by the entry
    int32_t index;                          // position in the table
    int32_t time;                           // display time in milliseconds
    kq_tactor* speaker;                     // subtitle slots only
};

struct kq_tlocalizer {
    char prefix[512];
    kq_tfont* subtitlefont;
    int32_t flag;                           // 1 draw the subtitle text, 2 play its sound
    float subtitlex;
    float subtitley;
    int32_t subtitlecolor[4];
    int32_t subtitlealign;
    int32_t subtitlemaxsize;
    int32_t shownslot;
    int32_t nextslot;
    int32_t showntime;                      // milliseconds the shown subtitle has been displayed
    void* soundcontext;                     // the level whose actors play subtitle sounds
    kq_txarray* entries;                    // the table, in load order
    kq_txarray* slots;                      // 16 cells of the entry layout
};

extern kq_tlocalizer* const ptr_tlocalizer;

void kq_localizer_install();
void kq_localizer_uninstall();
// Appends the entries of a table file; a missing or empty file loads nothing.
void kq_localizer_load(const char* filename);
void kq_localizer_free();
int kq_localizer_getnamedid(const char* id);
uint16_t* kq_localizer_getunicode(int index);
// The entry at the index, or null outside the table.
kq_tlocalizerentry* kq_localizer_getentry(int index);

// Appends the entry of one table line (id, sound, text, milliseconds); an empty or comment line
// adds nothing. The loader calls it for every line of a file.
void kq_localizer_appendline(const uint16_t* line);

class kq_localizer {
public:
    static void install() { kq_localizer_install(); }
    static void uninstall() { kq_localizer_uninstall(); }
    static void load(const char* filename) { kq_localizer_load(filename); }
    static void free() { kq_localizer_free(); }
    static int getnamedid(const char* id) { return kq_localizer_getnamedid(id); }
    static uint16_t* getunicode(int index) { return kq_localizer_getunicode(index); }
};
