// The generic script binding: one line per script name in a module's binding table.
//
// A binding reads each C parameter from the script argument at the same position with the accessor
// of its type, reports a null object, calls the function, writes out-parameters back and returns the
// result, which the machine spreads into $d0, $f0 and $a0. How a parameter is read:
//   int, unsigned, bool, enum (up to 32 bits)  kq_zad_getargumentint
//   float, double                               kq_zad_getargumentfloat
//   kq_ptrint and other 64-bit integers        kq_zad_getargumentvoid
//   const char*                                 kq_zad_getargumentstring into a 512-byte buffer
//   int32_t*, uint32_t*, float*, kq_ptrint*,
//   and T** (out-parameters)                    read into a local, passed by address, written back
//                                               with the setter of its type after the call
//   function pointers (callbacks)               kq_zad_getargumentvoid, then kq_zad_checkfunction:
//                                               an unregistered one refuses the whole call
//   kq_tplugincallback* (registry handles)      the same, checked with kq_zad_checkcallback
//   any other pointer (records, text buffers)   kq_zad_getargumentvoid
// The result: void gives int 0; integers up to 32 bits an int binding; float and double a float
// binding; pointers and 64-bit integers a pointer binding.
//
// A module writes its table and installer like this:
//
//     static constexpr char kq_bindingsource[] = "kq_mouse";   // named in null-object reports
//     static const kq_tzadbinding kq_mouse_bindings[] = {
//         KQ_ZAD_BIND(kq_mouse_getposx),                   // plain call
//         KQ_ZAD_BINDOBJECT(kq_mouse_setcursor),           // argument 0 must not be null
//         KQ_ZAD_BINDOBJECTOR(kq_bitmap_getsizex, -1),     // the same, -1 when it is null
//         KQ_ZAD_BINDOBJECTAS("kq_mouse_other", kq_gmouse_other), // checked, script-only name
//         KQ_ZAD_BINDLONGOBJECT(kq_mouse_getlong),         // checked, registered as "long"
//         KQ_ZAD_BINDLONG(kq_mouse_getlongstate),          // int result registered as "long"
//         KQ_ZAD_BINDINT(kq_mouse_getstate),               // pointer result registered as "int"
//         KQ_ZAD_BINDNAMES(kq_mouse_find),                 // object, then names as operand texts
//         KQ_ZAD_BINDAS("kq_mouse_reset", kq_mouse_resetscript), // script-only name
//         KQ_ZAD_HANDINT("kq_mouse_special", kq_gmouse_special), // hand-written binding
//         KQ_ZAD_HANDINT("kq_mouse_read", kq_gmouse_read, "int,void,pint"), // declared as given
//     };
//     int kq_mouse_ginstall(kq_tgel* gel)
//     {
//         kq_zad_registerbindings(gel, kq_mouse_bindings);
//         return 0;
//     }
//
// The table keeps the registration order; hand-write only the bindings whose behaviour differs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/script/kq_zad.h"

struct kq_tzadbinding {
    const char* name;
    int kind; // KQ_ZADBIND_
    kq_tgelintfunction intfunction;
    kq_tgelfloatfunction floatfunction;
    kq_tgelvoidfunction voidfunction;
    // The type words a script declaration gives the result and then each parameter, joined by
    // commas ("int,kq_tbitmap,float"); null for a hand-written binding.
    const char* declaration;
    // A slot (below): registered as the binding of its name that a program lends, if any.
    bool slot;
};

enum {
    KQ_ZADBIND_INT = 0,
    KQ_ZADBIND_FLOAT = 1,
    KQ_ZADBIND_LONG = 2,
    KQ_ZADBIND_VOID = 3,
};

// Registers every binding of the table into the program (or, with a null program, as named
// callbacks of the registry).
void kq_zad_registerbindings(kq_tgel* gel, const kq_tzadbinding* table, size_t count);

// While set (null: none), shown every binding kq_zad_registerbindings registers: the generator of
// the standard precompiled header lists the engine's bindings this way.
using kq_tzadbindingobserver = void (*)(const kq_tzadbinding& binding);
void kq_zad_setbindingobserver(kq_tzadbindingobserver observer);

template <size_t N>
void kq_zad_registerbindings(kq_tgel* gel, const kq_tzadbinding (&table)[N])
{
    kq_zad_registerbindings(gel, table, N);
}

// Slots. A module's table lists at its place a script name whose function lives above the runtime
// (the engine desktop's, an editor's, a toolkit dialog's): a slot (KQ_ZAD_SLOT), which keeps the
// name's place in the registration order and its declaration. A program that carries the function
// lends a table of bindings of those names; a slot registers the lent binding of its name (of the
// latest table that lends one), or else its own, which reads the arguments, reports a null object
// and answers zero, as the call does with nothing to run. Lending a table lent already changes
// nothing; a withdrawn table is looked at no more.
void kq_zad_lendbindings(const kq_tzadbinding* table, size_t count);
void kq_zad_withdrawbindings(const kq_tzadbinding* table);

template <size_t N>
void kq_zad_lendbindings(const kq_tzadbinding (&table)[N])
{
    kq_zad_lendbindings(table, N);
}

namespace kq_zadbind {

template <typename T>
constexpr bool is_small_integer = (std::is_integral_v<T> || std::is_enum_v<T>) && sizeof(T) <= 4;
template <typename T>
constexpr bool is_wide_integer = std::is_integral_v<T> && sizeof(T) > 4;

template <typename P>
constexpr bool is_outparam = std::is_pointer_v<P> && !std::is_const_v<std::remove_pointer_t<P>> &&
                             (std::is_same_v<std::remove_pointer_t<P>, int32_t> ||
                              std::is_same_v<std::remove_pointer_t<P>, uint32_t> ||
                              std::is_same_v<std::remove_pointer_t<P>, float> ||
                              std::is_same_v<std::remove_pointer_t<P>, kq_ptrint> ||
                              std::is_pointer_v<std::remove_pointer_t<P>>);

// One C parameter: read from its argument, handed to the function, written back if it is an
// out-parameter.
template <typename P, bool NameOnly = false, typename = void>
struct argument {
    void* value = nullptr;
    void read(int index) { kq_zad_getargumentvoid(index, &value); }
    bool isnull() const { return value == nullptr; }
    P get() const { return static_cast<P>(value); }
    void write(int) const {}
};

template <typename P>
constexpr bool is_function_pointer = std::is_pointer_v<P> && std::is_function_v<std::remove_pointer_t<P>>;

// A callback: a registered native function, else the binding is refused (reported, not called).
template <typename P, bool NameOnly>
struct argument<P, NameOnly, std::enable_if_t<is_function_pointer<P>>> {
    void* value = nullptr;
    bool refused = false;
    void read(int index)
    {
        kq_zad_getargumentvoid(index, &value);
        refused = !kq_zad_checkfunction(reinterpret_cast<kq_tpluginfunction>(value));
    }
    bool isnull() const { return value == nullptr; }
    P get() const { return reinterpret_cast<P>(value); }
    void write(int) const {}
};

// A handle of the callback registry: one the registry holds, else the binding is refused.
template <bool NameOnly>
struct argument<kq_tplugincallback*, NameOnly, void> {
    void* value = nullptr;
    bool refused = false;
    void read(int index)
    {
        kq_zad_getargumentvoid(index, &value);
        refused = !kq_zad_checkcallback(static_cast<kq_tplugincallback*>(value));
    }
    bool isnull() const { return value == nullptr; }
    kq_tplugincallback* get() const { return static_cast<kq_tplugincallback*>(value); }
    void write(int) const {}
};

template <typename A>
bool isrefused(const A& argument)
{
    if constexpr (requires { argument.refused; })
        return argument.refused;
    else
        return false;
}

template <typename P, bool NameOnly>
struct argument<P, NameOnly, std::enable_if_t<is_small_integer<P>>> {
    int value = 0;
    void read(int index) { kq_zad_getargumentint(index, &value); }
    bool isnull() const { return value == 0; }
    P get() const { return static_cast<P>(value); }
    void write(int) const {}
};

template <typename P, bool NameOnly>
struct argument<P, NameOnly, std::enable_if_t<is_wide_integer<P>>> {
    void* value = nullptr;
    void read(int index) { kq_zad_getargumentvoid(index, &value); }
    bool isnull() const { return value == nullptr; }
    P get() const { return static_cast<P>(reinterpret_cast<kq_ptrint>(value)); }
    void write(int) const {}
};

template <typename P, bool NameOnly>
struct argument<P, NameOnly, std::enable_if_t<std::is_floating_point_v<P>>> {
    float value = 0.0f;
    void read(int index) { kq_zad_getargumentfloat(index, &value); }
    bool isnull() const { return value == 0.0f; }
    P get() const { return static_cast<P>(value); }
    void write(int) const {}
};

// A name parameter of a NameOnly binding is the operand's own text, so that a script writes the
// name itself rather than a text variable.
template <bool NameOnly>
struct argument<const char*, NameOnly, void> {
    char text[KQ_GEL_TEXTSIZE] = {};
    void read(int index)
    {
        if constexpr (NameOnly)
            kq_zad_getargumentstringonly(index, text);
        else
            kq_zad_getargumentstring(index, text);
    }
    bool isnull() const { return false; }
    const char* get() const { return text; }
    void write(int) const {}
};

template <typename P, bool NameOnly>
struct argument<P, NameOnly, std::enable_if_t<is_outparam<P>>> {
    using T = std::remove_pointer_t<P>;
    mutable T value{};
    void read(int index)
    {
        if constexpr (std::is_same_v<T, float>) {
            kq_zad_getargumentfloat(index, &value);
        } else if constexpr (std::is_pointer_v<T> || std::is_same_v<T, kq_ptrint>) {
            void* pointer = nullptr;
            kq_zad_getargumentvoid(index, &pointer);
            if constexpr (std::is_pointer_v<T>)
                value = static_cast<T>(pointer);
            else
                value = reinterpret_cast<kq_ptrint>(pointer);
        } else {
            int read = 0;
            kq_zad_getargumentint(index, &read);
            value = static_cast<T>(read);
        }
    }
    bool isnull() const { return false; }
    P get() const { return &value; }
    void write(int index) const
    {
        if constexpr (std::is_same_v<T, float>)
            kq_zad_setargumentfloat(index, value);
        else if constexpr (std::is_pointer_v<T>)
            kq_zad_setargumentvoid(index, const_cast<void*>(static_cast<const void*>(value)));
        else if constexpr (std::is_same_v<T, kq_ptrint>)
            kq_zad_setargumentvoid(index, reinterpret_cast<void*>(value));
        else
            kq_zad_setargumentint(index, static_cast<int>(value));
    }
};

template <typename F, bool NameOnly = false>
struct signature;

template <typename R, typename... A, bool NameOnly>
struct signature<R (*)(A...), NameOnly> {
    using result = R;
    using arguments = std::tuple<argument<std::decay_t<A>, NameOnly>...>;
    static constexpr size_t count = sizeof...(A);
};

// A result as an int: pointers keep their low 32 bits, as an int result of the original did.
template <typename R>
int toint(R result)
{
    if constexpr (std::is_pointer_v<R>)
        return static_cast<int>(reinterpret_cast<kq_ptrint>(result));
    else
        return static_cast<int>(result);
}

template <typename R>
constexpr int natural_kind()
{
    if constexpr (std::is_void_v<R>)
        return KQ_ZADBIND_INT;
    else if constexpr (is_small_integer<R>)
        return KQ_ZADBIND_INT;
    else if constexpr (std::is_floating_point_v<R>)
        return KQ_ZADBIND_FLOAT;
    else
        return KQ_ZADBIND_VOID;
}

// Reads the arguments, checks the object, calls F and writes the out-parameters back. Returns
// false (and reports) when the checked object argument is null.
template <auto F, const char* Source, int Line, bool Checked, bool NameOnly, size_t... I>
bool call(typename signature<decltype(F), NameOnly>::arguments& args, auto& result, std::index_sequence<I...>)
{
    (std::get<I>(args).read(static_cast<int>(I)), ...);
    if ((isrefused(std::get<I>(args)) || ...)) return false;
    if constexpr (Checked) {
        static_assert(sizeof...(I) > 0, "a checked binding needs an object argument");
        if (std::get<0>(args).isnull()) {
            kq_geltools_error(Source, Line);
            return false;
        }
    }
    using R = typename signature<decltype(F)>::result;
    if constexpr (std::is_void_v<R>) {
        F(std::get<I>(args).get()...);
        result = 0;
    } else {
        result = F(std::get<I>(args).get()...);
    }
    (std::get<I>(args).write(static_cast<int>(I)), ...);
    return true;
}

template <auto F>
using result_storage = std::conditional_t<std::is_void_v<typename signature<decltype(F)>::result>,
                                          int, typename signature<decltype(F)>::result>;

template <auto F, const char* Source, int Line, bool Checked, bool NameOnly>
auto run()
{
    typename signature<decltype(F), NameOnly>::arguments args;
    result_storage<F> result{};
    if (!call<F, Source, Line, Checked, NameOnly>(args, result,
                                                  std::make_index_sequence<signature<decltype(F)>::count>{}))
        return std::pair<bool, result_storage<F>>{false, result};
    return std::pair<bool, result_storage<F>>{true, result};
}

template <auto F, const char* Source, int Line, bool Checked, int NullResult, bool NameOnly>
int bindint(kq_tgelcontainer*, kq_tplugin*)
{
    auto [called, result] = run<F, Source, Line, Checked, NameOnly>();
    return called ? toint(result) : NullResult;
}

template <auto F, const char* Source, int Line, bool Checked, int NullResult, bool NameOnly>
float bindfloat(kq_tgelcontainer*, kq_tplugin*)
{
    auto [called, result] = run<F, Source, Line, Checked, NameOnly>();
    return called ? static_cast<float>(result) : static_cast<float>(NullResult);
}

template <auto F, const char* Source, int Line, bool Checked, int NullResult, bool NameOnly>
void* bindvoid(kq_tgelcontainer*, kq_tplugin*)
{
    auto [called, result] = run<F, Source, Line, Checked, NameOnly>();
    if (!called) return reinterpret_cast<void*>(static_cast<kq_ptrint>(NullResult));
    if constexpr (std::is_pointer_v<decltype(result)>)
        return const_cast<void*>(static_cast<const void*>(result));
    else
        return reinterpret_cast<void*>(static_cast<kq_ptrint>(result));
}

// ---- Declarations ----

// The name of a type as the compiler spells it in its function's signature.
template <typename T>
constexpr std::string_view type_name()
{
    std::string_view signature = __PRETTY_FUNCTION__;
    size_t start = signature.find("T = ") + 4;
    return signature.substr(start, signature.find_first_of(";]", start) - start);
}

constexpr bool is_identifier(std::string_view name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// A pointer to a record is declared with the record's type; other pointers are "void".
template <typename P>
constexpr std::string_view pointer_word()
{
    using T = std::remove_cv_t<std::remove_pointer_t<P>>;
    if constexpr (std::is_class_v<T>) {
        constexpr std::string_view name = type_name<T>();
        if constexpr (is_identifier(name)) return name;
    }
    return "void";
}

// The type word of a C parameter: out-parameters are the "p" words, texts "string".
template <typename P>
constexpr std::string_view parameter_word()
{
    using T = std::decay_t<P>;
    if constexpr (std::is_same_v<T, const char*>) {
        return "string";
    } else if constexpr (is_outparam<T>) {
        using V = std::remove_pointer_t<T>;
        if constexpr (std::is_same_v<V, float>) return "pfloat";
        else if constexpr (std::is_same_v<V, int32_t> || std::is_same_v<V, uint32_t>) return "pint";
        else return "pvoid";
    } else if constexpr (is_small_integer<T>) {
        return "int";
    } else if constexpr (std::is_floating_point_v<T>) {
        return "float";
    } else if constexpr (std::is_pointer_v<T> && !is_function_pointer<T>) {
        return pointer_word<T>();
    } else {
        return "void";
    }
}

// The type word of the result as registered: nothing for a C function without a result.
template <typename R, int Kind>
constexpr std::string_view result_word()
{
    if constexpr (Kind == KQ_ZADBIND_FLOAT) return "float";
    else if constexpr (Kind == KQ_ZADBIND_LONG) return "long";
    else if constexpr (Kind == KQ_ZADBIND_INT) return std::is_void_v<R> ? "nothing" : "int";
    else if constexpr (std::is_pointer_v<R>) return pointer_word<R>();
    else return "void";
}

template <typename F, int Kind>
struct declaration;

template <typename R, typename... A, int Kind>
struct declaration<R (*)(A...), Kind> {
    static constexpr std::array<std::string_view, sizeof...(A) + 1> words{result_word<R, Kind>(),
                                                                            parameter_word<A>()...};
    static constexpr size_t length()
    {
        size_t n = words.size() - 1;
        for (std::string_view word : words) n += word.size();
        return n;
    }
    static constexpr std::array<char, length() + 1> text = [] {
        std::array<char, length() + 1> joined{};
        size_t at = 0;
        for (size_t w = 0; w < words.size(); w++) {
            if (w > 0) joined[at++] = ',';
            for (char c : words[w]) joined[at++] = c;
        }
        return joined;
    }();
};

template <auto F, const char* Source, int Line, bool Checked, int NullResult, int Kind, bool NameOnly = false>
constexpr kq_tzadbinding make(const char* name)
{
    const char* declared = declaration<decltype(F), Kind>::text.data();
    if constexpr (Kind == KQ_ZADBIND_INT)
        return {name, Kind, &bindint<F, Source, Line, Checked, NullResult, NameOnly>, nullptr, nullptr, declared, false};
    else if constexpr (Kind == KQ_ZADBIND_FLOAT)
        return {name, Kind, nullptr, &bindfloat<F, Source, Line, Checked, NullResult, NameOnly>, nullptr, declared, false};
    else
        return {name, Kind, nullptr, nullptr, &bindvoid<F, Source, Line, Checked, NullResult, NameOnly>, declared, false};
}

// A slot's own function: the signature of the function lent for it, doing nothing, answering zero.
template <typename Signature>
struct nothing;

template <typename R, typename... A>
struct nothing<R(A...)> {
    static R call(A...) { return R(); }
};

constexpr kq_tzadbinding slot(kq_tzadbinding binding)
{
    binding.slot = true;
    return binding;
}

template <auto F>
constexpr int kind_of = natural_kind<typename signature<decltype(F)>::result>();

// The declaration of a hand-written binding: none, the text given, or that of a C function.
template <int Kind>
constexpr const char* declared()
{
    return nullptr;
}

template <int Kind>
constexpr const char* declared(const char* words)
{
    return words;
}

template <int Kind, typename R, typename... A>
constexpr const char* declared(R (*)(A...))
{
    return declaration<R (*)(A...), Kind>::text.data();
}

} // namespace kq_zadbind

// Each macro expects the module's `kq_bindingsource` text (its source name for reports).
#define KQ_ZAD_BINDAS(name, function)                                                              \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, false, 0,                              \
                     kq_zadbind::kind_of<&function>>(name)
#define KQ_ZAD_BIND(function) KQ_ZAD_BINDAS(#function, function)
#define KQ_ZAD_BINDOBJECTOR(function, nullresult)                                                 \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, true, nullresult,                      \
                     kq_zadbind::kind_of<&function>>(#function)
#define KQ_ZAD_BINDOBJECT(function) KQ_ZAD_BINDOBJECTOR(function, 0)
#define KQ_ZAD_BINDOBJECTASOR(name, function, nullresult)                                        \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, true, nullresult,                      \
                     kq_zadbind::kind_of<&function>>(name)
#define KQ_ZAD_BINDOBJECTAS(name, function) KQ_ZAD_BINDOBJECTASOR(name, function, 0)
#define KQ_ZAD_BINDLONGOBJECT(function)                                                            \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, true, 0, KQ_ZADBIND_LONG>(#function)
#define KQ_ZAD_BINDLONG(function)                                                                  \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, false, 0, KQ_ZADBIND_LONG>(#function)
// Registered as an int function whatever the C result (a pointer keeps its low 32 bits).
#define KQ_ZAD_BINDINT(function)                                                                   \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, false, 0, KQ_ZADBIND_INT>(#function)
// The same with argument 0 an object that must not be null (nullresult when it is).
#define KQ_ZAD_BINDINTOBJECTOR(function, nullresult)                                               \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, true, nullresult, KQ_ZADBIND_INT>(#function)
// Names (const char* parameters) are read as the operands' own texts; TEXTS without an object.
#define KQ_ZAD_BINDTEXTS(function)                                                                 \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, false, 0, kq_zadbind::kind_of<&function>, \
                     true>(#function)
// The same with argument 0 an object that must not be null.
#define KQ_ZAD_BINDNAMES(function)                                                                 \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, true, 0, kq_zadbind::kind_of<&function>, \
                     true>(#function)
// A hand-written binding reads its arguments itself; what a script declaration gives them follows
// the binding, optional: the C function it stands for, or the type words as text ("int,void,pint").
#define KQ_ZAD_HANDINT(name, binding, ...)                                                         \
    kq_tzadbinding{name, KQ_ZADBIND_INT, binding, nullptr, nullptr,                                \
                   kq_zadbind::declared<KQ_ZADBIND_INT>(__VA_ARGS__), false}
#define KQ_ZAD_HANDFLOAT(name, binding, ...)                                                       \
    kq_tzadbinding{name, KQ_ZADBIND_FLOAT, nullptr, binding, nullptr,                              \
                   kq_zadbind::declared<KQ_ZADBIND_FLOAT>(__VA_ARGS__), false}
#define KQ_ZAD_HANDLONG(name, binding, ...)                                                        \
    kq_tzadbinding{name, KQ_ZADBIND_LONG, nullptr, nullptr, binding,                               \
                   kq_zadbind::declared<KQ_ZADBIND_LONG>(__VA_ARGS__), false}
#define KQ_ZAD_HANDVOID(name, binding, ...)                                                        \
    kq_tzadbinding{name, KQ_ZADBIND_VOID, nullptr, nullptr, binding,                               \
                   kq_zadbind::declared<KQ_ZADBIND_VOID>(__VA_ARGS__), false}
// A slot (kq_zad_lendbindings) of the C signature of the function lent for it; SLOTOBJECT with
// argument 0 an object that must not be null.
#define KQ_ZAD_SLOTCHECKED(name, checked, ...)                                                     \
    kq_zadbind::slot(kq_zadbind::make<&kq_zadbind::nothing<__VA_ARGS__>::call, kq_bindingsource,  \
                                      __LINE__, checked, 0,                                        \
                                      kq_zadbind::kind_of<&kq_zadbind::nothing<__VA_ARGS__>::call>>(name))
#define KQ_ZAD_SLOT(name, ...) KQ_ZAD_SLOTCHECKED(name, false, __VA_ARGS__)
#define KQ_ZAD_SLOTOBJECT(name, ...) KQ_ZAD_SLOTCHECKED(name, true, __VA_ARGS__)
// A binding lent for a slot of another module's table, named in null-object reports after that
// module (its source text); LENDOBJECT with argument 0 an object that must not be null.
#define KQ_ZAD_LENDCHECKED(source, function, checked)                                              \
    kq_zadbind::make<&function, source, __LINE__, checked, 0, kq_zadbind::kind_of<&function>>(#function)
#define KQ_ZAD_LEND(source, function) KQ_ZAD_LENDCHECKED(source, function, false)
#define KQ_ZAD_LENDOBJECT(source, function) KQ_ZAD_LENDCHECKED(source, function, true)
