#include "Runtime/ObjectModel/PPtrDependencies.h"

#include <vector>
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"

namespace
{
// Collects the objects behind the pointers whose meta flags include the mask (every pointer for
// a zero mask). Newly found objects are queued and walked by
// the loop in CollectPPtrDependencies rather than from inside the functor, so long chains of
// objects cannot exhaust the stack; the collected set is the same.
class CollectPPtrDependenciesFunctor : public GenerateIDFunctor
{
public:
    CollectPPtrDependenciesFunctor(PPtrDependencySet& collected, TransferMetaFlags mask)
        : m_Collected(collected), m_Mask(mask)
    {
    }

    int32_t MapInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
    {
        if (m_Mask != kNoTransferFlags && !HasFlag(metaFlags, m_Mask))
            return oldInstanceID;
        Object* object = PPtrToObject(oldInstanceID);
        if (object != nullptr && m_Collected.insert(object).second)
            m_Pending.push_back(object);
        return oldInstanceID;
    }

    void Walk(Object* object)
    {
        m_Pending.push_back(object);
        while (!m_Pending.empty())
        {
            Object* next = m_Pending.back();
            m_Pending.pop_back();
            RemapPPtrTransfer transfer(kNoTransferInstructionFlags, false);
            transfer.SetGenerateIDFunctor(this);
            next->VirtualRedirectTransfer(transfer);
        }
    }

private:
    PPtrDependencySet& m_Collected;
    TransferMetaFlags m_Mask;
    std::vector<Object*> m_Pending;
};
}

void CollectPPtrDependencies(Object* object, PPtrDependencySet& collected)
{
    if (object == nullptr)
        return;
    CollectPPtrDependenciesFunctor functor(collected, kMetaDependencyPPtr);
    functor.Walk(object);
}

void CollectReferencedObjects(Object* object, PPtrDependencySet& collected)
{
    if (object == nullptr)
        return;
    CollectPPtrDependenciesFunctor functor(collected, kNoTransferFlags);
    functor.Walk(object);
}
