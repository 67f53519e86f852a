/*
 * Brings the platform layer up and down and holds the facade operations that need more than the
 * plain dispatch rule. The start stores the caller's raw memory functions in the plugin state,
 * where the memory operations look when no hook is registered. The stop takes things down in an
 * order that lets leaked blocks be counted and dumped before the heap is reset. The two clocks
 * yield to values forced in the system module, while the message box and the exit go on to the low
 * driver after their hook.
 */
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_driver_dispatch.h"

#include <cstdio>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"

namespace {

constexpr int DRIVER_LEAKDUMPBLOCKS = 32;
// A block of 1024 bytes or more prints 13 pairs of lines: 12 of 80 bytes and a last one of 64.
constexpr uint32_t DRIVER_LEAKDUMPBYTES = 1024;
constexpr int DRIVER_LEAKLINEBYTES = 80;

// The first bytes of a block as pairs of lines: hexadecimal digits, then the printable characters.
void driver_leakdump(const uint8_t* data, uint32_t size)
{
    // Each byte takes three characters in both lines, so 0x41 gives "41 " with " A " under it. The
    // terminator snprintf adds is overwritten by the next byte's text; the extra element holds the
    // last one.
    char hex[3 * DRIVER_LEAKLINEBYTES + 1];
    char text[3 * DRIVER_LEAKLINEBYTES + 1];
    uint32_t count = size < DRIVER_LEAKDUMPBYTES ? size : DRIVER_LEAKDUMPBYTES;
    int filled = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t byte = data[i];
        std::snprintf(hex + 3 * filled, 4, "%02x ", byte);
        std::snprintf(text + 3 * filled, 4, " %c ", byte >= 0x20 && byte <= 0x7E ? byte : '?');
        // The last byte flushes a partly filled pair; a size of 0 never enters the loop and prints
        // nothing.
        if (++filled == DRIVER_LEAKLINEBYTES || i + 1 == count) {
            kq_winbox_printconsol(hex);
            kq_winbox_printconsol(text);
            filled = 0;
        }
    }
}

// The blocks the program left in the heap, at most 32 of them, then a message box.
void driver_leakreport()
{
    char line[1024];
    char file[KQ_LOWDRIVER_NAMESIZE];
    int used = kq_lowmem_getnbusedblock();
    std::snprintf(line, sizeof line, "Memory block still allocated found: %d", used);
    kq_winbox_printconsol(line);
    kq_winbox_printconsol("Dumping blocks...");
    for (int i = 0; i < used && i < DRIVER_LEAKDUMPBLOCKS; ++i) {
        kq_lowmem_getfile(file, i);
        std::snprintf(line, sizeof line, "Id:%d File:%s Line:%d", kq_lowmem_getblockid(i), file, kq_lowmem_getline(i));
        kq_winbox_printconsol(line);
        std::snprintf(line, sizeof line, "Size:%u", kq_lowmem_getblocksize(i));
        kq_winbox_printconsol(line);
        kq_winbox_printconsol("Binary dump:");
        // The block size counts the header: dump only the caller's bytes, never the next block's.
        const void* data = kq_lowmem_getblock(i);
        driver_leakdump(static_cast<const uint8_t*>(data), kq_lowmem_getsize(data));
    }
    // Block 0 is read without a check, so the caller must have found at least one used block, as
    // kq_driver_stop does.
    kq_lowmem_getfile(file, 0);
    std::snprintf(line, sizeof line, "Memory block still allocated found: %d id:%d File:%s Line:%d",
                  kq_lowmem_getnbusedblock(), kq_lowmem_getblockid(0), file, kq_lowmem_getline(0));
    kq_driver_messagebox(line);
}

} // namespace

kq_texternplugin* kq_driver_start(int startargument, const char* commandline, int heapsize,
                                  kq_tdriverstartfunction start, kq_tdriverallocfunction alloc,
                                  kq_tdriverdeallocfunction dealloc, kq_tdriverreallocfunction realloc,
                                  void* user)
{
    kq_lowdriver_install();
    kq_plugin_install();
    // Each of the three may be null: the memory operations test them before calling.
    ptr_tplugin->rawalloc = alloc;
    ptr_tplugin->rawdealloc = dealloc;
    ptr_tplugin->rawrealloc = realloc;
    // A negative size becomes 0; cast directly, -1 would turn into 4294967295.
    kq_lowmem_init(heapsize > 0 ? static_cast<uint32_t>(heapsize) : 0);
    kq_sys_setcommandline(commandline ? commandline : "");
    auto* table = static_cast<kq_texternplugin*>(kq_mem_allocdebug(sizeof(kq_texternplugin), __FILE__, __LINE__));
    kq_plugin_fillexternplugin(table, nullptr);
    // A given start function replaces the low driver's, and the result of either is dropped. The
    // caller keeps the returned table and hands it to kq_driver_stop to be freed.
    if (start)
        start(startargument, user);
    else
        kq_lowdriver_start(startargument, user);
    return table;
}

int kq_driver_stop(kq_texternplugin* table, void* user)
{
    // The stop hook is looked up in the registry, so this has to come before the registry's
    // uninstall.
    kq_driver_dispatch(kq_hook_driver_stopcb, kq_lowdriver_stop, user);
    // Freed before the count below, so that the start's own table is not reported as a leak.
    if (table) kq_mem_deallocdebug(table, __FILE__, __LINE__);
    kq_plugin_uninstall();
    kq_mem_uninstall();
    // The report reads the blocks in place, so it must come before the heap's reset.
    if (kq_lowmem_getnbusedblock() > 0 && kq_sys_getdebugmode() != 0) driver_leakreport();
    kq_lowmem_reset();
    kq_lowdriver_uninstall();
    return 0;
}

int kq_driver_getdate(int* date, int* time)
{
    // The hook receives no arguments: it leaves the date in cell 0 and the time in cell 1, read
    // back after the run. The plain dispatch would pass it the two pointers instead. Either output
    // may be null on this path.
    kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_driver_getdatecb);
    if (!callback) return kq_lowdriver_getdate(date, time);
    int result = kq_plugin_callbackrunintfunction(callback);
    if (date) *date = kq_plugin_callbackgetintparameter(0);
    if (time) *time = kq_plugin_callbackgetintparameter(1);
    return result;
}

// The text reaches the console first; a message box hook adds to the low driver's box, which
// always runs.
int kq_driver_messagebox(const char* text)
{
    kq_driver_printconsol(text);
    if (kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_driver_messageboxcb)) {
        kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(text));
        // The hook's result is dropped; the caller gets the low driver's.
        kq_plugin_callbackrunintfunction(callback);
    }
    return kq_lowdriver_messagebox(text);
}

// A timer forced by the system module answers before any hook.
int kq_driver_gettimer()
{
    // 0 means not forced, so the timer cannot be forced to 0.
    if (ptr_tsys->forcedtimer) return ptr_tsys->forcedtimer;
    return kq_driver_dispatch(kq_hook_driver_gettimercb, kq_lowdriver_gettimer);
}

float kq_driver_getftimer()
{
    if (ptr_tsys->forcedftimer != 0.0f) return ptr_tsys->forcedftimer;
    return kq_driver_dispatch(kq_hook_driver_getftimercb, kq_lowdriver_getftimer);
}

// Memory: without a hook, the raw function of the same role given to the start comes before the
// low driver.
void* kq_driver_memalloc(int size)
{
    if (!kq_plugin_gethook(kq_hook_driver_memalloccb) && ptr_tplugin->rawalloc) return ptr_tplugin->rawalloc(size);
    return kq_driver_dispatch(kq_hook_driver_memalloccb, kq_lowdriver_memalloc, size);
}

int kq_driver_memdealloc(void* block)
{
    // The raw function's outcome is not examined: this path answers 0.
    if (!kq_plugin_gethook(kq_hook_driver_memdealloccb) && ptr_tplugin->rawdealloc) {
        ptr_tplugin->rawdealloc(block);
        return 0;
    }
    return kq_driver_dispatch(kq_hook_driver_memdealloccb, kq_lowdriver_memdealloc, block);
}

void* kq_driver_memrealloc(void* block, int size)
{
    if (!kq_plugin_gethook(kq_hook_driver_memrealloccb) && ptr_tplugin->rawrealloc)
        return ptr_tplugin->rawrealloc(block, size);
    return kq_driver_dispatch(kq_hook_driver_memrealloccb, kq_lowdriver_memrealloc, block, size);
}

int kq_driver_exception() { return kq_driver_dispatch(kq_hook_driver_exceptioncb, kq_lowdriver_exception); }

// The program ends even when a registered hook returns.
void kq_driver_exit()
{
    // The low driver's exit must follow, since this function is declared noreturn and may not come
    // back to its caller.
    if (kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_driver_exitcb)) kq_plugin_callbackrunintfunction(callback);
    kq_lowdriver_exit();
}
