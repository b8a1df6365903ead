#pragma once
// Shared by the persistent manager tests: three small object classes that record how they are
// awoken, and a fixture with a fresh data folder (the file system's current directory), a fresh
// persistent manager and fixture files written with the serialized file writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tests/Support/TemporaryFolder.h"

// Class IDs no engine class uses.
constexpr int kClassIDPersistentTestAsset = 283;
constexpr int kClassIDPersistentTestComponent = 284;
constexpr int kClassIDPersistentTestManager = 285;
constexpr int kClassIDPersistentTestNamedAsset = 286;

// One awakening seen by the test classes.
struct PersistentTestAwake
{
    int instanceID;
    int classID;
    int mode;
};
std::vector<PersistentTestAwake>& GetPersistentTestAwakeLog();

// An asset (queue 1) with a value, a persistent pointer and an immediate pointer.
class PersistentTestAsset : public NamedObject
{
    REGISTER_CLASS(PersistentTestAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE(PersistentTestAsset)

public:
    PersistentTestAsset(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override { m_ThreadedAwakeCount++; }

    int m_Value = 0;
    PPtr<Object> m_Reference;
    ImmediatePtr<Object> m_Immediate;
    int m_ThreadedAwakeCount = 0;
    // What m_Reference dereferenced to while the object was being read (when asked to).
    Object* m_DereferencedWhileReading = nullptr;

    // When set, reading an object dereferences its m_Reference right after it was read.
    static bool s_DereferenceWhileReading;
};

// A component (queue 5).
class PersistentTestComponent : public Kavri::Component
{
    REGISTER_CLASS(PersistentTestComponent, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(PersistentTestComponent)

public:
    PersistentTestComponent(MemLabelId label, ObjectCreationMode mode);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
};

// A game manager (queue 0).
class PersistentTestManager : public GameManager
{
    REGISTER_CLASS(PersistentTestManager, GameManager)
    DECLARE_OBJECT_SERIALIZE(PersistentTestManager)

public:
    PersistentTestManager(MemLabelId label, ObjectCreationMode mode);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
};

// A named asset whose stored layout is its name alone.
DECLARE_PLACEHOLDER_CLASS(PersistentTestNamedAsset, NamedObject, REGISTER_CLASS)

// Registers every class (once) and the four test classes, and rebuilds the derived-from table.
void EnsurePersistentTestClasses();

class PersistentManagerTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    PersistentManager& Manager() { return GetPersistentManager(); }
    // A path inside the data folder.
    KavriStr At(const std::string& name) const
    {
        const std::string path = m_Folder / name;
        return KavriStr(path.c_str(), path.size());
    }

    // A run-time test asset to hand to a writer (destroyed by TearDown).
    PersistentTestAsset* MakeAsset(int value);
    template<class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        m_SourceObjects.push_back(object->GetInstanceID());
        return object;
    }
    // Writes the writer's file into the data folder under the name.
    void WriteFixture(const SerializedFileWriter& writer, const std::string& name, int version = 14);
    // Every loaded object of the test classes, destroyed by TearDown as well.
    void DestroyLoadedTestObjects();

    TemporaryFolder m_Folder;
    std::vector<int> m_SourceObjects;
};
