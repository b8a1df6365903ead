// The unused-asset collection: what survives (scene references, managers, hide flag 32, asset
// bundles, the managed heap when included) and what goes (everything else, reloadable from its
// file when it came from one).
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tests/ScopedScriptingHost.h"
#include "Runtime/Serialization/Preload/LoadOperations.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Serialization/UnloadUnused/UnloadUnusedAssets.h"
#include "Tests/Support/LogCapture.h"

// A scene component holding one reference (a renderer's material, say).
constexpr int kClassIDUnloadTestHolder = 296;
class UnloadTestHolder : public Kavri::Component
{
    REGISTER_CLASS(UnloadTestHolder, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(UnloadTestHolder)

public:
    UnloadTestHolder(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    PPtr<Object> m_Target;
};

// The reference is transferred after the base class fields, which makes it visible to a transfer
// that walks the object's pointers.
template<class TransferFunction> void UnloadTestHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Target, "m_Target");
}
IMPLEMENT_REGISTER_CLASS(UnloadTestHolder)
IMPLEMENT_OBJECT_SERIALIZE(UnloadTestHolder)

namespace
{
// The managed heap of the test: engine objects "reachable from static fields".
std::vector<int32_t> s_ManagedStatics;

// A scripting host whose managed heap reaches the engine objects of s_ManagedStatics.
class StaticsScriptingHost final : public ScriptingHost
{
public:
    // Reports the whole list in a single callback before returning, as instance IDs rather than
    // pointers. The returned address serves as a non-null handle for the walk.
    void* BeginLivenessWalk(int, void (*reached)(const int32_t*, int, void*), void* userData) override
    {
        reached(s_ManagedStatics.data(), static_cast<int>(s_ManagedStatics.size()), userData);
        return &s_ManagedStatics;
    }
};

// Isolates each test from the rest of the process. SetUp shields objects that already exist, and
// TearDown undoes what was made through Make and PutInSlot, so an ID that no longer resolves after
// a collection can be put down to that collection.
class UnloadUnusedAssetsTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        // Class registration outlasts a single test, so only the first test to get here registers
        // the holder and initializes the classes.
        if (Object::ClassIDToRTTI(ClassID(UnloadTestHolder)) == nullptr)
        {
            UnloadTestHolder::RegisterClass();
            Object::InitializeAllClasses();
        }
        // Objects that existed before the test are not the test's to collect.
        dynamic_array<Object*> existing(kMemTempAlloc);
        Object::FindObjectsOfType(ClassID(Object), &existing);
        for (Object* object : existing)
        {
            // Objects that already carry the flag are left out of m_Protected, otherwise TearDown
            // would strip a flag this fixture did not set.
            if (!object->TestHideFlag(kDontUnloadUnusedAsset))
            {
                object->SetHideFlagsObjectOnly(object->GetHideFlags() | kDontUnloadUnusedAsset);
                m_Protected.push_back(object->GetInstanceID());
            }
        }
        // The list is global, so IDs from an earlier test would otherwise still count as
        // reachable.
        s_ManagedStatics.clear();
    }
    void TearDown() override
    {
        // Slots are emptied before the objects are destroyed, so that no manager slot points at a
        // freed object.
        for (int slot : m_UsedSlots)
            SetManagerPtrInContext(slot, nullptr);
        // Objects are looked up by ID because the collection may already have destroyed them, and
        // a stored pointer would then dangle.
        for (int id : m_Made)
            DestroySingleObject(Object::IDToPointer(id));
        for (int id : m_Protected)
        {
            // A protected object can still have been destroyed by other means during the test,
            // hence the check. Only the added bit is cleared; other hide flags stay.
            if (Object* object = Object::IDToPointer(id))
                object->SetHideFlagsObjectOnly(object->GetHideFlags() & ~kDontUnloadUnusedAsset);
        }
        PersistentManagerTest::TearDown();
    }

    // Returns the ID instead of the pointer, since an ID can still be asked about after the object
    // is gone.
    int Make(int classID)
    {
        const int id = Object::Produce(classID)->GetInstanceID();
        m_Made.push_back(id);
        return id;
    }
    int MakeAssetReferencing(int target)
    {
        const int id = Make(ClassID(PersistentTestAsset));
        static_cast<PersistentTestAsset*>(Object::IDToPointer(id))->m_Reference = PPtr<Object>(target);
        return id;
    }
    int MakeHolderOf(int target)
    {
        const int id = Make(ClassID(UnloadTestHolder));
        static_cast<UnloadTestHolder*>(Object::IDToPointer(id))->m_Target = PPtr<Object>(target);
        return id;
    }
    // The slot must be empty, because TearDown sets it to null and would otherwise drop a manager
    // it did not install. A failed assertion leaves this helper before the slot is touched, but
    // the calling test goes on.
    void PutInSlot(int slot, int id)
    {
        ASSERT_EQ(nullptr, GetManagerPtrFromContext(slot));
        SetManagerPtrInContext(slot, Object::IDToPointer(id));
        m_UsedSlots.push_back(slot);
    }
    // Looks only at objects in memory. PPtrToObject would not do here, since it can read a
    // collected asset back from its file and make it seem to have survived.
    static bool Alive(int id) { return Object::IDToPointer(id) != nullptr; }

    std::vector<int> m_Made;
    std::vector<int> m_Protected;
    std::vector<int> m_UsedSlots;
};
} // namespace

TEST_F(UnloadUnusedAssetsTest, KeepsWhatIsReachableAndDestroysTheRest)
{
    // Two chains of the same shape are built: renderer to material to texture, and loneMaterial to
    // loneTexture. The second lacks a component at its head, so loneTexture has to go although
    // something references it.
    const int texture = Make(ClassID(Texture2D));
    const int material = MakeAssetReferencing(texture);
    const int renderer = MakeHolderOf(material);
    const int loneTexture = Make(ClassID(Texture2D));
    const int loneMaterial = MakeAssetReferencing(loneTexture);
    const int protectedAsset = Make(ClassID(PersistentTestAsset));
    Object::IDToPointer(protectedAsset)->SetHideFlags(kDontUnloadUnusedAsset);
    const int protectedReference = Make(ClassID(Texture2D));
    static_cast<PersistentTestAsset*>(Object::IDToPointer(protectedAsset))->m_Reference =
        PPtr<Object>(protectedReference);
    // The inner texture's ID is not kept when it is made, so it is read back from the reference on
    // the next line.
    const int managerLike = MakeAssetReferencing(Make(ClassID(Texture2D)));
    const int managerReference =
        static_cast<PersistentTestAsset*>(Object::IDToPointer(managerLike))->m_Reference.GetInstanceID();
    PutInSlot(ManagerContext::kHaloManager, managerLike);

    // The capture has to exist before the collection runs, or its messages would be missed.
    KavriTestSupport::LogCapture log;
    UnloadUnusedAssets(false);

    const struct
    {
        const char* what;
        int id;
        bool kept;
    } cases[] = {
        {"component in the scene", renderer, true},
        {"asset a component references", material, true},
        {"asset reached through another asset", texture, true},
        {"unreferenced asset", loneMaterial, false},
        {"asset only an unreferenced asset references", loneTexture, false},
        {"asset with hide flag 32", protectedAsset, true},
        {"what a protected asset references", protectedReference, true},
        {"object in a manager slot", managerLike, true},
        {"what a manager references", managerReference, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.kept, Alive(c.id)) << c.what;
    // Nothing was loaded while marking.
    EXPECT_FALSE(log.Contains("UnloadUnusedAssets incorrect")) << log.GetText();

    // Once the scene lets go, the next collection takes the whole chain.
    DestroySingleObject(Object::IDToPointer(renderer));
    UnloadUnusedAssets(false);
    EXPECT_FALSE(Alive(material));
    EXPECT_FALSE(Alive(texture));
    EXPECT_TRUE(Alive(protectedAsset));
}

TEST_F(UnloadUnusedAssetsTest, AssetsFromFilesAreCollectedAndReadAgainUnderTheSameID)
{
    SerializedFileWriter writer;
    PersistentTestAsset* source = MakeAsset(31);
    PersistentTestAsset* kept = MakeAsset(32);
    writer.AddObject(*source, 1);
    writer.AddObject(*kept, 2);
    WriteFixture(writer, "assets.assets");
    int unusedID, keptID;
    {
        // The lock covers the two ID lookups only; its scope closes before the objects are loaded.
        PersistentManagerAutoLock lock(Manager());
        unusedID = Manager().GetInstanceIDFromPathAndFileID("assets.assets", 1);
        keptID = Manager().GetInstanceIDFromPathAndFileID("assets.assets", 2);
    }
    ASSERT_NE(nullptr, PPtrToObject(unusedID));
    ASSERT_NE(nullptr, PPtrToObject(keptID));
    // The originals are destroyed by hand, so the fixture's list of them is emptied as well. From
    // here on the two IDs refer to the loaded objects alone.
    DestroySingleObject(source);
    DestroySingleObject(kept);
    m_SourceObjects.clear();
    m_Made.push_back(MakeHolderOf(keptID));

    UnloadUnusedAssets(false);
    EXPECT_FALSE(Alive(unusedID));
    EXPECT_TRUE(Alive(keptID));

    // The ID still maps to its place in the file, so resolving it creates the object anew. The
    // value 31 shows that the content came from the file.
    auto* reloaded = dynamic_pptr_cast<PersistentTestAsset>(PPtrToObject(unusedID));
    ASSERT_NE(nullptr, reloaded);
    EXPECT_EQ(31, reloaded->m_Value);
    EXPECT_EQ(unusedID, reloaded->GetInstanceID());
}

TEST_F(UnloadUnusedAssetsTest, ManagedHeapKeepsWhatScriptsReferenceOnlyWhenIncluded)
{
    StaticsScriptingHost host;
    // Declared after host and therefore destroyed first, so the installed host never outlives its
    // object.
    const ScopedScriptingHost installed(host);

    for (bool includeManaged : {true, false})
    {
        // A behaviour without a game object, held only by a static field, and what it references.
        const int behaviour = Make(ClassID(MonoBehaviour));
        const int heldByScript = Make(ClassID(Texture2D));
        // Both rounds fill the list. In the second one the objects are still named there, but the
        // managed heap is left out of the collection, so they must go.
        s_ManagedStatics = {behaviour, heldByScript};

        UnloadUnusedAssets(includeManaged);
        EXPECT_EQ(includeManaged, Alive(behaviour)) << includeManaged;
        EXPECT_EQ(includeManaged, Alive(heldByScript)) << includeManaged;
        // Clears up within the round, so that the next one starts with objects of its own.
        DestroySingleObject(Object::IDToPointer(behaviour));
        DestroySingleObject(Object::IDToPointer(heldByScript));
    }
}

// Needs no fixture, because the question is answered from the class number alone and no object is
// created.
TEST(UnloadUnusedAssetsClasses, FollowsEveryClassButTheNoFollowList)
{
    for (int classID : {27, 28, 43, 78, 84, 89, 115, 117, 142, 147, 149, 150, 158, 171})
        EXPECT_FALSE(IsFollowedClassForGarbageCollection(classID)) << classID;
    // The test is on the exact class: classes derived from a no-follow class are followed.
    for (int classID : {1, 4, 21, 23, 114, 29, 48, 213})
        EXPECT_TRUE(IsFollowedClassForGarbageCollection(classID)) << classID;
}

TEST_F(UnloadUnusedAssetsTest, RunsAsTheIntegrationOfItsPreloadOperation)
{
    const int unused = Make(ClassID(Texture2D));
    const int used = Make(ClassID(Texture2D));
    MakeHolderOf(used);

    PreloadManager manager;
    // The argument leaves out the managed heap, so used survives only through its holder.
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(false);
    EXPECT_FALSE(operation->LoadingThreadMayContinue());
    manager.AddToQueue(operation);
    manager.CompleteAllOperations();
    // The operation is still read after the manager has completed it. The test's own reference
    // keeps it valid, which is why Release comes last and the pointer must not be used after it.
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    EXPECT_FALSE(Alive(unused));
    EXPECT_TRUE(Alive(used));
    operation->Release();
}
