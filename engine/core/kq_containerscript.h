// What the container modules' script bindings share: the allocation tag of the running script,
// the report of refused arguments and table entries over the tagged allocating functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/script/kq_zad_bind.h"

// The running script's class name followed by ".zad", and its current line.
struct kq_tscripttag {
    char file[KQ_GEL_TEXTSIZE];
    int line;
};

kq_tscripttag kq_scripttag_get();

// Reports a refused argument of a binding to the running script (naming the module's source and
// the line); returns whether it was refused.
bool kq_scriptrefused(const char* source, int line, bool refused);
#define KQ_CONTAINER_REFUSED(refused) kq_scriptrefused(kq_bindingsource, __LINE__, (refused))

// The binding of a function whose last two parameters are the allocation tag (file, line): it takes
// the other parameters and tags with the running script's class and line.
template <auto Function, typename Signature, typename Indices>
struct kq_scripttaggedcall;
template <auto Function, typename R, typename... A, size_t... I>
struct kq_scripttaggedcall<Function, R(A...), std::index_sequence<I...>> {
    static R call(std::tuple_element_t<I, std::tuple<A...>>... arguments)
    {
        const kq_tscripttag tag = kq_scripttag_get();
        return Function(arguments..., tag.file, tag.line);
    }
};

template <auto Function>
struct kq_scripttagged;
template <typename R, typename... A, R (*Function)(A...)>
struct kq_scripttagged<Function>
    : kq_scripttaggedcall<Function, R(A...), std::make_index_sequence<sizeof...(A) - 2>> {};

// The binding of a function that allocates without taking an allocation tag: every block the
// allocation interface gives during the call is tagged with the running script's class and line.
struct kq_scriptorigin {
    kq_tscripttag tag = kq_scripttag_get();
    kq_tmemorigin previous = kq_mem_setorigin({tag.file, tag.line});
    ~kq_scriptorigin() { kq_mem_setorigin(previous); }
};

template <auto Function>
struct kq_scriptallocating;
template <typename R, typename... A, R (*Function)(A...)>
struct kq_scriptallocating<Function> {
    static R call(A... arguments)
    {
        const kq_scriptorigin origin;
        return Function(arguments...);
    }
};

// Table entries over a function tagged with the running script (see kq_scripttagged).
#define KQ_CONTAINER_BINDTAGGED(name, function) KQ_ZAD_BINDAS(name, kq_scripttagged<function>::call)
#define KQ_CONTAINER_BINDOBJECTTAGGED(name, function)                                             \
    KQ_ZAD_BINDOBJECTAS(name, kq_scripttagged<function>::call)
// Table entries over a function that allocates (see kq_scriptallocating), under its own name.
#define KQ_CONTAINER_BINDALLOCATING(function) KQ_ZAD_BINDAS(#function, kq_scriptallocating<function>::call)
#define KQ_CONTAINER_BINDOBJECTALLOCATING(function) KQ_ZAD_BINDOBJECTAS(#function, kq_scriptallocating<function>::call)

// The typed cell accessors that counted and object arrays both offer, in their registration order
// from int8 to float; GET and SET make one table entry from (script name, C type, accessor).
#define KQ_CONTAINER_TYPEDCELLS(prefix, GET, SET)            \
    GET(prefix "getcellint8", int, kq_sys_getint8),          \
    SET(prefix "setcellint8", int, kq_sys_setint8),          \
    GET(prefix "getcelluint8", int, kq_sys_getuint8),        \
    GET(prefix "getcellint16", int, kq_sys_getint16),        \
    SET(prefix "setcellint16", int, kq_sys_setint16),        \
    GET(prefix "getcelluint16", int, kq_sys_getuint16),      \
    GET(prefix "getcellint32", int, kq_sys_getint32),        \
    SET(prefix "setcellint32", int, kq_sys_setint32),        \
    GET(prefix "getcelluint32", int, kq_sys_getuint32),      \
    GET(prefix "getcellint64", kq_long, kq_sys_getint64),    \
    SET(prefix "setcellint64", kq_long, kq_sys_setint64),    \
    GET(prefix "getcelluint64", kq_long, kq_sys_getuint64),  \
    GET(prefix "getcellfloat32", float, kq_sys_getfloat32),  \
    SET(prefix "setcellfloat32", float, kq_sys_setfloat32),  \
    GET(prefix "getcellfloat64", float, kq_sys_getfloat64),  \
    SET(prefix "setcellfloat64", double, kq_sys_setfloat64), \
    GET(prefix "getcellint", int, kq_sys_getint),            \
    SET(prefix "setcellint", int, kq_sys_setint),            \
    GET(prefix "getcellfloat", float, kq_sys_getfloat),      \
    SET(prefix "setcellfloat", float, kq_sys_setfloat)
