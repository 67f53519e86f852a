/*
 * Records the library's start-up calls for AXHostGetState and opens or closes the voice table
 * along with them.
 */
#include "platform/ax.h"

#include "platform/ax_mix.h"

namespace {

AXHostState ax_state;

} // namespace

void AIInit(void*) { ax_state.aiinitialised = true; }

void AXInitSpecifyMem(uint32_t voices, void* memory)
{
    ax_state.initialised = true;
    // Keeps the number asked for, while axvoice_open caps its own count at 64.
    ax_state.voicecount = voices;
    ax_state.memory = memory;
    axvoice_open(voices);
}

void AXSetMode(AXMode mode) { ax_state.mode = mode; }

void AXQuit()
{
    axvoice_close();
    ax_state.initialised = false;
    ax_state.voicecount = 0;
    ax_state.memory = nullptr;
}

const AXHostState& AXHostGetState() { return ax_state; }
