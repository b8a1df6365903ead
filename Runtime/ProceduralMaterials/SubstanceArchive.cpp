/*
 * Stores linked data under prototype names and hands it back, so a material instance can reuse an
 * earlier link. SaveLinkedData copies the caller's bytes into a buffer the archive owns, and
 * GetLinkedData lends out that same buffer. An entry is never overwritten: a second save under the
 * same name is refused until ClearLinkedData, which the destructor also calls.
 */
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"

#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

SubstanceArchive::SubstanceArchive(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

SubstanceArchive::~SubstanceArchive() { ClearLinkedData(); }

template<class TransferFunction> void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PackageData, "m_PackageData");
}

bool SubstanceArchive::HasLinkedData(const KavriStr& prototype) const
{
    return m_LinkedDataByPrototype.count(prototype) != 0;
}

// The pointer stays the archive's property, so callers must not free it. For an unknown name the
// result is null and size is left untouched.
const uint8_t* SubstanceArchive::GetLinkedData(const KavriStr& prototype, size_t* size) const
{
    auto found = m_LinkedDataByPrototype.find(prototype);
    if (found == m_LinkedDataByPrototype.end())
        return nullptr;
    if (size != nullptr)
        *size = found->second.size;
    return found->second.data;
}

bool SubstanceArchive::SaveLinkedData(const KavriStr& prototype, const uint8_t* data, size_t size)
{
    if (HasLinkedData(prototype))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    // An empty buffer still gets one byte, so a null pointer here means only that the allocation
    // failed; the recorded size stays 0.
    auto* copy = static_cast<uint8_t*>(KAVRI_MALLOC_ALIGNED_NULL(kMemSubstance, size == 0 ? 1 : size, 32));
    if (copy == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    std::memcpy(copy, data, size);
    m_LinkedDataByPrototype[prototype] = {copy, size};
    return true;
}

IMPLEMENT_REGISTER_CLASS_WITH_CALLBACKS(SubstanceArchive, nullptr, &SubstanceArchive::PostInitializeClass,
                                        &SubstanceArchive::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)
