// The hooks a boundary's record (engine/core/kq_toolhook.h) leaves empty, by their place in the
// record. Every member of such a record is a hook holding one function pointer, which the count of
// its members checks, so the record reads as an array of function pointers.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace kq_toolhookcheck {

struct anymember {
    template <class Member> operator Member() const;
};

// The members of an aggregate: the most initializers it takes.
template <class Record, class... Taken> consteval size_t membercount()
{
    if constexpr (requires { Record{Taken{}..., anymember{}}; }) return membercount<Record, Taken..., anymember>();
    else return sizeof...(Taken);
}

} // namespace kq_toolhookcheck

template <class Record> std::vector<size_t> kq_emptyhooks(const Record& record)
{
    using hook = void (*)();
    constexpr size_t count = kq_toolhookcheck::membercount<Record>();
    static_assert(std::is_standard_layout_v<Record> && count * sizeof(hook) == sizeof(Record),
                  "every member of a hook record is one function pointer");
    std::array<hook, count> hooks;
    std::memcpy(hooks.data(), &record, sizeof(Record));
    std::vector<size_t> empty;
    for (size_t place = 0; place < count; ++place)
        if (hooks[place] == nullptr) empty.push_back(place);
    return empty;
}
