// Event boxes: the record, its copy and release, its accessors and its "EVTB" chunk.
#include "engine/level/kq_eventbox.h"

#include <cmath>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"

namespace {

// The owner label given to the debug allocator, the same when a record is allocated and when it is
// released.
constexpr char eventbox_source[] = "kq_eventbox";

// Versions where the layout changes.
enum : int {
    EVENTBOX_V_ANGLES = 5714,      // from here: "ANGL" is read
    EVENTBOX_V_PACKEDNAME = 6227,  // below: the name is a 512-byte field
};

// Both new and loaded records start here. The memory comes cleared, so pointers are null, the flag
// is off and numbers are 0; only the sector needs a value, as 0 would be a valid index and -1
// means none.
kq_teventbox* eventbox_alloc()
{
    auto* eventbox =
        static_cast<kq_teventbox*>(kq_mem_clearallocdebug(sizeof(kq_teventbox), eventbox_source, __LINE__));
    eventbox->currentsector = -1;
    return eventbox;
}

// Three values out, zeros when there are none.
template <typename T> void eventbox_get3(const T* values, T* x, T* y, T* z)
{
    *x = values != nullptr ? values[0] : T{};
    *y = values != nullptr ? values[1] : T{};
    *z = values != nullptr ? values[2] : T{};
}

void eventbox_set3(float* target, float x, float y, float z) { target[0] = x, target[1] = y, target[2] = z; }

// ---- Reading --------------------------------------------------------------------------------------

struct eventboxreader {
    int handle;
    // The limit given by the caller of kq_eventbox_loadchunck, passed unchanged to every search.
    int end;
    // Compared with the EVENTBOX_V_ values to choose the layout, so it has to be filled before the
    // first field is read.
    int version;
    int after;  // where the property tree is searched from: past the last settings chunk read
};

// Reads the chunk of that tag from the start of the record when it is there; true then.
template <typename Read> bool eventbox_readchunk(eventboxreader& reader, const char* tag, Read read)
{
    // A negative answer means that no chunk was opened, so there is nothing to close and the field
    // keeps its cleared value.
    if (kq_filechunck_openread(reader.handle, reader.end, tag, 0) < 0) return false;
    read();
    // Each chunk found overwrites the position, so in the end it comes from the last one read in
    // the order of the calls in eventbox_readsettings.
    reader.after = kq_filechunck_close(reader.handle);
    return true;
}

void eventbox_readfloats(const eventboxreader& reader, float* values, int n)
{
    for (int i = 0; i < n; ++i) kq_filechunck_readfloat(reader.handle, &values[i]);
}

void eventbox_readints(const eventboxreader& reader, int32_t* values, int n)
{
    for (int i = 0; i < n; ++i) kq_filechunck_readint(reader.handle, &values[i]);
}

// Does not go through eventbox_readchunk, so the name leaves reader.after alone: a record with a
// name and no settings has its tree searched from the original start.
void eventbox_readname(const eventboxreader& reader, kq_teventbox* eventbox)
{
    if (kq_filechunck_openread(reader.handle, reader.end, "NAME", 0) < 0) return;
    if (reader.version >= EVENTBOX_V_PACKEDNAME)
        kq_filechunck_readpackedstring(reader.handle, eventbox->name, sizeof eventbox->name);
    else
        kq_filechunck_readstring(reader.handle, eventbox->name, sizeof eventbox->name);
    // A name that fills all 512 bytes may come without a terminator, so the last byte, index 511,
    // is forced to 0.
    eventbox->name[KQ_EVENTBOX_NAMESIZE - 1] = '\0';
    kq_filechunck_close(reader.handle);
}

// Values go straight into the fields and not through the setters. Size and radius are therefore
// kept as two stored values; kq_eventbox_setsize or kq_eventbox_setradius would overwrite one from
// the other.
void eventbox_readsettings(eventboxreader& reader, kq_teventbox* eventbox)
{
    const int handle = reader.handle;
    eventbox_readchunk(reader, "FLAG", [&] {
        // The reader fills a signed int while the field is unsigned, so the bits pass through a
        // local and a cast.
        int flag = 0;
        kq_filechunck_readint(handle, &flag);
        eventbox->flag = static_cast<uint32_t>(flag);
    });
    // Only the first position is filled. The current position stays at zero after a load until
    // kq_eventbox_setpos or kq_eventbox_setfirstpos gives it a value.
    eventbox_readchunk(reader, "POS_", [&] { eventbox_readfloats(reader, eventbox->firstpos, 3); });
    eventbox_readchunk(reader, "TYPE", [&] { kq_filechunck_readint(handle, &eventbox->type); });
    eventbox_readchunk(reader, "CLID", [&] { kq_filechunck_readint(handle, &eventbox->collisionid); });
    eventbox_readchunk(reader, "SIZE", [&] { eventbox_readfloats(reader, eventbox->size, 3); });
    eventbox_readchunk(reader, "RADS", [&] { kq_filechunck_readfloat(handle, &eventbox->radius); });
    // A record of version 5713 keeps angles of 0 even if it holds an "ANGL" chunk.
    if (reader.version >= EVENTBOX_V_ANGLES)
        eventbox_readchunk(reader, "ANGL", [&] { eventbox_readints(reader, eventbox->ang, 3); });
}

void eventbox_writefloats(int handle, const char* tag, const float* values, int n)
{
    kq_filechunck_openwrite(handle, tag);
    for (int i = 0; i < n; ++i) kq_filechunck_writefloat(handle, values[i]);
    kq_filechunck_close(handle);
}

} // namespace

// ---- Record ---------------------------------------------------------------------------------------

kq_teventbox* kq_eventbox_new()
{
    kq_teventbox* eventbox = eventbox_alloc();
    kq_str_copy(eventbox->name, "No_name");
    // Set through the function so that the radius is worked out along with the half sizes.
    kq_eventbox_setsize(eventbox, 100.0f, 100.0f, 100.0f);
    return eventbox;
}

void kq_eventbox_free(kq_teventbox* eventbox)
{
    if (eventbox == nullptr) return;
    kq_field_free(eventbox->field);
    // Needs both the wrapper and its deleter: a wrapper set without a deleter is left to whoever
    // made it. The record itself is released last, as its fields are read up to here.
    if (eventbox->parentclass != nullptr && eventbox->deleteclass != nullptr) eventbox->deleteclass(eventbox->parentclass);
    kq_mem_deallocdebug(eventbox, eventbox_source, __LINE__);
}

kq_teventbox* kq_eventbox_copy(kq_teventbox* eventbox)
{
    if (eventbox == nullptr) return nullptr;
    // The assignment that follows replaces the whole record, the sector of -1 included, and for a
    // moment both records share the same pointers.
    kq_teventbox* copy = eventbox_alloc();
    *copy = *eventbox;
    // Left in place, the shared wrapper would be deleted twice, once with each event box.
    copy->parentclass = nullptr;
    copy->deleteclass = nullptr;
    // Replaces the shared pointer with a tree of the copy's own, since kq_eventbox_free releases
    // the tree of each record.
    copy->field = kq_field_copy(eventbox->field);
    return copy;
}

void* kq_eventbox_getparentclass(kq_teventbox* eventbox) { return eventbox != nullptr ? eventbox->parentclass : nullptr; }

// A wrapper set earlier is replaced without its deleter being run. Passing null for both detaches
// the wrapper, so that freeing the event box leaves it alone.
void kq_eventbox_setparentclass(kq_teventbox* eventbox, void* parentclass, kq_tparenthook deleter)
{
    if (eventbox == nullptr) return;
    eventbox->parentclass = parentclass;
    eventbox->deleteclass = deleter;
}

// ---- Files ----------------------------------------------------------------------------------------

kq_teventbox* kq_eventbox_loadchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "EVTB", start, "kq_eventbox_loadchunck() error: [EVTB] not found!"))
        return nullptr;
    // Without "VERS" the version stays 0: the oldest layout, a fixed name and no angles.
    eventboxreader reader{handle, end, 0, start};
    // Has to come before the name, whose format depends on the version.
    kq_chunckform_readint(handle, end, "VERS", 0, &reader.version);
    kq_teventbox* eventbox = eventbox_alloc();
    eventbox_readname(reader, eventbox);
    eventbox_readsettings(reader, eventbox);
    // The tree is looked for only past the settings, where the writer puts it.
    if (kq_filechunck_openread(handle, end, "FIEL", 0) >= 0) {
        // Opened only to learn whether it exists; kq_field_loadchunck then finds the chunk again
        // by itself, so this one must be closed first. Without it the tree stays null.
        kq_filechunck_close(handle);
        eventbox->field = kq_field_loadchunck(handle, end, reader.after);
    }
    kq_filechunck_close(handle);
    // The caller gets this check's answer and not the record directly; the release function goes
    // along with the record.
    return kq_chunckform_undamaged(handle, eventbox, kq_eventbox_free);
}

int kq_eventbox_savechunck(kq_teventbox* eventbox, int handle)
{
    // Opened before the null test, so both ways out have to close it.
    kq_filechunck_openwrite(handle, "EVTB");
    if (eventbox == nullptr) return kq_filechunck_close(handle);
    // Writing the engine's version makes the loader take the layout that belongs to it, so the
    // chunks below must keep to that layout.
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_chunckform_writetext(handle, "NAME", eventbox->name);
    kq_chunckform_writeint(handle, "FLAG", static_cast<int>(eventbox->flag));
    eventbox_writefloats(handle, "POS_", eventbox->firstpos, 3);
    kq_chunckform_writeint(handle, "TYPE", eventbox->type);
    kq_chunckform_writeint(handle, "CLID", eventbox->collisionid);
    eventbox_writefloats(handle, "SIZE", eventbox->size, 3);
    eventbox_writefloats(handle, "RADS", &eventbox->radius, 1);
    kq_chunckform_writeints(handle, "ANGL", eventbox->ang, 3);
    // Has to stay last, as the loader searches for the tree only past the settings.
    kq_field_savechunck(eventbox->field, handle);
    return kq_filechunck_close(handle);
}

kq_teventbox* kq_eventbox_load(const char* filename)
{
    return kq_chunckform_loadfile<kq_teventbox>(filename, kq_eventbox_loadchunck, nullptr);
}

void kq_eventbox_save(kq_teventbox* eventbox, const char* filename)
{
    if (eventbox == nullptr) return;
    // Anything but 0 counts as a failure and is reported; the caller gets no result.
    if (kq_chunckform_savefile(eventbox, filename, kq_eventbox_savechunck) != 0)
        kq_chunckform_reportunsaved("kq_eventbox_save", filename);
}

// ---- Properties -----------------------------------------------------------------------------------

char* kq_eventbox_getname(kq_teventbox* eventbox) { return eventbox != nullptr ? eventbox->name : nullptr; }

void kq_eventbox_setname(kq_teventbox* eventbox, const char* name)
{
    if (eventbox != nullptr) kq_str_copy(eventbox->name, name);
}

kq_tfield* kq_eventbox_getfield(kq_teventbox* eventbox) { return eventbox != nullptr ? eventbox->field : nullptr; }

// kq_eventbox_free releases whatever tree is set at that time, so the event box takes over the new
// one. A tree given to two event boxes would be freed twice.
void kq_eventbox_setfield(kq_teventbox* eventbox, kq_tfield* field)
{
    if (eventbox != nullptr) eventbox->field = field;
}

void kq_eventbox_enable(kq_teventbox* eventbox)
{
    if (eventbox != nullptr) eventbox->flag |= KQ_EVENTBOX_ENABLED;
}

void kq_eventbox_disable(kq_teventbox* eventbox)
{
    // Clears this one bit and keeps the others, which are saved with the record.
    if (eventbox != nullptr) eventbox->flag &= ~KQ_EVENTBOX_ENABLED;
}

int kq_eventbox_isenabled(kq_teventbox* eventbox)
{
    return eventbox != nullptr && (eventbox->flag & KQ_EVENTBOX_ENABLED) != 0 ? 1 : 0;
}

// The three targets are written even for a null event box, so none of them may be null. The same
// holds for the other getters with three results.
void kq_eventbox_getfirstpos(kq_teventbox* eventbox, float* x, float* y, float* z)
{
    eventbox_get3(eventbox != nullptr ? eventbox->firstpos : nullptr, x, y, z);
}

void kq_eventbox_setfirstpos(kq_teventbox* eventbox, float x, float y, float z)
{
    if (eventbox == nullptr) return;
    eventbox_set3(eventbox->firstpos, x, y, z);
    eventbox_set3(eventbox->pos, x, y, z);
}

void kq_eventbox_getpos(kq_teventbox* eventbox, float* x, float* y, float* z)
{
    eventbox_get3(eventbox != nullptr ? eventbox->pos : nullptr, x, y, z);
}

// Leaves the first position alone, so a move made here is not saved. The current sector is not
// brought up to date either.
void kq_eventbox_setpos(kq_teventbox* eventbox, float x, float y, float z)
{
    if (eventbox != nullptr) eventbox_set3(eventbox->pos, x, y, z);
}

int kq_eventbox_gettype(kq_teventbox* eventbox) { return eventbox != nullptr ? eventbox->type : 0; }

void kq_eventbox_settype(kq_teventbox* eventbox, int type)
{
    if (eventbox != nullptr) eventbox->type = type;
}

float kq_eventbox_getradius(kq_teventbox* eventbox) { return eventbox != nullptr ? eventbox->radius : 0.0f; }

void kq_eventbox_setradius(kq_teventbox* eventbox, float radius)
{
    if (eventbox == nullptr) return;
    // Done before the squaring below, which would lose the sign: -5 would give half sizes of about
    // 2.89 beside a radius of -5.
    if (radius < 0.0f) radius = 0.0f;
    eventbox->radius = radius;
    // Half the side of the cube inside the sphere, the radius over the square root of 3: radius
    // 173.20508 gives about 100. The earlier proportions are lost, so half sizes 30, 40, 0 with
    // radius 50 become about 28.87 each when 50 is set again.
    const float half = std::sqrt(radius * radius / 3.0f);
    eventbox_set3(eventbox->size, half, half, half);
}

void kq_eventbox_getsize(kq_teventbox* eventbox, float* x, float* y, float* z)
{
    eventbox_get3(eventbox != nullptr ? eventbox->size : nullptr, x, y, z);
}

void kq_eventbox_setsize(kq_teventbox* eventbox, float x, float y, float z)
{
    if (eventbox == nullptr) return;
    // Clamped before both uses, so the radius agrees with what is stored: -3, 4, 0 is kept as 0,
    // 4, 0 with radius 4, where the raw values would give 5.
    if (x < 0.0f) x = 0.0f;
    if (y < 0.0f) y = 0.0f;
    if (z < 0.0f) z = 0.0f;
    eventbox_set3(eventbox->size, x, y, z);
    // The distance from the centre to a corner: half sizes 3, 4, 12 give 13. It is set whatever
    // the type, so calling this on a sphere changes its radius as well.
    eventbox->radius = std::sqrt(x * x + y * y + z * z);
}

void kq_eventbox_getang(kq_teventbox* eventbox, int* ax, int* ay, int* az)
{
    eventbox_get3(eventbox != nullptr ? eventbox->ang : nullptr, ax, ay, az);
}

// Stored as given, without wrapping: a full turn of 8192 stays 8192 and is not turned into 0.
void kq_eventbox_setang(kq_teventbox* eventbox, int ax, int ay, int az)
{
    if (eventbox == nullptr) return;
    eventbox->ang[0] = ax, eventbox->ang[1] = ay, eventbox->ang[2] = az;
}

int kq_eventbox_getcollisionid(kq_teventbox* eventbox) { return eventbox != nullptr ? eventbox->collisionid : 0; }

void kq_eventbox_setcollisionid(kq_teventbox* eventbox, int id)
{
    if (eventbox != nullptr) eventbox->collisionid = id;
}

// Does not look at the record, so the answer tells nothing about the currentsector field, which
// may well be -1.
int kq_eventbox_getcurrentsector(kq_teventbox*) { return 0; }
