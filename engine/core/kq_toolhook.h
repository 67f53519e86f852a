// A tool's function that a lower module calls or names in its script bindings. The tools (the
// toolkit's editors, the level editor, the asset tools, the desktop) sit above the runtime and the
// game carries none of them: the program that carries them fills each hook when it registers them
// (kq_tools_register), and an empty hook does nothing and answers zero or null.
#pragma once

#include <type_traits>

template <typename Signature> struct kq_ttoolhook;

template <typename R, typename... A> struct kq_ttoolhook<R(A...)> {
    using signature = R(A...);
    R (*function)(A...) = nullptr;
    R operator()(A... a) const { return function ? function(a...) : R(); }
};

// The hook as a plain function of the tool's signature, for a binding table.
template <auto& hook, typename Signature = typename std::remove_reference_t<decltype(hook)>::signature>
struct kq_toolcaller;

template <auto& hook, typename R, typename... A> struct kq_toolcaller<hook, R(A...)> {
    static R call(A... a) { return hook(a...); }
};

#define KQ_TOOLCALL(hook) kq_toolcaller<hook>::call
