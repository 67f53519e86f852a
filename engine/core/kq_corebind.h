// Binding-table entries the core modules need beyond the generic ones: a checked long-result
// binding with a failure value of its own, and bindings whose every pointer argument (the
// buffers and texts passed by address) must not be null.
#pragma once

#include <type_traits>

#include "engine/script/kq_zad_bind.h"

namespace kq_corebind {

template <class T> bool isnullpointer(T value)
{
    if constexpr (std::is_pointer_v<T>) return value == nullptr;
    else return false;
}

// Calls F when none of its pointer arguments after the first is null (the generic binding checks
// the first); otherwise reports the binding's source and line and answers Failure.
template <auto F, const char* Source, int Failure, int Line, class Signature = decltype(F)> struct checkedpointers;

template <auto F, const char* Source, int Failure, int Line, class R, class A0, class... A>
struct checkedpointers<F, Source, Failure, Line, R (*)(A0, A...)> {
    static int call(A0 first, A... rest)
    {
        if ((isnullpointer(rest) || ...)) {
            kq_geltools_error(Source, Line);
            return Failure;
        }
        if constexpr (std::is_void_v<R>) {
            F(first, rest...);
            return 0;
        } else {
            return F(first, rest...);
        }
    }
};

}  // namespace kq_corebind

#define KQ_CORE_BINDLONGOBJECTOR(function, nullresult)                                             \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, true, nullresult, KQ_ZADBIND_LONG>(#function)
// Argument 0 null gives firstnull, any other null pointer argument othernull.
#define KQ_CORE_BINDPOINTERSAS(name, function, firstnull, othernull)                               \
    kq_zadbind::make<&kq_corebind::checkedpointers<&function, kq_bindingsource, othernull, __LINE__>::call, \
                     kq_bindingsource, __LINE__, true, firstnull, KQ_ZADBIND_INT>(name)
#define KQ_CORE_BINDPOINTERS(function, firstnull, othernull)                                       \
    KQ_CORE_BINDPOINTERSAS(#function, function, firstnull, othernull)
