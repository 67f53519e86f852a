// Facade of the extension operations: the numbered platform services.
#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_driver_dispatch.h"

int kq_driver_isextexist(int id) { return kq_driver_dispatch(kq_hook_driver_isextexistcb, kq_lowdriver_isextexist, id); }
int kq_driver_extrun(int id) { return kq_driver_dispatch(kq_hook_driver_extruncb, kq_lowdriver_extrun, id); }
int kq_driver_extgetint(int id) { return kq_driver_dispatch(kq_hook_driver_extgetintcb, kq_lowdriver_extgetint, id); }
// The result type picks the run function: float here, pointer for extgetvoid and int for the
// others.
float kq_driver_extgetfloat(int id) { return kq_driver_dispatch(kq_hook_driver_extgetfloatcb, kq_lowdriver_extgetfloat, id); }
void* kq_driver_extgetvoid(int id) { return kq_driver_dispatch(kq_hook_driver_extgetvoidcb, kq_lowdriver_extgetvoid, id); }

int kq_driver_extsetint(int id, int value)
{
    return kq_driver_dispatch(kq_hook_driver_extsetintcb, kq_lowdriver_extsetint, id, value);
}

// Cells are numbered by argument position, not by kind: id 5 with value 0.5 sets integer cell 0 to
// 5 and float cell 1 to 0.5, so a hook reads the value from cell 1.
int kq_driver_extsetfloat(int id, float value)
{
    return kq_driver_dispatch(kq_hook_driver_extsetfloatcb, kq_lowdriver_extsetfloat, id, value);
}

// A hook finds the pointer itself in cell 1; nothing it points to is copied on the way.
int kq_driver_extsetvoid(int id, void* pointer)
{
    return kq_driver_dispatch(kq_hook_driver_extsetvoidcb, kq_lowdriver_extsetvoid, id, pointer);
}
