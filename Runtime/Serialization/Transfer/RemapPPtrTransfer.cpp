/*
 * Passes the instance IDs met in a transfer to a GenerateIDFunctor, together with the meta flags
 * in force at that point, and writes the answer back only if asked to. Collecting dependencies
 * uses the same walk without writing: the functor notes the objects behind flagged pointers and
 * queues each new one to be walked in turn.
 */
#include "Runtime/Serialization/Transfer/RemapPPtrTransfer.h"

#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/PPtr.h"

RemapPPtrTransfer::RemapPPtrTransfer(TransferInstructionFlags flags, bool readPPtrs)
    : m_GenerateIDFunctor(nullptr), m_MetaMaskStack(kMemSerialization), m_CachedMetaFlags(kNoTransferFlags), m_ReadPPtrs(readPPtrs)
{
    m_Flags = flags;
    m_MetaMaskStack.reserve(8);
    m_MetaMaskStack.push_back(kNoTransferFlags);
}

void RemapPPtrTransfer::PushMetaFlag(TransferMetaFlags flags)
{
    // A nested level starts with the flags of the levels around it, so a dependency mark on a
    // container also covers its elements.
    const TransferMetaFlags top = m_MetaMaskStack.back() | flags;
    m_MetaMaskStack.push_back(top);
    m_CachedMetaFlags = top;
}

void RemapPPtrTransfer::PopMetaFlag()
{
    // The entry pushed by the constructor is never removed, so back() stays valid even after one
    // pop too many.
    if (m_MetaMaskStack.size() > 1)
        m_MetaMaskStack.pop_back();
    m_CachedMetaFlags = m_MetaMaskStack.back();
}

void RemapPPtrTransfer::AddMetaFlag(TransferMetaFlags flags)
{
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
    // The functor is called even when the result is dropped, since the collector below depends on
    // the call alone.
    const int32_t newInstanceID = GetNewInstanceIDforOldInstanceID(instanceID);
    if (m_ReadPPtrs)
        instanceID = newInstanceID;
}

namespace
{
// Collects the objects behind dependency pointers. Newly found objects are queued and walked by
// the loop in CollectPPtrDependencies rather than from inside the functor, so long chains of
// objects cannot exhaust the stack; the collected set is the same.
class CollectPPtrDependenciesFunctor : public GenerateIDFunctor
{
public:
    explicit CollectPPtrDependenciesFunctor(PPtrDependencySet& collected) : m_Collected(collected) {}

    int32_t MapInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
    {
        if (!HasFlag(metaFlags, kMetaDependencyPPtr))
            return oldInstanceID;
        Object* object = PPtrToObject(oldInstanceID);
        // Only the first insertion queues an object, so cycles such as A to B to A come to an end.
        if (object != nullptr && m_Collected.insert(object).second)
            m_Pending.push_back(object);
        return oldInstanceID;
    }

    void Walk(Object* object)
    {
        // The starting object is not added to the set itself; it gets in only if a dependency
        // pointer leads back to it.
        m_Pending.push_back(object);
        while (!m_Pending.empty())
        {
            Object* next = m_Pending.back();
            m_Pending.pop_back();
            // A new transfer for each object keeps meta flags from carrying over to the next.
            RemapPPtrTransfer transfer(kNoTransferInstructionFlags, false);
            transfer.SetGenerateIDFunctor(this);
            next->VirtualRedirectTransfer(transfer);
        }
    }

private:
    PPtrDependencySet& m_Collected;
    std::vector<Object*> m_Pending;
};
}

void CollectPPtrDependencies(Object* object, PPtrDependencySet& collected)
{
    if (object == nullptr)
        return;
    CollectPPtrDependenciesFunctor functor(collected);
    functor.Walk(object);
}
