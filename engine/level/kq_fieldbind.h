// Script bindings that only read or write one field of a record: kq_fieldget<&record::field> and
// kq_fieldset<&record::field> are plain functions the generic binding helper takes, so that a
// binding table names the field instead of a hand-written accessor per name.
#pragma once

template <typename Member> struct kq_memberof;
template <typename Record, typename Field> struct kq_memberof<Field Record::*> {
    using record = Record;
    using field = Field;
};

template <auto Member>
typename kq_memberof<decltype(Member)>::field kq_fieldget(typename kq_memberof<decltype(Member)>::record* record)
{
    return record->*Member;
}

template <auto Member>
void kq_fieldset(typename kq_memberof<decltype(Member)>::record* record,
                 typename kq_memberof<decltype(Member)>::field value)
{
    record->*Member = value;
}
