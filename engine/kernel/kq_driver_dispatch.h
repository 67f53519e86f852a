// The facade's one dispatch rule, shared by its source files: when a callback is registered under
// the operation's hook name, the arguments go into the parameter cells in order (cell 0 first) and
// the callback runs with the run function of the operation's result kind; otherwise the low
// driver's operation of the same verb is called with the arguments themselves.
#pragma once

#include <cstring>
#include <type_traits>

#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"

namespace kq_driverdispatch {

// One argument into cell n with the set function of its kind.
template <typename T>
void setcell(unsigned n, T value)
{
    if constexpr (std::is_floating_point_v<T>)
        kq_plugin_callbacksetfloatparameter(n, static_cast<float>(value));
    else if constexpr (std::is_integral_v<T>)
        kq_plugin_callbacksetintparameter(n, static_cast<int>(value));
    else if constexpr (std::is_function_v<std::remove_pointer_t<T>>)
        kq_plugin_callbacksetvoidparameter(n, reinterpret_cast<void*>(value));
    else
        kq_plugin_callbacksetvoidparameter(n, const_cast<void*>(static_cast<const void*>(value)));
}

template <typename Result>
Result run(kq_tplugincallback* callback)
{
    if constexpr (std::is_floating_point_v<Result>)
        return kq_plugin_callbackrunfloatfunction(callback);
    else if constexpr (std::is_pointer_v<Result>)
        return static_cast<Result>(kq_plugin_callbackrunvoidfunction(callback));
    else
        return kq_plugin_callbackrunintfunction(callback);
}

} // namespace kq_driverdispatch

template <typename Result, typename... Params>
Result kq_driver_dispatch(kq_tpluginhook hook, Result (*low)(Params...), std::type_identity_t<Params>... args)
{
    if (kq_tplugincallback* callback = kq_plugin_gethook(hook)) {
        [[maybe_unused]] unsigned cell = 0;
        (kq_driverdispatch::setcell(cell++, args), ...);
        return kq_driverdispatch::run<Result>(callback);
    }
    return low(args...);
}

namespace kq_driverdispatch {

constexpr int NAMESIZE = 512;

// A name in the platform's form, converted in a buffer of its own.
struct tname {
    char text[NAMESIZE];
};

inline tname platformname(const char* name)
{
    tname converted{};
    if (name) std::memcpy(converted.text, name, strnlen(name, NAMESIZE - 1));
    kq_driver_convertnametofilesystem(converted.text);
    return converted;
}

// An operation taking one name first: the hook or the low driver gets the converted copy.
template <typename Result, typename... Rest>
Result namegiven(kq_tpluginhook hook, Result (*low)(const char*, Rest...), const char* name,
                 std::type_identity_t<Rest>... rest)
{
    tname converted = platformname(name);
    return kq_driver_dispatch(hook, low, converted.text, rest...);
}

// An operation filling the caller's buffer with a name, converted from the platform's form after.
inline int namereturned(kq_tpluginhook hook, int (*low)(char*), char* name)
{
    int result = kq_driver_dispatch(hook, low, name);
    kq_driver_convertnamefromfilesystem(name);
    return result;
}

} // namespace kq_driverdispatch
