// Profiler: per-frame timings, counts and status texts of the engine's stages, published about
// four times a second so that an overlay can show them.
#pragma once

#include "engine/core/kq_types.h"

struct kq_tgel;
struct kq_txarray;

constexpr int KQ_PROFILE_NAMESIZE = 64; // 63 characters and the zero
constexpr int KQ_PROFILE_ENABLED = 1;   // bit of flags
constexpr int KQ_PROFILE_STARTED = 1;   // bit of an element's flags
// Values are published once this many milliseconds of frames have gone by.
constexpr int KQ_PROFILE_PUBLISHTIME = 256;

enum : int32_t {
    KQ_PROFILE_COUNT = 0,
    KQ_PROFILE_TIME = 1, // in ticks of the driver's fast timer
    KQ_PROFILE_TEXT = 2,
};

// The elements every engine has, by index.
enum : int {
    KQ_PROFILE_FASTTIMER,
    KQ_PROFILE_TIMER,
    KQ_PROFILE_FPS,
    KQ_PROFILE_NBFACEFAN,
    KQ_PROFILE_NBTRIANGLE,
    KQ_PROFILE_TRANSFORM,
    KQ_PROFILE_LIGHT,
    KQ_PROFILE_RENDER,
    KQ_PROFILE_FLUSH,
    KQ_PROFILE_NBCOLLISION,
    KQ_PROFILE_NBCOLPRIMITIVE,
    KQ_PROFILE_NBCOLFAILED,
    KQ_PROFILE_COLLISION,
    KQ_PROFILE_SHADOW,
    KQ_PROFILE_SHADOWPRIMITIVE,
    KQ_PROFILE_OTHER,
    KQ_PROFILE_SECTOR,
    KQ_PROFILE_ZADINSTRUCTIONS,
    KQ_PROFILE_SOUNDVOICES,
    KQ_PROFILE_MEMORY,
    KQ_PROFILE_CAMPOS,
    KQ_PROFILE_CAMANG,
    KQ_PROFILE_NBBUILTIN
};

struct kq_tprofileelement {
    int32_t type;
    char name[KQ_PROFILE_NAMESIZE];
    int32_t flags;
    int32_t value;     // gathered during this frame
    int32_t begintime; // fast timer when the timing started
    int32_t publishedvalue;
    char text[KQ_PROFILE_NAMESIZE];
    char publishedtext[KQ_PROFILE_NAMESIZE];
};

struct kq_tprofile {
    int32_t flags;
    int32_t lock;
    int32_t publishtime; // milliseconds since the last publication
    kq_txarray* element;
};

extern kq_tprofile* const ptr_tprofile;

int kq_profile_install();
int kq_profile_uninstall();
// Closes the frame: the frame's own elements are set, and every value is published or dropped.
int kq_profile_clear();

int kq_profile_insertelement(const char* name, int type);
// The first element of that name, ignoring case; 0 when none has it.
int kq_profile_getnamedelement(const char* name);
int kq_profile_getnbelement();
// The value gathered in this frame.
int kq_profile_getelementvalue(int index);
const char* kq_profile_getelementname(int index);
int kq_profile_getelementtype(int index);

// Timings nest: the time of an inner element is not counted again in the outer ones.
int kq_profile_beginelementtime(int index);
int kq_profile_endelementtime(int index);
int kq_profile_addelementcount(int index, int count);
int kq_profile_setelementcount(int index, int value);
int kq_profile_setelementstring(int index, const char* text);
// "name: value", with the share of the frame for a time element, into a 512-byte buffer.
int kq_profile_generatedisplaystring(int index, char* text);
// The overlay on the 2D screen: bars of each time element's share of the frame, and of the frame
// time beside the rate.
int kq_profile_display2d();

// The overlays over a 3D frame: the compact one in the 2D screen inside the 3D clip window, one
// text row of the fast debug text per element; the full one queued in an open 3D frame, with the
// first 3D font of the font list (nothing without one).
int kq_profile_fastdisplay3d();
int kq_profile_display3d();

int kq_profile_enable();
int kq_profile_disable();
int kq_profile_isenabled();
// While locked (the overlays' own drawing) nothing is measured.
int kq_profile_lock();
int kq_profile_unlock();

int kq_profile_ginstall(kq_tgel* program);

class kq_profile {
public:
    static int disable() { return kq_profile_disable(); }
};
