/*
 * Passes each pointer's instance ID to the functor with the meta flags in force. Those flags come
 * from a stack whose top is mirrored in m_CachedMetaFlags, so every change must update both.
 */
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"

RemapPPtrTransfer::RemapPPtrTransfer(TransferInstructionFlags flags, bool readPPtrs)
    : m_GenerateIDFunctor(nullptr), m_MetaMaskStack(kMemSerialization), m_CachedMetaFlags(kNoTransferFlags),
      m_ReadPPtrs(readPPtrs)
{
    m_Flags = flags;
    m_MetaMaskStack.reserve(8);
    m_MetaMaskStack.push_back(kNoTransferFlags);
}

void RemapPPtrTransfer::PushMetaFlag(TransferMetaFlags flags)
{
    // Inherits the enclosing flags: pushing 0x1 over 0x40 makes 0x41 current.
    const TransferMetaFlags top = m_MetaMaskStack.back() | flags;
    m_MetaMaskStack.push_back(top);
    m_CachedMetaFlags = top;
}

void RemapPPtrTransfer::PopMetaFlag()
{
    if (m_MetaMaskStack.size() > 1)
        m_MetaMaskStack.pop_back();
    m_CachedMetaFlags = m_MetaMaskStack.back();
}

void RemapPPtrTransfer::AddMetaFlag(TransferMetaFlags flags)
{
    // The added flags last until this entry is popped.
    m_MetaMaskStack.back() |= flags;
    m_CachedMetaFlags |= flags;
}

int32_t RemapPPtrTransfer::GetNewInstanceIDforOldInstanceID(int32_t oldInstanceID)
{
    if (m_GenerateIDFunctor == nullptr)
        return oldInstanceID;
    return m_GenerateIDFunctor->MapInstanceID(oldInstanceID, m_CachedMetaFlags);
}

void RemapPPtrTransfer::RemapInstanceID(int32_t& instanceID)
{
    // The functor runs even when nothing is stored back, so it can merely observe the IDs.
    const int32_t newInstanceID = GetNewInstanceIDforOldInstanceID(instanceID);
    if (m_ReadPPtrs)
        instanceID = newInstanceID;
}
