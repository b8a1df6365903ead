/*
 * Keeps buffers in a list linked through the objects themselves, so linking and unlinking allocate
 * nothing.
 */
#include "Runtime/GfxDevice/GfxBuffers.h"

GfxBufferBase::~GfxBufferBase() = default;

void GfxBufferList::Insert(GfxBufferBase* buffer)
{
    Remove(buffer);
    buffer->m_ListNext = head;
    if (head)
        head->m_ListPrev = buffer;
    head = buffer;
}

void GfxBufferList::Remove(GfxBufferBase* buffer)
{
    // A buffer with no predecessor that is not the head is unlisted, and the head stays.
    if (buffer->m_ListPrev)
        buffer->m_ListPrev->m_ListNext = buffer->m_ListNext;
    else if (head == buffer)
        head = buffer->m_ListNext;
    if (buffer->m_ListNext)
        buffer->m_ListNext->m_ListPrev = buffer->m_ListPrev;
    buffer->m_ListPrev = buffer->m_ListNext = nullptr;
}
