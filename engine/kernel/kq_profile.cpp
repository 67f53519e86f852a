/*
 * Gathers times, counts and texts into an array of elements and draws the last published set as
 * bars and text. The begin, end, add and set calls change an element only while profiling is
 * enabled and unlocked. kq_profile_clear is the frame boundary: it completes the frame's own
 * elements, copies the values to the published fields when enough time has gone by, then zeroes
 * them and restarts the frame clock. The display code reads the published fields and holds the
 * lock while it draws. kq_profile_install has to come before enabling, because the frame code uses
 * the built-in elements by fixed index.
 */
#include "engine/kernel/kq_profile.h"

#include <algorithm>
#include <cstring>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_toolhook.h"
#include "engine/core/kq_xarray.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// The single profiler state, which other code reaches through ptr_tprofile.
kq_tprofile profile_global;

constexpr int PROFILE_NBVOICE = 16;

// The rows must stay in the order of the KQ_PROFILE_ index constants, since kq_profile_install
// inserts them one by one and the rest of the code finds them by index. A row too many does not
// compile, but a missing one leaves a null name at the end.
const struct {
    const char* name;
    int32_t type;
} profile_builtin[KQ_PROFILE_NBBUILTIN] = {
    {"Fasttimer", KQ_PROFILE_COUNT},
    {"Timer", KQ_PROFILE_COUNT},
    {"Fps", KQ_PROFILE_COUNT},
    {"Nb facefan", KQ_PROFILE_COUNT},
    {"Nb triangle", KQ_PROFILE_COUNT},
    {"Transform", KQ_PROFILE_TIME},
    {"Light", KQ_PROFILE_TIME},
    {"Render", KQ_PROFILE_TIME},
    {"Flush", KQ_PROFILE_TIME},
    {"Nb collision", KQ_PROFILE_COUNT},
    {"Nb colprimitive", KQ_PROFILE_COUNT},
    {"Nb colfailed", KQ_PROFILE_COUNT},
    {"Collision", KQ_PROFILE_TIME},
    {"Shadow", KQ_PROFILE_TIME},
    {"Shadow primitive", KQ_PROFILE_COUNT},
    {"Other", KQ_PROFILE_TIME},
    {"Sector", KQ_PROFILE_COUNT},
    {"Zad instructions", KQ_PROFILE_COUNT},
    {"Sound voices", KQ_PROFILE_COUNT},
    {"Memory", KQ_PROFILE_COUNT},
    {"Campos", KQ_PROFILE_TEXT},
    {"Camang", KQ_PROFILE_TEXT},
};

int profile_nbelement() { return profile_global.element ? kq_xarray_getnbcell(profile_global.element) : 0; }

// An index outside the array gives null, and so does every index before install or after
// uninstall, when the count is 0.
kq_tprofileelement* profile_element(int index)
{
    if (index < 0 || index >= profile_nbelement()) return nullptr;
    return static_cast<kq_tprofileelement*>(kq_xarray_getcell(profile_global.element, index, 0));
}

// A single outstanding lock is enough to stop both the gathering calls and kq_profile_clear, even
// while the enabled bit is set.
bool profile_measuring() { return (profile_global.flags & KQ_PROFILE_ENABLED) && profile_global.lock == 0; }

// The element to gather into, null while nothing is measured.
kq_tprofileelement* profile_gathering(int index) { return profile_measuring() ? profile_element(index) : nullptr; }

void profile_copyname(char* destination, const char* source)
{
    // At most 63 characters are taken, which leaves room for the zero in the 64-byte name and text
    // fields.
    kq_str_middle(destination, source, 0, KQ_PROFILE_NAMESIZE - 1);
}

// Misuse is reported in debug mode only.
void profile_misuse(const char* message, int index)
{
    if (kq_sys_getdebugmode() == 0) return;
    char text[KQ_STR_BUFFERSIZE];
    kq_str_copy(text, message);
    kq_str_appenddec(text, index);
    kq_sys_assert(text, "kq_profile", __LINE__);
}

int32_t profile_elapsed(int32_t since) { return kq_driver_getfasttimer() - since; }

// Element 0 holds the frame so far, for a display during the frame.
kq_tprofileelement* profile_refreshframe()
{
    kq_tprofileelement* fasttimer = profile_element(KQ_PROFILE_FASTTIMER);
    // Only the current value is refreshed; the published one, which the overlay uses for its
    // shares, stays as the last publication left it.
    fasttimer->value = profile_elapsed(fasttimer->begintime);
    return fasttimer;
}

// The 2D overlay: each row a box of 10 pixels from the left edge, as wide as its share of the
// screen width, drawn translucent in draw mode 8.
constexpr int PROFILE_ROWHEIGHT = 12;
constexpr int PROFILE_ROWTOP = 2;
// The rows' display strings: the toolkit's monospaced font, from this column.
constexpr int PROFILE_TEXTX = 2;
constexpr int PROFILE_FONT = 1;
// Two pixels less than the row height, so that the bars of neighbouring rows do not touch.
constexpr int PROFILE_BARHEIGHT = 10;
// A frame time of this many milliseconds fills the frame-time bar.
constexpr int64_t PROFILE_FULLFRAME = 40;

struct kq_tprofilebar {
    int a, r, g, b;
};
constexpr kq_tprofilebar PROFILE_YELLOW = {128, 255, 255, 0};
constexpr kq_tprofilebar PROFILE_RED = {128, 255, 0, 0};
constexpr kq_tprofilebar PROFILE_GREEN = {64, 0, 255, 0};

// A width of part / whole of the screen width, truncated.
int profile_share(int width, int64_t part, int64_t whole)
{
    // The product is formed in 64 bits and clamped before it is narrowed. The whole must not be
    // zero, which each caller ensures. On a 640 pixel screen, 10 of 40 gives 640 * 10 / 40 = 160.
    return static_cast<int>(std::clamp<int64_t>(width * part / whole, INT32_MIN, INT32_MAX));
}

void profile_drawbar(int y, int width, const kq_tprofilebar& colour)
{
    kq_screen_drawbox(0, y, width, PROFILE_BARHEIGHT, colour.a, colour.r, colour.g, colour.b, KQ_DRAW_FLATALPHA, 255,
                      255, 255, 255);
}

// Beside the rate, the frame time: yellow up to a full bar at 40 ms, and above that a red bar
// shrinking over the full yellow one.
void profile_drawframetime(int y, int width)
{
    const int64_t frametime = profile_element(KQ_PROFILE_TIMER)->publishedvalue;
    if (frametime <= PROFILE_FULLFRAME) {
        profile_drawbar(y, profile_share(width, frametime, PROFILE_FULLFRAME), PROFILE_YELLOW);
        return;
    }
    profile_drawbar(y, width, PROFILE_YELLOW);
    // Part and whole swap roles here, so the red bar shortens as the frame gets longer: at 80 ms
    // it covers 40 / 80, half of the width, and at 160 ms a quarter.
    profile_drawbar(y, profile_share(width, PROFILE_FULLFRAME, frametime), PROFILE_RED);
}

// The frame's own elements: its length, its frame time and rate, and the time no element took.
void profile_closeframe()
{
    kq_tprofileelement* fasttimer = profile_element(KQ_PROFILE_FASTTIMER);
    // Has to be read before kq_profile_clear resets the instruction counter for the next frame.
    profile_element(KQ_PROFILE_ZADINSTRUCTIONS)->value = static_cast<int32_t>(kq_zad_getnbexecutedinstruction());
    fasttimer->value = profile_elapsed(fasttimer->begintime);
    int frametime = kq_lowdriver_gettimer();
    profile_element(KQ_PROFILE_TIMER)->value = frametime;
    // A frame of no time has no rate rather than a division by zero.
    profile_element(KQ_PROFILE_FPS)->value = frametime ? kq_float_toint(1000.0f / static_cast<float>(frametime)) : 0;
    kq_tprofileelement* other = profile_element(KQ_PROFILE_OTHER);
    // This element is itself of the time type, so the loop below adds it too; a value left in it
    // would be subtracted from the remainder. With a frame of 1000 ticks, 300 in Transform and 500
    // in Render, it ends up as 200.
    other->value = 0;
    int32_t timed = 0;
    for (int i = 0; i < profile_nbelement(); ++i) {
        const kq_tprofileelement* element = profile_element(i);
        if (element->type != KQ_PROFILE_TIME) continue;
        timed += element->value;
        // A timing still open has not added its running span to its value, so that span falls into
        // the remainder. Its flag and begin time survive the frame change, and the later end call
        // adds the whole span to the frame it happens in.
        if (element->flags & KQ_PROFILE_STARTED)
            profile_misuse("kq_profile_clear() error (time profiling not ended) in element: ", i);
    }
    other->value = fasttimer->value - timed;
}

// Voices and memory are sampled only here. As profile_startframe zeroes the current values right
// afterwards, these samples can be seen only in the published fields.
void profile_publish()
{
    int playing = 0;
    for (int voice = 0; voice < PROFILE_NBVOICE; ++voice)
        if (kq_driver_soundgetstate(voice)) ++playing;
    profile_element(KQ_PROFILE_SOUNDVOICES)->value = playing;
    profile_element(KQ_PROFILE_MEMORY)->value = static_cast<int32_t>(kq_lowmem_getused());
    for (int i = 0; i < profile_nbelement(); ++i) {
        kq_tprofileelement* element = profile_element(i);
        if (element->type == KQ_PROFILE_TEXT)
            std::memcpy(element->publishedtext, element->text, KQ_PROFILE_NAMESIZE);
        else
            element->publishedvalue = element->value;
    }
}

// Published fields, started flags and begin times are left alone. A text has to be set again in
// each frame, or the next publication shows it empty.
void profile_startframe()
{
    for (int i = 0; i < profile_nbelement(); ++i) {
        kq_tprofileelement* element = profile_element(i);
        element->value = 0;
        element->text[0] = 0;
    }
}

} // namespace

kq_tprofile* const ptr_tprofile = &profile_global;

int kq_profile_install()
{
    // Clears the flags and the lock as well, so profiling is off after an install until
    // kq_profile_enable is called.
    profile_global = kq_tprofile{};
    profile_global.element = kq_xarray_newarraydebug(sizeof(kq_tprofileelement), __FILE__, __LINE__);
    for (const auto& builtin : profile_builtin) kq_profile_insertelement(builtin.name, builtin.type);
    kq_profile_clear();
    return 0;
}

int kq_profile_uninstall()
{
    if (profile_global.element) kq_xarray_freedebug(profile_global.element, __FILE__, __LINE__);
    // With the array pointer back to null, the element count is 0 and the accessors return their
    // defaults instead of reaching freed cells.
    profile_global = kq_tprofile{};
    return 0;
}

int kq_profile_clear()
{
    // A frame closed while disabled or locked is skipped completely: nothing is zeroed, and the
    // publication clock does not advance.
    if (!profile_measuring()) return 0;
    profile_closeframe();
    profile_global.publishtime += kq_driver_gettimer();
    // Published numbers are those of the one frame that reaches the limit, not an average. With
    // frames of 16 ms, that is every 16th frame, as 16 * 16 = 256; the values of the 15 before it
    // are dropped.
    if (profile_global.publishtime >= KQ_PROFILE_PUBLISHTIME) {
        profile_global.publishtime = 0;
        profile_publish();
    }
    profile_startframe();
    // Restarted after the publishing and zeroing, so that their cost is not counted in the new
    // frame.
    profile_element(KQ_PROFILE_FASTTIMER)->begintime = kq_driver_getfasttimer();
    kq_zad_resetnbexecutedinstruction();
    return 0;
}

// Returns 0 in every case, not the new index. The element goes to the end of the array, so its
// index is the element count minus one, and the built-in indices do not move.
int kq_profile_insertelement(const char* name, int type)
{
    if (!profile_global.element) return 0;
    auto* element = static_cast<kq_tprofileelement*>(kq_xarray_insertcellenddebug(profile_global.element, __FILE__, __LINE__));
    *element = kq_tprofileelement{};
    profile_copyname(element->name, name);
    element->type = type;
    return 0;
}

// The 0 for an unknown or null name is also the index of the "Fasttimer" element, so the result
// alone does not tell a miss from a match.
int kq_profile_getnamedelement(const char* name)
{
    for (int i = 0; name && i < profile_nbelement(); ++i)
        if (kq_str_cmpcase(profile_element(i)->name, name) == 0) return i;
    return 0;
}

int kq_profile_getnbelement() { return profile_nbelement(); }

int kq_profile_getelementvalue(int index)
{
    const kq_tprofileelement* element = profile_element(index);
    return element ? element->value : 0;
}

const char* kq_profile_getelementname(int index)
{
    const kq_tprofileelement* element = profile_element(index);
    return element ? element->name : nullptr;
}

int kq_profile_getelementtype(int index)
{
    const kq_tprofileelement* element = profile_element(index);
    return element ? element->type : 0;
}

// Each begin needs an end on the same element. The time is read last, which keeps the checks out
// of the measured span.
int kq_profile_beginelementtime(int index)
{
    kq_tprofileelement* element = profile_gathering(index);
    if (!element) return 0;
    if (element->flags & KQ_PROFILE_STARTED)
        profile_misuse("kq_profile_beginelementtime() error (time profiling allready started) in element: ", index);
    element->flags |= KQ_PROFILE_STARTED;
    element->begintime = kq_driver_getfasttimer();
    return 0;
}

int kq_profile_endelementtime(int index)
{
    kq_tprofileelement* element = profile_gathering(index);
    if (!element) return 0;
    if (!(element->flags & KQ_PROFILE_STARTED))
        profile_misuse("kq_profile_endelementtime() error, element not started: ", index);
    element->flags &= ~KQ_PROFILE_STARTED;
    // Added rather than assigned, so an element timed several times in a frame holds the sum.
    element->value += profile_elapsed(element->begintime);
    // The enclosing timings skip the time just counted here.
    for (int i = 0; i < profile_nbelement(); ++i) {
        // Moving the begin time of each open timing forward takes the inner span out of it. If an
        // outer timing starts at 0 and an inner one runs from 10 to 30, the outer start moves to
        // 20; ending at 50, it counts 30, and together they make the full 50.
        kq_tprofileelement* outer = profile_element(i);
        if (i != index && outer->type == KQ_PROFILE_TIME && (outer->flags & KQ_PROFILE_STARTED))
            outer->begintime += profile_elapsed(element->begintime);
    }
    return 0;
}

int kq_profile_addelementcount(int index, int count)
{
    kq_tprofileelement* element = profile_gathering(index);
    // A negative count is ignored, so this call cannot lower a value.
    if (element && count >= 0) element->value += count;
    return 0;
}

int kq_profile_setelementcount(int index, int value)
{
    if (kq_tprofileelement* element = profile_gathering(index)) element->value = value;
    return 0;
}

int kq_profile_setelementstring(int index, const char* text)
{
    if (kq_tprofileelement* element = profile_gathering(index)) profile_copyname(element->text, text);
    return 0;
}

int kq_profile_generatedisplaystring(int index, char* text)
{
    if (!text) return 0;
    // The buffer is emptied before the checks, so a disabled profiler or a bad index gives an
    // empty string rather than old contents.
    text[0] = 0;
    const kq_tprofileelement* element = profile_element(index);
    // The lock is not tested, which lets kq_profile_display2d call this while it holds the lock.
    if (!(profile_global.flags & KQ_PROFILE_ENABLED) || !element) return 0;
    const kq_tprofileelement* fasttimer = profile_refreshframe();
    kq_str_copy(text, element->name);
    kq_str_append(text, ": ");
    if (element->type == KQ_PROFILE_TEXT) {
        kq_str_append(text, element->publishedtext);
        return 0;
    }
    kq_str_appenddec(text, element->publishedvalue);
    if (element->type != KQ_PROFILE_TIME) return 0;
    kq_str_append(text, " (");
    // Both numbers come from the same publication, so the share is consistent: 250 ticks of a 1000
    // tick frame are 25 percent. The frame length is 0 until the first publication, and the branch
    // avoids dividing by it.
    if (int32_t frame = fasttimer->publishedvalue) {
        char share[KQ_STR_BUFFERSIZE];
        kq_str_floattodec(share, static_cast<float>(element->publishedvalue) * 100.0f / static_cast<float>(frame));
        kq_str_append(text, share);
        kq_str_append(text, "%)");
    } else {
        kq_str_append(text, "0%)");
    }
    return 0;
}

int kq_profile_display2d()
{
    if (!(profile_global.flags & KQ_PROFILE_ENABLED)) return 0;
    // Keeps time and counts caused by the drawing itself out of the profile. A return added before
    // the unlock below would leave measuring stopped.
    kq_profile_lock();
    const int64_t frame = profile_refreshframe()->publishedvalue;
    const int width = kq_screen_getsizex();
    for (int i = 0; i < profile_nbelement(); ++i) {
        const kq_tprofileelement* element = profile_element(i);
        // Rows follow the element index, so Fps at index 2 is drawn at 2 + 12 * 2 = 26.
        const int y = PROFILE_ROWTOP + PROFILE_ROWHEIGHT * i;
        if (i == KQ_PROFILE_FPS) profile_drawframetime(y, width);
        // Bars come before the text of their row, so the text lies on top of them.
        if (element->type == KQ_PROFILE_TIME && frame != 0)
            profile_drawbar(y, profile_share(width, element->publishedvalue, frame), PROFILE_GREEN);
        char text[KQ_STR_BUFFERSIZE];
        kq_profile_generatedisplaystring(i, text);
        kq_toolkithooks.winbox_printfont(text, PROFILE_TEXTX, y, PROFILE_FONT, kq_toolkithooks.winbox_getcolor4());
    }
    kq_profile_unlock();
    return 0;
}

int kq_profile_enable()
{
    profile_global.flags |= KQ_PROFILE_ENABLED;
    return 0;
}

// Only the bit is cleared: the elements, their values and the lock count stay as they are.
int kq_profile_disable()
{
    profile_global.flags &= ~KQ_PROFILE_ENABLED;
    return 0;
}

int kq_profile_isenabled() { return (profile_global.flags & KQ_PROFILE_ENABLED) ? 1 : 0; }

// Locks are counted, so they may nest: after two locks, measuring resumes only with the second
// unlock.
int kq_profile_lock()
{
    ++profile_global.lock;
    return 0;
}

int kq_profile_unlock()
{
    if (--profile_global.lock < 0) {
        if (kq_sys_getdebugmode() != 0) kq_sys_assert("kq_profile_unlock(): Error, profile not locked!", "kq_profile", __LINE__);
        // An unlock without a lock is brought back to 0, since a negative count would also block
        // measuring, which requires exactly 0.
        profile_global.lock = 0;
    }
    return 0;
}

namespace {

constexpr char kq_bindingsource[] = "kq_profile";

const kq_tzadbinding profile_bindings[] = {
    KQ_ZAD_BIND(kq_profile_install),
    KQ_ZAD_BIND(kq_profile_uninstall),
    KQ_ZAD_BIND(kq_profile_clear),
    KQ_ZAD_BIND(kq_profile_insertelement),
    KQ_ZAD_BIND(kq_profile_getnamedelement),
    KQ_ZAD_BIND(kq_profile_getelementvalue),
    KQ_ZAD_BIND(kq_profile_beginelementtime),
    KQ_ZAD_BIND(kq_profile_endelementtime),
    KQ_ZAD_BIND(kq_profile_addelementcount),
    KQ_ZAD_BIND(kq_profile_setelementcount),
    KQ_ZAD_BIND(kq_profile_setelementstring),
    KQ_ZAD_BIND(kq_profile_generatedisplaystring),
    KQ_ZAD_BIND(kq_profile_display2d),
    KQ_ZAD_BIND(kq_profile_fastdisplay3d),
    KQ_ZAD_BIND(kq_profile_display3d),
    KQ_ZAD_BIND(kq_profile_enable),
    KQ_ZAD_BIND(kq_profile_disable),
    KQ_ZAD_BIND(kq_profile_isenabled),
    KQ_ZAD_BIND(kq_profile_lock),
    KQ_ZAD_BIND(kq_profile_unlock),
    KQ_ZAD_BIND(kq_profile_getnbelement),
    KQ_ZAD_BIND(kq_profile_getelementname),
    KQ_ZAD_BIND(kq_profile_getelementtype),
    KQ_ZAD_BIND(kq_profile_ginstall),
};

} // namespace

// Only makes the functions callable from the given program; the profiler state itself is set up by
// kq_profile_install.
int kq_profile_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, profile_bindings);
    return 0;
}
