// Driver facade: the screen mode, the input poll and the 2D and 3D frame flips.
#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_driver_dispatch.h"

int kq_driver_screensetmode(int mode)
{
    return kq_driver_dispatch(kq_hook_driver_screensetmodecb, kq_lowdriver_screensetmode, mode);
}

int kq_driver_readinput() { return kq_driver_dispatch(kq_hook_driver_readinputcb, kq_lowdriver_readinput); }

int kq_driver_screenflush2d()
{
    return kq_driver_dispatch(kq_hook_driver_screenflush2dcb, kq_lowdriver_screenflush2d);
}

int kq_driver_screenflush3d()
{
    return kq_driver_dispatch(kq_hook_driver_screenflush3dcb, kq_lowdriver_screenflush3d);
}
