// The facade's operations that follow one of its rules, generated from the driver's operation list;
// those marked own are written by hand beside their service.
#include "engine/kernel/kq_driver_dispatch.h"

#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"

// The arguments after the hook and the low operation: none, or a comma and the list.
#define KQ_DRIVER_ARGUMENTS(...) __VA_OPT__(, ) __VA_ARGS__
#define KQ_DRIVER_FACADE(rule, result, name, parameters, arguments) \
    result kq_driver_##name parameters \
    { \
        return rule(kq_hook_driver_##name##cb, kq_lowdriver_##name KQ_DRIVER_ARGUMENTS arguments); \
    }
#define KQ_DRIVER_FACADE_own(...)
#define KQ_DRIVER_FACADE_dispatch(...) KQ_DRIVER_FACADE(kq_driver_dispatch, __VA_ARGS__)
#define KQ_DRIVER_FACADE_namegiven(...) KQ_DRIVER_FACADE(kq_driverdispatch::namegiven, __VA_ARGS__)
#define KQ_DRIVER_FACADE_namereturned(...) KQ_DRIVER_FACADE(kq_driverdispatch::namereturned, __VA_ARGS__)

#define KQ_DRIVER_OPERATION(facade, result, name, parameters, arguments) \
    KQ_DRIVER_FACADE_##facade(result, name, parameters, arguments)
#include "engine/kernel/kq_driver_operations.h"

#undef KQ_DRIVER_FACADE_namereturned
#undef KQ_DRIVER_FACADE_namegiven
#undef KQ_DRIVER_FACADE_dispatch
#undef KQ_DRIVER_FACADE_own
#undef KQ_DRIVER_FACADE
#undef KQ_DRIVER_ARGUMENTS
