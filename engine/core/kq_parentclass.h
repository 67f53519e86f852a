// Records that a wrapper or script object may own keep that owner and a hook called with it when
// the record is finally freed.
#pragma once

using kq_tparenthook = void (*)(void* owner);

// The wrapper a record holds, else a new one (whose constructor registers itself in the record);
// null for no record.
template <class Wrapper, class Record>
Wrapper* kq_parentclass_wrapperof(Record* record, void* (*getparentclass)(Record*))
{
    if (record == nullptr) return nullptr;
    void* wrapper = getparentclass(record);
    return wrapper != nullptr ? static_cast<Wrapper*>(wrapper) : new Wrapper(record);
}
