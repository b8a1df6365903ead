#include "Runtime/Foundation/Containers/ThreadSharedObject.h"

ThreadSharedObject::~ThreadSharedObject() {}

void ThreadSharedObject::Release() const
{
    // Release ordering publishes this thread's writes to the object; the acquire on the last
    // release makes every other thread's writes visible to the destructor.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    ThreadSharedObject* self = const_cast<ThreadSharedObject*>(this);
    const MemLabelId label = m_Label;
    // The allocation starts at the most-derived object, which need not be this base subobject.
    void* storage = dynamic_cast<void*>(self);
    self->~ThreadSharedObject();
    free_alloc_internal(storage, label);
}
