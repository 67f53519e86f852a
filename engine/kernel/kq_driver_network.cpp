// Facade operations of network connections.
#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_driver_dispatch.h"

int kq_driver_networkinstall() { return kq_driver_dispatch(kq_hook_driver_networkinstallcb, kq_lowdriver_networkinstall); }
int kq_driver_networkuninstall() { return kq_driver_dispatch(kq_hook_driver_networkuninstallcb, kq_lowdriver_networkuninstall); }
int kq_driver_networkisenabled() { return kq_driver_dispatch(kq_hook_driver_networkisenabledcb, kq_lowdriver_networkisenabled); }

// Serving connections was never offered: neither a hook nor the low driver is asked.
void* kq_driver_networkserverconnect(const char*) { return nullptr; }

void* kq_driver_networkclientconnect(const char* address)
{
    return kq_driver_dispatch(kq_hook_driver_networkclientconnectcb, kq_lowdriver_networkclientconnect, address);
}

int kq_driver_networkdisconnect(void* connection)
{
    return kq_driver_dispatch(kq_hook_driver_networkdisconnectcb, kq_lowdriver_networkdisconnect, connection);
}

int kq_driver_networkgetstatus(void* connection)
{
    return kq_driver_dispatch(kq_hook_driver_networkgetstatuscb, kq_lowdriver_networkgetstatus, connection);
}

int kq_driver_networkread(void* connection, void* buffer, int count)
{
    return kq_driver_dispatch(kq_hook_driver_networkreadcb, kq_lowdriver_networkread, connection, buffer, count);
}

int kq_driver_networkwrite(void* connection, const void* buffer, int count)
{
    return kq_driver_dispatch(kq_hook_driver_networkwritecb, kq_lowdriver_networkwrite, connection, buffer, count);
}
