#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"

#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Tests/StandInClasses/StandInClasses.h"

std::vector<PersistentTestAwake>& GetPersistentTestAwakeLog()
{
    static std::vector<PersistentTestAwake> log;
    return log;
}

namespace
{
void RecordAwake(Object& object, AwakeFromLoadMode mode)
{
    GetPersistentTestAwakeLog().push_back(PersistentTestAwake{object.GetInstanceID(), object.GetClassID(), int(mode)});
}
} // namespace

// --- PersistentTestAsset ---

bool PersistentTestAsset::s_DereferenceWhileReading = false;

PersistentTestAsset::PersistentTestAsset(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void PersistentTestAsset::AwakeFromLoad(AwakeFromLoadMode mode) { RecordAwake(*this, mode); }

template<class TransferFunction> void PersistentTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Reference, "m_Reference");
    transfer.Transfer(m_Immediate, "m_Immediate");
    if (transfer.IsReading() && !transfer.IsRemapPPtrTransfer() && s_DereferenceWhileReading)
        m_DereferencedWhileReading = m_Reference;
}

IMPLEMENT_REGISTER_CLASS(PersistentTestAsset)
IMPLEMENT_OBJECT_SERIALIZE(PersistentTestAsset)

IMPLEMENT_PLACEHOLDER_CLASS(PersistentTestNamedAsset)

// --- PersistentTestComponent ---

PersistentTestComponent::PersistentTestComponent(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void PersistentTestComponent::AwakeFromLoad(AwakeFromLoadMode mode) { RecordAwake(*this, mode); }

template<class TransferFunction> void PersistentTestComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_REGISTER_CLASS(PersistentTestComponent)
IMPLEMENT_OBJECT_SERIALIZE(PersistentTestComponent)

// --- PersistentTestManager ---

PersistentTestManager::PersistentTestManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void PersistentTestManager::AwakeFromLoad(AwakeFromLoadMode mode) { RecordAwake(*this, mode); }

template<class TransferFunction> void PersistentTestManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_REGISTER_CLASS(PersistentTestManager)
IMPLEMENT_OBJECT_SERIALIZE(PersistentTestManager)

void EnsurePersistentTestClasses()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        FillEmptyClassRowsWithStandIns();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
    if (Object::ClassIDToRTTI(ClassID(PersistentTestAsset)) == nullptr)
    {
        PersistentTestAsset::RegisterClass();
        PersistentTestComponent::RegisterClass();
        PersistentTestManager::RegisterClass();
        PersistentTestNamedAsset::RegisterClass();
        // Rebuilds the derived-from table with the test classes in it.
        Object::InitializeAllClasses();
    }
}

// --- Fixture ---

void PersistentManagerTest::SetUp()
{
    ASSERT_FALSE(m_Folder.Path().empty());
    EnsurePersistentTestClasses();
    CreateFileSystem();
    SetCurrentDirectoryPath(m_Folder.Path());
    ASSERT_NE(CreatePersistentManager(2), nullptr);
    GetPersistentTestAwakeLog().clear();
    PersistentTestAsset::s_DereferenceWhileReading = false;
}

void PersistentManagerTest::DestroyLoadedTestObjects()
{
    for (int classID : {ClassID(PersistentTestAsset), ClassID(PersistentTestComponent), ClassID(PersistentTestManager)})
    {
        dynamic_array<int> ids(kMemTempAlloc);
        Object::FindAllDerivedObjects(classID, &ids);
        for (int id : ids)
            DestroySingleObject(Object::IDToPointer(id));
    }
    for (int id : m_SourceObjects)
        DestroySingleObject(Object::IDToPointer(id));
    m_SourceObjects.clear();
}

void PersistentManagerTest::TearDown()
{
    DestroyLoadedTestObjects();
    CleanupPersistentManager();
    PersistentTestAsset::s_DereferenceWhileReading = false;
    ClearCurrentDirectory();
    DestroyFileSystem();
}

PersistentTestAsset* PersistentManagerTest::MakeAsset(int value)
{
    PersistentTestAsset* asset = Make<PersistentTestAsset>();
    asset->m_Value = value;
    return asset;
}

void PersistentManagerTest::WriteFixture(const SerializedFileWriter& writer, const std::string& name, int version)
{
    ASSERT_TRUE(writer.WriteToFile(At(name), version, kLittleEndian)) << name;
}
