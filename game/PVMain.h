// The game program's start, run and end: everything the program does between the host's start and
// the platform's stop, as one function, so that the program and the tests run the same game.
#pragma once

#include "game/PVGameTypes.h"

class PVApplication;
struct kq_tgelcontainer;
struct kq_tplugin;
struct kq_tlowmemblock;
struct PVCreditsJob;

// A block of data linked into the program.
struct PVLinkedBlob {
    const void* bytes = nullptr;
    int size = 0;
};

// The data the program carries in itself: the language tables by subtitle slot, the loading
// screen's font picture and description, and the credits' rows.
constexpr int PV_NBLANGUAGETABLE = 7;
struct PVLinkedData {
    PVLinkedBlob tables[PV_NBLANGUAGETABLE];
    PVLinkedBlob fontpicture;
    PVLinkedBlob fontdescription;
    const PVCreditsJob* credits = nullptr;
};

// The language code of each table slot.
extern const char* const g_sLanguageTableCodes[PV_NBLANGUAGETABLE];

// Makes the application the program runs; a test gives one derived from PVApplication.
using PVApplicationMaker = PVApplication* (*)();

// How a run of the program ended: the application's exit code was set, the data pack is missing or
// damaged (it cannot be mounted, or a manager refused a table read from it), or the game failed on
// the way (its exception, or an engine that could not start).
enum PVMainEnd { PVMAIN_ENDED = 0, PVMAIN_FAILED = 1, PVMAIN_NODATA = 2 };

// The program: starts the driver and the engine, prepares the loading screen, mounts the data pack,
// makes the error screens and the game's managers, shows the start-up straps and movies, runs mini
// games until the application's exit code is set, then deletes everything it made and stops the
// driver. The disc and flash roots are the caller's. Returns a PVMainEnd (the platform's stop
// returns here); the game's exception is reported on the console.
int PVMain(const PVLinkedData& data, PVApplicationMaker make = nullptr);

// What went wrong in the last run that did not end by its exit code, naming the file when the data
// is at fault ("Pelvora.dat is missing", or refused when the disc reaches it through a symbolic
// link); empty after a run that ended well.
const char* PVMainGetProblem();

// The allocation watch's callback: nothing to do.
void leak_callback(kq_tlowmemblock* block);
// Run for every script program installed: binds the game's script function "getlanguage".
int registerCfunctions_callback(kq_tgelcontainer* container, kq_tplugin* plugin);
