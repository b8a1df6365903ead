#pragma once
// SubstanceArchive (class 184): a procedural package (the kit's package bytes, handed to the
// linker as they are) and the linked data kept per prototype name, so that instances of a
// material link without running the linker again. Its class initialisation creates the
// SubstanceSystem and its clean-up destroys it.
#include <cstdint>
#include <map>
#include <set>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"

namespace ProceduralKit
{
class Handle;
}
namespace Kavri
{
class ProceduralMaterial;
}
using Kavri::ProceduralMaterial;

class SubstanceArchive : public NamedObject
{
    REGISTER_CLASS(SubstanceArchive, NamedObject)
    DECLARE_OBJECT_SERIALIZE(SubstanceArchive)

public:
    SubstanceArchive(MemLabelId label, ObjectCreationMode mode);
    ~SubstanceArchive() override;
    static void PostInitializeClass();
    static void CleanupClass();

    const std::vector<uint8_t>& GetPackageData() const { return m_PackageData; }
    void SetPackageData(std::vector<uint8_t> data) { m_PackageData = std::move(data); }

    bool HasLinkedData(const KavriStr& prototype) const;
    // The stored buffer and its size; callers ask only for names HasLinkedData confirms.
    const uint8_t* GetLinkedData(const KavriStr& prototype, size_t* size = nullptr) const;
    bool SaveLinkedData(const KavriStr& prototype, const uint8_t* data, size_t size);
    void ClearLinkedData();

    // The state of the linking in progress.
    bool m_AssemblyPushed = false;
    std::multiset<KavriStr> m_PushedPrototypes;

private:
    struct StoredLinkedData
    {
        uint8_t* data = nullptr; // kMemSubstance, 32-byte aligned
        size_t size = 0;
    };
    std::vector<uint8_t> m_PackageData;
    std::map<KavriStr, StoredLinkedData> m_LinkedDataByPrototype;
};

// The data and kit handle one linking batch made, shared by its materials.
struct SubstanceLinkedData
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    ProceduralKit::Handle* handle = nullptr;
    int32_t referenceCount = 0;
    bool ownsData = true; // false when the data is the archive's stored copy
};

// Links a batch of materials into one kit handle (generator thread, under the system's link lock).
void PackSubstances(const std::vector<ProceduralMaterial*>& materials);
void ReleaseSubstanceLinkedData(SubstanceLinkedData* record);
