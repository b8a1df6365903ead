/*
 * Stores constant writes and decides which registers have to be sent, leaving the sending itself
 * to Flush.
 */
#include "Runtime/GfxDeviceD3D9/D3D9ConstantCache.h"
#include <cstring>

bool D3D9ConstantCache::Set(int first, const float* values, int count)
{
    // Comparing with kRegisterCount - first avoids the sum first + count, which could overflow.
    if (first < 0 || count <= 0 || count > kRegisterCount - first)
        return false;
    // ANDing the states gives kQueued (3) only if all registers are queued; one sent register
    // makes it 1, one unknown makes it 0.
    uint8_t state = kQueued;
    for (int i = first; i < first + count; ++i)
        state &= m_State[i];
    if (count == 1 && state == kSent && memcmp(m_Values[first], values, sizeof(m_Values[first])) == 0)
        return true;
    memcpy(m_Values[first], values, sizeof(float) * 4 * size_t(count));
    // Every register already waits in a range: the new values go with it.
    if (state == kQueued)
        return true;
    for (int i = first; i < first + count; ++i)
        m_State[i] = kQueued;
    if (!m_Dirty.empty() && m_Dirty.back().end == first)
        m_Dirty.back().end += count;
    else
        m_Dirty.push_back(Range{first, first + count});
    return true;
}

void D3D9ConstantCache::Invalidate()
{
    // Ranges still waiting are dropped unsent, so their values must be set again.
    memset(m_State, kUnknown, sizeof(m_State));
    m_Dirty.clear();
}
