// Extension operations: the numbered services through which the engine, the framework and the
// game reach what the driver's named operations do not cover. The ids are a contract with those
// callers: the same id keeps the same meaning and argument.
#include "driver/kq_lowdriver.h"

#include <iterator>

#include "platform/pad.h"
#include "platform/sc.h"

namespace {

// Services split by the kind of argument or answer: integers through extgetint and extsetint,
// pointers through extgetvoid and extsetvoid, and actions without an argument through extrun. Some
// ids only store a value in the shared parameter slots 0 and 1, which a later get or run consumes.
enum : int {
    EXT_LASTCAPABILITY = 9,
    EXT_POINTERX = 42, // 42, 44, 46, 48: x of remote 0 to 3; the odd ids their y
    EXT_LASTPOINTER = 49,
    EXT_SAMPLES = 50, // 50 to 53: the samples of remote 0 to 3
    EXT_LASTSAMPLES = 53,
    EXT_RUMBLEON = 54,
    EXT_RUMBLEOFF = 55,
    EXT_HEAPMEM1 = 56,
    EXT_HEAPMEM2 = 57,
    EXT_CLEARERRORCALLBACK = 58,
    EXT_DISCERRORCALLBACK = 59,
    EXT_SUSPENDREMOTES = 60,
    EXT_REQUIREDREMOTES = 61,
    EXT_REQUIREDNUNCHUKS = 62,
    EXT_READREMOTESCALLBACK = 63,
    EXT_REMOTEERRORCALLBACK = 64,
    EXT_MEMORYCARDERROR = 65,
    EXT_MEMORYCARDEXTENDEDERROR = 66,
    EXT_MEMORYCARDERRORCALLBACK = 67,
    EXT_CHECKFILES = 68,
    EXT_CHECKBYTES = 69, // set: the bytes; get: whether bytes and files fit
    EXT_BANNERTITLE = 70,
    EXT_BANNERCOMMENT = 71,
    EXT_BANNERICONS = 72,
    EXT_WRITEBANNER = 73,
    EXT_CHECKBANNER = 74,
    EXT_DELETESAVE = 75, // set: the save name; run: delete it
    EXT_DATAMANAGER = 76,
    EXT_LANGUAGE = 77,
    EXT_RESETSHUTDOWN = 78,
    EXT_HOMEALLOWED = 79,
    EXT_HOMENOSAVE = 80,
    EXT_PRELOADHOME = 81,
    EXT_POINTERSOFF = 82,
    EXT_SPLASHSCREEN = 83,
    EXT_WAITRETRACE = 85,
    EXT_DEBUGMODE = 86,
};

// Upper end of the icon count accepted by EXT_BANNERICONS.
constexpr int EXT_MAXBANNERICONS = 8;

// Numbers and pointers share the parameters; a pointer is only ever read back as one.
void ext_setparameter(int n, kq_ptrint value, bool pointer)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    g.extparameter[n] = value;
    // Bit n of the mask tells whether slot n holds a pointer. Setting a number clears the bit, so
    // a pointer left from an earlier call can't be read back from that slot.
    g.extparameterpointer = pointer ? g.extparameterpointer | (1 << n) : g.extparameterpointer & ~(1 << n);
}

void ext_setflag(int bit, bool on)
{
    int& flag = ptr_tlowdriverglobal->flag;
    flag = on ? flag | bit : flag & ~bit;
}

} // namespace

// Gives null for a slot outside the array or one last set to a number. Only the address is stored,
// so the caller's text must stay alive until the run that uses it.
const void* kq_lowdriver_extparameterpointer(int n)
{
    const kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    // The range is tested before the shift and the array access, which a negative or too large n
    // would make undefined.
    bool pointer = n >= 0 && n < static_cast<int>(std::size(g.extparameter)) && (g.extparameterpointer & (1 << n));
    return pointer ? reinterpret_cast<const void*>(g.extparameter[n]) : nullptr;
}

int kq_lowdriver_isextexist(int id)
{
    // Id 84 is the one gap between 42 and 86. A 1 says that the id is known, not which of the get,
    // set or run calls serves it.
    return (id >= 1 && id <= EXT_LASTCAPABILITY) || (id >= 42 && id <= 83) || id == 85 || id == 86;
}

int kq_lowdriver_extgetint(int id)
{
    const kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (id >= 1 && id <= EXT_LASTCAPABILITY) return 1;
    if (id >= EXT_POINTERX && id <= EXT_LASTPOINTER) {
        // Ids go in pairs for each remote: 45 gives (45 - 42) / 2 = remote 1 with remainder 1, so
        // its y.
        const int remote = (id - EXT_POINTERX) / 2;
        return (id - EXT_POINTERX) % 2 == 0 ? g.padposx[remote] : g.padposy[remote];
    }
    switch (id) {
    case EXT_MEMORYCARDERROR: return g.memorycarderror;
    case EXT_MEMORYCARDEXTENDEDERROR: return g.memorycardextendederror;
    case EXT_CHECKBYTES:
        // This get has side effects: the check clears the memory card error fields, and a failure
        // records a new error and may run the host's callbacks. Slot 0 (bytes) and slot 1 (files)
        // must both be set first.
        return kq_lowdriver_memorycardchecksize(static_cast<int>(g.extparameter[0]), static_cast<int>(g.extparameter[1]));
    case EXT_LANGUAGE: return SCGetLanguage();
    case EXT_WAITRETRACE: return (g.flag & KQ_LOWDRIVER_FLAG_WAITRETRACE) ? 1 : 0;
    default: return 0;
    }
}

float kq_lowdriver_extgetfloat(int) { return 0.0f; }

void* kq_lowdriver_extgetvoid(int id)
{
    // The id minus 50 is the remote's index, and the answer points into the driver's own state,
    // not to a copy.
    if (id >= EXT_SAMPLES && id <= EXT_LASTSAMPLES) return ptr_tlowdriverglobal->kpadstatus[id - EXT_SAMPLES];
    switch (id) {
    case EXT_HEAPMEM1: return ptr_tlowdriverglobal->heapmem1;
    case EXT_HEAPMEM2: return ptr_tlowdriverglobal->heapmem2;
    default: return nullptr;
    }
}

int kq_lowdriver_extsetint(int id, int value)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    switch (id) {
    case EXT_RUMBLEON: WPADControlMotor(value, 1); break;
    case EXT_RUMBLEOFF: WPADControlMotor(value, 0); break;
    case EXT_SUSPENDREMOTES: ext_setflag(KQ_LOWDRIVER_FLAG_REMOTESUSPENDED, value == 0); break;
    case EXT_REQUIREDREMOTES:
        // The remotes beyond those required are let go, so that their errors never stop the game.
        g.paderrorenabled = value;
        // With a value of 2, remote 1 stays and those above it are disconnected. The loop stops at
        // 1, so remote 0 is kept even for a value of 0.
        for (int remote = KQ_LOWDRIVER_NBREMOTE - 1; remote >= 1; --remote)
            if (value <= remote) WPADDisconnect(remote);
        break;
    case EXT_REQUIREDNUNCHUKS: g.padrequirenunchuk = value; break;
    case EXT_POINTERSOFF:
        for (int remote = 0; remote < KQ_LOWDRIVER_NBREMOTE; ++remote) {
            // The value is a mask of the whole state, not a change to it: 5 disables the pointers
            // of remotes 0 and 2 and enables those of all the others.
            if (value & (1 << remote))
                KPADDisableDPD(remote);
            else
                KPADEnableDPD(remote);
        }
        break;
    case EXT_CHECKFILES: ext_setparameter(1, value, false); break;
    // Slot 0 is shared with the banner title and the save name, and slot 1 with the banner
    // comment. Setting a size here drops a title set before, so each service's parameters should
    // be set just before its run.
    case EXT_CHECKBYTES: ext_setparameter(0, value, false); break;
    case EXT_BANNERICONS:
        // The count also decides the banner's size, so it must be set before the banner is written
        // or checked.
        g.nbsavebannericon = value < 1 ? 1 : value > EXT_MAXBANNERICONS ? EXT_MAXBANNERICONS : value;
        break;
    case EXT_RESETSHUTDOWN: g.enableresetshutdown = value; break;
    // The flag has the opposite sense of the argument: 0 blocks the home menu and any other value
    // allows it.
    case EXT_HOMEALLOWED: ext_setflag(KQ_LOWDRIVER_FLAG_HOMEBLOCKED, value == 0); break;
    case EXT_HOMENOSAVE: ext_setflag(KQ_LOWDRIVER_FLAG_HOMENOSAVE, value != 0); break;
    case EXT_PRELOADHOME: kq_lowdriver_preloadhomemenu(value); break;
    case EXT_WAITRETRACE: ext_setflag(KQ_LOWDRIVER_FLAG_WAITRETRACE, value != 0); break;
    case EXT_DEBUGMODE: g.debugmode = value; break;
    default: break;
    }
    return 0;
}

int kq_lowdriver_extsetfloat(int, float) { return 0; }

int kq_lowdriver_extsetvoid(int id, void* pointer)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    switch (id) {
    case EXT_CLEARERRORCALLBACK: g.clearerrorcallback = reinterpret_cast<void (*)()>(pointer); break;
    case EXT_DISCERRORCALLBACK: g.dvderrorcallback = reinterpret_cast<void (*)(int)>(pointer); break;
    // Null removes this callback, since the error report tests it before the call.
    case EXT_MEMORYCARDERRORCALLBACK: g.memorycarderrorcallback = reinterpret_cast<void (*)()>(pointer); break;
    case EXT_READREMOTESCALLBACK: g.readjoystickcallback = reinterpret_cast<void (*)()>(pointer); break;
    case EXT_REMOTEERRORCALLBACK: g.paderrorcallback = reinterpret_cast<void (*)(int)>(pointer); break;
    case EXT_BANNERTITLE:
    // The title and the save name use the same slot, so the one set last is what a banner write or
    // a delete will read.
    case EXT_DELETESAVE: ext_setparameter(0, reinterpret_cast<kq_ptrint>(pointer), true); break;
    case EXT_BANNERCOMMENT: ext_setparameter(1, reinterpret_cast<kq_ptrint>(pointer), true); break;
    default: break;
    }
    return 0;
}

int kq_lowdriver_extrun(int id)
{
    switch (id) {
    // Without force, a banner that loads is left as it is, whatever it contains.
    case EXT_WRITEBANNER: kq_lowdriver_memorycardsavebanner(0); break;
    // Unlike the write above, this compares size and checksum with the expected banner and
    // rewrites it when they differ.
    case EXT_CHECKBANNER: kq_lowdriver_memorycardchecksavebanner(); break;
    case EXT_DATAMANAGER: kq_lowdriver_returntodatamanager();
    case EXT_SPLASHSCREEN: kq_lowdriver_displaysplashscreen(); break;
    case EXT_DELETESAVE:
        // If slot 0 last received a number, the name is null and the delete is refused with an
        // error report.
        kq_lowdriver_memorycarddeletesave(static_cast<const char*>(kq_lowdriver_extparameterpointer(0)));
        break;
    default: break;
    }
    return 0;
}
